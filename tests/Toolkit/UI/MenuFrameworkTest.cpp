// The menu stack: showing and hiding with and without an animator, the stack kept by the menus
// controller, the back key walked newest first, and the controller's first show and hide.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../engine/ui/UiTestKit.h"
#include "Toolkit/UI/UIMenusController.h"
#include "engine/render/anim/Animator.h"

namespace {

using engine::SceneObject;
using ORV::UvelToolkit::UI::UIMenuBase;
using ORV::UvelToolkit::UI::UIMenusController;

// Show and Hide triggers, as a screen's animator has them.
const char* const SHOW_HIDE = R"({"parameters": [{"name": "Show", "type": "trigger"}, {"name": "Hide", "type": "trigger"}],
  "states": [{"name": "Idle"}, {"name": "Shown"}, {"name": "Hidden"}],
  "transitions": [{"from": "any", "to": "Shown", "conditions": [{"parameter": "Show"}]},
                  {"from": "any", "to": "Hidden", "conditions": [{"parameter": "Hide"}]}]})";

// Records what a menu was told; its back key is logged after the base class has acted on it.
class ProbeMenu : public UIMenuBase {
public:
    // Points at the fixture's log and is set by AddMenu. While it is null, OnBack still acts and
    // returns its result but records nothing.
    std::vector<std::string>* log = nullptr;
    bool OnBack() override {
        // The base class goes first so that a menu closed by the key fires onHide before this line
        // is written: the log then reads "hide C", "back C taken", in that order.
        const bool taken = UIMenuBase::OnBack();
        if (log) log->push_back("back " + GetSceneObject().Name() + (taken ? " taken" : " passed"));
        return taken;
    }
};

// Holds menus under one inactive root. A test adds its menus first and then starts the controller,
// because the first show and hide happen when the root is activated.
class Menus : public ui_test::UiTest {
protected:
    // Also called by hand between the cases of the back key test, so it builds a new root and
    // parses the animator again. It does not empty the log; Start does that.
    void SetUp() override {
        UiTest::SetUp();
        std::string error;
        ASSERT_TRUE(engine::AnimatorController::FromJson(engine::Json::parse(SHOW_HIDE), showHide, error)) << error;
        root = scene->CreateObject("UI");
        root->SetActive(false);  // menus first, then the controller's creation step
    }
    // Makes a menu under the root and ties its events to the log. The handlers capture the fixture
    // and the menu keeps a pointer to its log, so the fixture has to outlive the menus.
    ProbeMenu* AddMenu(const std::string& name, bool active = true) {
        SceneObject* o = scene->CreateObject(name, &root->GetTransform());
        o->SetActive(active);
        auto* m = o->AddComponent<ProbeMenu>();
        m->log = &log;
        m->onShow.Subscribe([this](const std::string& n) { log.push_back("show " + n); });
        m->onHide.Subscribe([this](const std::string& n) { log.push_back("hide " + n); });
        return m;
    }
    // The animator may sit on another object than the menu, which lets a test switch the art off
    // separately. It borrows the fixture's controller by address, and Rebind comes after that
    // assignment so that it works on the new states.
    engine::Animator* AnimateWithTriggers(UIMenuBase& menu, SceneObject& on) {
        auto* a = on.AddComponent<engine::Animator>();
        a->controller = &showHide;
        a->Rebind();
        menu.animator = a;
        return a;
    }
    // The default menu has to be set before the root is activated, since activation is what shows
    // it and hides the others. With null, all of them are hidden. The log is emptied last, so a
    // test sees just the events it causes itself.
    UIMenusController* Start(UIMenuBase* defaultMenu = nullptr) {
        auto* c = root->AddComponent<UIMenusController>();
        c->defaultMenu = defaultMenu;
        root->SetActive(true);
        log.clear();
        return c;
    }
    // Names run from the oldest entry to the newest. A menu shown twice appears twice, and an
    // entry that no longer points to a menu reads "(gone)".
    std::vector<std::string> Stack(const UIMenusController& c) const {
        std::vector<std::string> names;
        for (const auto& m : c.popupStack) names.push_back(m ? m->GetSceneObject().Name() : "(gone)");
        return names;
    }
    // Press and release both happen before the one frame, so that frame already sees the release
    // on which the menus act.
    void PressBack() {
        input.PressBack();
        input.ReleaseBack();
        Frame();
    }

