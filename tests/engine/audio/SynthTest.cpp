// Synthesised sounds: envelopes, pitch of tones, glides and note runs (measured by counting the
// waveform's rising zero crossings), lengths, looping tails, noise seeds and the checks on bad
// descriptions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/AudioSynth.h"

namespace {

using engine::SynthDesc;
using engine::SynthPart;

// Renders short synth descriptions to 16-bit samples and measures the result by counting
// crossings, peaks and lengths instead of comparing whole waveforms. Tone makes a part with a flat
// start and end, Render turns a description into samples, and Crossings and Peak look at a window
// given in seconds. They convert seconds to sample positions with RATE, so it must equal the
// sample rate a SynthDesc starts with, as no valid description here sets its own.
constexpr int RATE = 22050;

// Without attack or release the tone is at full level from its first sample and ends with its
// duration, so peaks and lengths need no allowance for fades.
SynthPart Tone(const char* waveform, float frequency, float duration) {
    SynthPart p;
    p.waveform = waveform;
    p.frequency = frequency;
    p.duration = duration;
    p.attack = 0.f;
    p.release = 0.f;
    return p;
}

std::vector<std::int16_t> Render(const SynthDesc& d) {
    std::vector<std::int16_t> out;
    std::string error;
    // A failure is recorded but does not end the test, so the caller goes on with whatever is in
    // out.
    EXPECT_TRUE(engine::RenderSynth(d, out, error)) << error;
    return out;
}

// Rising zero crossings between two times: the number of periods of a tone.
int Crossings(const std::vector<std::int16_t>& s, float from, float to) {
    int n = 0;
    const auto a = static_cast<size_t>(from * RATE), b = std::min(s.size(), static_cast<size_t>(to * RATE));
    // Needs the sample before, hence the start at a + 1. A tone's own start is not preceded by a
    // negative sample and goes uncounted, which is one reason the callers allow a deviation of 2
    // or 3.
    for (size_t i = a + 1; i < b; ++i) n += (s[i - 1] < 0 && s[i] >= 0) ? 1 : 0;
    return n;
}

// The largest distance from zero on either side. A window past the end of the sound gives 0, so a
// check for silence must use a window inside it.
int Peak(const std::vector<std::int16_t>& s, float from, float to) {
    int m = 0;
    const auto a = static_cast<size_t>(from * RATE), b = std::min(s.size(), static_cast<size_t>(to * RATE));
    for (size_t i = a; i < b; ++i) m = std::max(m, std::abs(static_cast<int>(s[i])));
    return m;
}

TEST(Synth, EnvelopeFollowsAttackDecaySustainRelease) {
    SynthPart p;
    p.attack = 0.1f;
    p.decay = 0.1f;
    p.sustain = 0.5f;
    p.duration = 0.4f;
    p.release = 0.2f;
    struct Case { float t; float level; } cases[] = {
        {-0.01f, 0.f}, {0.f, 0.f}, {0.05f, 0.5f}, {0.1f, 1.f}, {0.15f, 0.75f}, {0.3f, 0.5f},
        {0.4f, 0.5f}, {0.5f, 0.25f}, {0.6f, 0.f}, {1.f, 0.f}};
    // At 0.15 s the decay from 1 to 0.5 is half done, giving 0.75. The gate closes at 0.4 s, and
    // half-way through the 0.2 s release, at 0.5 s, the sustain level of 0.5 has fallen to 0.25.
    for (const Case& c : cases) EXPECT_NEAR(engine::EnvelopeLevel(p, c.t), c.level, 1e-4f) << "t = " << c.t;
}

TEST(Synth, GateShorterThanAttackReleasesFromTheLevelReached) {
    SynthPart p;
    p.attack = 0.2f;
    p.duration = 0.1f;  // closes half-way up
    p.release = 0.1f;
    // Half of the 0.2 s attack has passed, so the level is 0.5 when the gate closes. The release
    // fades from there, reaching 0.25 half-way; starting from full level or from sustain would
    // make an audible jump.
    EXPECT_NEAR(engine::EnvelopeLevel(p, 0.1f), 0.5f, 1e-4f);
    EXPECT_NEAR(engine::EnvelopeLevel(p, 0.15f), 0.25f, 1e-4f);
}

TEST(Synth, MidiNotes) {
    // Note 69 is 440 Hz and each semitone multiplies by 2^(1/12), so 12 notes up doubles it to 880
    // and note 60 is 440 * 2^(-9/12), about 261.626.
    EXPECT_FLOAT_EQ(engine::MidiNoteFrequency(69), 440.f);
    EXPECT_NEAR(engine::MidiNoteFrequency(81), 880.f, 1e-3f);
    EXPECT_NEAR(engine::MidiNoteFrequency(60), 261.626f, 1e-2f);
}

TEST(Synth, ToneHasItsFrequencyForEveryPeriodicWaveform) {
    for (const char* w : {"sine", "square", "triangle", "saw"}) {
        SynthDesc d;
        d.parts = {Tone(w, 1000.f, 0.1f)};
        const auto s = Render(d);
        EXPECT_NEAR(Crossings(s, 0.f, 0.1f), 100, 2) << w;
        // A period has only about 22 samples at this rate, so the highest sample may miss the true
        // peak; 30000 of 32767 leaves room for that.
        EXPECT_GT(Peak(s, 0.f, 0.1f), 30000) << w;
    }
}

TEST(Synth, GlideRisesFromStartToEndFrequency) {
    SynthDesc d;
    SynthPart p = Tone("sine", 500.f, 0.2f);
    p.frequencyEnd = 2000.f;
    d.parts = {p};
    const auto s = Render(d);
    const int early = Crossings(s, 0.f, 0.02f);   // about 500 Hz
    const int late = Crossings(s, 0.18f, 0.2f);   // about 2000 Hz
    // The pitch already moves within the window, so the count lies a little above 500 * 0.02 = 10,
    // and the late one a little below 2000 * 0.02 = 40.
    EXPECT_NEAR(early, 11, 2);
    EXPECT_NEAR(late, 38, 3);
}

TEST(Synth, NotesPlayInTurnWithRests) {
    SynthDesc d;
    // The frequency can be 0 here because the notes set the pitch, and the duration is that of
    // each note, not of the whole run.
    SynthPart p = Tone("sine", 0.f, 0.1f);
    p.notes = {69, 0, 81};
    d.parts = {p};
    const auto s = Render(d);
    ASSERT_EQ(s.size(), static_cast<size_t>(0.3f * RATE + 0.5f));
    EXPECT_NEAR(Crossings(s, 0.f, 0.1f), 44, 2);
    // The window keeps 5 ms away from both notes, so a rounded boundary cannot let one of their
    // samples in.
    EXPECT_EQ(Peak(s, 0.105f, 0.195f), 0);  // the rest
    EXPECT_NEAR(Crossings(s, 0.2f, 0.3f), 88, 2);
}

TEST(Synth, LengthIsTheLastPartsFadeUnlessGiven) {
    SynthPart a = Tone("sine", 440.f, 0.1f);
    a.release = 0.05f;
    SynthPart b = Tone("sine", 440.f, 0.05f);
    b.start = 0.2f;
    SynthPart notes = Tone("sine", 0.f, 0.1f);
    notes.notes = {60, 62, 64};
    struct Case { std::vector<SynthPart> parts; float length; float expected; } cases[] = {
        {{a}, 0.f, 0.15f}, {{a, b}, 0.f, 0.25f}, {{notes}, 0.f, 0.3f}, {{a, b}, 0.1f, 0.1f}};
    for (const Case& c : cases) {
        SynthDesc d;
        d.parts = c.parts;
        d.length = c.length;
        // With no length given the latest end counts: b starts at 0.2 s and lasts 0.05 s, which
        // gives 0.25 and outlasts a's 0.15. A given length wins even when it cuts parts off, as in
        // the last case.
        EXPECT_NEAR(static_cast<float>(Render(d).size()) / RATE, c.expected, 1e-3f);
    }
}

TEST(Synth, WrapFoldsTheTailOntoTheStart) {
    SynthPart p = Tone("square", 440.f, 0.1f);
    p.start = 0.15f;  // runs 0.05 s past the end
    SynthDesc d;
    d.length = 0.2f;
    d.parts = {p};
    // Unwrapped, the part begins at 0.15 s and whatever passes 0.2 s is dropped, so the start
    // stays silent.
    EXPECT_EQ(Peak(Render(d), 0.f, 0.04f), 0);
    d.wrap = true;
    // The part would end at 0.25 s; its last 0.05 s now lands on 0 to 0.05 s, which covers the
    // whole window.
    EXPECT_GT(Peak(Render(d), 0.f, 0.04f), 30000);
}

TEST(Synth, NoiseDependsOnlyOnTheSeed) {
    SynthDesc d;
    d.parts = {Tone("noise", 0.f, 0.05f)};
    const auto first = Render(d);
    EXPECT_EQ(Render(d), first);
    d.seed = 2;
    EXPECT_NE(Render(d), first);
    // Random samples need not come near full scale in so short a sound, so the bar is lower than
    // for the tones.
    EXPECT_GT(Peak(first, 0.f, 0.05f), 20000);
}

TEST(Synth, MixIsScaledAndClipped) {
    SynthDesc d;
    d.parts = {Tone("square", 440.f, 0.05f), Tone("square", 440.f, 0.05f)};  // two in phase: twice full scale
    const auto loud = Render(d);
    // The sum of 2 must stop at the largest 16-bit value; wrapping round would turn the peaks into
    // the opposite sign.
    EXPECT_EQ(Peak(loud, 0.f, 0.05f), 32767);
    d.volume = 0.25f;
    // 2 * 0.25 = 0.5 of full scale, about 16384, shows that the volume is applied before clipping.
    // Clipping first would give about 8192.
    EXPECT_NEAR(Peak(Render(d), 0.f, 0.05f), 16384, 2);
}

TEST(Synth, BadDescriptionsNameTheField) {
    struct Case { const char* what; SynthDesc desc; const char* where; };
    // Starts from two valid parts and applies one change, so that change is the only fault, and an
    // error naming part 1 proves the index is not simply always 0.
    auto with = [](auto change) {
        SynthDesc d;
        d.parts = {Tone("sine", 440.f, 0.1f), Tone("sine", 440.f, 0.1f)};
        change(d);
        return d;
    };
    // The Nyquist limit is half the rate, 22050 / 2 = 11025 Hz, so 12000 is refused. A part
    // starting at 70 s is reported under length, as it is the length worked out from the parts
    // that becomes too long.
    const Case cases[] = {
        {"no parts", with([](SynthDesc& d) { d.parts.clear(); }), "parts:"},
        {"rate", with([](SynthDesc& d) { d.sampleRate = 100; }), "sampleRate:"},
        {"too long", with([](SynthDesc& d) { d.length = 61.f; }), "length:"},
        {"parts too long", with([](SynthDesc& d) { d.parts[1].start = 70.f; }), "length:"},
        {"waveform", with([](SynthDesc& d) { d.parts[1].waveform = "sawtooth"; }), "parts/1/waveform:"},
        {"frequency", with([](SynthDesc& d) { d.parts[0].frequency = 0.f; }), "parts/0/frequency:"},
        {"above Nyquist", with([](SynthDesc& d) { d.parts[0].frequency = 12000.f; }), "parts/0/frequency:"},
        {"glide", with([](SynthDesc& d) { d.parts[1].frequencyEnd = -5.f; }), "parts/1/frequencyEnd:"},
        {"note", with([](SynthDesc& d) { d.parts[1].notes = {60, 128}; }), "parts/1/notes/1:"},
        {"duration", with([](SynthDesc& d) { d.parts[0].duration = -1.f; }), "parts/0/duration:"},
        {"volume", with([](SynthDesc& d) { d.parts[0].volume = 1.5f; }), "parts/0/volume:"},
        {"sustain", with([](SynthDesc& d) { d.parts[1].sustain = 2.f; }), "parts/1/sustain:"},
        {"duty", with([](SynthDesc& d) { d.parts[0].duty = 1.f; }), "parts/0/duty:"},
        {"release", with([](SynthDesc& d) { d.parts[0].release = NAN; }), "parts/0/release:"},
    };
    for (const Case& c : cases) {
        // The 7 is a marker: a refused description must neither clear the caller's samples nor add
        // to them.
        std::vector<std::int16_t> out{7};
        std::string error;
        EXPECT_FALSE(engine::RenderSynth(c.desc, out, error)) << c.what;
        EXPECT_EQ(error.rfind(c.where, 0), 0u) << c.what << ": " << error;
        EXPECT_EQ(out, std::vector<std::int16_t>{7}) << c.what << ": output must be left alone";
    }
}

}  // namespace
