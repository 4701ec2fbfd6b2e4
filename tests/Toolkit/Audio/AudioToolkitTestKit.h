#pragma once
// Shared helpers of the sound and effect tests, on top of the engine's audio test kit: a mixer
// with the effects and music groups, sources and their voices, and a button and a toggle that
// click on demand.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Toolkit/Audio/Clickable.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioTestKit.h"

namespace audiotoolkittest {

using audiotest::MakeClip;

inline std::unique_ptr<engine::AudioMixer> MakeMixer() {
    auto m = std::make_unique<engine::AudioMixer>();
    m->groups = {{"Master", "", 0.f}, {"SFX", "Master", 0.f}, {"Music", "Master", 0.f}};
    m->exposedParameters = {{"SFXVolume", "SFX"}, {"MusicVolume", "Music"}};
    std::string error;
    EXPECT_TRUE(m->Build(error)) << error;
    return m;
}

/// The audio fixture with a mixer, two clips and voices to read. Frames are 1/64 s (exact in
/// binary), so sums of frame times hit boundaries exactly.
class AudioScene : public audiotest::AudioFixture {
protected:
    static constexpr float FRAME = 1.f / 64.f;

    AudioScene() { frameSeconds = FRAME; }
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

    std::unique_ptr<engine::AudioMixer> mixer = MakeMixer();
    std::unique_ptr<engine::AudioClip> coin = MakeClip(0.25f, "coin");
    std::unique_ptr<engine::AudioClip> music = MakeClip(4.f, "theme");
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
