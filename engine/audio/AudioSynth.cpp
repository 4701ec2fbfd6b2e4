/*
 * Renders a sound description to 16-bit samples by adding parts together. RenderSynth checks each
 * part and finds the clip length before it allocates, then AddNote adds each note to a shared
 * float buffer, multiplying an oscillator by the envelope. Floats let the sum pass full scale
 * until the overall volume and the clipping are applied at the end.
 */
#include "engine/audio/AudioSynth.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr float MAX_LENGTH = 60.f;  // seconds; keeps a typo from asking for gigabytes
constexpr float TWO_PI = 6.28318530717958647692f;

// Returns false so that a check can report and leave in one statement, with text such as
// "parts/2/duty: must be within 0.05..0.95".
bool Fail(std::string& error, size_t part, const char* field, const std::string& reason) {
    error = "parts/" + std::to_string(part) + "/" + field + ": " + reason;
    return false;
}

// Stops at the first bad field. The range tests are written as !(x >= 0) rather than x < 0 so that
// NaN, which fails every comparison, is rejected too.
bool CheckPart(const SynthPart& p, size_t i, int sampleRate, std::string& error) {
    Waveform w;
    if (!ParseWaveform(p.waveform, w))
        return Fail(error, i, "waveform", "unknown waveform \"" + p.waveform + "\" (sine, square, triangle, saw, noise)");
    const float nyquist = static_cast<float>(sampleRate) * 0.5f;
    // Noise ignores the frequencies and notes replace them, so they are checked just for a single
    // tone. At 22050 Hz they must stay below 11025.
    if (w != Waveform::NOISE && p.notes.empty()) {
        if (!(p.frequency > 0.f && p.frequency < nyquist))
            return Fail(error, i, "frequency", "must be above 0 and below half the sample rate");
        if (p.frequencyEnd != 0.f && !(p.frequencyEnd > 0.f && p.frequencyEnd < nyquist))
            return Fail(error, i, "frequencyEnd", "must be 0 (no glide) or above 0 and below half the sample rate");
    }
    for (size_t n = 0; n < p.notes.size(); ++n) {
        if (p.notes[n] < 0 || p.notes[n] > 127)
            return Fail(error, i, ("notes/" + std::to_string(n)).c_str(), "a MIDI note number is 0..127 (0 is a rest)");
        if (p.notes[n] > 0 && MidiNoteFrequency(p.notes[n]) >= nyquist)
            return Fail(error, i, ("notes/" + std::to_string(n)).c_str(), "note is above half the sample rate");
    }
    if (!(p.start >= 0.f)) return Fail(error, i, "start", "must be 0 or more");
    if (!(p.duration >= 0.f)) return Fail(error, i, "duration", "must be 0 or more");
    if (!(p.attack >= 0.f)) return Fail(error, i, "attack", "must be 0 or more");
    if (!(p.decay >= 0.f)) return Fail(error, i, "decay", "must be 0 or more");
    if (!(p.release >= 0.f)) return Fail(error, i, "release", "must be 0 or more");
    if (!(p.volume >= 0.f && p.volume <= 1.f)) return Fail(error, i, "volume", "must be within 0..1");
    if (!(p.sustain >= 0.f && p.sustain <= 1.f)) return Fail(error, i, "sustain", "must be within 0..1");
    if (!(p.duty >= 0.05f && p.duty <= 0.95f)) return Fail(error, i, "duty", "must be within 0.05..0.95");
    return true;
}

// Seconds from the start of the clip until the part has faded out.
float PartEnd(const SynthPart& p) {
    // A rest takes up a gate like any note: start 0.5, four notes of 0.25 and release 0.1 end at
    // 1.6 seconds.
    const float gates = p.notes.empty() ? 1.f : static_cast<float>(p.notes.size());
    return p.start + gates * p.duration + p.release;
}

