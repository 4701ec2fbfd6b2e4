// Particle emission, the fixed pool and the start colour modes.
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/ParticleSystem.h"

using namespace engine;

namespace {
// Emission, ageing and start values are tested by stepping particle systems by hand and reading
// the pool back, without drawing. The helper returns a stopped, empty system with its rate at 0,
// so particles come only from what a test sets up. Changes to the modules come first, then Play or
// Emit, then Simulate with chosen time steps. The scene owns the object, so the returned pointer
// is good only while that scene lives.
ParticleSystem* Make(Scene& scene, bool playOnCreate = false) {
    SceneObject* o = scene.CreateObject("Fx");
    auto* ps = o->AddComponent<ParticleSystem>();
    // OnCreate ran with the defaults (playing); tests set their own modules and start over.
    ps->Stop(true);
    ps->main.playOnCreate = playOnCreate;
    ps->emission.rateOverTime = 0.f;
    return ps;
}
}  // namespace

TEST(ParticleSystem, BurstsAndRateEmitOnTimeAndThePoolCaps) {
    Scene scene;
    ParticleSystem* ps = Make(scene);
    ps->main.maxParticles = 30;
    // Long enough that no particle dies during the test, so the counts show emission alone.
    ps->main.startLifetime = {10.f, 10.f};
    ps->main.duration = 1.f;
    ps->emission.bursts = {{0.f, 5}, {0.5f, 20}};
    ps->emission.rateOverTime = 8.f;
    ps->Play();
    ps->Simulate(0.125f);  // burst at 0 plus 1 from the rate
    EXPECT_EQ(ps->ParticleCount(), 6);
    ps->Simulate(0.25f);  // 2 more from the rate
    EXPECT_EQ(ps->ParticleCount(), 8);
    // By now 0.625 s have passed: 8 + 20 + 2 makes exactly 30, the pool's limit.
    ps->Simulate(0.25f);  // the 0.5 s burst: 20, plus 2 from the rate
    EXPECT_EQ(ps->ParticleCount(), 30);
    ps->Emit(5);
    EXPECT_EQ(ps->ParticleCount(), 30) << "a full pool takes no more";
}

TEST(ParticleSystem, ParticlesDieAtTheirLifetimeAndStopLetsThemFinish) {
    Scene scene;
    ParticleSystem* ps = Make(scene);
    ps->main.startLifetime = {1.f, 1.f};
    ps->main.looping = true;
    // Emit works on a stopped system and does not start it.
    ps->Emit(4);
    EXPECT_EQ(ps->ParticleCount(), 4);
    EXPECT_FALSE(ps->IsPlaying());
    ps->Simulate(0.6f);
    EXPECT_EQ(ps->ParticleCount(), 4);
    // The total is now 1.1 s, past the lifetime of 1 s.
    ps->Simulate(0.5f);
    EXPECT_EQ(ps->ParticleCount(), 0);

    ps->emission.rateOverTime = 20.f;
    ps->Play();
    ps->Simulate(0.5f);
    int live = ps->ParticleCount();
    EXPECT_EQ(live, 10);
    ps->Stop();
    // The oldest particles reach at most 0.7 s, still short of their lifetime, so the count can
    // change only through new emission.
    ps->Simulate(0.2f);
    EXPECT_EQ(ps->ParticleCount(), live) << "stopped: no new particles, the old ones live on";
    EXPECT_TRUE(ps->IsAlive());
    ps->Stop(true);
    EXPECT_EQ(ps->ParticleCount(), 0);
    EXPECT_FALSE(ps->IsAlive());
}

TEST(ParticleSystem, NonLoopingStopsAfterItsDuration) {
    Scene scene;
    ParticleSystem* ps = Make(scene);
    ps->main.looping = false;
    ps->main.duration = 0.5f;
    ps->emission.rateOverTime = 8.f;
    ps->Play();
    // Three steps reach 0.375 s, inside the duration of 0.5 s; the five that follow reach 1 s.
    for (int i = 0; i < 3; ++i) ps->Simulate(0.125f);
    EXPECT_TRUE(ps->IsPlaying());
    for (int i = 0; i < 5; ++i) ps->Simulate(0.125f);
    EXPECT_FALSE(ps->IsPlaying());
    // Emission ends with the duration, not with the last step: 8 per second for 0.5 s gives 4.
    EXPECT_EQ(ps->ParticleCount(), 4);
}

