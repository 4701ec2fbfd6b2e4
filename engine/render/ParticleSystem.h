#pragma once
// Billboard particles with a main module (start colour, lifetime, speed, size, gravity), an
// emission module (rate over time and bursts) and a cone-shaped emitter along the object's up.
// Particles live in a pool sized once to `main.maxParticles`; nothing is allocated while playing.
// Simulation runs each frame on game time, in world space (particles stay where they were
// emitted when the object moves).
#include <cstdint>
#include <vector>

#include "engine/render/Drawable.h"
#include "engine/render/Material.h"

namespace engine {

enum class ColorMode {
    CONSTANT,    // `color`
    TWO_COLORS,  // a random blend between `colorMin` and `colorMax`
};

/// The start colour setting. Tinting code replaces colorMin, colorMax and color in turn.
struct MinMaxColor {
    ColorMode mode = ColorMode::CONSTANT;
    Color color{};
    Color colorMin{};
    Color colorMax{};

    template <class V> void Visit(V& v) {
        v("mode", mode);
        v("color", color);
        v("colorMin", colorMin);
        v("colorMax", colorMax);
    }
};

/// A value picked between min and max for each particle (equal: constant).
struct MinMaxFloat {
    float min = 1.f;
    float max = 1.f;

    template <class V> void Visit(V& v) {
        v("min", min);
        v("max", max);
    }
};

struct ParticleMainModule {
    float duration = 1.f;     // seconds of one emission cycle
    bool looping = true;
    bool playOnCreate = true;
    MinMaxColor startColor;
    MinMaxFloat startLifetime{1.f, 1.f};  // seconds
    MinMaxFloat startSpeed{2.f, 2.f};     // world units per second
    MinMaxFloat startSize{0.2f, 0.2f};    // world units
    float gravityModifier = 0.f;          // times 9.81 units/s^2 downwards
    int maxParticles = 100;               // pool size [Limit: 1..100000]
    float endSizeScale = 1.f;             // size at the end of life, relative to the start
    bool fadeOut = true;                  // alpha goes to 0 over the last third of life

    template <class V> void Visit(V& v) {
        v("duration", duration);
        v("looping", looping);
        v("playOnCreate", playOnCreate);
        v("startColor", startColor);
        v("startLifetime", startLifetime);
        v("startSpeed", startSpeed);
        v("startSize", startSize);
        v("gravityModifier", gravityModifier);
        v("maxParticles", maxParticles);
        v("endSizeScale", endSizeScale);
        v("fadeOut", fadeOut);
    }
};

struct ParticleBurst {
    float time = 0.f;  // seconds into the cycle
    int count = 10;

    template <class V> void Visit(V& v) {
        v("time", time);
        v("count", count);
    }
};

struct ParticleEmission {
    float rateOverTime = 10.f;  // particles per second
    std::vector<ParticleBurst> bursts;

    template <class V> void Visit(V& v) {
        v("rateOverTime", rateOverTime);
        v("bursts", bursts);
    }
};

struct ParticleShape {
    float angle = 25.f;   // cone half-angle, degrees (0: straight along the object's up)
    float radius = 0.1f;  // emission disc radius, world units

    template <class V> void Visit(V& v) {
        v("angle", angle);
        v("radius", radius);
    }
};

struct Particle {
    Vector3 position{0.f};
    Vector3 velocity{0.f};
    Color color{};
    float size = 0.f;
    float age = 0.f;
    float lifetime = 1.f;
};

class ParticleSystem : public Drawable {
public:
    ParticleMainModule main;
    ParticleEmission emission;
    ParticleShape shape;
    std::uint32_t seed = 1;  // same seed, same particles

    ParticleSystem() : Drawable(DrawableKind::PARTICLES) {}
    /// The copy starts stopped and empty; it plays on creation if its main module says so.
    ParticleSystem(const ParticleSystem& other);

    template <class V> void Visit(V& v) {
        v("main", main);
        v("emission", emission);
        v("shape", shape);
        v("material", material);
        v("seed", seed);
    }

    void Play();
    /// Stops emitting; live particles finish their lives unless `clear`.
    void Stop(bool clear = false);
    void Clear();
    /// Emits `count` particles now (playing or not), up to the free room of the pool.
    void Emit(int count);
    bool IsPlaying() const { return playing; }
    /// True while playing or while particles are still alive.
    bool IsAlive() const { return playing || aliveCount > 0; }
    int ParticleCount() const { return aliveCount; }
    const Particle* Particles() const { return pool.data(); }

    /// Runs the simulation for `dt` seconds (the frame does this on game time).
    void Simulate(float dt);

    /// Blended material for the billboards; null draws the default (white, soft).
    Material* SharedMaterial() const { return material.Get(); }
    void SetSharedMaterial(Material* m) { material = m; }

protected:
    void OnCreate() override;
    void OnFrame() override;

private:
    void EnsurePool();
    void SpawnOne();
    float Random01();
    float Pick(const MinMaxFloat& r);

    Ref<Material> material;
    std::vector<Particle> pool;  // first aliveCount entries are alive
    int aliveCount = 0;
    bool playing = false;
    float cycleTime = 0.f;
    float emitAccumulator = 0.f;
    std::uint32_t rng = 1;
};

}  // namespace engine
