// The in-game screen: the level number and score, the section bar, the pick-up bubbles over the
// player's racer, and the quit question that freezes the race.
#include <memory>
#include <string>
#include <vector>

#include "ScreensFixture.h"
#include "Toolkit/Pooling/PooledObject.h"
#include "Toolkit/UI/UIMenusController.h"
#include "engine/core/Time.h"
#include "engine/render/anim/Animator.h"
#include "game/core/ScoreController.h"
#include "game/screens/UICoreGame.h"

namespace screenstest {
namespace {

using ORV::UvelToolkit::Pooling::PooledObject;
using ORV::UvelToolkit::UI::UIIncrementableCounter;
using ORV::UvelToolkit::UI::UIMenusController;

// The tests only read the two flags back, so one idle state without transitions is enough.
const char* const NODE = R"({"parameters": [{"name": "Current", "type": "bool"}, {"name": "Complete", "type": "bool"}],
  "states": [{"name": "Idle"}]})";

// Builds the whole screen by hand under a switched-off parent, wires every reference, then
// switches it on and hands it the app. Tests start with the screen set up but not yet shown, so
// each calls Show itself.
class InGame : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        std::string error;
        // A fatal failure here ends SetUp early and gtest then skips the test body, so no test
        // runs on a half-built screen.
        ASSERT_TRUE(engine::AnimatorController::FromJson(engine::Json::parse(NODE), nodeController, error)) << error;
        MakeEventSystem();
        core->def = &def;
        score = core->GetSceneObject().AddComponent<ScoreController>();
        core->scoreController = score;

        ui = MakeRect("UI", canvas, ui_test::Stretched());
        // Stays off until every field below is filled in; the matching SetActive(true) comes after
        // the last reference is wired.
        ui->SetActive(false);
        engine::SceneObject* screenObject = MakeRect("CoreGame", ui, ui_test::Stretched());
        screen = screenObject->AddComponent<UICoreGame>();
        screen->level = MakeCounter("Level", screenObject);
        screen->score = MakeCounter("Score", screenObject);
        screen->quitButton = MakeButton("Quit", screenObject, {-400, 850});
        // The bubble test is timed around this half second: a pick-up 0.1 s after the last one
        // joins its bubble, one after 1 s gets a new one.
        screen->reuseSizeUpDelay = 0.5f;

        engine::SceneObject* bar = MakeRect("Bar", screenObject, ui_test::Centred({0, 700}, {800, 80}));
        progression = bar->AddComponent<UILevelSectionsProgression>();
        progression->startSection = MakeNode("Start", bar);
        progression->sectionsCont = &MakeRect("Nodes", bar, ui_test::Stretched())->GetTransform();
        // The template is kept out of the scene and owned by the fixture; the progression only
        // refers to its UISection when it makes nodes.
        nodeTemplate = std::make_unique<engine::SceneObject>("Node");
        nodeTemplate->AddComponent<engine::ui::RectTransform>();
        progression->sectionPrefab = AddNodeParts(*nodeTemplate, nodeTemplate->AddComponent<UISection>());
        screen->sectionsProgression = progression;

        engine::SceneObject* popupObject = MakeRect("QuitConfirm", screenObject, ui_test::Stretched());
        popupObject->SetActive(false);
        popup = popupObject->AddComponent<UIConfirmPopup>();
        popup->confirmButton = MakeButton("Yes", popupObject, {-200, 0});
        popup->cancelButton = MakeButton("No", popupObject, {200, 0});
        screen->quitConfirmPopup = popup;

        screen->spawnCont = &MakeRect("Bubbles", screenObject, ui_test::Stretched())->GetTransform();
        bubbleTemplate = std::make_unique<engine::SceneObject>("Bubble");
        bubbleTemplate->AddComponent<engine::ui::RectTransform>();
        bubbleTemplate->AddComponent<PooledObject>();
        bubbleTemplate->AddComponent<engine::ui::TextLabel>();
        auto* bubble = bubbleTemplate->AddComponent<UIIncrementableCounter>();
        bubble->text = bubbleTemplate->AddComponent<TextWrapper>();
        bubble->strFormat = "+{0}";
        // With no counting time the label reaches its target at once, so a single frame after a
        // pick-up is enough to read "+1" or "+2".
        bubble->incDuration = 0.f;
        screen->poppingSizeUpPrefab = bubble;

        menus = ui->AddComponent<UIMenusController>();
        ui->SetActive(true);
        screen->Setup(app);
        popup->Setup(app);
    }
    // The time scale is global. A test that ends with the quit question open would otherwise leave
    // the following tests frozen at 0.
    void TearDown() override {
        engine::Time::SetTimeScale(1.f);
        ScreensTest::TearDown();
    }
    // Gives a node its animator and number, and returns it so the call can be nested in an
    // assignment. The start node and the template share this code and one controller, which must
    // outlive them both.
    UISection* AddNodeParts(engine::SceneObject& o, UISection* node) {
        auto* anim = o.AddComponent<engine::Animator>();
        anim->controller = &nodeController;
        anim->Rebind();
        node->anim = anim;
        // The number's holder: a child, off until SetLevel.
        engine::SceneObject* number = o.AdoptChild(std::make_unique<engine::SceneObject>("Number"));
        number->AddComponent<engine::ui::RectTransform>();
        number->AddComponent<engine::ui::TextLabel>();
        node->levelTxt = number->AddComponent<TextWrapper>();
        node->levelCont = number;
        number->SetActive(false);
        return node;
    }
    UISection* MakeNode(const std::string& name, engine::SceneObject* parent) {
        engine::SceneObject* o = MakeRect(name, parent, ui_test::Centred({-400, 0}, {60, 60}));
        return AddNodeParts(*o, o->AddComponent<UISection>());
    }
    /// The bubbles out of the pool now, oldest first.
    std::vector<UIIncrementableCounter*> Bubbles() const {
        // Bubbles that were sent back are inactive, so checking the active flag keeps any that are
        // still under this container out of the count.
        std::vector<UIIncrementableCounter*> out;
        for (size_t i = 0; i < screen->spawnCont->ChildCount(); ++i) {
            engine::SceneObject& o = screen->spawnCont->Child(i).GetSceneObject();
            if (o.IsSelfActive()) out.push_back(o.Find<UIIncrementableCounter>());
        }
        return out;
    }
    // Rounds to whole frames at 60 to the second: 0.1 s gives 6 frames, 0.5 s gives 30.
    void Wait(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60.f + 0.5f); ++i) Frame();
    }

    CoreDef def;
    ScoreController* score = nullptr;
    engine::AnimatorController nodeController;
    std::unique_ptr<engine::SceneObject> nodeTemplate, bubbleTemplate;
    engine::SceneObject* ui = nullptr;
    UICoreGame* screen = nullptr;
    UILevelSectionsProgression* progression = nullptr;
    UIConfirmPopup* popup = nullptr;
    UIMenusController* menus = nullptr;
};

