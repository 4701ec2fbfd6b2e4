// DelayedDestroy: gives its object back after its delay, counted on game or real time, and counts
// again from the start each time the object is handed out anew.
#include <gtest/gtest.h>

#include "Toolkit/Pooling/DelayedDestroy.h"
#include "Toolkit/Pooling/PoolingFixture.h"

namespace toolkittest {
namespace {

using ORV::UvelToolkit::Pooling::DelayedDestroy;

TEST_F(PoolingTest, DelayedDestroyReleasesAfterItsDelay) {
    struct Case {
        float delay;
        bool unscaledTime;
        float timeScale;
        int framesUntilRelease;  // frames of 0.25 s of real time
    };
    const Case cases[] = {
        {0.f, false, 1.f, 1},    // released on its first frame
        {0.5f, false, 1.f, 2},
        {0.6f, false, 1.f, 3},
        {0.5f, false, 0.5f, 4},  // game time runs at half speed
        {0.5f, true, 0.f, 2},    // real time goes on while game time stands still
    };
    StartManager();
    for (const Case& c : cases) {
        auto puff = MakeTemplate("Puff");
        auto* dd = puff->AddComponent<DelayedDestroy>();
        dd->delay = c.delay;
        dd->unscaledTime = c.unscaledTime;
        engine::Time::SetTimeScale(c.timeScale);
        // First a fresh copy (the delay is taken on its first frame), then the same copy reused
        // (the delay is taken again when it is handed out).
        engine::SceneObject* fresh = nullptr;
        for (int round = 0; round < 2; ++round) {
            engine::SceneObject* copy = Request(*puff);
            if (round == 0) fresh = copy;
            EXPECT_EQ(copy, fresh);
            Frames(c.framesUntilRelease - 1);
            EXPECT_TRUE(Pooled(copy).Used()) << "delay " << c.delay << " round " << round;
            Frames(1);
            EXPECT_TRUE(IsParked(copy)) << "delay " << c.delay << " round " << round;
        }
    }
}

TEST_F(PoolingTest, DelayedDestroyWithoutPoolDestroysItsObject) {
    auto plain = MakeTemplate("Puff", false);
    plain->AddComponent<DelayedDestroy>()->delay = 0.25f;
    engine::Ref<engine::SceneObject> copy = &PoolsManager::InstantiatePrefab(&plain->GetTransform(), nullptr)->GetSceneObject();
    Frames(1);
    EXPECT_FALSE(copy);
}

TEST_F(PoolingTest, DelayedDestroyHeldInactiveDoesNotCount) {
    StartManager();
    spark->AddComponent<DelayedDestroy>()->delay = 0.5f;
    engine::SceneObject* copy = Request(*spark, false);
    Frames(4);
    EXPECT_TRUE(Pooled(copy).Used());
    copy->SetActive(true);
    Frames(1);
    EXPECT_TRUE(Pooled(copy).Used());
    Frames(1);
    EXPECT_TRUE(IsParked(copy));
}

}  // namespace
}  // namespace toolkittest
