// Animator controllers: loading errors, transitions on parameters, triggers, exit times and
// the tweened properties.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/anim/Animator.h"

using namespace engine;

namespace {
// A door: "open" swings the leaf to 90 degrees and fades it; closing swings it back from
// wherever it is. "knock" plays a one-shot wobble, then returns to Closed by exit time.
const char* DOOR = R"({
  "parameters": [{"name": "open", "type": "bool"}, {"name": "knock", "type": "trigger"},
                 {"name": "speed", "type": "float", "defaultValue": 0}],
  "defaultState": "Closed",
  "states": [{"name": "Closed", "clip": "close"}, {"name": "Open", "clip": "open"},
             {"name": "Knock", "clip": "knock"}, {"name": "Run", "clip": ""}],
  "transitions": [
    {"from": "Closed", "to": "Open", "conditions": [{"parameter": "open", "mode": "true"}]},
    {"from": "Open", "to": "Closed", "conditions": [{"parameter": "open", "mode": "false"}]},
    {"from": "Closed", "to": "Knock", "conditions": [{"parameter": "knock", "mode": "true"}]},
    {"from": "Knock", "to": "Closed", "exitTime": 1},
    {"from": "any", "to": "Run", "conditions": [{"parameter": "speed", "mode": "greater", "threshold": 0.5}]}],
  "clips": [
    {"name": "open", "duration": 1, "tracks": [
      {"target": "Leaf", "property": "localRotation", "from": [0, 0, 0], "to": [0, 90, 0]},
      {"target": "Leaf", "property": "alpha", "to": [0.5], "easing": "easeIn"}]},
    {"name": "close", "duration": 0.5, "tracks": [
      {"target": "Leaf", "property": "localRotation", "to": [0, 0, 0]}]},
    {"name": "knock", "duration": 0.2, "tracks": [
      {"target": "Leaf", "property": "localPosition", "from": [0, 0, 0], "to": [0, 0, 0.1]}]}]
})";

// Builds a Door object that carries the Animator, with a child called "Leaf" whose transform and
// tint the clips change. The animator holds a pointer to the fixture's controller, so the tests
// drive one shared controller and look at the leaf for results.
class AnimatorFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(AnimatorController::FromJson(Json::parse(DOOR), controller, error)) << error;
        SceneObject* door = scene.CreateObject("Door");
        leaf = scene.CreateObject("Leaf", &door->GetTransform());
        renderer = leaf->AddComponent<MeshRenderer>();
        animator = door->AddComponent<Animator>();
        animator->controller = &controller;
        // Comes last, when the leaf, its renderer and the controller are in place, because the
        // tracks find their target by the name "Leaf".
        animator->Rebind();
    }
    // Maps angles above 180 to negative ones. A leaf a hair below zero may be reported as 359.9,
    // which would fail a comparison with 0 although it is only 0.1 degrees off.
    float LeafYaw() const {
        float y = leaf->GetTransform().LocalEulerAngles().y;
        return y > 180.f ? y - 360.f : y;
    }

    Scene scene;
    AnimatorController controller;
    SceneObject* leaf = nullptr;
    MeshRenderer* renderer = nullptr;
    Animator* animator = nullptr;
};
}  // namespace

TEST_F(AnimatorFixture, BoolOpensAndClosesFromWhereverTheDoorIs) {
    EXPECT_TRUE(animator->IsInState("Closed"));
    animator->SetBool("open", true);
    // The transition is taken at the start of the step and the whole half second then counts for
    // the new state. The open clip lasts 1 second, so the leaf is at 0.5 * 90 = 45 degrees.
    animator->Advance(0.5f);
    EXPECT_TRUE(animator->IsInState("Open"));
    EXPECT_NEAR(LeafYaw(), 45.f, 0.1f);
    // The alpha track has no "from", so it starts at the current 1 and heads for 0.5. Ease-in at
    // half time gives 0.25, hence 1 - 0.5 * 0.25 = 0.875.
    EXPECT_NEAR(renderer->tint.a, 1.f - 0.5f * 0.25f, 1e-4f) << "alpha eases in from its value at entry";
    animator->Advance(1.f);
    EXPECT_NEAR(LeafYaw(), 90.f, 0.1f) << "a clip holds its last value";
    animator->SetBool("open", false);
    // The close clip lasts 0.5 seconds and has no "from" either, so half of it brings the leaf
    // from 90 to 45. A start at a fixed angle would make an interrupted door jump.
    animator->Advance(0.25f);
    EXPECT_TRUE(animator->IsInState("Closed"));
    EXPECT_NEAR(LeafYaw(), 45.f, 0.1f) << "closing starts from the open angle";
    animator->Advance(1.f);
    EXPECT_NEAR(LeafYaw(), 0.f, 0.1f);
}

