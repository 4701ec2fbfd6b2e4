// The voice pool, through the sources that borrow from it: voices are made once and lent again,
// never more than the pool's capacity; a full pool takes back a voice whose sound has ended, else
// the oldest one-shot, never a looping sound; a source whose voice was taken reads as stopped and
// leaves the new sound alone.
#include <gtest/gtest.h>

#include <vector>

#include "AudioTestKit.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"

namespace {

using audiotest::AudioFixture;
using audiotest::MakeClip;
using engine::AudioSource;
using engine::VoicePool;
using Kind = engine::AudioCall::Kind;

constexpr int CAPACITY = static_cast<int>(VoicePool::DEFAULT_CAPACITY);

class Pool : public AudioFixture {
protected:
    AudioSource* Play(engine::AudioClip* c, bool loop = false) {
        auto* s = scene->CreateObject("Speaker")->AddComponent<AudioSource>();
        s->playOnCreate = false;
        s->clip = c;
        s->loop = loop;
        s->Play();
        return s;
    }
    int Playing(const std::vector<AudioSource*>& sources) const {
        int n = 0;
        for (const AudioSource* s : sources) n += s->IsPlaying() ? 1 : 0;
        return n;
    }
    std::unique_ptr<engine::AudioClip> click = MakeClip(0.25f, "click");
    std::unique_ptr<engine::AudioClip> music = MakeClip(4.f, "music");
};

TEST_F(Pool, SoundsOneAfterAnotherShareOneVoice) {
    struct Case {
        const char* name;
        bool destroyAfterEachSound;  // as a sound effect's object does once its sound is over
    } cases[] = {{"sources destroyed", true}, {"sources left stopped", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto fresh = std::make_unique<engine::RecordingAudioBackend>();
        backend = fresh.get();
        engine::AudioSystem::SetBackend(std::move(fresh));
        for (int i = 0; i < 10; ++i) {
            AudioSource* s = Play(click.get());
            EXPECT_TRUE(s->IsPlaying());
            Frames(20);  // 0.33 s: the click is over
            EXPECT_FALSE(s->IsPlaying());
            if (c.destroyAfterEachSound) engine::SceneObject::Destroy(&s->GetSceneObject());
        }
        EXPECT_EQ(backend->Count(Kind::CREATE_VOICE), 1);
        EXPECT_EQ(backend->Count(Kind::DESTROY_VOICE), 0);
        EXPECT_EQ(backend->Count(Kind::PLAY), 10);
    }
}

TEST_F(Pool, MoreSoundsAtOnceThanVoicesCutTheOldestOneShotsShort) {
    engine::LogCapture log;
    AudioSource* theme = Play(music.get(), true);
    std::vector<AudioSource*> clicks;
    for (int i = 0; i < 3 * CAPACITY; ++i) {
        clicks.push_back(Play(click.get()));
        EXPECT_TRUE(clicks.back()->IsPlaying()) << "click " << i << " sounds";
    }
    EXPECT_EQ(backend->Count(Kind::CREATE_VOICE), CAPACITY);
    EXPECT_EQ(engine::AudioSystem::Voices().Size(), static_cast<size_t>(CAPACITY));
    EXPECT_TRUE(theme->IsPlaying()) << "a looping sound keeps its voice";
    // The newest clicks sound; every older one was cut short and reads as stopped.
    EXPECT_EQ(Playing(clicks), CAPACITY - 1);
    for (int i = 0; i < static_cast<int>(clicks.size()); ++i)
        EXPECT_EQ(clicks[static_cast<size_t>(i)]->IsPlaying(), i >= static_cast<int>(clicks.size()) - (CAPACITY - 1)) << i;
    // A source whose voice went to another sound no longer reaches it.
    AudioSource* cut = clicks.front();
    const size_t calls = backend->Calls().size();
    cut->Stop();
    cut->volume = 0.1f;
    Frames(1);
    EXPECT_EQ(backend->Calls().size(), calls);
    EXPECT_EQ(cut->Voice(), 0u);
    EXPECT_EQ(log.Count(engine::LogLevel::WARNING), 0);
    // Played again, it takes a voice back like any new sound.
    cut->Play();
    EXPECT_TRUE(cut->IsPlaying());
    EXPECT_EQ(backend->Count(Kind::CREATE_VOICE), CAPACITY);
}

TEST_F(Pool, AFullPoolTakesAnEndedSoundsVoiceBeforeAPlayingOne) {
    // The click that ended is the newest sound: the oldest one-shot is still playing.
    std::vector<AudioSource*> longOnes;
    for (int i = 1; i < CAPACITY; ++i) longOnes.push_back(Play(music.get()));
    AudioSource* shortOne = Play(click.get());
    Frames(20);  // the click is over, its source still there
    ASSERT_FALSE(shortOne->IsPlaying());
    AudioSource* next = Play(click.get());
    EXPECT_TRUE(next->IsPlaying());
    EXPECT_EQ(Playing(longOnes), CAPACITY - 1) << "none of the playing sounds was cut";
    EXPECT_EQ(backend->Count(Kind::CREATE_VOICE), CAPACITY);
}

TEST_F(Pool, WhenEveryVoiceLoopsANewSoundIsRefusedWithAWarning) {
    std::vector<AudioSource*> loops;
    for (int i = 0; i < CAPACITY; ++i) loops.push_back(Play(music.get(), true));
    engine::LogCapture log;
    AudioSource* extra = Play(click.get());
    EXPECT_FALSE(extra->IsPlaying());
    EXPECT_EQ(Playing(loops), CAPACITY);
    EXPECT_EQ(log.Count(engine::LogLevel::WARNING, "every voice plays a looping sound"), 1);
    // A loop switched off later is a one-shot again, and may be cut like one.
    loops[3]->loop = false;
    Frames(1);
    AudioSource* again = Play(click.get());
    EXPECT_TRUE(again->IsPlaying());
    EXPECT_FALSE(loops[3]->IsPlaying());
    EXPECT_EQ(Playing(loops), CAPACITY - 1);
}

TEST_F(Pool, ANewBackEndStartsAnEmptyPool) {
    AudioSource* s = Play(click.get());
    ASSERT_NE(s->Voice(), 0u);
    auto replacement = std::make_unique<engine::RecordingAudioBackend>();
    auto* second = replacement.get();
    engine::AudioSystem::SetBackend(std::move(replacement));
    EXPECT_EQ(engine::AudioSystem::Voices().Size(), 0u);
    EXPECT_EQ(s->Voice(), 0u) << "the old voice id means nothing to the new device";
    AudioSource* t = Play(click.get());
    EXPECT_TRUE(t->IsPlaying());
    EXPECT_EQ(second->Count(Kind::CREATE_VOICE), 1);
    EXPECT_FALSE(s->IsPlaying());
}

}  // namespace
