// Sources, the listener and the audio system, against the recording back end: what Play hands
// over, gains through mixer groups, changes picked up after the frame (and only changes), clip
// ends in real time at the source's pitch, disabling and destroying, the listener as the master
// switch, and running silent when there is no device.
#include <gtest/gtest.h>

#include <cmath>

#include "AudioTestKit.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace {

using audiotest::AudioFixture;
using audiotest::MakeClip;
using engine::AudioCall;
using engine::AudioSource;
using Kind = engine::AudioCall::Kind;

// Plays sources through the fixture's recording back end, which logs the calls it gets and keeps
// the state of each voice. A typical test makes a source with MakeSource, calls Play, steps time
// with Frames and then compares the source's own view with the back end's. Play hands its settings
// over at once, but later changes to a playing source are picked up by a frame, so Frames must
// come between a change and its check. Tests that install another back end must stop using the
// fixture's pointer to the first.
class Source : public AudioFixture {
protected:
    // The object is switched off while the component is added and filled in, so the source is
    // first enabled with its clip and playOnCreate already set. Added to an active object, it
    // would be enabled before it had a clip, and playOnCreate would have nothing to start.
    AudioSource* MakeSource(engine::AudioClip* c, bool playOnCreate = false) {
        auto* o = scene->CreateObject("Speaker");
        o->SetActive(false);
        auto* s = o->AddComponent<AudioSource>();
        s->clip = c;
        s->playOnCreate = playOnCreate;
        o->SetActive(true);
        return s;
    }
    std::unique_ptr<engine::AudioClip> clip = MakeClip(0.5f);
};

TEST_F(Source, PlayHandsOverClipGainPitchAndLoopBeforeStarting) {
    AudioSource* s = MakeSource(clip.get());
    s->volume = 0.5f;
    s->pitch = 1.5f;
    s->loop = true;
    s->Play();
    const engine::AudioVoiceId v = s->Voice();
    ASSERT_NE(v, 0u);
    std::vector<Kind> kinds;
    // Calls for other voices or for the listener are left out, so the order checked is that of
    // this voice alone.
    for (const AudioCall& c : backend->Calls())
        if (c.voice == v) kinds.push_back(c.kind);
    // PLAY comes last so that the sound does not start with settings left from before, which
    // matters because voices are lent again to other sources.
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::CREATE_VOICE, Kind::BUFFER, Kind::GAIN, Kind::PITCH, Kind::LOOP, Kind::PLAY}));
    const auto* voice = backend->FindVoice(v);
    EXPECT_EQ(voice->gain, 0.5f);
    EXPECT_EQ(voice->pitch, 1.5f);
    EXPECT_TRUE(voice->loop);
    EXPECT_TRUE(s->IsPlaying());
}

TEST_F(Source, PlayOnCreateStartsWhenEnabledWithAClip) {
    AudioSource* s = MakeSource(clip.get(), true);
    EXPECT_TRUE(s->IsPlaying());
    AudioSource* silent = MakeSource(nullptr, true);
    EXPECT_FALSE(silent->IsPlaying());
    EXPECT_EQ(silent->Voice(), 0u) << "nothing to play, no voice taken";
    s->GetSceneObject().SetActive(false);
    EXPECT_FALSE(s->IsPlaying()) << "disabling stops";
    // It starts again because playOnCreate acts on each enabling, not just on the first.
    s->GetSceneObject().SetActive(true);
    EXPECT_TRUE(s->IsPlaying()) << "enabled again, it plays again";
}

TEST_F(Source, StopsAtTheEndOfItsClipAtItsPitch) {
    // Frames of 1/64 s add up exactly: 0.5 s is 32 frames, the last of which finds it over.
    struct Case { float pitch; bool loop; int framesStillPlaying; } cases[] = {
        {1.f, false, 31},
        {2.f, false, 15},  // twice as fast
        {0.5f, false, 63},
        {1.f, true, 200},
    };
    for (const Case& c : cases) {
        AudioSource* s = MakeSource(clip.get());
        s->pitch = c.pitch;
        s->loop = c.loop;
        s->Play();
        int frames = 0;
        // The looping case never ends by itself; the limit of 200 frames ends the wait and is also
        // its expected count.
        while (s->IsPlaying() && frames < 200) {
            Frames(1, 1.f / 64.f);
            // Only frames after which the source still plays are counted. At pitch 2 the clip
            // lasts 0.25 s, or 16 frames, and the 16th finds it over, which leaves 15.
            frames += s->IsPlaying() ? 1 : 0;
        }
        EXPECT_EQ(frames, c.framesStillPlaying) << "pitch " << c.pitch << (c.loop ? " looping" : "");
        engine::SceneObject::Destroy(&s->GetSceneObject());
    }
}