TEST_F(AnimatorFixture, TriggerIsUsedUpAndExitTimeReturns) {
    animator->SetTrigger("knock");
    animator->Advance(0.1f);
    EXPECT_TRUE(animator->IsInState("Knock"));
    // 0.1 of the clip's 0.2 seconds is half way to 0.1, which gives 0.05.
    EXPECT_NEAR(leaf->GetTransform().LocalPosition().z, 0.05f, 1e-4f);
    animator->Advance(0.05f);
    EXPECT_TRUE(animator->IsInState("Knock")) << "exit time not reached";
    // The time in the state goes from 0.15 to 0.25 of 0.2 seconds. Transitions are tested before
    // time is added, and at that moment progress was still 0.75.
    animator->Advance(0.1f);
    EXPECT_TRUE(animator->IsInState("Knock")) << "progress passes 1 during this step; the exit is checked next";
    // Even a tiny step is enough now, because the check at its start sees a progress above 1.
    animator->Advance(0.01f);
    EXPECT_TRUE(animator->IsInState("Closed"));
    // Closed leads to Knock whenever the trigger is set, so a trigger that was not used up would
    // start the wobble again here.
    animator->Advance(0.5f);
    EXPECT_TRUE(animator->IsInState("Closed")) << "the trigger was consumed by the first knock";
}

TEST_F(AnimatorFixture, AnyStateTransitionAndFloatThreshold) {
    animator->SetFloat("speed", 0.5f);
    animator->Advance(0.1f);
    EXPECT_TRUE(animator->IsInState("Closed")) << "greater than, not equal";
    animator->SetFloat("speed", 0.6f);
    animator->Advance(0.1f);
    EXPECT_TRUE(animator->IsInState("Run"));
    animator->Advance(0.1f);
    EXPECT_TRUE(animator->IsInState("Run")) << "any-state does not re-enter the state it leads to";
    // Run has an empty clip name and so no duration to measure against. Its normalized time stays
    // 0 although time has passed.
    EXPECT_FLOAT_EQ(animator->NormalizedTime(), 0.f);
}

TEST_F(AnimatorFixture, UnknownParametersWarnAndChangeNothing) {
    LogCapture log;
    animator->SetBool("opne", true);
    // If this call set the bool in spite of the wrong type, the next Advance would open the door,
    // which the check for Closed would catch.
    animator->SetTrigger("open");  // a bool, not a trigger
    animator->Advance(0.1f);
    EXPECT_TRUE(animator->IsInState("Closed"));
    EXPECT_TRUE(log.Contains(LogLevel::WARNING, "opne"));
    // One warning for each of the two rejected calls. Advance adds none.
    EXPECT_EQ(log.Count(LogLevel::WARNING, "parameter"), 2);
    // Play jumps straight to a state without looking at transitions. An unknown name returns
    // false, and a known one takes effect at once, without an Advance.
    EXPECT_FALSE(animator->Play("Nowhere"));
    EXPECT_TRUE(animator->Play("Open"));
    EXPECT_TRUE(animator->IsInState("Open"));
}

