// The audio manager: the effect and music groups switched in dB through the mixer, the listener
// as the master switch, playing music, and cross-fades on game time (including one cut short by
// another).
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "AudioToolkitTestKit.h"
#include "Toolkit/Audio/AudioManager.h"
#include "Toolkit/Audio/SlowmoToggler.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace {

using audiotoolkittest::AudioScene;
using ORV::UvelToolkit::AudioManager;

class AudioManagerTest : public AudioScene {
protected:
    void SetUp() override {
        AudioScene::SetUp();
        listener = scene->CreateObject("Camera")->AddComponent<engine::AudioListener>();
        manager = scene->CreateObject("Audio")->AddComponent<AudioManager>();
        manager->mixer = mixer.get();
        manager->listener = listener;
        // Both names must match the parameters exposed by MakeMixer; an unknown name makes the
        // switch warn and change nothing.
        manager->sfxVolumeParamName = "SFXVolume";
        manager->musicVolumeParamName = "MusicVolume";
    }
    /// A music source on its own object that loops, not playing.
    engine::AudioSource* LoopingMusic(const std::string& name) {
        engine::AudioSource* s = MakeSource(name, music.get());
        // Looping keeps the 4 s clip from ending by itself, so a source found silent was stopped
        // by the manager.
        s->loop = true;
        return s;
    }
    float Param(const char* name) {
        // A value no test expects, so a lookup that fails without writing cannot pass for a real
        // level.
        float v = 999.f;
        EXPECT_TRUE(mixer->GetFloat(name, v));
        return v;
    }
    /// Three looping music sources: A playing, a 2 s cross-fade from A to B just started, C idle.
    std::array<engine::AudioSource*, 3> FadingFromAToB() {
        std::array<engine::AudioSource*, 3> sources{LoopingMusic("A"), LoopingMusic("B"), LoopingMusic("C")};
        manager->PlayMusic(sources[0]);
        // Over 2 s at 1/64 s a frame, A loses and B gains 1/128 of full volume per frame. B is the
        // current music from this call on.
        manager->CrossFadeMusic(sources[1], 2.f);
        return sources;
    }
    engine::AudioListener* listener = nullptr;
    AudioManager* manager = nullptr;
};

TEST_F(AudioManagerTest, GroupsSwitchBetweenZeroAndMinusHundredDecibelsIndependently) {
    // Each step flips one switch and sets the other again to the value it had, so the table passes
    // through all four combinations.
    struct Step { bool sfx; bool music; float sfxDb; float musicDb; } steps[] = {
        {false, true, -100.f, 0.f}, {false, false, -100.f, -100.f}, {true, false, 0.f, -100.f}, {true, true, 0.f, 0.f}};
    for (const Step& s : steps) {
        manager->SetSFXEnabled(s.sfx);
        EXPECT_EQ(Param("SFXVolume"), s.sfxDb);
        manager->SetMusicEnabled(s.music);
        EXPECT_EQ(Param("MusicVolume"), s.musicDb);
        EXPECT_EQ(Param("SFXVolume"), s.sfxDb) << "switching the music leaves the effects alone";
    }
}

TEST_F(AudioManagerTest, DisabledEffectsGroupSilencesItsSourcesOnly) {
    engine::AudioSource* effect = MakeSource("Effect", coin.get());
    effect->outputGroup = mixer->FindGroup("SFX");
    // The coin clip lasts only 0.25 s; looped, it cannot end and be mistaken for a silenced
    // source.
    effect->loop = true;
    engine::AudioSource* song = MakeSource("Song", music.get());
    song->outputGroup = mixer->FindGroup("Music");
    song->loop = true;
    effect->Play();
    song->Play();
    manager->SetSFXEnabled(false);
    // Mixer levels are checked at the back end after a frame, unlike the listener's gain, which
    // the next test reads straight after the switch.
    Frames(1);
    // Exactly 0 is expected, although converting -100 dB arithmetically gives 0.00001: the off
    // level has to count as full silence.
    EXPECT_EQ(VoiceGain(effect), 0.f);
    EXPECT_EQ(VoiceGain(song), 1.f);
    EXPECT_EQ(backend->LastGroupGain("SFX"), 0.f);
    manager->SetSFXEnabled(true);
    Frames(1);
    EXPECT_EQ(VoiceGain(effect), 1.f);
}