// `phase` is the position within one period, from 0 up to 1. The triangle starts at its peak:
// phase 0 gives 1, 0.25 gives 0 and 0.5 gives -1. Noise ignores the phase and advances `rng` by
// one step per sample.
float Oscillator(Waveform w, float phase, float duty, std::uint32_t& rng) {
    switch (w) {
        case Waveform::SINE: return std::sin(TWO_PI * phase);
        case Waveform::SQUARE: return phase < duty ? 1.f : -1.f;
        case Waveform::TRIANGLE: return 4.f * std::fabs(phase - 0.5f) - 1.f;
        case Waveform::SAW: return 2.f * phase - 1.f;
        case Waveform::NOISE:
            rng = rng * 1664525u + 1013904223u;  // LCG: the same seed gives the same noise
            // The shift keeps the upper 24 bits; dividing by 2^23 gives 0 to just under 2, and
            // subtracting 1 centres that on zero.
            return static_cast<float>(rng >> 8) / static_cast<float>(1u << 23) - 1.f;
    }
    return 0.f;
}

// Adds one gate of `part` starting at `startFrame`, gliding from f0 to f1.
void AddNote(const SynthPart& part, Waveform w, float f0, float f1, std::int64_t startFrame, int rate,
             std::vector<float>& mix, std::int64_t lengthFrames, bool wrap, std::uint32_t& rng) {
    const float gate = part.duration;
    const std::int64_t frames = static_cast<std::int64_t>(std::ceil((gate + part.release) * static_cast<float>(rate)));
    const float ratio = (f1 > 0.f && f0 > 0.f) ? f1 / f0 : 1.f;
    double phase = 0.0;
    for (std::int64_t k = 0; k < frames; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(rate);
        const float level = EnvelopeLevel(part, t);
        std::int64_t at = startFrame + k;
        // With `wrap` the tail lands on the start of the loop: in a 1000-frame clip, frame 1005 is
        // added to frame 5. The remainder also handles a note long enough to pass the end several
        // times.
        if (at >= lengthFrames) {
            if (!wrap) break;
            at %= lengthFrames;
        }
        mix[static_cast<size_t>(at)] += part.volume * level * Oscillator(w, static_cast<float>(phase), part.duty, rng);
        // The glide is complete when the gate closes, so the release fades at the final frequency.
        const float glide = gate > 0.f ? std::min(t / gate, 1.f) : 1.f;
        // Equal times give equal pitch ratios: from 440 to 1760 Hz the ratio is 4, so halfway
        // through the gate the tone is at 880.
        const double f = static_cast<double>(f0) * std::pow(static_cast<double>(ratio), static_cast<double>(glide));
        // Phase is accumulated step by step, so a changing frequency bends the wave without a
        // jump. Dropping the whole periods keeps it in the range Oscillator expects.
        phase += f / rate;
        phase -= std::floor(phase);
    }
}

}  // namespace

// The match is exact and case-sensitive; `out` is left alone when nothing matches.
bool ParseWaveform(const std::string& name, Waveform& out) {
    static const struct { const char* name; Waveform w; } NAMES[] = {
        {"sine", Waveform::SINE}, {"square", Waveform::SQUARE}, {"triangle", Waveform::TRIANGLE},
        {"saw", Waveform::SAW}, {"noise", Waveform::NOISE}};
    for (const auto& n : NAMES)
        if (name == n.name) { out = n.w; return true; }
    return false;
}

// Twelve semitones double the frequency, so note 81 gives 880 Hz and note 57 gives 220.
float MidiNoteFrequency(int note) {
    return 440.f * std::pow(2.f, static_cast<float>(note - 69) / 12.f);
}