TEST_F(AnimatorFixture, RunsOnTheFrameClock) {
    animator->SetBool("open", true);
    // 30 frames of 1/60 second make half a second and so 45 degrees. One frame turns the leaf by
    // 1.5 degrees, so the tolerance of 2 allows for a frame more or less.
    for (int i = 0; i < 30; ++i) scene.Frame(1.f / 60.f);
    EXPECT_NEAR(LeafYaw(), 45.f, 2.f);
    animator->unscaledTime = true;
    // With a scale of 0, scaled time stands still, so the remaining 45 degrees can only come from
    // real time. The scale is global and has to go back to 1 before other tests run.
    Time::SetTimeScale(0.f);
    for (int i = 0; i < 30; ++i) scene.Frame(1.f / 60.f);
    Time::SetTimeScale(1.f);
    EXPECT_NEAR(LeafYaw(), 90.f, 2.f) << "real time runs while the game is paused";
}

// A controller is refused with the path of the offending field, counted from 0, so an author can
// find the entry in a long file.
TEST(AnimatorController, BadControllersNameTheField) {
    struct Case {
        const char* json;
        const char* field;
    };
    // Four kinds of mistake are covered: missing or unknown values, names that refer to nothing,
    // values that do not fit their type, and numbers out of range. For example, "true" is no mode
    // for a float parameter, localScale takes three numbers and alpha one, and neither a duration
    // nor a cycle count may be 0.
    const Case cases[] = {
        {R"({"parameters": [{"name": "a", "type": "integer"}]})", "/parameters/0/type"},
        {R"({"parameters": [{"type": "bool"}]})", "/parameters/0/name"},
        {R"({"states": [{"name": "A", "clip": "missing"}]})", "/states/0/clip"},
        {R"({"states": [{"name": "A"}], "defaultState": "B"})", "/defaultState"},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "B"}]})", "/transitions/0/to"},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "C", "to": "A"}]})", "/transitions/0/from"},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A",
             "conditions": [{"parameter": "x"}]}]})", "/transitions/0/conditions/0/parameter"},
        {R"({"parameters": [{"name": "f", "type": "float"}], "states": [{"name": "A"}],
             "transitions": [{"from": "A", "to": "A", "conditions": [{"parameter": "f", "mode": "true"}]}]})",
         "/transitions/0/conditions/0/mode"},
        {R"({"clips": [{"name": "c", "duration": 0}]})", "/clips/0/duration"},
        {R"({"clips": [{"name": "c", "tracks": [{"property": "size", "to": [1]}]}]})", "/clips/0/tracks/0/property"},
        {R"({"clips": [{"name": "c", "tracks": [{"property": "localScale", "to": [1, 2]}]}]})", "/clips/0/tracks/0/to"},
        {R"({"clips": [{"name": "c", "tracks": [{"property": "alpha", "to": [1], "from": [0, 1]}]}]})", "/clips/0/tracks/0/from"},
        {R"({"clips": [{"name": "c", "tracks": [{"property": "alpha", "to": [1], "easing": "wobbly"}]}]})", "/clips/0/tracks/0/easing"},
        {R"({"clips": [{"name": "c", "tracks": [{"property": "alpha", "to": [1], "cycles": 0}]}]})", "/clips/0/tracks/0/cycles"},
        {R"({"states": "A"})", "/states"},
    };
    for (const Case& c : cases) {
        AnimatorController ctl;
        std::string error;
        EXPECT_FALSE(AnimatorController::FromJson(Json::parse(c.json), ctl, error)) << c.json;
        EXPECT_NE(error.find(c.field), std::string::npos) << c.json << " -> " << error;
        // A rejected controller must stay marked as not compiled, which is how an animator that is
        // handed it anyway can tell.
        EXPECT_FALSE(ctl.IsCompiled());
    }
}

