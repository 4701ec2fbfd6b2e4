// The mover (flying coins), the hold button, elements kept over world points, blocked input and
// the toggle's off picture.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../engine/ui/UiTestKit.h"
#include "Toolkit/Pooling/PooledObject.h"
#include "Toolkit/Pooling/PoolsManager.h"
#include "Toolkit/UI/UIAlignToWorld.h"
#include "Toolkit/UI/UIHoldButton.h"
#include "Toolkit/UI/UIInputBlocker.h"
#include "Toolkit/UI/UIMoveToTarget.h"
#include "Toolkit/UI/UIToggleOffGraphic.h"
#include "Toolkit/UI/UITouchable.h"
#include "Toolkit/UI/UIUtils.h"
#include "engine/render/Camera.h"

namespace {

using engine::SceneObject;
using engine::Vector2;
using engine::Vector3;
using ORV::UvelToolkit::UIUtils;
using ORV::UvelToolkit::Pooling::PooledObject;
using ORV::UvelToolkit::Pooling::PoolsManager;
using ORV::UvelToolkit::UI::UIMoveToTarget;

// A quarter of a second is exact in binary floating point, so steps add up without rounding and
// the tests can compare positions for equality. A move of one second takes four steps.
constexpr float DT = 0.25f;

// Steps moves in large, even frames towards a goal at (300, 800) and counts the finished ones in
// done.
class Mover : public ui_test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        canvas = MakeCanvas("Canvas");
        goal = engine::ui::RectTransform::Of(*MakeRect("Goal", canvas, ui_test::Centred({300, 800}, {50, 50})));
    }
    // The coin starts at (-100, 0), so a full move covers 400 units in x and 800 in y. It is
    // created active, which means one move is already under way when this returns.
    UIMoveToTarget* MakeMover(float duration, float delay = 0.f) {
        auto* m = Make<UIMoveToTarget>("Coin", canvas, ui_test::Centred({-100, 0}, {50, 50}));
        Configure(*m, duration, delay);
        // This does not cancel the move started by enabling; the tests count that one as well.
        m->autoStart = false;
        m->onMoveDone.Subscribe([this] { ++done; });
        return m;
    }
    // With straight curves from 0 to 1, the position at progress u is start + (goal - start) * u
    // on both axes. At u = 0.75 the coin is at (200, 600).
    void Configure(UIMoveToTarget& m, float duration, float delay) {
        m.animDuration = duration;
        m.initialDelay = delay;
        m.xCurve = engine::AnimationCurve::Linear(0.f, 0.f, 1.f, 1.f);
        m.yCurve = engine::AnimationCurve::Linear(0.f, 0.f, 1.f, 1.f);
        m.target = goal;
    }
    // Steps the scene directly, so that the frame length is DT and not the one the kit would
    // choose.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) scene->Frame(DT);
    }
    SceneObject* canvas = nullptr;
    engine::ui::RectTransform* goal = nullptr;
    int done = 0;
};

TEST_F(Mover, FliesAlongItsCurvesAndLandsOnTheTarget) {
    UIMoveToTarget* m = MakeMover(1.f);
    auto* rect = engine::ui::RectTransform::Of(m->GetSceneObject());
    Frames(1);   // the routine of the enabling started at creation: end of frame, then the delay
    Frames(1);   // first step: a quarter, and again at that frame's end (the delay resumed it mid-frame)
    // Two steps have been taken, so u = 0.5: x = -100 + 400 * 0.5 = 100 and y = 800 * 0.5 = 400.
    EXPECT_EQ(rect->anchoredPosition, Vector2(100.f, 400.f));
    Frames(2);  // one step at the end of each frame from now on: u = 0.75, then 1
    EXPECT_EQ(rect->anchoredPosition, Vector2(300.f, 800.f));
    // Reaching the goal and reporting it are separate: the event waits until the routine next
    // resumes and sees that its time is over.
    EXPECT_EQ(done, 0);
    Frames(1);  // the end is noticed at the next frame's end
    EXPECT_EQ(done, 1);
}