TEST_F(InGame, PickUpsCloseTogetherCountUpOneBubbleAndAPauseStartsAFreshOne) {
    screen->Show();
    screen->OnRopeCountUp();
    Wait(0.1f);
    screen->OnRopeCountUp();
    Frame();
    ASSERT_EQ(Bubbles().size(), 1u);
    EXPECT_EQ(TextOf(Bubbles()[0]), "+2");
    Wait(1.f);
    screen->OnRopeCountUp();
    Frame();
    ASSERT_EQ(Bubbles().size(), 1u);  // the old one went back to its pool
    EXPECT_EQ(TextOf(Bubbles()[0]), "+1");
    // Showing the screen again sends the bubble back.
    screen->Show();
    // Read without running a frame, so Show itself has to send the bubble back.
    EXPECT_TRUE(Bubbles().empty());
    // No time has passed since the last pick-up, so the 0.5 s delay alone would still allow reuse.
    // The "+1" shows that Show also made the screen forget its old bubble.
    screen->OnRopeCountUp();  // right away: a fresh bubble, not the parked one
    Frame();
    ASSERT_EQ(Bubbles().size(), 1u);
    EXPECT_EQ(TextOf(Bubbles()[0]), "+1");
}

TEST_F(InGame, TheQuitQuestionFreezesTheRaceAndEveryAnswerUnfreezesIt) {
    enum class Answer { NO_BUTTON, BACK_KEY, YES_BUTTON };
    struct Case {
        const char* name;
        Answer answer;
        bool leaves;
    };
    // The yes case has to stay last: it ends the game and raises exits to 1, while every pass
    // expects exits to be 0 up to the end of its interstitial.
    const Case cases[] = {
        {"no button", Answer::NO_BUTTON, false},
        {"back key", Answer::BACK_KEY, false},
        {"yes button", Answer::YES_BUTTON, true},
    };
    // Holds the interstitial back until FinishInterstitial, which makes the moment between the yes
    // and the exit visible.
    bridge.interstitialsAtOnce = false;
    int exits = 0;
    app->onGameExited.Subscribe([&] { ++exits; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screen->Show();
        TapOn(*screen->quitButton.Get());
        EXPECT_EQ(engine::Time::TimeScale(), 0.f);
        EXPECT_TRUE(popup->GetSceneObject().IsSelfActive());
        switch (c.answer) {
            case Answer::NO_BUTTON: TapOn(*popup->cancelButton.Get()); break;
            case Answer::YES_BUTTON: TapOn(*popup->confirmButton.Get()); break;
            case Answer::BACK_KEY:
                input.PressBack();
                input.ReleaseBack();
                Frame();
                break;
        }
        // The race is unfrozen by the answer itself. For a yes this is already true while the
        // interstitial is still pending.
        EXPECT_EQ(engine::Time::TimeScale(), 1.f);
        EXPECT_FALSE(popup->GetSceneObject().IsSelfActive());
        EXPECT_EQ(exits, 0);  // a yes waits for the interstitial
        if (c.leaves) {
            ASSERT_EQ(bridge.interstitials.size(), 1u);
            bridge.FinishInterstitial();
            EXPECT_EQ(exits, 1);
        } else {
            EXPECT_TRUE(bridge.interstitials.empty());
        }
    }
}

TEST_F(InGame, TheBackKeyAsksAndAnswersNoOverAndOverWithoutLeaving) {
    screen->Show();
    int exits = 0;
    app->onGameExited.Subscribe([&] { ++exits; });
    // Presses 0, 2, 4 and 6 open the question and 1, 3 and 5 close it. The odd total leaves it
    // open, which the Hide check after the loop depends on.
    for (int i = 0; i < 7; ++i) {
        input.PressBack();
        input.ReleaseBack();
        Frame();
        EXPECT_EQ(popup->GetSceneObject().IsSelfActive(), i % 2 == 0) << i;
        EXPECT_EQ(engine::Time::TimeScale(), i % 2 == 0 ? 0.f : 1.f) << i;
    }
    EXPECT_EQ(exits, 0);
    // Leaving the screen while the question is open unfreezes the race.
    screen->Hide();
    EXPECT_EQ(engine::Time::TimeScale(), 1.f);
}

TEST_F(InGame, AfterAReviveTheScoreRestartsAtZeroAndCountsToTheRunningTotalWhileTheLevelStays) {
    // The stored level counts from zero, so index 2 is displayed as "3".
    saved->SavedData().inventory.SetCount(SavedDataTUType::LEVEL_IDX, 2);
    screen->Show();
    score->IncScore(40, nullptr);
    Wait(0.5f);
    EXPECT_EQ(TextOf(screen->score.Get()), "40");
    EXPECT_EQ(TextOf(screen->level.Get()), "3");
    screen->Show();  // the revive shows the screen again
    // Read before any frame runs: the display is back at 0 at once, although the score controller
    // still holds 40. The next 5 points make it count to 40 + 5 = 45, not to 5.
    EXPECT_EQ(TextOf(screen->score.Get()), "0");
    score->IncScore(5, nullptr);
    Wait(0.5f);
    EXPECT_EQ(TextOf(screen->score.Get()), "45");
    EXPECT_EQ(TextOf(screen->level.Get()), "3");
}

TEST_F(InGame, ALevelOfFourSectionsShowsItsNumberFourNodesAndTheNextNumberOnTheLast) {
    saved->SavedData().inventory.SetCount(SavedDataTUType::LEVEL_IDX, 6);
    std::vector<std::unique_ptr<engine::SceneObject>> sections;
    for (int i = 0; i < 4; ++i) {
        // The local vector owns the section objects and the forced level only refers to them, so
        // the vector has to live until the last check.
        sections.push_back(std::make_unique<engine::SceneObject>("Section"));
        core->debugForcedLevel.emplace_back(sections.back().get());
    }
    // The level must exist before the screen is shown, because the bar gets one node for each of
    // its four sections.
    core->GenerateLevel();
    screen->Show();
    screen->Show();  // built afresh each time, not added to
    Frame();
    const UISection* start = progression->startSection.Get();
    EXPECT_EQ(start->levelTxt->text(), "7");
    EXPECT_TRUE(start->levelCont->IsSelfActive());
    EXPECT_FALSE(start->anim->GetBool("Current"));
    EXPECT_TRUE(start->anim->GetBool("Complete"));
    ASSERT_EQ(progression->sections.size(), 4u);
    // Four children after two calls of Show; nodes added to the old ones would make eight.
    EXPECT_EQ(screen->sectionsProgression->sectionsCont->ChildCount(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const UISection* node = progression->sections[i].Get();
        EXPECT_EQ(node->anim->GetBool("Current"), i == 0);
        EXPECT_FALSE(node->anim->GetBool("Complete"));
        // Only the last node shows a number, the next level's: index 6 is level "7" on the start
        // node and "8" here. The other holders stay off, as AddNodeParts left them.
        EXPECT_EQ(node->levelCont->IsSelfActive(), i == 3);
    }
    EXPECT_EQ(progression->sections[3]->levelTxt->text(), "8");
    // Raised by hand in place of a racer finishing a section; the first node, current until now,
    // must turn complete.
    core->onSectionCompleted.Invoke();
    EXPECT_TRUE(progression->sections[0]->anim->GetBool("Complete"));
}

}  // namespace
}  // namespace screenstest
