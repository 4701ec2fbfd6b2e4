#pragma once
// Shared helpers of the sound and effect tests: a scene with the recording audio back end, a
// mixer with the effects and music groups, clips of exact lengths, and a button and a toggle
// that click on demand.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Toolkit/Audio/Clickable.h"
#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Scene.h"

namespace audiotoolkittest {

inline std::unique_ptr<engine::AudioClip> MakeClip(float seconds, const std::string& name) {
    auto c = std::make_unique<engine::AudioClip>();
    c->name = name;
    std::string error;
    EXPECT_TRUE(c->SetSamples(std::vector<std::int16_t>(static_cast<size_t>(seconds * 1000.f + 0.5f), 0), 1, 1000, error));
    return c;
}

inline std::unique_ptr<engine::AudioMixer> MakeMixer() {
    auto m = std::make_unique<engine::AudioMixer>();
    m->groups = {{"Master", "", 0.f}, {"SFX", "Master", 0.f}, {"Music", "Master", 0.f}};
    m->exposedParameters = {{"SFXVolume", "SFX"}, {"MusicVolume", "Music"}};
    std::string error;
    EXPECT_TRUE(m->Build(error)) << error;
    return m;
}

/// Frames are 1/64 s (exact in binary), so sums of frame times hit boundaries exactly.
class AudioScene : public ::testing::Test {
protected:
    static constexpr float FRAME = 1.f / 64.f;

    void SetUp() override {
        auto b = std::make_unique<engine::RecordingAudioBackend>();
        backend = b.get();
        engine::AudioSystem::SetBackend(std::move(b));
        scene = std::make_unique<engine::Scene>();
    }
    void TearDown() override {
        scene.reset();
        engine::AudioSystem::SetBackend(nullptr);
    }
    void Frames(int n, float seconds = FRAME) {
        for (int i = 0; i < n; ++i) scene->Frame(seconds);
    }
    /// A source on its own object, not playing.
    engine::AudioSource* MakeSource(const std::string& name, engine::AudioClip* c) {
        auto* o = scene->CreateObject(name);
        auto* s = o->AddComponent<engine::AudioSource>();
        s->playOnCreate = false;
        s->clip = c;
        return s;
    }
    /// Gain the back end holds for the source's voice (-1 without a voice).
    float VoiceGain(engine::AudioSource* s) {
        const auto* v = backend->FindVoice(s->Voice());
        return v ? v->gain : -1.f;
    }

    engine::RecordingAudioBackend* backend = nullptr;
    std::unique_ptr<engine::AudioMixer> mixer = MakeMixer();
    std::unique_ptr<engine::AudioClip> coin = MakeClip(0.25f, "coin");
    std::unique_ptr<engine::AudioClip> music = MakeClip(4.f, "theme");
    std::unique_ptr<engine::Scene> scene;
};

class TestButton : public engine::Component, public ORV::UvelToolkit::IClickable {
public:
    engine::EventList<>& OnClicked() override { return onClick; }
    void Click() { onClick.Invoke(); }
    engine::EventList<> onClick;
};

class TestToggle : public engine::Component, public ORV::UvelToolkit::IToggleable {
public:
    engine::EventList<bool>& OnValueChanged() override { return onValueChanged; }
    void Set(bool value) {
        if (value == isOn) return;
        isOn = value;
        onValueChanged.Invoke(value);
    }
    engine::EventList<bool> onValueChanged;
    bool isOn = false;
};

}  // namespace audiotoolkittest