TEST_F(Mover, WithoutDurationItEndsAtOnceWithoutMovingAndStillReports) {
    // The delay of half a second is two frames long, so nothing may be reported before the third.
    UIMoveToTarget* m = MakeMover(0.f, 0.5f);
    auto* rect = engine::ui::RectTransform::Of(m->GetSceneObject());
    Frames(2);
    EXPECT_EQ(done, 0);  // the delay
    Frames(1);
    EXPECT_EQ(done, 1);
    // With no duration the move is skipped rather than completed: the coin stays at its start and
    // does not jump to the goal.
    EXPECT_EQ(rect->anchoredPosition, Vector2(-100.f, 0.f));
}

TEST_F(Mover, EachStartRunsItsOwnMoveAndDeactivatingStopsThemAll) {
    UIMoveToTarget* m = MakeMover(0.f);
    m->StartMove();
    m->StartMove();
    Frames(2);
    EXPECT_EQ(done, 3);  // enabling plus two starts
    // This move is still pending when the object goes off. Its routine is dropped, so the count
    // stays at 3 and it does not start up again later.
    m->StartMove();
    m->GetSceneObject().SetActive(false);
    Frames(3);
    EXPECT_EQ(done, 3);
}

TEST_F(Mover, APooledCoinGoesBackToItsPoolAtTheEnd) {
    SceneObject* pools = scene->CreateObject("Pools");
    SceneObject* parked = scene->CreateObject("Parked", &pools->GetTransform());
    // The manager gets its container while inactive, so the container is known once it is switched
    // on.
    pools->SetActive(false);
    pools->AddComponent<PoolsManager>()->poolsContainer = &parked->GetTransform();
    pools->SetActive(true);
    // The template is owned by the test and is not part of the scene; the coins that fly are
    // copies of it.
    auto tpl = std::make_unique<SceneObject>("Coin");
    tpl->AddComponent<engine::ui::RectTransform>();
    tpl->AddComponent<PooledObject>();
    auto* proto = tpl->AddComponent<UIMoveToTarget>();
    Configure(*proto, 0.5f, 0.f);
    // On a copy that carries PooledObject, ending means going back to the pool: it is switched off
    // and placed under the parked object, ready for the next round.
    proto->destroyOnEnd = true;
    proto->autoStart = false;

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        UIMoveToTarget* coin = PoolsManager::InstantiatePrefab(proto, &canvas->GetTransform());
        ASSERT_NE(coin, nullptr);
        EXPECT_EQ(coin->GetSceneObject().Name(), "Coin_0");  // the second round reuses the first copy
        int arrived = 0;
        coin->onMoveDone.Subscribe([&arrived] { ++arrived; });
        // The flight takes two steps of a quarter second. Four frames also leave room for the
        // start and for the frame in which the end is noticed.
        Frames(4);
        EXPECT_EQ(arrived, 1);
        EXPECT_FALSE(coin->GetSceneObject().IsSelfActive());
        EXPECT_EQ(coin->GetTransform().Parent(), &parked->GetTransform());
        // The next round uses the same coin again, and this handler refers to a counter that dies
        // with the current round, so it has to be removed first.
        coin->onMoveDone.Clear();
    }
}

// Needs an event system, as the button learns of the press and release through the kit's input.
TEST_F(Mover, HoldingFiresOnceAndAnEarlyReleaseNever) {
    MakeEventSystem();
    auto* hold = Make<engine::ui::Image>("Hold", canvas, ui_test::Centred({0, 0}, {200, 200}))
                     ->GetSceneObject()
                     .AddComponent<ORV::UvelToolkit::UI::UIHoldButton>();
    hold->holdDuration = 0.6f;
    int fired = 0;
    hold->onHold.Subscribe([&fired] { ++fired; });
    const Vector2 at(270.f, 480.f);
    input.Press(at);
    Frames(2);  // 0.25 s held
    input.Release(at);
    Frames(4);
    EXPECT_EQ(fired, 0);
    // After a release holdTime is below zero, meaning that no hold is running. Otherwise the four
    // frames after it would have carried the count past 0.6 seconds.
    EXPECT_LT(hold->holdTime, 0.0);
    input.Press(at);
    // Two seconds are more than three times the hold duration of 0.6, so a button that started
    // counting again after firing would show up here.
    Frames(8);  // held for 2 s
    EXPECT_EQ(fired, 1);
    input.Release(at);
    Frames(1);
    EXPECT_EQ(fired, 1);
}