TEST(AnimatorController, AnimatorWithAFailedControllerDoesNothing) {
    Scene scene;
    AnimatorController bad;
    std::string error;
    // The state refers to a clip that is not defined, so loading fails and leaves "bad" unusable
    // but still a valid object to point to.
    ASSERT_FALSE(AnimatorController::FromJson(Json::parse(R"({"states": [{"name": "A", "clip": "x"}]})"), bad, error));
    LogCapture log;
    SceneObject* o = scene.CreateObject("O");
    auto* a = o->AddComponent<Animator>();
    a->controller = &bad;
    // Advancing must cope with the unusable controller by itself: it warns, enters no state and
    // does not crash. Rebind is deliberately not called before it.
    a->Advance(0.1f);
    EXPECT_TRUE(a->CurrentState().empty());
    EXPECT_TRUE(log.Contains(LogLevel::WARNING, "did not load"));
}

TEST(Easing, EndsAreFixedAndShapesDiffer) {
    // These five run from 0 to 1. PING_PONG and WAVE come back to 0 and are therefore checked
    // separately below.
    const Easing all[] = {Easing::LINEAR, Easing::EASE_IN, Easing::EASE_OUT, Easing::EASE_IN_OUT, Easing::OUT_BACK};
    for (Easing e : all) {
        EXPECT_NEAR(Ease(e, 0.f), 0.f, 1e-5f);
        EXPECT_NEAR(Ease(e, 1.f), 1.f, 1e-5f);
        EXPECT_NEAR(Ease(e, 2.f), 1.f, 1e-5f) << "clamped";
    }
    EXPECT_LT(Ease(Easing::EASE_IN, 0.5f), 0.5f);
    EXPECT_GT(Ease(Easing::EASE_OUT, 0.5f), 0.5f);
    EXPECT_NEAR(Ease(Easing::EASE_IN_OUT, 0.5f), 0.5f, 1e-5f);
    // Values above 1 are intended here, so code that uses an eased value must not assume that it
    // stays between 0 and 1.
    EXPECT_GT(Ease(Easing::OUT_BACK, 0.8f), 1.f) << "overshoots before settling";

    // The round trips end where they start: a looping swing has no seam.
    for (Easing e : {Easing::PING_PONG, Easing::WAVE}) {
        EXPECT_NEAR(Ease(e, 0.f), 0.f, 1e-5f);
        EXPECT_NEAR(Ease(e, 1.f), 0.f, 1e-5f);
    }
    EXPECT_NEAR(Ease(Easing::PING_PONG, 0.5f), 1.f, 1e-5f);
    // WAVE passes through one full sine period: its peak is at a quarter, its lowest point at
    // three quarters, and it crosses zero in the middle.
    EXPECT_NEAR(Ease(Easing::WAVE, 0.25f), 1.f, 1e-5f);
    EXPECT_NEAR(Ease(Easing::WAVE, 0.75f), -1.f, 1e-5f) << "swings to the mirror side";
}

