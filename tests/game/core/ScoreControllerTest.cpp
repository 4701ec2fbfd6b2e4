// The level's score: increases add up and are announced with the 32-bit increase, the object
// and the kind; reset and set-up bring it back to 0.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Scene.h"
#include "game/core/ScoreController.h"

namespace {

TEST(ScoreController, IncreasesAddUpAndAreEachAnnounced) {
    engine::Scene scene;
    engine::SceneObject* o = scene.CreateObject("Score");
    auto* score = o->AddComponent<ScoreController>();
    struct Heard {
        std::int32_t inc;
        engine::Transform* from;
    };
    std::vector<Heard> heard;
    score->onScore.Subscribe([&](std::int32_t inc, engine::Transform* from, ScoreController::ScoreType type) {
        EXPECT_EQ(type, ScoreController::ScoreType::DEFAULT_SCORE);
        heard.push_back({inc, from});
    });
    score->IncScore(5, &o->GetTransform());
    score->IncScore(5, nullptr);
    EXPECT_EQ(score->Score(), 10);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].inc, 5);
    EXPECT_EQ(heard[0].from, &o->GetTransform());
    EXPECT_EQ(heard[1].from, nullptr);

    // The score is 64-bit; the announced increase is narrowed to 32 bits.
    score->IncScore(0x100000003ll, nullptr);
    EXPECT_EQ(score->Score(), 10 + 0x100000003ll);
    EXPECT_EQ(heard.back().inc, 3);

    score->Reset();
    EXPECT_EQ(score->Score(), 0);
    score->IncScore(7, nullptr);
    score->Setup();
    EXPECT_EQ(score->Score(), 0);
}

}  // namespace