    engine::AnimatorController showHide;
    SceneObject* root = nullptr;
    std::vector<std::string> log;
};

using Names = std::vector<std::string>;

TEST_F(Menus, AtCreationTheDefaultMenuShowsAndEveryOtherIsHidden) {
    ProbeMenu* a = AddMenu("A");
    ProbeMenu* b = AddMenu("B", false);  // inactive menus are found too
    ProbeMenu* c = AddMenu("C");
    // Start is not used here because it would wipe the very events this test is about. Clearing
    // now keeps what activation logs.
    log.clear();
    auto* controller = root->AddComponent<UIMenusController>();
    controller->defaultMenu = b;
    root->SetActive(true);
    // B comes first although it was added second: the default menu is shown before the rest are
    // hidden, and those follow in the order they were added.
    EXPECT_EQ(log, (Names{"show B", "hide A", "hide C"}));
    ASSERT_EQ(controller->AllSubMenus().size(), 3u);
    EXPECT_EQ(controller->AllSubMenus()[1].Get(), b);
    for (UIMenuBase* m : {static_cast<UIMenuBase*>(a), static_cast<UIMenuBase*>(b), static_cast<UIMenuBase*>(c)})
        EXPECT_EQ(m->menuController.Get(), controller);
    EXPECT_EQ(Stack(*controller), (Names{"B"}));
    EXPECT_TRUE(b->GetSceneObject().IsSelfActive());
    EXPECT_FALSE(a->GetSceneObject().IsSelfActive());
    EXPECT_FALSE(c->GetSceneObject().IsSelfActive());
}

TEST_F(Menus, WithoutADefaultMenuEveryMenuIsHiddenAtCreation) {
    AddMenu("A");
    AddMenu("B");
    log.clear();
    root->AddComponent<UIMenusController>();
    root->SetActive(true);
    // Both menus were active before, so this covers the hide of menus that were really up, in the
    // order they were added.
    EXPECT_EQ(log, (Names{"hide A", "hide B"}));
    EXPECT_FALSE(root->FindChild("A")->IsSelfActive());
    EXPECT_FALSE(root->FindChild("B")->IsSelfActive());
}

TEST_F(Menus, AMenuShownTwiceAndHiddenOnceLeavesTheStackCompletely) {
    ProbeMenu* a = AddMenu("A");
    ProbeMenu* b = AddMenu("B");
    UIMenusController* controller = Start();
    a->Show();
    b->Show();
    // Showing a menu that is already on the stack adds a second entry on top instead of moving the
    // first, hence A, B, A.
    a->Show();
    EXPECT_EQ(Stack(*controller), (Names{"A", "B", "A"}));
    // One Hide has to remove both entries of A. If just the newest went, the back key would still
    // find a menu that is down.
    a->Hide();
    EXPECT_EQ(Stack(*controller), (Names{"B"}));
}

TEST_F(Menus, HideAllExceptLeavesTheShownOneAloneAndHidesEveryOtherShownOrNot) {
    ProbeMenu* a = AddMenu("A");
    ProbeMenu* b = AddMenu("B");
    AddMenu("C");
    UIMenusController* controller = Start(b);
    // B was shown by the controller at the start, so the stack is now B, A, with the menu to keep
    // at the bottom.
    a->Show();
    log.clear();
    controller->HideAllExcept(b);
    EXPECT_EQ(log, (Names{"hide A", "hide C"}));  // C was hidden already: hidden again
    EXPECT_EQ(Stack(*controller), (Names{"B"}));
    EXPECT_TRUE(b->GetSceneObject().IsSelfActive());
}

TEST_F(Menus, WithoutAnimatorShowActivatesAndHideDeactivatesAtOnce) {
    ProbeMenu* a = AddMenu("A");
    // Stands outside the menu's tree, so it is reached through toEnableOnShow alone.
    SceneObject* extra = scene->CreateObject("Extra");
    extra->SetActive(false);
    a->toEnableOnShow = extra;
    Start();
    a->Show();
    EXPECT_TRUE(a->GetSceneObject().IsSelfActive());
    EXPECT_TRUE(extra->IsSelfActive());
    a->Hide();
    EXPECT_FALSE(a->GetSceneObject().IsSelfActive());
    EXPECT_TRUE(extra->IsSelfActive());  // never deactivated by the menu
}

