#pragma once
// Small synthesised sounds: a few parts (a tone, a sweep, a run of notes or a burst of noise),
// each shaped by an attack-decay-sustain-release envelope, mixed into one mono clip. Enough for
// button clicks, pick-up chimes and a short music loop without shipping sound files.
//
// A part sounds `duration` seconds from `start` (its "gate"), then fades over `release`. With
// `notes` it plays those MIDI note numbers one after another, each one gate long (0 is a rest);
// otherwise one tone glides from `frequency` to `frequencyEnd` over the gate (exponentially, as
// the ear hears pitch). Noise ignores the frequencies and is the same for the same seed.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

enum class Waveform { SINE, SQUARE, TRIANGLE, SAW, NOISE };

struct SynthPart {
    std::string waveform = "sine";  // "sine", "square", "triangle", "saw", "noise"
    float frequency = 440.f;        // Hz
    float frequencyEnd = 0.f;       // Hz at the end of the gate; 0 = no glide
    std::vector<int> notes;         // MIDI note numbers (69 = 440 Hz), 0 = rest; empty = one tone
    float start = 0.f;              // seconds into the clip
    float duration = 0.1f;          // seconds of one gate (per note with `notes`)
    float volume = 1.f;             // 0..1
    float attack = 0.005f;          // seconds to full level
    float decay = 0.f;              // seconds from full level down to `sustain`
    float sustain = 1.f;            // level held until the gate closes, 0..1
    float release = 0.02f;          // seconds of fade after the gate
    float duty = 0.5f;              // square waves: fraction of the period spent high, 0.05..0.95

    template <class V> void Visit(V& v) {
        v("waveform", waveform);
        v("frequency", frequency);
        v("frequencyEnd", frequencyEnd);
        v("notes", notes);
        v("start", start);
        v("duration", duration);
        v("volume", volume);
        v("attack", attack);
        v("decay", decay);
        v("sustain", sustain);
        v("release", release);
        v("duty", duty);
    }
};

struct SynthDesc {
    int sampleRate = 22050;    // Hz [Limit: 8000..96000]
    float length = 0.f;        // seconds; 0 = until the last part has faded [Limit: <= 60]
    bool wrap = false;         // loops: what sounds past `length` is folded onto the start
    float volume = 1.f;        // applied to the mix, which is then clipped to full scale
    std::uint32_t seed = 1;    // noise
    std::vector<SynthPart> parts;

    template <class V> void Visit(V& v) {
        v("sampleRate", sampleRate);
        v("length", length);
        v("wrap", wrap);
        v("volume", volume);
        v("seed", seed);
        v("parts", parts);
    }
};

/// The waveform named `name`; false for an unknown name.
bool ParseWaveform(const std::string& name, Waveform& out);
/// Frequency of a MIDI note number in Hz (69 -> 440).
float MidiNoteFrequency(int note);
/// Envelope level of `part` at `t` seconds after its gate opened (0 before, 0 once faded).
float EnvelopeLevel(const SynthPart& part, float t);

/// Checks `desc` and renders it into mono 16-bit samples at desc.sampleRate. False with
/// "parts/<i>/<field>: <reason>" in `error` for the first bad value; `out` is then untouched.
bool RenderSynth(const SynthDesc& desc, std::vector<std::int16_t>& out, std::string& error);

}  // namespace engine
