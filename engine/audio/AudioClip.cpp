/*
 * Turns WAV data, Ogg Vorbis data or a synthesised description into 16-bit samples held by a clip,
 * and gives them to the audio back end when asked. OnLoaded picks the source: a file goes through
 * DecodeFile and Decode to one of the two decoders, a description goes through Render. Both ways
 * end in SetSamples, which replaces the samples and lets go of the uploaded buffer in one step.
 * BackendBuffer uploads later, on demand, and notes the epoch so that a changed back end gets a
 * new upload.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/assets/AssetDatabase.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/OggStream.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace engine {

namespace {

// Reads little-endian whatever the machine's own order. The casts come before the shifts because a
// byte of 128 or more shifted by 24 would not fit a signed int. 44 AC 00 00 gives 0xAC44, which is
// 44100.
std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t U16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

constexpr std::uint16_t WAVE_PCM = 1;
constexpr std::uint16_t WAVE_FLOAT = 3;
constexpr std::uint16_t WAVE_EXTENSIBLE = 0xFFFE;
// The Vorbis decoder's arena: a first size that fits ordinary files (their setup takes some
// 100-200 KB), and the most it may grow to.
constexpr std::size_t VORBIS_ARENA_FIRST = 256 * 1024;
// The arena grows fourfold, so the sizes tried are 256 KB, then 1, 4, 16 and 64 MB: five attempts
// at most.
constexpr std::size_t VORBIS_ARENA_MAX = 64 * 1024 * 1024;

}  // namespace

// Walks the chunks first and converts afterwards, so fmt and data may come in either order; of
// repeated chunks the last one read counts. `out` is written only on success.
bool DecodeWav(std::span<const std::uint8_t> bytes, DecodedSound& out, std::string& error) {
    const std::uint8_t* b = bytes.data();
    const size_t size = bytes.size();
    if (size < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0) {
        error = "not a RIFF/WAVE file";
        return false;
    }
    bool haveFormat = false;
    std::uint16_t format = 0, channels = 0, bits = 0, blockAlign = 0;
    std::uint32_t rate = 0;
    const std::uint8_t* data = nullptr;
    size_t dataSize = 0;
    size_t pos = 12;
    while (pos + 8 <= size) {
        const std::uint8_t* chunk = b + pos;
        const size_t chunkSize = U32(chunk + 4);
        // The loop condition keeps this subtraction from going below zero.
        const size_t available = std::min(chunkSize, size - pos - 8);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (available < 16) {
                error = "the fmt chunk is too short";
                return false;
            }
            format = U16(chunk + 8);
            channels = U16(chunk + 10);
            rate = U32(chunk + 12);
            blockAlign = U16(chunk + 20);
            bits = U16(chunk + 22);
            if (format == WAVE_EXTENSIBLE) {
                if (available < 26) {
                    error = "the extensible fmt chunk is too short";
                    return false;
                }
                format = U16(chunk + 8 + 24);  // first two bytes of the sub-format GUID
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = chunk + 8;
            dataSize = available;  // a file cut short keeps what it has
        }
        // Chunks are padded to an even size.
        pos += 8 + chunkSize + (chunkSize & 1u);
        // Nothing can follow a chunk that claims more than the whole file. Leaving here also keeps
        // a `pos` that wrapped round, where size_t has 32 bits, from being used.
        if (chunkSize > size) break;
    }
    if (!haveFormat) {
        error = "no fmt chunk";
        return false;
    }
    if (!data) {
        error = "no data chunk";
        return false;
    }
    if (channels < 1 || channels > 2) {
        error = std::to_string(channels) + " channels (only mono and stereo are supported)";
        return false;
    }
    if (rate < 1000 || rate > 192000) {
        error = "sample rate " + std::to_string(rate) + " Hz is out of range";
        return false;
    }
    const bool isFloat = format == WAVE_FLOAT;
    if (!(format == WAVE_PCM && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) && !(isFloat && bits == 32)) {
        error = "unsupported sample format (format " + std::to_string(format) + ", " + std::to_string(bits) +
                " bits); use 8/16/24/32-bit PCM or 32-bit float";
        return false;
    }
    const size_t bytesPerSample = bits / 8u;
    // Also keeps the division below from being by zero, as both factors are at least 1 by now.
    // 16-bit stereo must give 2 * 2 = 4.
    if (blockAlign != bytesPerSample * channels) {
        error = "block size " + std::to_string(blockAlign) + " does not match the format";
        return false;
    }
    // A partial frame at the end is dropped: 10 bytes of 16-bit stereo give 2 frames, 4 samples.
    const size_t frameCount = dataSize / blockAlign;
    const size_t count = frameCount * channels;
    std::vector<std::int16_t> samples(count);
    for (size_t i = 0; i < count; ++i) {
        const std::uint8_t* s = data + i * bytesPerSample;
        std::int32_t v = 0;
        if (isFloat) {
            float f;
            // Copied rather than cast, as the data may start at an address not aligned for a
            // float. NaN and the infinities become silence.
            std::memcpy(&f, s, 4);
            if (!std::isfinite(f)) f = 0.f;
            v = static_cast<std::int32_t>(std::lround(std::clamp(f, -1.f, 1.f) * 32767.f));
        } else if (bits == 8) {
            // 8-bit samples are unsigned with silence at 128: 0 becomes -32768 and 255 becomes
            // 32512.
            v = (static_cast<std::int32_t>(s[0]) - 128) * 256;
        } else if (bits == 16) {
            v = static_cast<std::int16_t>(U16(s));
        } else if (bits == 24) {
            // Keeps the top two of the three bytes; the cast brings the sign back, so 00 00 80
            // becomes -32768.
            v = static_cast<std::int16_t>(s[1] | (s[2] << 8));
        } else {
            v = static_cast<std::int16_t>(s[2] | (s[3] << 8));
        }
        samples[i] = static_cast<std::int16_t>(v);
    }
    if (samples.empty()) {
        error = "the data chunk holds no samples";
        return false;
    }
    out.samples = std::move(samples);
    out.channels = channels;
    out.sampleRate = static_cast<int>(rate);
    return true;
}

bool DecodeOgg(std::span<const std::uint8_t> bytes, DecodedSound& out, std::string& error) {
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) {
        error = "file too large";
        return false;
    }
    // The decoder trusts the stream: damaged files are refused here, before it reads them.
    if (!CheckOggStream(bytes, error)) {
        error = "not a valid Ogg Vorbis stream: " + error;
        return false;
    }
    // The decoder takes all its memory from an arena of ours. On a broken stream it may give up
    // half-way through its setup, and what it had taken from the heap by then is not always given
    // back; from the arena nothing can be lost. It says when the arena is too small (it checks the
    // memory decoding will need too, before it decodes): the arena grows and it starts again.
    int vorbisError = 0;
    stb_vorbis* v = nullptr;
    // The decoder behind `v` lives in this memory, so it must stay in place until
    // stb_vorbis_close.
    std::vector<char> arena(VORBIS_ARENA_FIRST);
    for (;;) {
        const stb_vorbis_alloc alloc{arena.data(), static_cast<int>(arena.size())};
        v = stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &vorbisError, &alloc);
        // Only a lack of memory is worth another try; other errors would not go away with a larger
        // arena.
        if (v || vorbisError != VORBIS_outofmem || arena.size() >= VORBIS_ARENA_MAX) break;
        arena.assign(arena.size() * 4, 0);
    }
    if (!v) {
        error = "not a valid Ogg Vorbis stream (decoder error " + std::to_string(vorbisError) + ")";
        return false;
    }
    const stb_vorbis_info info = stb_vorbis_get_info(v);
    if (info.channels < 1 || info.channels > 2) {
        stb_vorbis_close(v);
        error = std::to_string(info.channels) + " channels (only mono and stereo are supported)";
        return false;
    }
    std::vector<std::int16_t> samples;
    const unsigned total = stb_vorbis_stream_length_in_samples(v);
    // The length counts samples per channel, hence the product. It only sizes the reservation; the
    // loop below decides how many samples there are.
    if (total > 0) samples.reserve(static_cast<size_t>(total) * static_cast<size_t>(info.channels));
    short chunk[4096];
    for (;;) {
        // 4096 is the room in shorts, but the result counts frames: at most 2048 for stereo, which
        // fill the chunk.
        const int frames = stb_vorbis_get_samples_short_interleaved(v, info.channels, chunk, 4096);
        if (frames <= 0) break;
        samples.insert(samples.end(), chunk, chunk + frames * info.channels);
    }
    stb_vorbis_close(v);
    if (samples.empty()) {
        error = "the Ogg Vorbis stream holds no samples";
        return false;
    }
    out.samples = std::move(samples);
    out.channels = info.channels;
    out.sampleRate = static_cast<int>(info.sample_rate);
    return true;
}

AudioClip::~AudioClip() {
    // The id goes with its epoch because it belongs to the back end that gave it.
    AudioSystem::ReleaseBuffer(buffer, bufferEpoch);
}

bool AudioClip::OnLoaded(std::string& error) {
    const bool hasFile = !file.empty();
    // Equal means that both are given or neither is.
    if (hasFile == synth.has_value()) {
        error = hasFile ? "an audio clip has either \"file\" or \"synth\", not both"
                        : "an audio clip needs a \"file\" or a \"synth\" description";
        return false;
    }
    if (synth) {
        std::string why;
        if (!Render(*synth, why)) {
            error = "/synth/" + why;
            return false;
        }
        return true;
    }
    std::string key = AssetDatabase::NormalisePath(file, error);
    if (key.empty()) {
        error = "/file: " + error;
        return false;
    }
    std::string why;
    if (!DecodeFile((AssetDatabase::Main().Root() / key).string(), why)) {
        error = "/file: " + why;
        return false;
    }
    return true;
}

// Checks everything before it changes anything, so a refused call leaves the old samples and
// buffer in place. An empty list passes, as 0 is a whole number of frames, but the clip is then
// not ready.
bool AudioClip::SetSamples(std::vector<std::int16_t> interleaved, int channelCount, int rate, std::string& error) {
    if (channelCount < 1 || channelCount > 2) {
        error = "only mono and stereo clips are supported";
        return false;
    }
    if (rate < 1000 || rate > 192000) {
        error = "sample rate must be within 1000..192000 Hz";
        return false;
    }
    if (interleaved.size() % static_cast<size_t>(channelCount) != 0) {
        error = "the sample count is not a whole number of frames";
        return false;
    }
    // The old buffer no longer matches the samples.
    AudioSystem::ReleaseBuffer(buffer, bufferEpoch);
    buffer = 0;
    samples = std::move(interleaved);
    channels = channelCount;
    sampleRate = rate;
    return true;
}

bool AudioClip::Decode(std::span<const std::uint8_t> bytes, std::string_view what, std::string& error) {
    DecodedSound sound;
    std::string why;
    bool ok;
    // The size test comes first so that memcmp never reads past a shorter input.
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "RIFF", 4) == 0) ok = DecodeWav(bytes, sound, why);
    else if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) ok = DecodeOgg(bytes, sound, why);
    else {
        ok = false;
        why = "neither a WAV nor an Ogg Vorbis file";
    }
    if (ok) ok = SetSamples(std::move(sound.samples), sound.channels, sound.sampleRate, why);
    if (!ok) error = std::string(what) + ": " + why;
    return ok;
}

bool AudioClip::DecodeFile(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot open the file";
        return false;
    }
    // The extra parentheses round the first argument keep this from being read as a function
    // declaration.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return Decode(bytes, path, error);
}

bool AudioClip::Render(const SynthDesc& desc, std::string& error) {
    std::vector<std::int16_t> out;
    if (!RenderSynth(desc, out, error)) return false;
    return SetSamples(std::move(out), 1, desc.sampleRate, error);
}

const std::string& AudioClip::Name() const {
    if (!name.empty()) return name;
    // Both cached strings start empty, so a clip without an asset path skips this and has an empty
    // name. Only the last extension goes: "a.b.json" gives "a.b".
    if (pathNamedFrom != AssetPath()) {
        pathNamedFrom = AssetPath();
        pathName = pathNamedFrom.empty() ? std::string() : std::filesystem::path(pathNamedFrom).stem().string();
    }
    return pathName;
}

std::uint32_t AudioClip::BackendBuffer() const {
    if (!IsReady()) return 0;
    // An id from another epoch is simply replaced, as it belonged to a different back end. If the
    // upload is refused the id stays 0, and the next call tries again.
    if (buffer == 0 || bufferEpoch != AudioSystem::Epoch()) {
        buffer = AudioSystem::Backend().CreateBuffer(samples.data(), samples.size(), channels, sampleRate);
        bufferEpoch = AudioSystem::Epoch();
    }
    return buffer;
}

}  // namespace engine
