// The OpenAL back end on OpenAL Soft's null output (no sound card needed): buffers and voices are
// really made, voices start and stop, buffers in use can be deleted, unknown ids are ignored,
// and a source plays through it. The null output is chosen before OpenAL is first used in this
// program, which no other test does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "AudioTestKit.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/OpenALBackend.h"
#include "engine/core/Log.h"

namespace {

std::unique_ptr<engine::OpenALBackend> OpenNullDevice() {
    ::setenv("ALSOFT_DRIVERS", "null", 1);
    return engine::OpenALBackend::Open();
}

TEST(OpenALBackend, VoicesPlayAndStopOnARealContext) {
    auto backend = OpenNullDevice();
    if (!backend) GTEST_SKIP() << "OpenAL Soft offers no null output on this machine";
    engine::LogCapture log;
    const std::vector<std::int16_t> samples(22050, 1000);  // one second of mono
    const auto buffer = backend->CreateBuffer(samples.data(), samples.size(), 1, 22050);
    ASSERT_NE(buffer, 0u);
    const auto voice = backend->CreateVoice();
    ASSERT_NE(voice, 0u);
    backend->SetBuffer(voice, buffer);
    backend->SetGain(voice, 0.5f);
    backend->SetPitch(voice, 1.06f);
    backend->SetLooping(voice, true);
    backend->SetListenerGain(0.f);
    EXPECT_FALSE(backend->IsPlaying(voice));
    backend->Play(voice);
    EXPECT_TRUE(backend->IsPlaying(voice));
    backend->SetOffset(voice, 0.5f);
    EXPECT_GE(backend->Offset(voice), 0.5f);
    backend->Stop(voice);
    EXPECT_FALSE(backend->IsPlaying(voice));

    backend->Play(voice);
    backend->DestroyBuffer(buffer);  // in use: taken off the voice first
    EXPECT_FALSE(backend->IsPlaying(voice));

    // Unknown ids are ignored quietly.
    backend->Play(voice + 1000);
    EXPECT_FALSE(backend->IsPlaying(voice + 1000));
    backend->DestroyBuffer(buffer);
    backend->DestroyVoice(voice);
    backend->DestroyVoice(voice);
    EXPECT_EQ(backend->CreateBuffer(samples.data(), 0, 1, 22050), 0u);
    EXPECT_EQ(log.Count(engine::LogLevel::WARNING), 0) << (log.Messages().empty() ? "" : log.Messages()[0].text);

    // A source plays through it like through any other back end.
    engine::AudioSystem::SetBackend(std::move(backend));
    {
        engine::Scene scene;
        auto clip = audiotest::MakeClip(1.f);
        auto* source = scene.CreateObject("Speaker")->AddComponent<engine::AudioSource>();
        source->clip = clip.get();
        source->Play();
        EXPECT_TRUE(source->IsPlaying());
        source->Stop();
        EXPECT_FALSE(source->IsPlaying());
    }
    engine::AudioSystem::SetBackend(nullptr);
}

}  // namespace
