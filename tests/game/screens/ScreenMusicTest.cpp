// The music follows the screens: the menu's at start-up, the race's from a start (kept through a
// game over and a revive), the menu's again on the way back, each change cross-faded.
#include "ScreensFixture.h"
#include "Toolkit/Audio/AudioManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/AudioTestKit.h"
#include "game/screens/UIScreenMusic.h"

namespace screenstest {
namespace {

class ScreenMusic : public ScreensTest {
protected:
    void SetUp() override {
        auto recording = std::make_unique<engine::RecordingAudioBackend>();
        engine::AudioSystem::SetBackend(std::move(recording));
        ScreensTest::SetUp();
        engine::SceneObject* audioObject = scene->CreateObject("Audio");
        audio = audioObject->AddComponent<ORV::UvelToolkit::AudioManager>();
        menu = scene->CreateObject("MenuMusic", &audioObject->GetTransform())->AddComponent<engine::AudioSource>();
        race = scene->CreateObject("RaceMusic", &audioObject->GetTransform())->AddComponent<engine::AudioSource>();
        for (engine::AudioSource* s : {menu, race}) {
            s->clip = clip.get();
            s->loop = true;
        }
        engine::SceneObject* o = scene->CreateObject("Music");
        o->SetActive(false);
        music = o->AddComponent<UIScreenMusic>();
        music->appController = app;
        music->audioManager = audio;
        music->menuMusic = menu;
        music->raceMusic = race;
        music->crossFadeDuration = 0.5f;
        o->SetActive(true);
    }
    void TearDown() override {
        ScreensTest::TearDown();
        engine::AudioSystem::SetBackend(nullptr);
    }
    std::unique_ptr<engine::AudioClip> clip = audiotest::MakeClip(4.f, "tune");
    ORV::UvelToolkit::AudioManager* audio = nullptr;
    engine::AudioSource* menu = nullptr;
    engine::AudioSource* race = nullptr;
    UIScreenMusic* music = nullptr;
};

TEST_F(ScreenMusic, EachScreenChangeCrossFadesToItsMusicAndARaceKeepsItsOwn) {
    enum class Event { EXITED, STARTED, OVER, REVIVE };
    struct Step {
        Event event;
        const char* current;       // the music current right after the event
        bool fading;               // both play while the fade runs
    };
    const Step steps[] = {
        {Event::EXITED, "menu", false},   // start-up: at once, nothing to fade from
        {Event::STARTED, "race", true},
        {Event::OVER, "race", false},     // a game over keeps the race's music
        {Event::REVIVE, "race", false},   // and so does the revive: no restart
        {Event::EXITED, "menu", true},
        {Event::EXITED, "menu", false},   // a second return changes nothing
    };
    for (const Step& s : steps) {
        switch (s.event) {
            case Event::EXITED: app->onGameExited.Invoke(); break;
            case Event::STARTED: core->onGameStarted.Invoke(); break;
            case Event::OVER: core->onGameOver.Invoke(); break;
            case Event::REVIVE: core->onRevive.Invoke(); break;
        }
        engine::AudioSource* expected = std::string(s.current) == "menu" ? menu : race;
        engine::AudioSource* other = expected == menu ? race : menu;
        SCOPED_TRACE(s.current);
        EXPECT_EQ(audio->currentMusicSource.Get(), expected);
        EXPECT_TRUE(expected->IsPlaying());
        Frames(1, 0.1f);
        EXPECT_EQ(other->IsPlaying(), s.fading) << "the music left is still heard only while the fade runs";
        Frames(10, 0.1f);  // past the fade
        EXPECT_TRUE(expected->IsPlaying());
        EXPECT_EQ(expected->volume, 1.f) << "the music comes all the way in";
        EXPECT_FALSE(other->IsPlaying());
        if (s.fading) {
            EXPECT_EQ(other->volume, 0.f) << "and goes all the way out";
        }
    }
}

TEST_F(ScreenMusic, LeavingARaceAsItStartsFadesBackWithoutAJump) {
    app->onGameExited.Invoke();
    core->onGameStarted.Invoke();
    Frames(2, 0.1f);  // 0.2 s of 0.5: race at 0.4, menu at 0.6
    ASSERT_NEAR(race->volume, 0.4f, 1e-5f);
    app->onGameExited.Invoke();
    EXPECT_EQ(audio->currentMusicSource.Get(), menu);
    Frames(1, 0.1f);
    EXPECT_NEAR(menu->volume, 0.6f + 0.4f * 0.2f, 1e-5f) << "the menu's music carries on up from where it was";
    EXPECT_NEAR(race->volume, 0.4f * 0.8f, 1e-5f);
    Frames(10, 0.1f);
    EXPECT_TRUE(menu->IsPlaying());
    EXPECT_EQ(menu->volume, 1.f);
    EXPECT_FALSE(race->IsPlaying());
}

}  // namespace
}  // namespace screenstest
