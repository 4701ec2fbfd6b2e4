// The root controller against stand-in screens: every screen set up with the application
// controller, the main menu before the first frame, and one screen per event of the
// application and core controllers, shown before the others are hidden.
#include <functional>
#include <string>
#include <vector>

#include "ScreensFixture.h"
#include "Toolkit/UI/UIMenusController.h"
#include "game/screens/UIRootController.h"

namespace screenstest {
namespace {

using ORV::UvelToolkit::UI::UIMenusController;
using Names = std::vector<std::string>;

// A stand-in screen that records its set-up, shows and hides in one shared log.
template <class Base>
class Probe : public Base {
public:
    // Points at the fixture's log, set by Screen(); every call below writes through it without a
    // null check.
    Names* log = nullptr;
    AppController* setupWith = nullptr;
    // The line is written before the base runs, so it stands ahead of anything the base's own Show
    // sets off in other probes.
    void Show() override {
        log->push_back("show " + this->GetSceneObject().Name());
        Base::Show();
    }
    void Hide() override {
        log->push_back("hide " + this->GetSceneObject().Name());
        Base::Hide();
    }

protected:
    // Base::OnSetup is not called, so the real screen's own set-up never runs on these bare
    // objects. The controller is copied here to catch its value at this very moment.
    void OnSetup() override {
        setupWith = this->appController.Get();
        log->push_back("setup " + this->GetSceneObject().Name());
    }
};

// The "UI" object stays inactive while screens and controllers are added; Start() fills the fields
// and then activates it, and the set-ups run inside that activation, before any frame.
class Root : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        ui = scene->CreateObject("UI", &canvas->GetTransform());
        ui->SetActive(false);
        main = Screen<UIMainMenu>("MainMenu");
        game = Screen<UICoreGame>("CoreGame");
        over = Screen<UIGameOver>("GameOver");
        victory = Screen<UIVictory>("Victory");
        // No slot of the root refers to this one, so its set-up and hide lines can only come from
        // a walk of the hierarchy.
        settings = Screen<UIMenu>("Settings", false);  // a popup nested deeper, inactive
    }
    template <class T>
    Probe<T>* Screen(const std::string& name, bool active = true) {
        // "Settings" hangs under the main menu, so the main menu must be created first.
        engine::SceneObject* parent = name == "Settings" ? &main->GetSceneObject() : ui;
        engine::SceneObject* o = MakeRect(name, parent, ui_test::Stretched());
        o->SetActive(active);
        auto* s = o->AddComponent<Probe<T>>();
        s->log = &log;
        return s;
    }
    UIRootController* Start(bool fillSlots = true) {
        menus = ui->AddComponent<UIMenusController>();
        root = ui->AddComponent<UIRootController>();
        root->appController = app;
        if (fillSlots) {
            root->mainMenu = main;
            root->coreGame = game;
            root->gameOver = over;
            root->victory = victory;
        }
        ui->SetActive(true);
        return root;
    }
    // Bottom of the stack first; the last name is the menu on top.
    Names Stack() const {
        Names names;
        for (const auto& m : menus->popupStack) names.push_back(m->GetSceneObject().Name());
        return names;
    }
    // Reads the object's own flag only; an inactive parent does not change the answer.
    bool Up(const UIMenu* m) const { return m->GetSceneObject().IsSelfActive(); }

    engine::SceneObject* ui = nullptr;
    Probe<UIMainMenu>* main = nullptr;
    Probe<UICoreGame>* game = nullptr;
    Probe<UIGameOver>* over = nullptr;
    Probe<UIVictory>* victory = nullptr;
    Probe<UIMenu>* settings = nullptr;
    UIMenusController* menus = nullptr;
    UIRootController* root = nullptr;
    Names log;
};

TEST_F(Root, EveryScreenIsSetUpWithTheApplicationControllerInHierarchyOrder) {
    Start();
    Names setups;
    for (const std::string& line : log)
        if (line.rfind("setup ", 0) == 0) setups.push_back(line);
    // Settings was created last but comes second: a parent is followed by its children before the
    // next sibling.
    EXPECT_EQ(setups, (Names{"setup MainMenu", "setup Settings", "setup CoreGame", "setup GameOver", "setup Victory"}));
    for (auto* s : {static_cast<UIMenu*>(main), static_cast<UIMenu*>(settings), static_cast<UIMenu*>(game)})
        EXPECT_EQ(s->appController.Get(), app);
    EXPECT_EQ(settings->setupWith, app);  // the field is set before the screen's own set-up runs
}

