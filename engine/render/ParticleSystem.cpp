/*
 * Runs a particle effect in a pool whose live entries stay packed at the front. A frame's step
 * first ages, moves and retires particles, then emits new ones through Emit and SpawnOne, so a
 * newborn first moves in the next step. Random choices draw from one generator in a fixed order,
 * and changing that order changes the effect a seed gives.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace engine {

ParticleSystem::ParticleSystem(const ParticleSystem& other)
    : Drawable(other), main(other.main), emission(other.emission), shape(other.shape), seed(other.seed),
      material(other.material) {}

void ParticleSystem::OnCreate() {
    // Zero would stay zero through the shifts and xors of Random01, so it is replaced.
    rng = seed ? seed : 1;
    EnsurePool();
    if (main.playOnCreate) Play();
}

void ParticleSystem::OnFrame() {
    if (IsAlive()) Simulate(Time::FrameTime());
}

void ParticleSystem::EnsurePool() {
    size_t wanted = static_cast<size_t>(std::clamp(main.maxParticles, 1, 100000));
    if (pool.size() != wanted) {
        pool.resize(wanted);
        // Shrinking the pool drops the particles at its end, and the count must follow or later
        // loops would run past it.
        aliveCount = std::min(aliveCount, static_cast<int>(wanted));
    }
}

void ParticleSystem::Play() {
    EnsurePool();
    // Calling this while already playing does not restart the cycle or its bursts.
    if (!playing) {
        cycleTime = 0.f;
        emitAccumulator = 0.f;
    }
    playing = true;
}

void ParticleSystem::Stop(bool clear) {
    playing = false;
    if (clear) Clear();
}

void ParticleSystem::Clear() { aliveCount = 0; }

void ParticleSystem::Emit(int count) {
    EnsurePool();
    for (int i = 0; i < count && aliveCount < static_cast<int>(pool.size()); ++i) SpawnOne();
}

float ParticleSystem::Random01() {
    // xorshift32: cheap, and the same seed gives the same effect.
    rng ^= rng << 13;
    rng ^= rng >> 17;
    rng ^= rng << 5;
    // The top 24 bits fit a float exactly, so the result reaches 0 but stays below 1.
    return static_cast<float>(rng >> 8) / 16777216.f;
}

float ParticleSystem::Pick(const MinMaxFloat& r) { return r.min + (r.max - r.min) * Random01(); }

// Needs a free pool entry; Emit checks for one before each call.
void ParticleSystem::SpawnOne() {
    const Transform& t = GetTransform();
    Particle& p = pool[static_cast<size_t>(aliveCount++)];
    float angle = std::clamp(shape.angle, 0.f, 180.f) * math::DEG2RAD;
    float phi = 2.f * math::PI * Random01();
    // Uniform over the cone's cap: cos(theta) uniform in [cos(angle), 1].
    float cosTheta = 1.f - Random01() * (1.f - std::cos(angle));
    float sinTheta = std::sqrt(std::max(0.f, 1.f - cosTheta * cosTheta));
    Vector3 localDir(sinTheta * std::cos(phi), cosTheta, sinTheta * std::sin(phi));
    // The square root spreads particles evenly over the disc: a draw of 0.25 gives half the
    // radius, which encloses a quarter of the area. Sharing phi with the direction makes them fan
    // outwards.
    float r = shape.radius * std::sqrt(Random01());
    Vector3 localPos(r * std::cos(phi), 0.f, r * std::sin(phi));
    p.position = t.TransformPoint(localPos);
    p.velocity = math::Normalized(t.TransformDirection(localDir)) * Pick(main.startSpeed);
    p.size = Pick(main.startSize);
    p.lifetime = std::max(1e-3f, Pick(main.startLifetime));
    p.age = 0.f;
    const MinMaxColor& c = main.startColor;
    p.color = c.mode == ColorMode::TWO_COLORS ? Color::Lerp(c.colorMin, c.colorMax, Random01()) : c.color;
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0.f) return;
    EnsurePool();
    // 1. Age, move and retire (swap with the last alive: the order of particles does not matter).
    const Vector3 gravity(0.f, -9.81f * main.gravityModifier, 0.f);
    for (int i = 0; i < aliveCount;) {
        Particle& p = pool[static_cast<size_t>(i)];
        p.age += dt;
        if (p.age >= p.lifetime) {
            p = pool[static_cast<size_t>(--aliveCount)];
            // The index stays put, since the particle just moved into this place has not been aged
            // yet.
            continue;
        }
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        ++i;
    }
    if (!playing) return;
    // 2. Emit: bursts whose time falls in this step, then the steady rate.
    float duration = std::max(1e-3f, main.duration);
    // The start counts and the end does not, so a burst on the border of two steps fires once.
    float from = cycleTime, to = cycleTime + dt;
    for (const ParticleBurst& b : emission.bursts)
        if (b.time >= from && b.time < to) Emit(b.count);
    emitAccumulator += std::max(0.f, emission.rateOverTime) * dt;
    int n = static_cast<int>(emitAccumulator);
    // Carries the fraction over: at 10 per second, a step of 0.25 s makes 2.5, emits 2 and keeps
    // 0.5, and the next emits 3.
    emitAccumulator -= static_cast<float>(n);
    Emit(n);
    cycleTime = to;
    if (cycleTime >= duration) {
        if (main.looping) {
            // With a duration of 1, a step from 0.95 to 1.05 wraps to 0.05, and a burst at 0 fires
            // below.
            cycleTime = std::fmod(cycleTime, duration);
            // Bursts at the start of the next cycle that this step already passed.
            for (const ParticleBurst& b : emission.bursts)
                if (b.time < cycleTime) Emit(b.count);
        } else {
            playing = false;
        }
    }
}

}  // namespace engine