TEST_F(Source, TimeRunsOnRealTimeWhateverTheTimeScale) {
    AudioSource* s = MakeSource(clip.get());
    s->Play();
    engine::Time::SetTimeScale(0.25f);
    // Scaled time would have moved by only 0.3 * 0.25 = 0.075 s, far outside the tolerance below.
    Frames(12, 0.025f);  // 0.3 s of real time
    EXPECT_NEAR(s->Time(), 0.3f, 1e-4f);
    // From 0.45 s, three frames of 0.025 s reach 0.525 s, past the clip's 0.5 s, so the source
    // stops and its time returns to 0.
    s->SetTime(0.45f);
    Frames(3, 0.025f);
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_EQ(s->Time(), 0.f);
    // The time scale is global and would carry over into later tests.
    engine::Time::SetTimeScale(1.f);
}

TEST_F(Source, GainIsVolumeTimesTheGroupChain) {
    engine::AudioMixer mixer;
    // -6.0206 dB is a gain of 0.5, so a volume of 0.8 comes out as 0.8 * 0.5 * 1 = 0.4.
    mixer.groups = {{"Master", "", -6.0206f}, {"SFX", "Master", 0.f}};
    mixer.exposedParameters = {{"SFXVolume", "SFX"}};
    std::string error;
    ASSERT_TRUE(mixer.Build(error)) << error;
    AudioSource* s = MakeSource(clip.get());
    s->volume = 0.8f;
    s->outputGroup = mixer.FindGroup("SFX");
    // Looping keeps the voice in use however many frames the test steps through.
    s->loop = true;
    s->Play();
    EXPECT_NEAR(backend->FindVoice(s->Voice())->gain, 0.4f, 1e-4f);

    mixer.SetFloat("SFXVolume", -100.f);
    EXPECT_NEAR(backend->FindVoice(s->Voice())->gain, 0.4f, 1e-4f) << "picked up after the frame";
    Frames(1);
    EXPECT_EQ(backend->FindVoice(s->Voice())->gain, 0.f);
    mixer.SetFloat("SFXVolume", 0.f);
    Frames(1);
    EXPECT_NEAR(backend->FindVoice(s->Voice())->gain, 0.4f, 1e-4f);
}

TEST_F(Source, OnlyChangedSettingsReachTheBackEnd) {
    AudioSource* s = MakeSource(clip.get());
    s->loop = true;
    s->Play();
    // Drops the calls Play made, so that what is counted from here on comes from the frames alone.
    backend->ClearCalls();
    Frames(5);
    EXPECT_TRUE(backend->Calls().empty()) << "a steady source makes no calls";
    s->volume = 0.25f;
    s->pitch = 20.f;  // clamped
    // Three frames pass but one call per changed setting is expected, so a value is sent once and
    // then remembered. That holds for the clamped pitch too: 20 goes out as 10, and the difference
    // between the two must not cause a call in each frame.
    Frames(3);
    ASSERT_EQ(backend->Count(Kind::GAIN), 1);
    EXPECT_EQ(backend->CallsOf(Kind::GAIN)[0].value, 0.25f);
    ASSERT_EQ(backend->Count(Kind::PITCH), 1);
    EXPECT_EQ(backend->CallsOf(Kind::PITCH)[0].value, 10.f);
    EXPECT_EQ(backend->Count(Kind::LOOP), 0);
}

TEST_F(Source, ChangingTheClipStopsThePlayingOne) {
    auto other = MakeClip(2.f, "other");
    AudioSource* s = MakeSource(clip.get());
    s->loop = true;
    s->Play();
    s->clip = other.get();
    // The change of clip is noticed by the frame, which stops the old sound but does not start the
    // new one; that takes another Play.
    Frames(1);
    EXPECT_FALSE(s->IsPlaying());
    s->Play();
    // The clips last 0.5 s and 2 s, so the buffer's length tells which of them the voice has.
    EXPECT_EQ(backend->BufferLength(backend->FindVoice(s->Voice())->buffer), 2.f);
}

TEST_F(Source, ClipDestroyedWhilePlayingStopsTheSourceSafely) {
    AudioSource* s = MakeSource(clip.get());
    s->loop = true;
    s->Play();
    // No frame runs between the clip's end and the next check: the source must read as stopped at
    // once.
    clip.reset();
    EXPECT_FALSE(s->IsPlaying());
    Frames(2);
    // The reference to the clip is empty now, so Play has nothing to start and must not touch the
    // old buffer.
    s->Play();
    EXPECT_FALSE(s->IsPlaying());
}

TEST_F(Source, DestroyingStopsTheVoiceAndHandsItToTheNextSource) {
    AudioSource* s = MakeSource(clip.get());
    s->loop = true;
    s->Play();
    const auto v = s->Voice();
    engine::SceneObject::Destroy(&s->GetSceneObject());
    Frames(1);
    ASSERT_NE(backend->FindVoice(v), nullptr);
    // The voice still exists but is stopped and back in the pool, which is why the next source can
    // get the same id without a second CREATE_VOICE.
    EXPECT_FALSE(backend->FindVoice(v)->playing);
    EXPECT_EQ(engine::AudioSystem::Voices().InUse(), 0u);
    AudioSource* next = MakeSource(clip.get());
    next->Play();
    EXPECT_EQ(next->Voice(), v);
    EXPECT_FALSE(backend->FindVoice(v)->loop) << "the new source's settings, not the old one's";
    EXPECT_EQ(backend->Count(Kind::CREATE_VOICE), 1);
}