TEST_F(AudioManagerTest, ListenerIsTheMasterSwitch) {
    manager->SetMasterEnabled(false);
    EXPECT_FALSE(listener->IsEnabled());
    EXPECT_EQ(backend->ListenerGain(), 0.f);
    manager->SetMasterEnabled(true);
    EXPECT_EQ(backend->ListenerGain(), 1.f);
    manager->listener = nullptr;  // optional: nothing to switch
    manager->SetMasterEnabled(false);
    // The gain stays at the 1 set two calls earlier, showing that without a listener the call has
    // no effect.
    EXPECT_EQ(backend->ListenerGain(), 1.f);
}

TEST_F(AudioManagerTest, SetupAppliesAllThreeSwitches) {
    // From the second case to the third all three switches change at once, each in the direction
    // its own argument says.
    struct Case { bool master, sfx, music; } cases[] = {{true, true, true}, {false, true, false}, {true, false, true}, {false, false, false}};
    for (const Case& c : cases) {
        manager->Setup(c.master, c.sfx, c.music);
        EXPECT_EQ(listener->IsEnabled(), c.master);
        EXPECT_EQ(Param("SFXVolume"), c.sfx ? 0.f : -100.f);
        EXPECT_EQ(Param("MusicVolume"), c.music ? 0.f : -100.f);
    }
}

TEST_F(AudioManagerTest, MissingMixerOrParameterWarns) {
    engine::LogCapture log;
    // A name the mixer does not expose, so the switch has nothing to write to.
    manager->sfxVolumeParamName = "EffectsVolume";
    manager->SetSFXEnabled(false);
    EXPECT_EQ(log.Count(engine::LogLevel::WARNING, "no exposed parameter \"EffectsVolume\""), 1);
    manager->mixer = nullptr;
    manager->SetMusicEnabled(false);
    EXPECT_EQ(log.Count(engine::LogLevel::WARNING, "has no mixer"), 1);
    // Param reads the fixture's own mixer, which the manager no longer points to. The music level
    // there is still 0 dB, so neither failed call touched it.
    EXPECT_EQ(Param("MusicVolume"), 0.f);
}

TEST_F(AudioManagerTest, PlayMusicReplacesTheCurrentOneAtFullVolume) {
    engine::AudioSource* first = MakeSource("First", music.get());
    engine::AudioSource* second = MakeSource("Second", music.get());
    // Starting below full volume shows that PlayMusic sets the volume itself and does not just
    // leave it alone.
    second->volume = 0.2f;
    manager->PlayMusic(first);
    EXPECT_TRUE(first->IsPlaying());
    EXPECT_EQ(manager->currentMusicSource.Get(), first);
    manager->PlayMusic(second);
    EXPECT_FALSE(first->IsPlaying());
    EXPECT_TRUE(second->IsPlaying());
    EXPECT_EQ(second->volume, 1.f);
    // No frame has run, so the new volume must already have reached the voice when PlayMusic
    // returns.
    EXPECT_EQ(VoiceGain(second), 1.f);
    manager->StopCurrentMusic();
    EXPECT_FALSE(second->IsPlaying());
    EXPECT_EQ(manager->currentMusicSource.Get(), nullptr);
}

