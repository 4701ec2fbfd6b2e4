// The two movers added to the winner: a straight slide at a fixed speed and a turn at a fixed
// angular speed, each stopping exactly on its target.
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "game/race/MoveToPosition.h"
#include "game/race/RotationTowards.h"

namespace {

using engine::Quaternion;
using engine::Vector3;

float DegreesBetween(const Quaternion& a, const Quaternion& b) {
    return 2.f * std::acos(std::min(std::fabs(glm::dot(a, b)), 1.f)) * engine::math::RAD2DEG;
}

TEST(MoveToPosition, SlidesAtItsSpeedAndStopsExactlyOnTheTarget) {
    engine::Scene scene;
    engine::SceneObject* o = scene.CreateObject("Winner");
    o->GetTransform().SetPosition({0.f, 0.f, 0.f});
    auto* mover = o->AddComponent<MoveToPosition>();
    mover->targetPosition = Vector3(0.f, 0.f, 1.f);  // 10 per second: 0.2 per 0.02 s frame
    for (int frame = 1; frame <= 5; ++frame) {
        scene.Frame(0.02f);
        EXPECT_NEAR(o->GetTransform().Position().z, 0.2f * static_cast<float>(frame), 1e-5f) << frame;
    }
    // Within one step of the target it lands on it exactly, and stays.
    for (int frame = 0; frame < 3; ++frame) {
        scene.Frame(0.02f);
        EXPECT_EQ(o->GetTransform().Position(), mover->targetPosition);
    }
}

TEST(RotationTowards, TurnsAtItsAngularSpeedTheShortWayAndStopsExactlyOnTheTarget) {
    struct Case {
        const char* name;
        float fromYaw, toYaw;
        int framesToArrive;  // at 500 degrees per second, 10 degrees per 0.02 s frame
    };
    const Case cases[] = {
        {"a half turn", 0.f, 180.f, 18},
        {"across 360: 20 degrees, not 340", 350.f, 10.f, 2},
        {"already there", 30.f, 30.f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Scene scene;
        engine::SceneObject* o = scene.CreateObject("Winner");
        o->GetTransform().SetRotation(engine::math::Euler({0.f, c.fromYaw, 0.f}));
        auto* turn = o->AddComponent<RotationTowards>();
        turn->speedRotation = 500.f;
        turn->targetRotation = engine::math::Euler({0.f, c.toYaw, 0.f});
        const float total = DegreesBetween(o->GetTransform().Rotation(), turn->targetRotation);
        for (int frame = 1; frame < c.framesToArrive; ++frame) {
            scene.Frame(0.02f);
            EXPECT_NEAR(DegreesBetween(o->GetTransform().Rotation(), turn->targetRotation),
                        total - 10.f * static_cast<float>(frame), 0.05f)
                << frame;
        }
        for (int frame = 0; frame < 3; ++frame) {
            scene.Frame(0.02f);
            EXPECT_LT(DegreesBetween(o->GetTransform().Rotation(), turn->targetRotation), 0.01f);
        }
    }
}

}  // namespace
