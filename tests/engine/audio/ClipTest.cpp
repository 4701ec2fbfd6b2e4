// Clips: WAV decoding of every supported sample format, the errors for files that are not
// usable, Ogg Vorbis rejection of broken streams, and clip assets loaded through the asset
// database (synthesised and from a sound file next to them).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "AudioTestKit.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/OggStream.h"
#include "support/TempFolder.h"

namespace {

using audiotest::Bytes;
using audiotest::Wav;
using audiotest::WavFormat;
using engine::DecodedSound;

TEST(WavDecoding, EverySampleFormatBecomes16Bit) {
    struct Case {
        const char* what;
        WavFormat format;
        std::vector<std::uint8_t> payload;
        std::vector<std::int16_t> expected;
    };
    // Copies the floats in the host's byte order, which matches the little-endian layout of WAV
    // only on a little-endian machine.
    auto floats = [](std::vector<float> v) {
        std::vector<std::uint8_t> b(v.size() * 4);
        std::memcpy(b.data(), v.data(), b.size());
        return b;
    };
    // Payload bytes are little-endian. 8-bit samples are centred on 0x80, so 0xFF becomes (255 -
    // 128) * 256 = 32512. For 24 bits, FF 34 12 loses its lowest byte and gives 0x1234, and 00 00
    // C0 gives 0xC000, which is -16384. Floats scale by 32767, so 0.5 rounds up to 16384, -1 gives
    // -32767 rather than -32768, and 3 is clamped to 32767.
    const Case cases[] = {
        {"8-bit unsigned", {1, 1, 8000, 8}, {0x80, 0xFF, 0x00}, {0, 127 * 256, -128 * 256}},
        {"16-bit", {1, 1, 8000, 16}, {0x34, 0x12, 0x00, 0x80}, {0x1234, -32768}},
        {"24-bit keeps the top bytes", {1, 1, 8000, 24}, {0xFF, 0x34, 0x12, 0x00, 0x00, 0xC0}, {0x1234, -16384}},
        {"32-bit keeps the top bytes", {1, 1, 8000, 32}, {0xFF, 0xFF, 0x34, 0x12}, {0x1234}},
        {"float, clipped", {3, 1, 8000, 32}, floats({0.5f, -1.f, 3.f}), {16384, -32767, 32767}},
        {"stereo interleaved", {1, 2, 44100, 16}, {0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00}, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        DecodedSound out;
        std::string error;
        // An ASSERT ends the whole table at the first format that fails to decode, since the
        // values compared below would mean nothing.
        ASSERT_TRUE(engine::DecodeWav(Wav(c.format, c.payload), out, error)) << c.what << ": " << error;
        EXPECT_EQ(out.samples, c.expected) << c.what;
        EXPECT_EQ(out.channels, static_cast<int>(c.format.channels)) << c.what;
        EXPECT_EQ(out.sampleRate, static_cast<int>(c.format.rate)) << c.what;
    }
}

TEST(WavDecoding, SkipsUnknownChunksAndKeepsWholeFramesOfATruncatedFile) {
    Bytes fmt;
    // PCM, stereo, 8000 Hz, 16 bits: a frame is 2 * 2 = 4 bytes and a second is 8000 * 4 = 32000
    // bytes.
    fmt.U16(1).U16(2).U32(8000).U32(32000).U16(4).U16(16);
    Bytes body;
    // RIFF chunks start on even offsets, and the pad byte is not counted in the size of 3. A
    // reader that skipped only three bytes would look for the next chunk id one byte early and
    // miss "fmt ".
    body.Text("WAVE").Text("LIST").U32(3).Text("abc").data.push_back(0);  // odd chunk, padded
    body.Text("fmt ").U32(16).Raw(fmt.data);
    body.Text("data").U32(1000);  // claims more than the file holds
    // Ten bytes at 4 per frame make two frames, and the last two bytes are dropped, so the sample
    // 5 must not appear in the result.
    body.U16(1).U16(2).U16(3).U16(4).U16(5);  // two whole frames and half a frame
    Bytes file;
    file.Text("RIFF").U32(static_cast<std::uint32_t>(body.data.size())).Raw(body.data);
    DecodedSound out;
    std::string error;
    ASSERT_TRUE(engine::DecodeWav(file.data, out, error)) << error;
    EXPECT_EQ(out.samples, (std::vector<std::int16_t>{1, 2, 3, 4}));
}

TEST(WavDecoding, UnusableFilesAreRefusedWithAReason) {
    auto noData = [] {
        Bytes b;
        // The RIFF size of 28 is the 4 bytes of "WAVE", the 8 of the chunk header and the 16 of
        // its content, so the missing data chunk is the only thing wrong.
        b.Text("RIFF").U32(28).Text("WAVE").Text("fmt ").U32(16).U16(1).U16(1).U32(8000).U32(16000).U16(2).U16(16);
        return b.data;
    };
    auto noFormat = [] {
        Bytes b;
        b.Text("RIFF").U32(14).Text("WAVE").Text("data").U32(2).U16(0);
        return b.data;
    };
    WavFormat badBlock{1, 1, 8000, 16};
    auto wrongBlock = Wav(badBlock, {0, 0});
    // Offset 32 is 12 bytes of RIFF header, 8 of chunk header and 12 into the fmt content. It
    // holds the low byte of the block size, which is 2 for mono 16-bit, so 3 contradicts the other
    // fields.
    wrongBlock[32] = 3;  // block align
    struct Case { const char* what; std::vector<std::uint8_t> bytes; const char* reason; };
    const Case cases[] = {
        {"empty", {}, "not a RIFF/WAVE file"},
        {"other RIFF", [] { Bytes b; b.Text("RIFF").U32(4).Text("AVI "); return b.data; }(), "not a RIFF/WAVE file"},
        {"no fmt", noFormat(), "no fmt chunk"},
        {"no data", noData(), "no data chunk"},
        {"three channels", Wav({1, 3, 8000, 16}, {0, 0, 0, 0, 0, 0}), "3 channels"},
        {"12-bit", Wav({1, 1, 8000, 12}, {0, 0}), "unsupported sample format"},
        {"64-bit float", Wav({3, 1, 8000, 64}, std::vector<std::uint8_t>(8, 0)), "unsupported sample format"},
        {"rate", Wav({1, 1, 10, 16}, {0, 0}), "sample rate"},
        {"block", wrongBlock, "block size"},
        {"no samples", Wav({1, 1, 8000, 16}, {}), "no samples"},
    };
    for (const Case& c : cases) {
        DecodedSound out;
        std::string error;
        EXPECT_FALSE(engine::DecodeWav(c.bytes, out, error)) << c.what;
        // The reason is looked up as a part of the message, so a file refused for some other cause
        // still fails the test.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}

TEST(OggDecoding, BrokenStreamsAreRefused) {
    Bytes b;
    // The page marker is right, but only 16 bytes exist, fewer than a single page header needs.
    b.Text("OggS").U32(0).U32(0).U32(0);
    DecodedSound out;
    std::string error;
    EXPECT_FALSE(engine::DecodeOgg(b.data, out, error));
    EXPECT_NE(error.find("not a valid Ogg Vorbis stream"), std::string::npos) << error;
}

// Damaged Ogg files are refused by the container check, before the decoder reads them: it
// trusts lengths it reads (a comment length of 4 GB) and loses memory on some broken headers.
TEST(OggDecoding, DamagedFilesAreRefusedWithThePageAtFault) {
    std::ifstream in(std::filesystem::path(TR_SOURCE_DIR) / "fuzz/corpus/ogg/mono.ogg", std::ios::binary);
    const std::vector<std::uint8_t> good((std::istreambuf_iterator<char>(in)), {});
    // A file that could not be opened yields an empty vector, so this stops the test before the
    // fixed offsets below are read.
    ASSERT_GT(good.size(), 200u);
    DecodedSound sound;
    std::string error;
    // The untouched file has to decode first; otherwise the refusals below could not be put down
    // to the damage.
    ASSERT_TRUE(engine::DecodeOgg(good, sound, error)) << error;
    EXPECT_EQ(sound.channels, 1);

    // Offset of the second page. Byte 26 of a page header is the number of segments, and that many
    // length bytes follow the header, so the page size is header + count + sum of the lengths.
    // With a 27-byte header, one segment of 30 bytes puts the next page at 27 + 1 + 30 = 58.
    const size_t page1 = engine::OGG_PAGE_HEADER_BYTES + good[26] + [&] {
        size_t body = 0;
        for (size_t s = 0; s < good[26]; ++s) body += good[engine::OGG_PAGE_HEADER_BYTES + s];
        return body;
    }();
    // Makes an edited page pass the checksum test again. The checksum sits in bytes 22 to 25 of
    // the page and is computed with those bytes set to zero, so that is done on a copy, and the
    // result is written back low byte first. The segment lengths must still be right, as the page
    // size is taken from them.
    auto rechecksum = [](std::vector<std::uint8_t>& bytes, size_t page) {
        size_t size = engine::OGG_PAGE_HEADER_BYTES + bytes[page + 26];
        for (size_t s = 0; s < bytes[page + 26]; ++s) size += bytes[page + engine::OGG_PAGE_HEADER_BYTES + s];
        std::vector<std::uint8_t> copy(bytes.begin() + static_cast<std::ptrdiff_t>(page), bytes.begin() + static_cast<std::ptrdiff_t>(page + size));
        std::fill(copy.begin() + 22, copy.begin() + 26, 0);
        const std::uint32_t crc = engine::OggCrc(copy);
        for (int k = 0; k < 4; ++k) bytes[page + 22 + static_cast<size_t>(k)] = static_cast<std::uint8_t>(crc >> (8 * k));
    };
    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> damage;
        const char* reason;
    };
    // Each damage is aimed at a different step of the container check. Removing the tail leaves
    // the last page incomplete, flipping one bit keeps all the sizes but not the checksum, and a
    // byte inserted exactly at page1 shifts the next page away from where it is expected.
    const Case cases[] = {
        {"cut short", [](std::vector<std::uint8_t>& b) { b.resize(b.size() - 10); }, "cut short"},
        {"a flipped byte", [](std::vector<std::uint8_t>& b) { b[b.size() / 2] ^= 0x40; }, "checksum"},
        {"garbage between pages", [&](std::vector<std::uint8_t>& b) { b.insert(b.begin() + static_cast<std::ptrdiff_t>(page1), 'x'); },
         "does not start an Ogg page"},
        {"a vendor length of 4 GB with a right checksum",
         [&](std::vector<std::uint8_t>& b) {
             // The packet begins after the page header and its table of segment lengths. A Vorbis
             // comment header opens with one type byte and the six letters "vorbis", so the vendor
             // length is the four bytes at packet + 7.
             const size_t packet = page1 + engine::OGG_PAGE_HEADER_BYTES + b[page1 + 26];
             for (int k = 0; k < 4; ++k) b[packet + 7 + static_cast<size_t>(k)] = 0xF0;
             // Without a fresh checksum the page would be refused for that, and the length would
             // never be looked at.
             rechecksum(b, page1);
         },
         "comment header is cut short"},
    };
    for (const Case& c : cases) {
        // Each case damages its own copy, so page1 stays valid for the next one.
        std::vector<std::uint8_t> bytes = good;
        c.damage(bytes);
        EXPECT_FALSE(engine::DecodeOgg(bytes, sound, error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}

TEST(AudioClipData, DecodeRecognisesTheContentNotTheName) {
    engine::AudioClip clip;
    std::string error;
    // A stereo 16-bit frame takes 4 bytes, so this is 8000 frames, or one second at 8000 Hz. The
    // bytes are WAV despite the .ogg name, which otherwise serves to prefix error messages.
    ASSERT_TRUE(clip.Decode(Wav({1, 2, 8000, 16}, std::vector<std::uint8_t>(8000 * 4, 0)), "tone.ogg", error)) << error;
    EXPECT_EQ(clip.Channels(), 2);
    EXPECT_FLOAT_EQ(clip.Length(), 1.f);
    EXPECT_FALSE(clip.Decode(std::vector<std::uint8_t>{'I', 'D', '3', 4, 0}, "song.mp3", error));
    EXPECT_EQ(error, "song.mp3: neither a WAV nor an Ogg Vorbis file");
    EXPECT_FLOAT_EQ(clip.Length(), 1.f) << "a failed decode keeps the old samples";
}

TEST(AudioClipData, SamplesMustBeWholeFramesOfOneOrTwoChannels) {
    engine::AudioClip clip;
    std::string error;
    // Each refused call breaks one rule: three samples do not fill stereo frames, three channels
    // are too many even though the frame is whole, and 10 Hz is too low a rate. The clip stays not
    // ready after all three.
    EXPECT_FALSE(clip.SetSamples({1, 2, 3}, 2, 8000, error));
    EXPECT_FALSE(clip.SetSamples({1, 2, 3}, 3, 8000, error));
    EXPECT_FALSE(clip.SetSamples({1, 2, 3}, 1, 10, error));
    EXPECT_FALSE(clip.IsReady());
    EXPECT_TRUE(clip.SetSamples({1, 2, 3, 4}, 2, 8000, error));
    EXPECT_EQ(clip.FrameCount(), 2u);
}

// Gives each test an empty assets folder with a database over it, installed as the main one for
// the length of the test. TearDown clears the main pointer before db is destroyed, so it never
// points to a dead object.
class ClipAssets : public ::testing::Test {
protected:
    void SetUp() override { engine::AssetDatabase::SetMain(&db); }
    void TearDown() override { engine::AssetDatabase::SetMain(nullptr); }
    // Must stay declared above db: members are built in order, and db takes its root from
    // folder.path. Destruction runs in reverse, so the database goes before the folder.
    tr::test::TempFolder folder{"tr-audio"};
    engine::AssetDatabase db{folder.path};
};

TEST_F(ClipAssets, SynthesisedClipIsRenderedAtLoadAndNamedAfterItsFile) {
    // The length is duration plus release, 0.05 + 0.05 = 0.1 seconds, or 800 frames at 8000 Hz;
    // the tolerance below allows about 8 frames. With no "name" given, the clip takes the file
    // name without folder and extension.
    folder.Write("audio/coin.json", R"({"$type": "AudioClip", "synth": {"sampleRate": 8000, "parts": [
        {"waveform": "square", "frequency": 988, "duration": 0.05, "release": 0.05}]}})");
    auto r = db.TryLoad<engine::AudioClip>("audio/coin.json");
    ASSERT_TRUE(r) << (r.FirstError() ? r.FirstError()->ToString() : "");
    EXPECT_EQ(r.value->Name(), "coin");
    EXPECT_EQ(r.value->SampleRate(), 8000);
    EXPECT_NEAR(r.value->Length(), 0.1f, 1e-3f);
}

TEST_F(ClipAssets, FileClipIsDecodedFromTheAssetsFolderAndMayBeRenamed) {
    // The "file" path counts from the assets root, not from the folder of the JSON, which lies in
    // audio/. Mono 16-bit takes 2 bytes a frame, so 4000 frames last half a second.
    folder.WriteBytes("sounds/raw/hit.wav", Wav({1, 1, 8000, 16}, std::vector<std::uint8_t>(4000 * 2, 0)));
    folder.Write("audio/hit.json", R"({"$type": "AudioClip", "name": "Hit", "file": "sounds/raw/hit.wav"})");
    auto* clip = db.Load<engine::AudioClip>("audio/hit.json");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->Name(), "Hit");
    EXPECT_FLOAT_EQ(clip->Length(), 0.5f);
}

TEST_F(ClipAssets, BadClipFilesFailWithFileAndReason) {
    // The reasons starting with a slash are JSON pointers: they require the error to name the
    // field at fault, down to the index of the part in a "synth".
    struct Case { const char* text; const char* reason; } cases[] = {
        {R"({"$type": "AudioClip"})", "needs a \"file\" or a \"synth\""},
        {R"({"$type": "AudioClip", "file": "a.wav", "synth": {"parts": []}})", "not both"},
        {R"({"$type": "AudioClip", "file": "missing.wav"})", "cannot open the file"},
        {R"({"$type": "AudioClip", "file": "../outside.wav"})", "/file:"},
        {R"({"$type": "AudioClip", "file": "bad.wav"})", "not a RIFF/WAVE file"},
        {R"({"$type": "AudioClip", "synth": {"parts": [{"waveform": "piano"}]}})", "/synth/parts/0/waveform"},
        {R"({"$type": "AudioClip", "synth": {"sampleRate": "fast", "parts": []}})", "/synth/sampleRate"},
    };
    folder.WriteBytes("bad.wav", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '});
    int n = 0;
    for (const Case& c : cases) {
        // A path of its own for each case, clip0.json, clip1.json and so on, lets the test see
        // that the message names the file that failed.
        const std::string path = "clip" + std::to_string(n++) + ".json";
        folder.Write(path, c.text);
        auto r = db.TryLoad<engine::AudioClip>(path);
        EXPECT_FALSE(r) << c.text;
        // An ASSERT, because the error is dereferenced on the next line.
        ASSERT_NE(r.FirstError(), nullptr) << c.text;
        const std::string message = r.FirstError()->ToString();
        EXPECT_NE(message.find(path), std::string::npos) << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << c.text << " -> " << message;
    }
}

}  // namespace

namespace {

TEST(ShippedClips, EverySoundOfTheContentPackLoads) {
    engine::AssetDatabase db(std::filesystem::path(TR_SOURCE_DIR) / "assets");
    engine::AssetDatabase::SetMain(&db);
    // The lengths are inclusive bounds in seconds. Equal bounds, as for the music loop, demand
    // that exact length, so a changed tail or release there fails the test.
    struct Case { const char* path; const char* name; float minLength; float maxLength; } cases[] = {
        {"audio/click.json", "click", 0.01f, 0.1f},
        {"audio/coin.json", "coin", 0.2f, 0.5f},
        {"audio/whoosh.json", "whoosh", 0.2f, 0.6f},
        {"audio/music_loop.json", "music_loop", 8.f, 8.f},  // an exact loop
    };
    for (const Case& c : cases) {
        auto r = db.TryLoad<engine::AudioClip>(c.path);
        ASSERT_TRUE(r) << c.path << ": " << (r.FirstError() ? r.FirstError()->ToString() : "");
        // Warnings count too, not only errors that stop the load. Indexing problems[0] is fine for
        // an empty list, as the message is evaluated only when the expectation fails.
        EXPECT_TRUE(r.problems.empty()) << c.path << ": " << r.problems[0].ToString();
        EXPECT_EQ(r.value->Name(), c.name);
        EXPECT_GE(r.value->Length(), c.minLength) << c.path;
        EXPECT_LE(r.value->Length(), c.maxLength) << c.path;
        int peak = 0;
        // Widening to int first keeps the absolute value of -32768 representable; it becomes 32768
        // and is caught by the upper bound below.
        for (std::int16_t s : r.value->Samples()) peak = std::max(peak, std::abs(static_cast<int>(s)));
        EXPECT_GT(peak, 3000) << c.path << " is nearly silent";
        // Full scale itself is refused, since a peak of 32767 is what samples clamped at the limit
        // would show.
        EXPECT_LT(peak, 32767) << c.path << " clips";
    }
    // The database is a local of this test, so the main pointer is cleared before it goes out of
    // scope.
    engine::AssetDatabase::SetMain(nullptr);
}

}  // namespace