TEST_F(Root, BeforeTheFirstFrameTheMainMenuShowsWithoutHidingTheOthers) {
    Start();
    // Drops the set-up lines, so the main menu's show below must come from Frame(), not from
    // Start().
    log.clear();
    game->Show();  // something else up before the first frame
    Frame();
    EXPECT_EQ(log, (Names{"show CoreGame", "show MainMenu"}));
    EXPECT_EQ(Stack(), (Names{"CoreGame", "MainMenu"}));
}

// For "game exited" the stack goes from MainMenu, Settings to MainMenu, Settings, MainMenu, and
// hiding Settings leaves MainMenu twice. For "game started" CoreGame goes on top and both others
// are taken out.
TEST_F(Root, EachEventShowsItsScreenFirstThenHidesEveryOther) {
    struct Case {
        const char* name;
        std::function<void(AppController&, CoreController&)> raise;
        const char* shown;
        Names stack;  // a menu shown again while up stands twice: the main menu was up already
    };
    const Case cases[] = {
        {"game exited", [](AppController& a, CoreController&) { a.onGameExited.Invoke(); }, "MainMenu", {"MainMenu", "MainMenu"}},
        {"game started", [](AppController&, CoreController& c) { c.onGameStarted.Invoke(); }, "CoreGame", {"CoreGame"}},
        {"game over", [](AppController&, CoreController& c) { c.onGameOver.Invoke(); }, "GameOver", {"GameOver"}},
        {"level cleared", [](AppController& a, CoreController&) { a.onLevelCleared.Invoke(); }, "Victory", {"Victory"}},
        {"revive", [](AppController&, CoreController& c) { c.onRevive.Invoke(); }, "CoreGame", {"CoreGame"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Each case gets a fresh scene; the last one is torn down by the test framework.
        TearDown();
        SetUp();
        Start();
        Frame();
        settings->Show();  // a popup over the menu
        // SetUp() does not empty the log, so this also drops what the previous case left.
        log.clear();
        k.raise(*app, *core);
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.front(), std::string("show ") + k.shown);
        Names hidden;
        for (const char* n : {"MainMenu", "Settings", "CoreGame", "GameOver", "Victory"})
            if (n != std::string(k.shown)) hidden.push_back(std::string("hide ") + n);
        // Hides are expected in hierarchy order, even for screens that were never up.
        EXPECT_EQ(Names(log.begin() + 1, log.end()), hidden);
        EXPECT_EQ(Stack(), k.stack);
    }
}

// Game over hides the race screen and revive shows it again, yet the flag survives both.
TEST_F(Root, ReturningToTheMenuClearsTheInGameSubscriptionFlagOnlyThen) {
    Start();
    game->initRopeCountUp = true;
    core->onGameOver.Invoke();
    core->onRevive.Invoke();
    EXPECT_TRUE(game->initRopeCountUp);
    app->onGameExited.Invoke();
    EXPECT_FALSE(game->initRopeCountUp);
}

TEST_F(Root, AnEmptySlotShowsNothingAndHidesEveryMenu) {
    Start(false);
    Frame();
    // Puts a menu on the stack, so that finding it empty afterwards means something.
    main->Show();
    log.clear();
    core->onGameOver.Invoke();
    EXPECT_EQ(log, (Names{"hide MainMenu", "hide Settings", "hide CoreGame", "hide GameOver", "hide Victory"}));
    EXPECT_TRUE(Stack().empty());
    EXPECT_FALSE(Up(main));
}

TEST_F(Root, ADestroyedRootNoLongerListens) {
    Start();
    engine::SceneObject::Destroy(root);
    // The frame lets the destruction finish; the screens live on and would still log a show or
    // hide.
    Frame();
    log.clear();
    core->onGameStarted.Invoke();
    app->onLevelCleared.Invoke();
    EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace screenstest