float EnvelopeLevel(const SynthPart& p, float t) {
    if (t < 0.f) return 0.f;
    auto held = [&](float x) {
        // The strict comparisons also guard the divisions: with an attack or decay of 0 the branch
        // is not entered.
        if (x < p.attack) return x / p.attack;
        if (x < p.attack + p.decay) return 1.f - (1.f - p.sustain) * (x - p.attack) / p.decay;
        return p.sustain;
    };
    if (t < p.duration) return held(t);
    if (p.release <= 0.f) return 0.f;
    const float r = (t - p.duration) / p.release;
    // The fade starts from the level reached when the gate closed, which avoids a jump if that was
    // mid-attack: with duration 0.05 and attack 0.1 it starts at 0.5 and is at 0.25 halfway
    // through the release.
    return r >= 1.f ? 0.f : held(p.duration) * (1.f - r);
}

bool RenderSynth(const SynthDesc& desc, std::vector<std::int16_t>& out, std::string& error) {
    if (desc.sampleRate < 8000 || desc.sampleRate > 96000) {
        error = "sampleRate: must be within 8000..96000 Hz";
        return false;
    }
    if (!(desc.length >= 0.f && desc.length <= MAX_LENGTH)) {
        error = "length: must be within 0..60 seconds";
        return false;
    }
    if (!(desc.volume >= 0.f && desc.volume <= 4.f)) {
        error = "volume: must be within 0..4";
        return false;
    }
    if (desc.parts.empty()) {
        error = "parts: a synthesised sound needs at least one part";
        return false;
    }
    float end = 0.f;
    for (size_t i = 0; i < desc.parts.size(); ++i) {
        if (!CheckPart(desc.parts[i], i, desc.sampleRate, error)) return false;
        end = std::max(end, PartEnd(desc.parts[i]));
    }
    // An explicit length wins over the parts' own end; sound beyond it is cut, or folded back with
    // `wrap`.
    const float length = desc.length > 0.f ? desc.length : end;
    if (length > MAX_LENGTH) {
        error = "length: the parts run past 60 seconds";
        return false;
    }
    // Taking off a thousandth of a frame stops float error from adding a sample: 0.1 s at 22050 Hz
    // comes out slightly above 2205 and would round up to 2206. The minimum of one frame keeps the
    // remainder in AddNote from dividing by zero.
    const std::int64_t lengthFrames = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(static_cast<double>(length) * desc.sampleRate - 1e-3)));
    std::vector<float> mix(static_cast<size_t>(lengthFrames), 0.f);

    for (size_t i = 0; i < desc.parts.size(); ++i) {
        const SynthPart& p = desc.parts[i];
        Waveform w = Waveform::SINE;
        ParseWaveform(p.waveform, w);
        // Mixing in the part index gives each part its own noise sequence. The state runs on
        // through the part's notes, so successive noise notes differ.
        std::uint32_t rng = desc.seed * 2654435761u + static_cast<std::uint32_t>(i) * 40503u + 1u;
        auto frameAt = [&](float seconds) { return static_cast<std::int64_t>(std::llround(seconds * static_cast<float>(desc.sampleRate))); };
        if (p.notes.empty()) {
            const float f1 = p.frequencyEnd > 0.f ? p.frequencyEnd : p.frequency;
            AddNote(p, w, p.frequency, f1, frameAt(p.start), desc.sampleRate, mix, lengthFrames, desc.wrap, rng);
        } else {
            for (size_t n = 0; n < p.notes.size(); ++n) {
                // A rest still takes its time, since each start is computed from the index `n`.
                if (p.notes[n] == 0) continue;
                const float f = MidiNoteFrequency(p.notes[n]);
                AddNote(p, w, f, f, frameAt(p.start + static_cast<float>(n) * p.duration), desc.sampleRate, mix,
                        lengthFrames, desc.wrap, rng);
            }
        }
    }

    out.resize(mix.size());
    for (size_t k = 0; k < mix.size(); ++k) {
        const float s = std::clamp(mix[k] * desc.volume, -1.f, 1.f);
        // Scaling by 32767 maps -1 and 1 symmetrically and cannot overflow 16 bits.
        out[k] = static_cast<std::int16_t>(std::lround(s * 32767.f));
    }
    return true;
}

}  // namespace engine