TEST_F(Menus, WithHideTriggerTheMenuStaysUpForItsAnimation) {
    ProbeMenu* a = AddMenu("A");
    engine::Animator* anim = AnimateWithTriggers(*a, a->GetSceneObject());
    UIMenusController* controller = Start();
    EXPECT_TRUE(a->GetSceneObject().IsSelfActive());  // the creation-time hide played "Hide"
    a->Show();
    Frame();
    EXPECT_EQ(anim->CurrentState(), "Shown");
    a->Hide();
    Frame();
    EXPECT_EQ(anim->CurrentState(), "Hidden");
    EXPECT_TRUE(a->GetSceneObject().IsSelfActive());
    // The menu leaves the stack as soon as it is hidden, not when its object goes off, so the back
    // key no longer reaches a menu that is still animating.
    EXPECT_TRUE(Stack(*controller).empty());
    // Called by hand, since nothing in this scene switches the object off once the Hidden state is
    // reached.
    a->DisableNow();
    EXPECT_FALSE(a->GetSceneObject().IsSelfActive());
}

TEST_F(Menus, AnAnimatorOnAnInactiveObjectIsSkippedAndHideDeactivates) {
    ProbeMenu* a = AddMenu("A");
    SceneObject* art = scene->CreateObject("Art", &a->GetTransform());
    engine::Animator* anim = AnimateWithTriggers(*a, *art);
    art->SetActive(false);
    Start();
    a->Show();
    // Switching the art on afterwards gives a trigger the chance to act: had Show set one, this
    // frame would have moved the animator to "Shown".
    art->SetActive(true);
    Frame();
    EXPECT_EQ(anim->CurrentState(), "Idle");  // "Show" was never set
    // Off again before Hide, so there is no running animator to wait for and the menu's object has
    // to go off at once.
    art->SetActive(false);
    a->Hide();
    EXPECT_FALSE(a->GetSceneObject().IsSelfActive());
}

TEST_F(Menus, TheBackKeyWalksTheStackNewestFirstUntilAMenuTakesIt) {
    // The three flags become hideOnBack of A, B and C. They are shown in that order, so C is the
    // newest and is asked first.
    struct Case {
        const char* name;
        bool aHides, bHides, cHides;
        Names log;
        Names stackAfter;
    };
    // In the second case C passes, B hides and takes the key, and the walk ends before A is asked.
    // C stays on the stack although the menu below it has closed.
    const Case cases[] = {
        {"the newest takes it", true, true, true, {"hide C", "back C taken"}, {"A", "B"}},
        {"the newest passes it to the one below", true, true, false,
         {"back C passed", "hide B", "back B taken"}, {"A", "C"}},
        {"nobody takes it", false, false, false, {"back C passed", "back B passed", "back A passed"}, {"A", "B", "C"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The test framework has already run SetUp once, so the old scene is taken down first.
        // Otherwise menus of one case would remain for the next.
        TearDown();
        SetUp();
        ProbeMenu* a = AddMenu("A");
        ProbeMenu* b = AddMenu("B");
        ProbeMenu* c = AddMenu("C");
        a->hideOnBack = k.aHides;
        b->hideOnBack = k.bHides;
        c->hideOnBack = k.cHides;
        UIMenusController* controller = Start();
        a->Show();
        b->Show();
        c->Show();
        log.clear();
        PressBack();
        EXPECT_EQ(log, k.log);
        EXPECT_EQ(Stack(*controller), k.stackAfter);
    }
}

TEST_F(Menus, TheBackKeyActsOnReleaseOnlyAndAnEmptyStackIgnoresIt) {
    ProbeMenu* a = AddMenu("A");
    a->hideOnBack = true;
    UIMenusController* controller = Start();
    PressBack();  // empty stack
    EXPECT_TRUE(log.empty());
    a->Show();
    log.clear();
    // The key is held down for a whole frame of its own, which has to leave the log empty. Hiding
    // comes with the release.
    input.PressBack();
    Frame();
    EXPECT_TRUE(log.empty());
    input.ReleaseBack();
    Frame();
    EXPECT_EQ(log, (Names{"hide A", "back A taken"}));
    EXPECT_TRUE(Stack(*controller).empty());
}

}  // namespace