// Puts a label inside a panel that is itself off the canvas centre, so that a position measured
// from the canvas instead of the parent gives a wrong result.
class WorldAlign : public ui_test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        SceneObject* eye = scene->CreateObject("Camera");
        camera = eye->AddComponent<engine::Camera>();
        // Half the canvas size of 1080 x 1920 units, so one pixel is two canvas units.
        camera->SetPixelSize(540, 960);
        canvas = MakeCanvas("Canvas");
        panel = MakeRect("Panel", canvas, ui_test::Centred({100, 200}, {400, 400}));
        label = engine::ui::RectTransform::Of(*MakeRect("Label", panel, ui_test::Centred({0, 0}, {100, 50})));
        Frame();  // the canvas places itself
    }
    engine::Camera* camera = nullptr;
    SceneObject* canvas = nullptr;
    SceneObject* panel = nullptr;
    engine::ui::RectTransform* label = nullptr;
};

TEST_F(WorldAlign, AnElementGoesOverTheWorldPointMeasuredFromItsParent) {
    const Vector3 point(2.f, 1.f, 10.f);  // in front of the camera (it looks along +z)
    const Vector3 v = camera->WorldToViewportPoint(point);
    // A point with z at or below zero would be left alone by the alignment, and the checks after
    // it would then say nothing about the placing.
    ASSERT_GT(v.z, 0.f);
    UIUtils::AlignToWorldPosition(point, label);
    // Canvas 1080 x 1920 units; the panel's centre sits 100, 200 units off the canvas centre.
    const Vector3 local = label->GetTransform().LocalPosition();
    // Viewport coordinates run from 0 to 1 with the centre at 0.5. A point in the middle of the
    // view gives 0 * 1080 - 100 = -100, the panel's offset taken back.
    EXPECT_NEAR(local.x, (v.x - 0.5f) * 1080.f - 100.f, 1e-2f);
    EXPECT_NEAR(local.y, (v.y - 0.5f) * 1920.f - 200.f, 1e-2f);
    // On screen, the element's centre is the point's pixel.
    const Vector3 screen = camera->WorldToScreenPoint(point);
    // The label was moved without a frame in between, so its layout is brought up to date before
    // its rectangle is read.
    label->LayoutChain();
    const engine::ui::UiRect r = label->WorldRect();
    EXPECT_NEAR(r.Centre().x, screen.x, 0.05f);
    EXPECT_NEAR(r.Centre().y, screen.y, 0.05f);
}

TEST_F(WorldAlign, APointBehindTheCameraLeavesTheElementWhereItIs) {
    // A position no alignment would produce by chance, so finding it unchanged shows that the call
    // left the label alone.
    label->GetTransform().SetLocalPosition(Vector3(12.f, 34.f, 0.f));
    UIUtils::AlignToWorldPosition(Vector3(0.f, 0.f, -10.f), label);
    EXPECT_EQ(label->GetTransform().LocalPosition(), Vector3(12.f, 34.f, 0.f));
}

TEST_F(WorldAlign, ATargetAlignerFollowsItsTargetOnlyWhenKeptAligned) {
    SceneObject* racer = scene->CreateObject("Racer");
    racer->GetTransform().SetPosition(Vector3(0.f, 0.f, 10.f));
    auto* follow = label->GetSceneObject().AddComponent<ORV::UvelToolkit::UIAlignToWorldTarget>();
    follow->target = &racer->GetTransform();
    // The first frame aligns the element once even though keepAligned is off. Later moves of the
    // target are then ignored until the flag is set.
    Frame();
    EXPECT_NEAR(label->GetTransform().LocalPosition().x, -100.f, 1e-2f);  // view centre, from the panel
    racer->GetTransform().SetPosition(Vector3(1.f, 0.f, 10.f));
    Frame();
    EXPECT_NEAR(label->GetTransform().LocalPosition().x, -100.f, 1e-2f);
    follow->keepAligned = true;
    Frame();
    // The target is now one unit to the right of the view's centre. The margin of 10 canvas units
    // tells a real move from rounding.
    EXPECT_GT(label->GetTransform().LocalPosition().x, -100.f + 10.f);
}

