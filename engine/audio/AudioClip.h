#pragma once
// A sound: 16-bit PCM samples (mono or stereo, interleaved) at a sample rate, decoded once and
// shared by every source that plays it. A clip comes from a sound file (WAV or Ogg Vorbis,
// recognised by its content, not its extension) or is synthesised from a small description
// written in JSON, which is how the content pack makes its clicks, pick-up chimes and music loop:
//
//   {"$type": "AudioClip", "file": "audio/theme.ogg"}
//   {"$type": "AudioClip", "synth": {"length": 0.25, "parts": [
//       {"waveform": "square", "frequency": 988, "duration": 0.06, "release": 0.04},
//       {"waveform": "square", "frequency": 1319, "start": 0.06, "duration": 0.12, "release": 0.08}]}}
//
// A sound file's path is relative to the assets folder of the program's asset database
// (AssetDatabase::Main()). The clip's name (what "SFX_<name>" objects are called after) is its
// "name" field, else the file name of its asset without the extension.
//
// Upload to the audio back end happens on first play and is redone after the back end changes;
// the clip frees its buffer when it goes away.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioSynth.h"
#include "engine/core/Asset.h"

namespace engine {

class AudioClip : public Asset {
public:
    std::string name;  // "" = the asset's file name without extension
    std::string file;  // sound file, relative to the assets folder; "" when synthesised
    std::optional<SynthDesc> synth;

    AudioClip() = default;
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;
    ~AudioClip() override;

    template <class V> void Visit(V& v) {
        v("name", name);
        v("file", file);
        v("synth", synth);
    }

    /// Decodes `file` or renders `synth` (exactly one of them must be given).
    bool OnLoaded(std::string& error) override;

    // ---- building in code ------------------------------------------------------------------
    /// Takes samples as they are. False, with `error` set, for 0 or more than 2 channels, a
    /// sample rate outside 1000..192000 Hz or a sample count that is not a whole number of frames.
    bool SetSamples(std::vector<std::int16_t> interleaved, int channelCount, int rate, std::string& error);
    /// Decodes a WAV or Ogg Vorbis file held in memory; `what` names it in error messages.
    bool Decode(std::span<const std::uint8_t> bytes, std::string_view what, std::string& error);
    /// Reads and decodes a sound file from disk.
    bool DecodeFile(const std::string& path, std::string& error);
    /// Renders a synthesised sound.
    bool Render(const SynthDesc& desc, std::string& error);

    // ---- reading ---------------------------------------------------------------------------
    /// The name shown to the game ("coin" for "audio/coin.json" without a "name"). Asked for at
    /// every sound played; the file name is worked out once per asset path.
    const std::string& Name() const;
    int Channels() const { return channels; }
    int SampleRate() const { return sampleRate; }
    /// Sample frames (one sample per channel each).
    std::size_t FrameCount() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
    /// Seconds.
    float Length() const { return sampleRate > 0 ? static_cast<float>(FrameCount()) / static_cast<float>(sampleRate) : 0.f; }
    const std::vector<std::int16_t>& Samples() const { return samples; }
    bool IsReady() const { return sampleRate > 0 && !samples.empty(); }

    /// The back end's buffer for this clip, uploading it if needed; 0 when it cannot be had.
    std::uint32_t BackendBuffer() const;

private:
    std::vector<std::int16_t> samples;  // interleaved
    int channels = 0;
    int sampleRate = 0;
    mutable std::uint32_t buffer = 0;       // back-end buffer id, 0 = not uploaded
    mutable std::uint32_t bufferEpoch = 0;  // back end the buffer belongs to
    mutable std::string pathName;           // the file name of the asset without extension
    mutable std::string pathNamedFrom;      // the asset path pathName was taken from
};

// Decoders, usable on their own. Output is interleaved 16-bit PCM.
struct DecodedSound {
    std::vector<std::int16_t> samples;
    int channels = 0;
    int sampleRate = 0;
};
/// RIFF/WAVE with integer PCM of 8, 16, 24 or 32 bits, or 32-bit float; 1 or 2 channels.
bool DecodeWav(std::span<const std::uint8_t> bytes, DecodedSound& out, std::string& error);
/// Ogg Vorbis; 1 or 2 channels.
bool DecodeOgg(std::span<const std::uint8_t> bytes, DecodedSound& out, std::string& error);

}  // namespace engine