TEST(ParticleSystem, StartColourFollowsItsMode) {
    Scene scene;
    ParticleSystem* ps = Make(scene);
    ps->main.startColor.color = Color(1, 0, 0, 0.3f);
    ps->main.startColor.colorMin = Color(0, 0, 1, 1);
    ps->main.startColor.colorMax = Color(0, 1, 1, 1);
    ps->Emit(20);
    for (int i = 0; i < ps->ParticleCount(); ++i) EXPECT_EQ(ps->Particles()[i].color, Color(1, 0, 0, 0.3f));
    // Removes the single-colour particles, which would otherwise be counted among the blended
    // ones.
    ps->Clear();
    ps->main.startColor.mode = ColorMode::TWO_COLORS;
    ps->Emit(50);
    float lo = 1.f, hi = 0.f;
    for (int i = 0; i < ps->ParticleCount(); ++i) {
        const Color& c = ps->Particles()[i].color;
        // Both end colours have red 0 and blue 1, so any blend keeps them and only green varies.
        EXPECT_FLOAT_EQ(c.b, 1.f);
        EXPECT_FLOAT_EQ(c.r, 0.f);
        lo = std::min(lo, c.g);
        hi = std::max(hi, c.g);
    }
    EXPECT_LT(lo, 0.3f);
    EXPECT_GT(hi, 0.7f) << "colours spread between min and max";
}

TEST(ParticleSystem, EmitsFromTheObjectAlongItsUpWithinTheCone) {
    Scene scene;
    ParticleSystem* ps = Make(scene);
    ps->GetTransform().SetPosition({5, 1, 0});
    ps->GetTransform().SetEulerAngles({0, 0, -90});  // up now points along +x
    ps->shape.angle = 20.f;
    ps->shape.radius = 0.f;
    ps->main.startSpeed = {3.f, 3.f};
    ps->Emit(40);
    for (int i = 0; i < ps->ParticleCount(); ++i) {
        const Particle& p = ps->Particles()[i];
        EXPECT_LT(glm::length(p.position - Vector3(5, 1, 0)), 1e-4f);
        EXPECT_NEAR(glm::length(p.velocity), 3.f, 1e-3f);
        // The cone's axis is +x here, so velocity.x over speed is the cosine of the angle to it.
        // The clamp keeps rounding from pushing acos outside its range.
        float angle = std::acos(math::Clamp(p.velocity.x / 3.f, -1.f, 1.f)) * math::RAD2DEG;
        EXPECT_LE(angle, 20.f + 1e-2f);
    }
    // Gravity pulls down.
    ps->main.gravityModifier = 1.f;
    float vy = ps->Particles()[0].velocity.y;
    ps->Simulate(0.1f);
    // One step of 0.1 s at 9.81 lowers the vertical speed by 0.981.
    EXPECT_NEAR(ps->Particles()[0].velocity.y, vy - 0.981f, 1e-3f);
}

TEST(ParticleSystem, SameSeedSameParticlesAndCopiesStartEmpty) {
    Scene scene;
    ParticleSystem* a = Make(scene);
    // A range of speeds, so that equal velocities mean equal random draws and not just a shared
    // constant.
    a->main.startSpeed = {1.f, 5.f};
    ParticleSystem* b = Make(scene);
    b->main = a->main;
    a->seed = b->seed = 99;
    a->Stop(true);
    // Re-seed through a copy: copies run their own creation.
    SceneObject* o1 = scene.CreateObject("A");
    SceneObject* o2 = scene.CreateObject("B");
    // Both copies take over seed 99 and the same modules, and each must start its own random
    // sequence from the beginning.
    ParticleSystem* c1 = o1->AddComponent<ParticleSystem>(*a);
    ParticleSystem* c2 = o2->AddComponent<ParticleSystem>(*a);
    EXPECT_EQ(c1->ParticleCount(), 0);
    c1->Emit(10);
    c2->Emit(10);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(c1->Particles()[i].velocity, c2->Particles()[i].velocity);
}