// Adds nothing to the kit's fixture; it gives these tests a group name of their own.
class BlockedInput : public ui_test::UiTest {};

TEST_F(BlockedInput, OnlyButtonsAndBlockersAnywhereInTheHitListBlock) {
    // The first three flags choose what is added to the scene, and the last is the expected answer
    // at the screen's centre.
    struct Case {
        const char* name;
        bool buttonBelow, blockerBelow, touchable;
        bool blocked;
    };
    const Case cases[] = {
        {"pictures and labels only", false, false, false, false},
        {"a button under a picture and a label", true, false, false, true},
        {"a blocker under a picture and a label", false, true, false, true},
        {"an invisible touch catcher alone", false, false, true, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TearDown();
        SetUp();
        MakeEventSystem();
        SceneObject* canvas = MakeCanvas("Canvas");
        // Created first, so the picture and the label lie over it. A check of the topmost hit
        // alone would miss the button or blocker on this object.
        SceneObject* below = MakeRect("Below", canvas, ui_test::Centred({0, 0}, {400, 400}));
        below->AddComponent<engine::ui::Image>();
        if (k.buttonBelow) below->AddComponent<engine::ui::Button>();
        if (k.blockerBelow) below->AddComponent<ORV::UvelToolkit::UIInputBlocker>();
        Make<engine::ui::Image>("Picture", canvas, ui_test::Centred({0, 0}, {300, 300}));
        Make<engine::ui::Label>("Label", canvas, ui_test::Centred({0, 0}, {200, 200}))->text = "Hi";
        // Stretched over the whole canvas, so it is hit at both points tested. It takes touches
        // without counting as something that blocks them.
        if (k.touchable) Make<ORV::UvelToolkit::UI::UITouchable>("Catcher", canvas, ui_test::Stretched());
        EXPECT_EQ(UIUtils::IsInputBlocked({270.f, 480.f}), k.blocked);
        // Near the corner, outside the 400 unit square, so a blocker elsewhere on the screen must
        // not count here.
        EXPECT_FALSE(UIUtils::IsInputBlocked({20.f, 20.f}));
    }
}

TEST_F(BlockedInput, NoEventSystemBlocksNothing) {
    SceneObject* canvas = MakeCanvas("Canvas");
    // The button fills the canvas and would block this point if an event system were there to find
    // it.
    Make<engine::ui::Image>("Play", canvas, ui_test::Stretched())->GetSceneObject().AddComponent<engine::ui::Button>();
    EXPECT_FALSE(UIUtils::IsInputBlocked({270.f, 480.f}));
}

TEST_F(BlockedInput, TheOffPictureShowsExactlyWhileTheToggleIsOff) {
    SceneObject* canvas = MakeCanvas("Canvas");
    SceneObject* sound = MakeRect("Sound", canvas, ui_test::Centred({0, 0}, {100, 100}));
    // Inactive until the toggle is off and the picture assigned, so activation alone has to bring
    // the picture into line with the toggle, before any change is reported.
    sound->SetActive(false);
    auto* toggle = sound->AddComponent<engine::ui::Toggle>();
    toggle->isOn = false;
    auto* off = Make<engine::ui::Image>("Muted", sound, ui_test::Stretched());
    sound->AddComponent<ORV::UvelToolkit::UIToggleOffGraphic>()->offGraphic = off;  // toggle found beside it
    sound->SetActive(true);
    EXPECT_TRUE(off->GetSceneObject().IsSelfActive());
    toggle->SetIsOn(true);
    EXPECT_FALSE(off->GetSceneObject().IsSelfActive());
    toggle->SetIsOn(false);
    EXPECT_TRUE(off->GetSceneObject().IsSelfActive());
}

}  // namespace
