// The clock: fixed physics steps on scaled game time, the frame-time clamp, the durations read
// inside physics steps and frames, and the time scale.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "CoreTestKit.h"
#include "engine/core/Time.h"

using namespace engine;
using coretest::Traced;

namespace {

// What the hooks saw. inPhysics is filled by physics and frame hooks alike, so it also records the
// order in which they ran.
struct Counts {
    int physicsSteps = 0;
    std::vector<float> physicsFrameTimes;
    std::vector<float> frameTimes;
    std::vector<bool> inPhysics;
};

// Records the clock as read from inside the hooks. The action keeps a reference to counts but
// writes only on "physics" and "frame". The tests declare counts after the scene, so counts goes
// first, and the scene's closing hooks must not write to it.
Traced* Watch(Scene& scene, Counts& counts) {
    Traced* t = scene.CreateObject("watch")->AddComponent<Traced>();
    t->action = [&counts](Traced&, std::string_view hook) {
        if (hook == "physics") {
            ++counts.physicsSteps;
            counts.physicsFrameTimes.push_back(Time::FrameTime());
            counts.inPhysics.push_back(Time::InPhysicsStep());
        } else if (hook == "frame") {
            counts.frameTimes.push_back(Time::FrameTime());
            counts.inPhysics.push_back(Time::InPhysicsStep());
        }
    };
    return t;
}

TEST(TimeTest, PhysicsStepsFollowScaledGameTime) {
    struct Case {
        const char* name;
        float frameSeconds;
        int frames;
        float timeScale;
        int steps;
    };
    // The steps are total scaled time over 0.02 s. 60 frames of 1/60 s make 1 s and 50 steps; ten
    // of 0.05 s make 0.5 s and 25, so the half step left by one frame must carry over to the next.
    const Case cases[] = {
        {"60 frames of 1/60 s", 1.f / 60.f, 60, 1.f, 50},
        {"frames of one step", 0.02f, 10, 1.f, 10},
        {"frames of two and a half steps", 0.05f, 10, 1.f, 25},
        {"half speed", 1.f / 60.f, 60, 0.5f, 25},
        {"time scale 0 stops them", 1.f / 60.f, 60, 0.f, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A new scene for each case brings a new clock, so the time scale and the totals of one
        // case do not reach the next. The time scale must be set after this line, as it goes to
        // the current scene's clock.
        Scene scene;
        Counts counts;
        Watch(scene, counts);
        Time::SetTimeScale(k.timeScale);
        for (int i = 0; i < k.frames; ++i) scene.Frame(k.frameSeconds);
        EXPECT_EQ(counts.physicsSteps, k.steps);
        EXPECT_EQ(static_cast<int>(counts.frameTimes.size()), k.frames);
        EXPECT_NEAR(Time::GameTime(), k.frameSeconds * k.frames * k.timeScale, 1e-4);
        EXPECT_NEAR(Time::RealTime(), k.frameSeconds * k.frames, 1e-4);
        EXPECT_EQ(Time::FrameCount(), k.frames);
    }
}

TEST(TimeTest, FrameTimeIsTheStepInsidePhysicsAndTheScaledFrameOutside) {
    Scene scene;
    Counts counts;
    Watch(scene, counts);
    Time::SetTimeScale(0.5f);
    // 0.1 s at half speed is 0.05 s of game time: two steps of 0.02 s, with 0.01 s left over.
    scene.Frame(0.1f);
    ASSERT_EQ(counts.physicsSteps, 2);
    for (float dt : counts.physicsFrameTimes) EXPECT_FLOAT_EQ(dt, Time::PhysicsStepTime());
    ASSERT_EQ(counts.frameTimes.size(), 1u);
    EXPECT_FLOAT_EQ(counts.frameTimes[0], 0.05f);
    EXPECT_FLOAT_EQ(Time::RealFrameTime(), 0.1f);
    EXPECT_EQ(counts.inPhysics, (std::vector<bool>{true, true, false}));
    EXPECT_FALSE(Time::InPhysicsStep());
}

TEST(TimeTest, LongFramesAreClampedButRealTimeIsNot) {
    Scene scene;
    Counts counts;
    Watch(scene, counts);
    const float clamp = scene.GetClock().maxFrameTime;
    scene.Frame(5.f);
    EXPECT_FLOAT_EQ(Time::FrameTime(), clamp);
    EXPECT_NEAR(Time::GameTime(), clamp, 1e-6);
    EXPECT_NEAR(Time::RealTime(), 5.0, 1e-6);
    // The small addition keeps a quotient that rounding has put just below a whole number from
    // losing a step in floor.
    EXPECT_EQ(counts.physicsSteps, static_cast<int>(std::floor(clamp / 0.02f + 1e-4f)));
}

TEST(TimeTest, BadFrameDurationsAndTimeScalesCountAsZero) {
    Scene scene;
    Counts counts;
    Watch(scene, counts);
    for (float bad : {-1.f, std::numeric_limits<float>::quiet_NaN()}) scene.Frame(bad);
    EXPECT_EQ(counts.physicsSteps, 0);
    // A NaN that got into the totals would stay there and never compare equal to 0, so this also
    // shows that it was stopped.
    EXPECT_EQ(Time::GameTime(), 0.0);
    EXPECT_EQ(Time::RealTime(), 0.0);

    for (float bad : {-2.f, std::numeric_limits<float>::quiet_NaN()}) {
        Time::SetTimeScale(bad);
        EXPECT_EQ(Time::TimeScale(), 0.f);
    }
    Time::SetTimeScale(1.5f);
    EXPECT_EQ(scene.GetClock().timeScale, 1.5f);
}

// A new scene becomes the current one and Time reads its clock from then on. When it is destroyed,
// the older scene is current again with its own time unchanged.
TEST(TimeTest, TimeReadsTheCurrentScenesClock) {
    Scene older;
    older.Frame(0.25f);
    {
        Scene newer;
        EXPECT_EQ(Scene::Current(), &newer);
        EXPECT_EQ(Time::FrameCount(), 0);
        newer.Frame(0.1f);
        EXPECT_NEAR(Time::GameTime(), 0.1, 1e-6);
    }
    EXPECT_EQ(Scene::Current(), &older);
    EXPECT_NEAR(Time::GameTime(), 0.25, 1e-6);
}

}  // namespace