TEST_F(AudioManagerTest, CrossFadeRunsOnGameTime) {
    // The share faded is frames / 64 * timeScale / 2. For the last row that is 64 / 64 * 0.25 / 2
    // = 0.125, leaving the old source at 0.875. Since 1/64 is exact in binary, 128 frames make
    // exactly 2 s and the fade ends on that frame.
    struct Case { float timeScale; int frames; float oldVolume; float newVolume; bool oldStopped; } cases[] = {
        {1.f, 64, 0.5f, 0.5f, false},      // 1 s of 2
        {1.f, 128, 0.f, 1.f, true},        // over: all the way in and out, not one frame short
        {0.5f, 64, 0.75f, 0.25f, false},   // 1 s of real time is half a second of game time
        {0.25f, 64, 0.875f, 0.125f, false},  // slow motion
    };
    for (const Case& c : cases) {
        engine::AudioSource* old = LoopingMusic("Old");
        engine::AudioSource* next = LoopingMusic("New");
        manager->PlayMusic(old);
        engine::Time::SetTimeScale(c.timeScale);
        manager->CrossFadeMusic(next, 2.f);
        EXPECT_EQ(manager->currentMusicSource.Get(), next) << "current at once";
        EXPECT_TRUE(next->IsPlaying());
        // Checked before any frame runs: the new source starts silent, so it cannot be heard at
        // full volume for a moment.
        EXPECT_EQ(next->volume, 0.f);
        Frames(c.frames);
        EXPECT_NEAR(old->volume, c.oldVolume, 1e-5f) << "scale " << c.timeScale << ", frames " << c.frames;
        EXPECT_NEAR(next->volume, c.newVolume, 1e-5f) << "scale " << c.timeScale << ", frames " << c.frames;
        // A stopped source may have no voice left, for which VoiceGain returns -1, so the gain is
        // compared only while the old source plays.
        if (!c.oldStopped) {
            EXPECT_NEAR(VoiceGain(old), c.oldVolume, 0.01f) << "the back end follows within a frame";
        }
        EXPECT_EQ(old->IsPlaying(), !c.oldStopped);
        // The handle doubles as the sign of a running fade and must return to 0 when the fade is
        // over.
        EXPECT_EQ(manager->crossFadeCoroutine == 0, c.oldStopped);
        engine::Time::SetTimeScale(1.f);
        manager->StopCurrentMusic();
        // Every case makes its own sources, so volumes reached in one case do not carry over into
        // the next.
        engine::SceneObject::Destroy(&old->GetSceneObject());
        engine::SceneObject::Destroy(&next->GetSceneObject());
        Frames(1);
    }
}

TEST_F(AudioManagerTest, SecondCrossFadeStopsTheFirstWhereItIs) {
    auto [a, b, c] = FadingFromAToB();
    Frames(32);  // half a second: A at 0.75
    // The current music is already B, so this fade runs from B to C and A belongs to no fade any
    // more.
    manager->CrossFadeMusic(c, 1.f);
    // A little over 3 s, longer than the new fade and the 1.5 s the first had left. Had the first
    // survived, A would be at 0 by now.
    Frames(200);
    EXPECT_TRUE(a->IsPlaying()) << "the first fade's previous source is never stopped";
    EXPECT_NEAR(a->volume, 0.75f, 1e-5f);
    EXPECT_FALSE(b->IsPlaying()) << "the second fade started from B";
    EXPECT_TRUE(c->IsPlaying());
    EXPECT_EQ(manager->currentMusicSource.Get(), c);
    EXPECT_EQ(c->volume, 1.f);
    EXPECT_EQ(manager->crossFadeCoroutine, 0u);
}

