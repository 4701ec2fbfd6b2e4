#pragma once
// Shared helpers of the audio tests (the engine's and the toolkit's sound tests): a fixture with a
// scene and a recording back end installed, clips of a given length made in code, and WAV files
// assembled byte by byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Scene.h"

namespace audiotest {

/// A scene and a fresh recording back end for each test; the back end is removed afterwards so
/// no test sees another's voices.
class AudioFixture : public ::testing::Test {
protected:
    void SetUp() override {
        auto b = std::make_unique<engine::RecordingAudioBackend>();
        backend = b.get();
        engine::AudioSystem::SetBackend(std::move(b));
        scene = std::make_unique<engine::Scene>();
    }
    void TearDown() override {
        scene.reset();
        engine::AudioSystem::SetBackend(nullptr);
        engine::AudioSystem::SetDeviceOpener(nullptr);
    }
    /// Runs `count` frames of `frameSeconds` each.
    void Frames(int count) { Frames(count, frameSeconds); }
    /// Runs `count` frames of `seconds` each.
    void Frames(int count, float seconds) {
        for (int i = 0; i < count; ++i) scene->Frame(seconds);
    }

    std::unique_ptr<engine::Scene> scene;
    engine::RecordingAudioBackend* backend = nullptr;
    float frameSeconds = 1.f / 60.f;  // a frame of Frames(count)
};

/// A mono clip of `seconds` of silence at 1000 Hz (1000 frames a second keeps lengths exact).
inline std::unique_ptr<engine::AudioClip> MakeClip(float seconds, const std::string& name = "beep") {
    auto c = std::make_unique<engine::AudioClip>();
    c->name = name;
    std::string error;
    const auto frames = static_cast<size_t>(seconds * 1000.f + 0.5f);
    EXPECT_TRUE(c->SetSamples(std::vector<std::int16_t>(frames, 0), 1, 1000, error)) << error;
    return c;
}

/// Little-endian byte writer for sound files.
struct Bytes {
    std::vector<std::uint8_t> data;
    Bytes& Text(const char* s) {
        while (*s) data.push_back(static_cast<std::uint8_t>(*s++));
        return *this;
    }
    Bytes& U16(unsigned v) {
        data.push_back(static_cast<std::uint8_t>(v & 0xFF));
        data.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
        return *this;
    }
    Bytes& U32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) data.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
        return *this;
    }
    Bytes& Raw(const std::vector<std::uint8_t>& b) {
        data.insert(data.end(), b.begin(), b.end());
        return *this;
    }
};

struct WavFormat {
    unsigned format = 1;  // 1 PCM, 3 float
    unsigned channels = 1;
    std::uint32_t rate = 8000;
    unsigned bits = 16;
};

/// A RIFF/WAVE file with a fmt chunk for `f` and a data chunk holding `payload`.
inline std::vector<std::uint8_t> Wav(const WavFormat& f, const std::vector<std::uint8_t>& payload) {
    const unsigned block = f.channels * (f.bits / 8);
    Bytes fmt;
    fmt.U16(f.format).U16(f.channels).U32(f.rate).U32(f.rate * block).U16(block).U16(f.bits);
    Bytes body;
    body.Text("WAVE").Text("fmt ").U32(static_cast<std::uint32_t>(fmt.data.size())).Raw(fmt.data);
    body.Text("data").U32(static_cast<std::uint32_t>(payload.size())).Raw(payload);
    if (payload.size() & 1u) body.data.push_back(0);
    Bytes file;
    file.Text("RIFF").U32(static_cast<std::uint32_t>(body.data.size())).Raw(body.data);
    return file.data;
}

}  // namespace audiotest