// A walk: the leg swings forward and back through its rest angle once per loop while the body
// bobs twice (one bob per step); the hop clip does not loop and lands after its third hop.
TEST(AnimatorLoop, SwingsAndBobsRepeatWithoutASeam) {
    const char* WALK = R"({
      "parameters": [{"name": "hop", "type": "bool"}],
      "states": [{"name": "Walk", "clip": "walk"}, {"name": "Hop", "clip": "hop"}],
      "transitions": [{"from": "Walk", "to": "Hop", "conditions": [{"parameter": "hop", "mode": "true"}]}],
      "clips": [
        {"name": "walk", "duration": 0.4, "loop": true, "tracks": [
          {"target": "Leg", "property": "localRotation", "from": [0, 0, 0], "to": [30, 0, 0], "easing": "wave"},
          {"target": "Body", "property": "localPosition", "from": [0, 0, 0], "to": [0, 0.1, 0],
           "easing": "pingPong", "cycles": 2}]},
        {"name": "hop", "duration": 0.9, "tracks": [
          {"target": "Body", "property": "localPosition", "from": [0, 0, 0], "to": [0, 0.5, 0],
           "easing": "pingPong", "cycles": 3},
          {"target": "Leg", "property": "localScale", "from": [1, 1, 1], "to": [2, 2, 2], "cycles": 3}]}]
    })";
    AnimatorController controller;
    std::string error;
    ASSERT_TRUE(AnimatorController::FromJson(Json::parse(WALK), controller, error)) << error;
    Scene scene;
    SceneObject* racer = scene.CreateObject("Racer");
    Transform& leg = scene.CreateObject("Leg", &racer->GetTransform())->GetTransform();
    Transform& body = scene.CreateObject("Body", &racer->GetTransform())->GetTransform();
    auto* animator = racer->AddComponent<Animator>();
    animator->controller = &controller;
    // Both limbs must exist by now, since the tracks look for children named "Leg" and "Body".
    animator->Rebind();

    // Turns angles above 180 into negative ones, so the backward swing reads as -30 and not as
    // 330.
    auto pitch = [&] {
        float x = leg.LocalEulerAngles().x;
        return x > 180.f ? x - 360.f : x;
    };
    // Times are absolute and must rise from one sample to the next, because the loop passes their
    // differences to Advance.
    struct Sample {
        float at;  // seconds since the walk began
        float legPitch, bodyHeight;
    };
    // At 0.05 of 0.4 seconds the walk is at 0.125. Two cycles put the bob at 0.25 of its own
    // round, and the ping-pong shape sin(pi * 0.25) gives about 0.0707 of height.
    const float s45 = 0.1f * std::sin(engine::math::PI * 0.25f);
    // The leg follows 30 * sin(2 * pi * progress). The last sample, 0.79, is 0.39 into the second
    // loop, a progress of 0.975, so the leg is just short of its rest angle at about -4.7 degrees.
    // The bob is at 0.95 of its round, about 0.0156 high.
    const Sample samples[] = {
        {0.05f, 30.f * std::sin(engine::math::PI * 0.25f), s45},
        {0.1f, 30.f, 0.1f},   // leg fully forward, body at the top of the first bob
        {0.2f, 0.f, 0.f},     // legs cross: the body is down between steps
        {0.3f, -30.f, 0.1f},  // the mirror swing, the second bob
        {0.5f, 30.f, 0.1f},   // the second loop repeats the first
        {0.79f, -30.f * std::sin(engine::math::PI * 0.05f), 0.1f * std::sin(engine::math::PI * 0.05f)},  // no seam
    };
    float clock = 0.f;
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.at);
        animator->Advance(s.at - clock);
        clock = s.at;
        EXPECT_NEAR(pitch(), s.legPitch, 0.05f);
        EXPECT_NEAR(body.LocalPosition().y, s.bodyHeight, 1e-3f);
    }

    animator->SetBool("hop", true);
    // A step of 0 takes the transition without using up clip time, so the hop times below count
    // from exactly 0.
    animator->Advance(0.f);
    ASSERT_TRUE(animator->IsInState("Hop"));
    // 0.15 of 0.9 seconds times 3 cycles is 0.5, the middle of the first cycle. The ping-pong is
    // at its top there and the linear scale half way from 1 to 2.
    animator->Advance(0.15f);
    EXPECT_NEAR(body.LocalPosition().y, 0.5f, 1e-3f) << "top of the first hop";
    EXPECT_NEAR(leg.LocalScale().x, 1.5f, 1e-3f);
    // Now 0.45 seconds in, so 0.45 / 0.9 * 3 = 1.5 cycles. The whole cycle is dropped and the
    // middle of the second gives the same pose.
    animator->Advance(0.3f);
    EXPECT_NEAR(body.LocalPosition().y, 0.5f, 1e-3f) << "top of the second hop";
    EXPECT_NEAR(leg.LocalScale().x, 1.5f, 1e-3f) << "each cycle runs the whole tween";
    // Far past the end, the clip must rest at the end of its third cycle. Wrapping 3.0 cycles to 0
    // would go unnoticed for the body, which is at 0 either way, but would snap the scale back to
    // 1.
    animator->Advance(5.f);
    EXPECT_NEAR(body.LocalPosition().y, 0.f, 1e-3f) << "lands after the last hop and stays";
    EXPECT_NEAR(leg.LocalScale().x, 2.f, 1e-3f) << "a finished clip holds where its tracks end";
}