TEST_F(AudioManagerTest, FadingBackMidWayCarriesOnFromTheVolumesReached) {
    // Back to the menu while the race's music is still coming in: A goes out and comes back.
    auto [a, b, c] = FadingFromAToB();
    (void)c;
    Frames(32);  // A at 0.75, B at 0.25
    manager->CrossFadeMusic(a, 1.f);
    EXPECT_EQ(manager->currentMusicSource.Get(), a);
    Frames(1);
    // Each source covers the distance left from where it stands: A goes from 0.75 up to 1 and B
    // from 0.25 down to 0. One frame is 1/64 of this 1 s fade, and halfway they are at 0.875 and
    // 0.125.
    EXPECT_NEAR(a->volume, 0.75f + 0.25f / 64.f, 1e-5f) << "no jump back to silence";
    EXPECT_NEAR(b->volume, 0.25f * (1.f - 1.f / 64.f), 1e-5f) << "no jump up to full volume";
    Frames(31);
    EXPECT_NEAR(a->volume, 0.875f, 1e-5f);
    EXPECT_NEAR(b->volume, 0.125f, 1e-5f);
    // 72 frames in total, past the 64 the fade needs, so its end has been reached: A full and
    // playing, B silent and stopped.
    Frames(40);
    EXPECT_TRUE(a->IsPlaying());
    EXPECT_EQ(a->volume, 1.f);
    EXPECT_NEAR(VoiceGain(a), 1.f, 1e-5f);
    EXPECT_FALSE(b->IsPlaying());
    EXPECT_EQ(b->volume, 0.f);
    EXPECT_EQ(manager->crossFadeCoroutine, 0u);
}

TEST_F(AudioManagerTest, CrossFadeIntoTheCurrentMusicKeepsItPlaying) {
    engine::AudioSource* a = LoopingMusic("A");
    manager->PlayMusic(a);
    // The same source is both the old and the new one here. Stopping the old one at the end of the
    // fade must not stop the music just faded in.
    manager->CrossFadeMusic(a, 0.5f);
    Frames(64);
    EXPECT_TRUE(a->IsPlaying());
    EXPECT_EQ(a->volume, 1.f);
}

TEST_F(AudioManagerTest, PlayMusicStopsARunningCrossFade) {
    auto [a, b, c] = FadingFromAToB();
    Frames(10);
    // Must cancel the fade as well as stop the current music. That is B, so A stays playing at the
    // volume it had reached, about 0.92 after 10 frames.
    manager->PlayMusic(c);
    const float aVolume = a->volume;
    Frames(200);
    EXPECT_EQ(a->volume, aVolume) << "the fade no longer moves it";
    EXPECT_TRUE(a->IsPlaying());
    EXPECT_FALSE(b->IsPlaying()) << "B was the current music";
    EXPECT_EQ(c->volume, 1.f);
}

TEST_F(AudioManagerTest, CrossFadeFromNothingOrIntoADestroyedSourceIsSafe) {
    engine::AudioSource* a = LoopingMusic("A");
    // With no old source only the new one is faded: 32 of 64 frames bring it to 0.5.
    manager->CrossFadeMusic(a, 1.f);  // no current music
    Frames(32);
    EXPECT_NEAR(a->volume, 0.5f, 1e-5f);
    // Destroyed halfway through its fade. The coroutine must notice that its source is gone, end
    // and clear its handle; the 64 frames below outlast the 32 it had left.
    engine::SceneObject::Destroy(&a->GetSceneObject());
    Frames(64);
    EXPECT_EQ(manager->crossFadeCoroutine, 0u);
    EXPECT_EQ(manager->currentMusicSource.Get(), nullptr);
}

TEST_F(AudioManagerTest, SlowmoTogglesTheTimeScale) {
    auto* toggler = scene->CreateObject("Slowmo")->AddComponent<SlowmoToggler>();
    // True comes twice in a row to show that the scale is set and not multiplied: a second switch
    // stays at 0.25.
    for (bool on : {true, false, true, true, false}) {
        toggler->Slowmo(on);
        EXPECT_EQ(engine::Time::TimeScale(), on ? 0.25f : 1.f);
    }
    toggler->Slowmo(true);
    const double before = engine::Time::GameTime();
    Frames(64);
    // 64 frames are 1 s of real time, which at a scale of 0.25 advances game time by 0.25 s.
    EXPECT_NEAR(engine::Time::GameTime() - before, 0.25, 1e-9);
    // Puts the static time scale back to 1, so that later tests do not run in slow motion.
    toggler->Slowmo(false);
}

}  // namespace