TEST_F(Source, PlayingAnInactiveSourceWarnsAndPlaysNothing) {
    AudioSource* s = MakeSource(clip.get());
    s->GetSceneObject().SetActive(false);
    engine::LogCapture log;
    s->Play();
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_EQ(log.Count(engine::LogLevel::WARNING, "Cannot play the audio source on Speaker"), 1);
}

TEST_F(Source, CopiesKeepTheSettingsButNotTheVoice) {
    AudioSource* s = MakeSource(clip.get());
    s->volume = 0.3f;
    s->loop = true;
    s->Play();
    engine::SceneObject* copy = engine::Instantiate(s->GetSceneObject());
    auto* c = copy->Find<AudioSource>();
    EXPECT_EQ(c->clip.Get(), clip.get());
    EXPECT_EQ(c->volume, 0.3f);
    EXPECT_TRUE(c->loop);
    // Sharing the voice would let either source stop or change the other's sound.
    EXPECT_NE(c->Voice(), s->Voice());
    EXPECT_FALSE(c->IsPlaying()) << "playOnCreate is off";
}

TEST_F(Source, ANewBackEndGetsFreshVoicesAndBuffers) {
    AudioSource* s = MakeSource(clip.get());
    s->Play();
    auto replacement = std::make_unique<engine::RecordingAudioBackend>();
    auto* second = replacement.get();
    engine::AudioSystem::SetBackend(std::move(replacement));
    // The old id belongs to the replaced back end, so the source must read as having no voice even
    // before it is played again.
    EXPECT_EQ(s->Voice(), 0u);
    EXPECT_FALSE(s->IsPlaying());
    s->Play();
    EXPECT_TRUE(s->IsPlaying());
    // The clip is uploaded again as well, since a buffer made by the old back end means nothing to
    // the new one.
    EXPECT_EQ(second->VoiceCount(), 1u);
    EXPECT_EQ(second->BufferCount(), 1u);
}

TEST_F(Source, ListenerIsTheMasterSwitch) {
    backend->ClearCalls();
    EXPECT_EQ(engine::AudioSystem::ListenerGain(), 0.f) << "no listener, no sound";
    auto* a = scene->CreateObject("Camera")->AddComponent<engine::AudioListener>();
    EXPECT_EQ(backend->ListenerGain(), 1.f);
    auto* b = scene->CreateObject("Other ear")->AddComponent<engine::AudioListener>();
    a->SetEnabled(false);
    EXPECT_EQ(backend->ListenerGain(), 1.f) << "one listener left";
    // Deactivating the object counts the same as disabling the listener itself.
    b->GetSceneObject().SetActive(false);
    EXPECT_EQ(backend->ListenerGain(), 0.f);
    a->SetEnabled(true);
    EXPECT_EQ(backend->ListenerGain(), 1.f);
    std::vector<float> gains;
    for (const AudioCall& c : backend->CallsOf(Kind::LISTENER_GAIN)) gains.push_back(c.value);
    // Five steps give three calls, because the gain is sent only when the number of enabled
    // listeners leaves or reaches zero: a on, b off as the last one, a on again.
    EXPECT_EQ(gains, (std::vector<float>{1.f, 0.f, 1.f}));
    scene.reset();
    EXPECT_EQ(engine::AudioSystem::EnabledListenerCount(), 0) << "a scene going away takes its listeners along";
}

TEST_F(Source, NoDeviceRunsSilentAndSaysSoOnceAsInformation) {
    engine::AudioSystem::SetBackend(nullptr);
    int attempts = 0;
    // Stands in for a machine without a sound device: each attempt is counted and yields no back
    // end.
    engine::AudioSystem::SetDeviceOpener([&]() -> std::unique_ptr<engine::AudioBackend> {
        ++attempts;
        return nullptr;
    });
    engine::LogCapture log;
    AudioSource* s = MakeSource(clip.get());
    s->Play();
    EXPECT_FALSE(engine::AudioSystem::Backend().IsAudible());
    EXPECT_TRUE(s->IsPlaying()) << "silent, but keeping time";
    engine::AudioSystem::SetBackend(nullptr);  // e.g. the device was lost: opened again, still none
    s->Play();
    // One attempt for each time the back end was dropped: Play and Backend() share the silent
    // replacement instead of trying the device again.
    EXPECT_EQ(attempts, 2);
    // Two attempts failed, but the message is expected once in total.
    EXPECT_EQ(log.Count(engine::LogLevel::INFO, "No audio device"), 1);
    EXPECT_EQ(log.Count(engine::LogLevel::WARNING), 0);
    EXPECT_EQ(log.Count(engine::LogLevel::ERROR), 0);
}

}  // namespace
