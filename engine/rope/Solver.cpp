#include "engine/rope/Solver.h"

#include <algorithm>
#include <cfloat>
#include <bit>

#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/rope/ColliderWrapper.h"
#include "engine/rope/RigidBodyWrapper.h"
#include "engine/rope/Rope.h"
#include "engine/rope/RopeWide.h"
#include "engine/rope/physics/PhysicsBodyAdapter.h"
#include "engine/rope/physics/PhysicsColliderShape.h"

namespace lumo {

namespace {
constexpr float EPSILON = 1e-9f;
constexpr float BEND_SPEED = 8.f;  // world units per second: the fastest bending moves particles

Vector3 Horizontal(const Vector3& v) { return {v.x, 0.f, v.z}; }
bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
// A bound of 0 or less (or not a number) is no bound.
float Bound(float limit) { return limit > 0.f ? limit : INFINITY; }
}  // namespace

// The per-particle and per-segment passes below are loops the compiler vectorises. On a processor
// with the wider vector unit they run on it: each gets a copy built for it, picked once at load
// time. Lane by lane they do the same plain IEEE operations (no fused multiply-add), so both
// copies give the same bits.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define LUMO_WIDE_PASS __attribute__((target_clones("avx2", "default")))
#else
#define LUMO_WIDE_PASS
#endif

Solver::Solver() = default;

Solver::Solver(const Solver& other)
    : engine::Component(other), engine::SceneSystem(other), gravity(other.gravity), substeps(other.substeps),
      iterations(other.iterations), damping(other.damping), maxParticles(other.maxParticles),
      groundContact(other.groundContact), groundHeight(other.groundHeight), maxParticleSpeed(other.maxParticleSpeed),
      maxBodySpeedGain(other.maxBodySpeedGain), collidePhysicsSolids(other.collidePhysicsSolids),
      solidLayers(other.solidLayers), solidLayersOf(other.solidLayersOf) {}

Solver::~Solver() {
    if (registeredScene) registeredScene->RemoveSystem(this);
    for (Rope* r : std::vector<Rope*>(ropes)) r->DropSolver();
}

void Solver::OnEnabled() {
    if (engine::Scene* s = GetScene(); s && !registeredScene) {
        s->AddSystem(this);
        registeredScene = s;
    }
}

void Solver::OnDisabled() {
    if (registeredScene) registeredScene->RemoveSystem(this);
    registeredScene = nullptr;
}

void Solver::OnDestroyed() {
    // Copy: dropping a rope removes it from the list.
    std::vector<Rope*> held(ropes);
    for (Rope* r : held) r->DropSolver();
    ropes.clear();
}

void Solver::EnsureStorage() {
    if (!positions.empty()) return;
    const size_t n = static_cast<size_t>(std::max(0, maxParticles));
    positions.assign(n, Vector3(0.f));
    velocities.assign(n, Vector3(0.f));
    invMasses.assign(n, 0.f);
    radii.assign(n, 0.f);
    filters.assign(n, DEFAULT_FILTER);
    freeRanges.clear();
    freeRanges.reserve(64);
    if (n > 0) freeRanges.push_back({0, static_cast<int>(n)});
    ropes.reserve(64);
    bodies.reserve(32);
    solids.reserve(64);
    solidScratch.reserve(64);
    freeBodyScratch.reserve(32);
    physicsShapes.reserve(64);
    physicsSolidColliders.reserve(64);
    queryScratch.resize(64);
}

int Solver::Allocate(int count) {
    EnsureStorage();
    if (count <= 0) return -1;
    for (size_t i = 0; i < freeRanges.size(); ++i) {
        Range& r = freeRanges[i];
        if (r.count < count) continue;
        const int start = r.base;
        r.base += count;
        r.count -= count;
        if (r.count == 0) freeRanges.erase(freeRanges.begin() + static_cast<std::ptrdiff_t>(i));
        usedParticles += count;
        return start;
    }
    return -1;
}

void Solver::Release(int start, int count) {
    if (start < 0 || count <= 0) return;
    usedParticles -= count;
    // Keep the list sorted and merge with the neighbours.
    auto it = std::lower_bound(freeRanges.begin(), freeRanges.end(), start,
                               [](const Range& r, int b) { return r.base < b; });
    it = freeRanges.insert(it, {start, count});
    if (it + 1 != freeRanges.end() && it->base + it->count == (it + 1)->base) {
        it->count += (it + 1)->count;
        freeRanges.erase(it + 1);
    }
    if (it != freeRanges.begin() && (it - 1)->base + (it - 1)->count == it->base) {
        (it - 1)->count += it->count;
        freeRanges.erase(it);
    }
}

void Solver::AddRope(Rope* rope) {
    if (std::find(ropes.begin(), ropes.end(), rope) == ropes.end()) ropes.push_back(rope);
}

void Solver::RemoveRope(Rope* rope) { std::erase(ropes, rope); }

bool Solver::Moves(const RigidBodyWrapper& body) const {
    if (!body.IsSolverDriven()) return true;
    const engine::Scene* scene = body.GetScene();
    if (!scene || body.ownerStructure != scene->StructureVersion()) {
        body.owner = body.GetSceneObject().FindInAncestors<Solver>(true);
        body.ownerStructure = scene ? scene->StructureVersion() : 0;
    }
    return !body.owner || body.owner == this;
}

int Solver::BodySlot(RigidBodyWrapper* body, float dt) {
    if (!body || !body->IsEnabledInScene()) return -1;
    for (size_t i = 0; i < bodies.size(); ++i)
        if (bodies[i].wrapper == body) return static_cast<int>(i);
    BodyState b;
    b.wrapper = body;
    b.v = body->Velocity();
    b.startVelocity = b.v;
    b.reference = body->Position();
    // A physics body has already moved through this step; replay that motion in the substeps.
    b.x = body->IsSolverDriven() ? b.reference : b.reference - b.v * dt;
    b.prev = b.x;
    b.invMass = body->InverseMassForParticles();
    b.planar = body->planar;
    if (b.planar) {
        b.x.y = b.reference.y;
        b.v.y = 0.f;
    }
    bodies.push_back(b);
    return static_cast<int>(bodies.size() - 1);
}

void Solver::CollectSolids() {
    solids.clear();
    solidScratch.clear();
    ColliderWrapper::CollectSolids(registeredScene ? registeredScene : GetScene(), solidScratch);
    for (ColliderWrapper* w : solidScratch) {
        w->UpdateWorldShape();
        Solid s;
        s.wrapper = w;
        s.shape = w->Shape();
        s.bounds = s.shape->WorldBounds();
        s.filter = w->filter;
        s.body = -1;
        solids.push_back(s);
    }
    firstPhysicsSolid = solids.size();
    physicsSolidColliders.clear();
}

std::uint32_t Solver::SolidLayerMask() {
    if (solidLayers.empty() && solidLayersOf.empty()) return engine::Layers::ALL;
    // Resolved again only when the fields change: an unknown name warns once, not every step.
    if (solidLayers != maskLayers || solidLayersOf != maskLayersOf) {
        maskLayers = solidLayers;
        maskLayersOf = solidLayersOf;
        solidMask = engine::Layers::GetMask(std::span<const std::string>(solidLayers));
        if (!solidLayersOf.empty()) {
            const int layer = engine::Layers::NameToLayer(solidLayersOf);
            if (layer >= 0) solidMask |= engine::Layers::CollisionMask(layer);
            else engine::Log::Warning("Rope solver {}: no layer is named \"{}\" (solidLayersOf)", Name(), solidLayersOf);
        }
    }
    return solidMask;
}

int Solver::PhysicsSolid(engine::Collider& c) {
    for (size_t i = 0; i < physicsSolidColliders.size(); ++i)
        if (physicsSolidColliders[i] == &c) return static_cast<int>(firstPhysicsSolid + i);
    if (c.IsFloor()) return -1;
    engine::SceneObject& object = c.GetSceneObject();
    if (object.Find<ColliderWrapper>()) return -1;
    if (const engine::RigidBody* body = c.AttachedRigidBody(); body && !body->kinematic) return -1;
    const size_t used = physicsSolidColliders.size();
    if (used == physicsShapes.size()) physicsShapes.push_back(std::make_unique<PhysicsColliderShape>(&c));
    PhysicsColliderShape& shape = *physicsShapes[used];
    shape.Bind(&c);
    shape.UpdateWorld(c.GetTransform());
    if (!shape.IsSolid()) return -1;
    Solid s;
    s.shape = &shape;
    s.bounds = shape.WorldBounds();
    s.filter = DEFAULT_FILTER;
    solids.push_back(s);
    physicsSolidColliders.push_back(&c);
    return static_cast<int>(solids.size() - 1);
}

void Solver::ReservePhysicsSolids(size_t colliders) {
    // Sized by the world, not by what the ropes have met so far: the buffers grow when colliders
    // are added (a section being built), never in the middle of play when a cable first swings
    // into reach of one. One query slot more than there are colliders: a query never fills it.
    while (physicsShapes.size() < colliders) physicsShapes.push_back(std::make_unique<PhysicsColliderShape>(nullptr));
    if (queryScratch.size() <= colliders) queryScratch.resize(colliders + 1);
    physicsSolidColliders.reserve(colliders);
    solids.reserve(firstPhysicsSolid + colliders);
    for (Rope* rope : ropes) rope->work.candidates.reserve(solids.capacity());
}

void Solver::CollectPhysicsSolids(const engine::PhysicsWorld& world, const Aabb& box, std::vector<int>& candidates) {
    const engine::Aabb query{box.min, box.max};
    const std::uint32_t mask = SolidLayerMask();
    int found = world.QueryBox(query, queryScratch, mask, false);
    // A full buffer may have left colliders out (a world grown since the reserve): grow it and ask again.
    while (static_cast<size_t>(found) == queryScratch.size()) {
        queryScratch.resize(queryScratch.size() * 2);
        found = world.QueryBox(query, queryScratch, mask, false);
    }
    for (int k = 0; k < found; ++k) {
        const int s = PhysicsSolid(*queryScratch[static_cast<size_t>(k)]);
        if (s >= 0 && solids[static_cast<size_t>(s)].bounds.Overlaps(box)) candidates.push_back(s);
    }
}

void Solver::LayOut(Rope& rope) {
    Rope::Work& w = rope.work;
    const size_t n = w.n;
    const size_t evens = w.evens;
    for (auto* a : {&w.w, &w.moves, &w.loose, &w.r}) a->resize(n);
    w.f.resize(n);
    w.invWsum.resize(n - 1);
    bool oneRadius = true;
    for (size_t k = 0; k < n; ++k) {
        const size_t i = static_cast<size_t>(rope.elements[k]);
        const size_t s = Slot(k, evens);
        w.w[s] = invMasses[i];
        w.r[s] = radii[i];
        w.f[s] = filters[i];
        oneRadius = oneRadius && radii[i] == radii[static_cast<size_t>(rope.elements[0])];
    }
    // Masks, fixed while the layout holds: who integrates, who is free for tethers and contacts.
    for (size_t s = 0; s < n; ++s) {
        w.moves[s] = w.w[s] > 0.f ? 1.f : 0.f;
        w.loose[s] = w.moves[s];
    }
    for (const Rope::PinState& st : w.pins) {
        if (!st.live) continue;
        const size_t e = static_cast<size_t>(st.slot);
        w.loose[e] = 0.f;
        if (st.fixed && st.compliance <= 0.f) {
            w.w[e] = 0.f;  // held rigidly by something the rope cannot move
            w.moves[e] = 0.f;
        }
    }
    // Segments in colour order, with the inverse mass sums of the rigid case.
    const size_t firstOdd = n / 2;  // colour 0 has n / 2 segments
    for (size_t k = 0; k + 1 < n; ++k) {
        const size_t seg = (k & 1) ? firstOdd + (k >> 1) : (k >> 1);
        const float sum = w.w[Slot(k, evens)] + w.w[Slot(k + 1, evens)];
        w.invWsum[seg] = sum > 0.f ? 1.f / sum : 0.f;
    }
    w.oneRadius = oneRadius;
    w.layoutTopology = rope.topologyVersion;
    w.laidOut = true;
    w.cum.assign(n, 0.f);
    LayOutLengths(rope, true);
}

void Solver::LayOutLengths(Rope& rope, bool all) {
    Rope::Work& w = rope.work;
    const size_t n = w.n;
    const size_t evens = w.evens;
    // Only the segments the cursor changed in place, and what follows from them: the rest
    // lengths along the rope after them, and the bends on either side.
    size_t lo = 0, hi = n >= 2 ? n - 2 : 0;
    if (!all && rope.restChangedLo <= rope.restChangedHi) {
        lo = std::min(static_cast<size_t>(std::max(rope.restChangedLo, 0)), hi);
        hi = std::min(static_cast<size_t>(rope.restChangedHi), hi);
    }
    rope.restChangedLo = 1;
    rope.restChangedHi = 0;
    if (all) {
        w.cum.resize(n);
        w.rest.resize(n - 1);
        w.bendLeast2.resize(n >= 2 ? n - 2 : 0);
        w.bendLeast.resize(w.bendLeast2.size());
    }
    float along = w.cum[Slot(lo, evens)];  // the rest length up to the first changed segment stands
    for (size_t k = lo; k < n; ++k) {
        w.cum[Slot(k, evens)] = along;
        if (k + 1 < n) along += rope.restLengths[k];
    }
    const size_t firstOdd = n / 2;
    for (size_t k = lo; k <= hi && k + 1 < n; ++k) w.rest[(k & 1) ? firstOdd + (k >> 1) : (k >> 1)] = rope.restLengths[k];
    // Bending pairs in slot order: even elements 2j and 2j + 2 are slots j and j + 1, odd
    // ones likewise after `evens`. Two segments of rest a and b bent by the most allowed
    // angle leave their outer ends sqrt(a^2 + b^2 + 2ab cos) apart (kept squared too).
    for (size_t k = lo > 0 ? lo - 1 : 0; k <= hi && k + 2 < n; ++k) {
        const size_t pair = (k & 1) ? (evens - 1) + (k >> 1) : (k >> 1);
        const float a = rope.restLengths[k], b = rope.restLengths[k + 1];
        w.bendLeast2[pair] = std::max(0.f, a * a + b * b + 2.f * a * b * rope.bendCos);
        w.bendLeast[pair] = std::sqrt(w.bendLeast2[pair]);
    }
    w.layoutRest = rope.restVersion;
}

size_t Solver::CandidateCount(const Rope& rope) const {
    return rope.GetSolver() == this ? rope.work.candidates.size() : 0;
}

namespace {

// The step's velocities from the last substep's displacement (written over the positions before
// it, which are done with), each at most `vmax` long; `finite` is 1 where the position and the
// velocity are both finite, 0 for a particle that lost its way.
LUMO_WIDE_PASS void StepVelocities(const float* __restrict px, const float* __restrict py, const float* __restrict pz,
                                   float* __restrict qx, float* __restrict qy, float* __restrict qz,
                                   float* __restrict finite, float invH, float vmax, size_t n) {
    for (size_t s = 0; s < n; ++s) {
        const float vx = (px[s] - qx[s]) * invH, vy = (py[s] - qy[s]) * invH, vz = (pz[s] - qz[s]) * invH;
        const bool ok = (std::fabs(px[s]) <= FLT_MAX) & (std::fabs(py[s]) <= FLT_MAX) & (std::fabs(pz[s]) <= FLT_MAX) &
                        (std::fabs(vx) <= FLT_MAX) & (std::fabs(vy) <= FLT_MAX) & (std::fabs(vz) <= FLT_MAX);
        const float speed2 = vx * vx + vy * vy + vz * vz;
        const float scale = speed2 > vmax * vmax ? vmax / std::sqrt(speed2) : 1.f;
        qx[s] = vx * scale;
        qy[s] = vy * scale;
        qz[s] = vz * scale;
        finite[s] = ok ? 1.f : 0.f;
    }
}

// Lengths of one colour of segments, a[j] to b[j], each as glm::length gives it (so that their
// sum in rope order is the rope's length to the bit).
LUMO_WIDE_PASS void SegmentLengths(const float* __restrict ax, const float* __restrict ay, const float* __restrict az,
                                   const float* __restrict bx, const float* __restrict by, const float* __restrict bz,
                                   float* __restrict out, size_t count) {
    for (size_t j = 0; j < count; ++j) {
        const float dx = bx[j] - ax[j], dy = by[j] - ay[j], dz = bz[j] - az[j];
        out[j] = std::sqrt(dx * dx + dy * dy + dz * dz);
    }
}

}  // namespace

// One function on purpose: its five numbered steps read top to bottom in the order a step runs,
// and share what the first ones gather (the body slots, each rope's box, the substep length).
void Solver::Step(float dt) {
    if (dt <= 0.f || ropes.empty()) return;
    const int steps = std::max(1, substeps);
    const float h = dt / static_cast<float>(steps);
    bodies.clear();
    // Bodies of the solver's own kind move every step, whether or not a rope holds them, each
    // by one solver only (see Moves).
    freeBodyScratch.clear();
    RigidBodyWrapper::CollectSolverDriven(registeredScene ? registeredScene : GetScene(), freeBodyScratch);
    for (RigidBodyWrapper* b : freeBodyScratch)
        if (Moves(*b)) BodySlot(b, dt);
    CollectSolids();
    // A solid whose body another solver moves stands still for this one.
    for (Solid& s : solids) {
        RigidBodyWrapper* b = s.wrapper->Body();
        s.body = b && Moves(*b) ? BodySlot(b, dt) : -1;
    }
    const engine::PhysicsWorld* physics =
        collidePhysicsSolids ? engine::PhysicsWorld::Find(registeredScene ? registeredScene : GetScene()) : nullptr;
    if (physics) ReservePhysicsSolids(physics->ColliderCount());

    // 1. Gather every active rope's particles into its working arrays, in split order. What
    // depends on the rope's layout only (masses, radii, filters, rest lengths, which particles
    // are pinned) is kept from step to step; positions and velocities are read afresh.
    for (Rope* rope : ropes) {
        Rope::Work& w = rope->work;
        w.n = 0;
        if (!rope->IsEnabledInScene() || !rope->IsLoaded()) continue;
        const size_t n = rope->elements.size();
        const size_t evens = (n + 1) / 2;
        for (auto* a : {&w.px, &w.py, &w.pz, &w.qx, &w.qy, &w.qz}) a->resize(n);
        w.lambda.resize(n - 1);
        w.nearSolid.resize((n + 31) / 32);
        // Kept from the last step (a particle moved by the cursor is off by a substep at most).
        if (w.touch.size() != n) w.touch.assign(n, 0.f);
        if (w.layoutTopology != rope->topologyVersion) w.laidOut = false;
        Aabb box{Vector3(INFINITY), Vector3(-INFINITY)};
        float maxReach = 0.f;
        float maxSpeed2 = 0.f;
        // With one radius for all, the farthest reach is that of the fastest particle: the
        // square root and the sums below never decrease, so the largest speed gives the largest
        // reach to the bit.
        const bool oneRadius = w.laidOut && w.oneRadius;
        for (size_t k = 0; k < n; ++k) {
            const size_t i = static_cast<size_t>(rope->elements[k]);
            const size_t s = Slot(k, evens);
            const Vector3 x = positions[i];
            const Vector3 v = velocities[i];
            // The substeps keep velocity as the last substep's displacement.
            const Vector3 before = x - v * h;
            w.px[s] = x.x;
            w.py[s] = x.y;
            w.pz[s] = x.z;
            w.qx[s] = before.x;
            w.qy[s] = before.y;
            w.qz[s] = before.z;
            box.min = glm::min(box.min, x);
            box.max = glm::max(box.max, x);
            if (oneRadius) maxSpeed2 = std::max(maxSpeed2, glm::dot(v, v));
            else maxReach = std::max(maxReach, glm::length(v) * dt + radii[i]);
        }
        if (oneRadius) maxReach = std::max(0.f, std::sqrt(maxSpeed2) * dt + w.r[0]);
        box.min -= Vector3(maxReach + 0.1f);
        box.max += Vector3(maxReach + 0.1f);

        // 2. Pins: re-read after a change, re-map after the cursor moved particles.
        if (rope->pinsDirty) {
            // Keep the targets' last points across a re-read (reused buffer: no allocation).
            std::vector<Rope::PinState>& old = w.oldPins;
            old.assign(w.pins.begin(), w.pins.end());
            w.pins.clear();
            const PinConstraints& pc = rope->pins;
            for (int b = 0; b < pc.BatchCount(); ++b) {
                const PinBatch& batch = pc.GetBatch(b);
                for (int p = 0; p < batch.ActiveCount(); ++p) {
                    const Pin& pin = batch.PinAt(p);
                    Rope::PinState st;
                    st.solverIndex = pin.solverIndex;
                    st.batch = b;
                    st.index = p;
                    st.collider = pin.collider;
                    st.offset = pin.offset;
                    st.compliance = pin.linearCompliance;
                    st.breakThreshold = pin.breakThreshold;
                    for (const Rope::PinState& o : old)
                        if (o.collider == st.collider && o.offset == st.offset && o.hasLastPoint) {
                            st.lastPoint = o.lastPoint;
                            st.hasLastPoint = true;
                        }
                    if (ColliderWrapper* cw = st.collider.Get()) cw->RefreshBody();
                    w.pins.push_back(st);
                }
            }
            rope->pinsDirty = false;
            w.pinsTopology = rope->topologyVersion - 1;  // force the re-map below
        }
        if (w.pinsTopology != rope->topologyVersion) {
            for (Rope::PinState& st : w.pins) {
                auto it = std::find(rope->elements.begin(), rope->elements.end(), st.solverIndex);
                st.element = it == rope->elements.end() ? -1 : static_cast<int>(it - rope->elements.begin());
            }
            w.pinsTopology = rope->topologyVersion;
        }
        // The pins of this step: a particle pinned is no longer loose, and one held rigidly by
        // something the rope cannot move has no weight. Which particles those are is the layout's
        // pin key; a change in it lays the rope out again.
        w.anchorCount = 0;
        size_t keyAt = 0;
        bool keySame = true;
        for (Rope::PinState& st : w.pins) {
            ColliderWrapper* cw = st.collider.Get();
            st.live = st.element >= 0 && cw && cw->IsEnabledInScene() && !st.broken;
            st.body = -1;
            st.slot = st.element >= 0 ? static_cast<int>(Slot(static_cast<size_t>(st.element), evens)) : -1;
            if (!st.live) continue;
            const engine::Transform& t = cw->GetTransform();
            const Vector3 point = t.TransformPoint(st.offset);
            st.body = BodySlot(cw->Body(), dt);
            st.fixed = st.body < 0 || bodies[static_cast<size_t>(st.body)].invMass <= 0.f;
            if (st.body >= 0) {
                st.worldOffset = point - bodies[static_cast<size_t>(st.body)].reference;
            } else {
                st.start = st.hasLastPoint ? st.lastPoint : point;
                st.end = point;
            }
            st.lastPoint = point;
            st.hasLastPoint = true;
            const bool rigid = st.fixed && st.compliance <= 0.f;
            const int key = st.slot * 2 + (rigid ? 1 : 0);
            if (keyAt < w.pinKey.size()) {
                keySame = keySame && w.pinKey[keyAt] == key;
                w.pinKey[keyAt] = key;
            } else {
                keySame = false;
                w.pinKey.push_back(key);
            }
            ++keyAt;
            if (rigid && w.anchorCount < 2 && (w.anchorCount == 0 || w.anchors[0] != st.slot))
                w.anchors[w.anchorCount++] = st.slot;
        }
        if (keyAt != w.pinKey.size()) {
            keySame = false;
            w.pinKey.resize(keyAt);
        }
        if (!keySame) w.laidOut = false;
        // A particle held rigidly by a fixed target has infinite mass for everything else that
        // pins it: a body pinned to it too follows it, the particle never follows the body. (Not
        // read from the inverse mass: a weightless blueprint particle still follows its body.)
        for (Rope::PinState& st : w.pins) {
            st.held = false;
            if (!st.live) continue;
            for (const Rope::PinState& o : w.pins)
                if (o.live && o.slot == st.slot && o.fixed && o.compliance <= 0.f) st.held = true;
        }
        w.evens = evens;
        w.n = n;
        if (!w.laidOut) LayOut(*rope);
        else if (w.layoutRest != rope->restVersion) LayOutLengths(*rope, false);

        // 3. Solids near the rope: every wrapper's and physics collider's that reaches it.
        w.candidates.clear();
        for (size_t s = 0; s < firstPhysicsSolid; ++s)
            if (solids[s].bounds.Overlaps(box)) w.candidates.push_back(static_cast<int>(s));
        if (physics) CollectPhysicsSolids(*physics, box, w.candidates);
    }

    // 4. Substeps: bodies and ropes advance together.
    for (int s = 0; s < steps; ++s) {
        const float alpha = static_cast<float>(s + 1) / static_cast<float>(steps);
        for (BodyState& b : bodies) {
            b.prev = b.x;
            b.x += b.v * h;
        }
        for (Rope* rope : ropes)
            if (rope->work.n > 0) Substep(*rope, h, alpha);
        BoundBodies(h);
    }

    // 5. Scatter back, speeds bounded; a particle that lost its way keeps its last place.
    const float invH = 1.f / h;
    const float vmax = Bound(maxParticleSpeed);
    ++positionsVersion;
    for (Rope* rope : ropes) {
        Rope::Work& w = rope->work;
        if (w.n == 0) continue;
        w.finite.resize(w.n);
        StepVelocities(w.px.data(), w.py.data(), w.pz.data(), w.qx.data(), w.qy.data(), w.qz.data(), w.finite.data(),
                       invH, vmax, w.n);
        bool allFinite = true;
        for (size_t k = 0; k < w.n; ++k) {
            const size_t i = static_cast<size_t>(rope->elements[k]);
            const size_t s = Slot(k, w.evens);
            if (w.finite[s] == 0.f) {
                velocities[i] = Vector3(0.f);
                allFinite = false;
                continue;
            }
            positions[i] = Vector3(w.px[s], w.py[s], w.pz[s]);
            velocities[i] = Vector3(w.qx[s], w.qy[s], w.qz[s]);
        }
        // The rope's length while its new positions sit in the working arrays, unit stride a
        // colour at a time; a rope with a particle that kept its last place is measured when asked.
        if (allFinite) MeasureLength(*rope);
        // Broken pins leave their batches.
        bool anyBroken = false;
        for (auto it = w.pins.rbegin(); it != w.pins.rend(); ++it) {
            if (!it->broken) continue;
            // Reverse order keeps the indices of the pins still to deactivate valid.
            if (it->batch < rope->pins.BatchCount()) rope->pins.GetBatch(it->batch).DeactivateConstraint(it->index);
            anyBroken = true;
        }
        if (anyBroken) {
            for (Rope::PinState& st : w.pins) st.broken = false;
            rope->pinsDirty = true;
        }
    }
    WriteBackBodies();
}

namespace {

// One colour of rigid distance constraints: segment j joins a[j] and b[j]. Within a colour no
// two segments share a particle, so the iterations are independent and the loop vectorises;
// coincident pairs (no direction to act along) get a zero correction instead of a branch.
LUMO_WIDE_PASS void SolveRigidColour(float* __restrict ax, float* __restrict ay, float* __restrict az, float* __restrict bx,
                      float* __restrict by, float* __restrict bz, const float* __restrict wa,
                      const float* __restrict wb, const float* __restrict rest, const float* __restrict invSum,
                      size_t count) {
    for (size_t j = 0; j < count; ++j) {
        const float dx = bx[j] - ax[j];
        const float dy = by[j] - ay[j];
        const float dz = bz[j] - az[j];
        const float len2 = dx * dx + dy * dy + dz * dz;
        const float len = std::sqrt(std::max(len2, EPSILON));
        const float stretch = (rest[j] / len - 1.f) * invSum[j];  // loaded either way: no branch
        const float k = len2 > EPSILON ? stretch : 0.f;
        const float ka = k * wa[j];
        const float kb = k * wb[j];
        ax[j] -= dx * ka;
        ay[j] -= dy * ka;
        az[j] -= dz * ka;
        bx[j] += dx * kb;
        by[j] += dy * kb;
        bz[j] += dz * kb;
    }
}

// The same with compliance (XPBD): `lambda` accumulates each segment's multiplier.
LUMO_WIDE_PASS void SolveCompliantColour(float* __restrict ax, float* __restrict ay, float* __restrict az, float* __restrict bx,
                          float* __restrict by, float* __restrict bz, const float* __restrict wa,
                          const float* __restrict wb, const float* __restrict rest, float* __restrict lambda,
                          float alphaTilde, size_t count) {
    for (size_t j = 0; j < count; ++j) {
        const float dx = bx[j] - ax[j];
        const float dy = by[j] - ay[j];
        const float dz = bz[j] - az[j];
        const float len2 = dx * dx + dy * dy + dz * dz;
        const float len = std::sqrt(std::max(len2, EPSILON));
        const float change = (rest[j] - len - alphaTilde * lambda[j]) / (wa[j] + wb[j] + alphaTilde);
        const float dl = len2 > EPSILON ? change : 0.f;
        lambda[j] += dl;
        const float k = dl / len;
        const float ka = k * wa[j];
        const float kb = k * wb[j];
        ax[j] -= dx * ka;
        ay[j] -= dy * ka;
        az[j] -= dz * ka;
        bx[j] += dx * kb;
        by[j] += dy * kb;
        bz[j] += dz * kb;
    }
}

// Verlet integration: velocity is the last displacement / h, at most `maxStep` along each axis
// (a pin or a contact that moved a particle far must not launch it; the exact speed bound is
// applied once per step, on the way out), damped by `keep`, plus gravity (`g` = gravity h^2);
// fixed particles (moves = 0) keep a zero step.
LUMO_WIDE_PASS void Integrate(float* __restrict px, float* __restrict py, float* __restrict pz, float* __restrict qx,
               float* __restrict qy, float* __restrict qz, const float* __restrict moves, float keep, float maxStep,
               float gx, float gy, float gz, size_t n) {
    for (size_t s = 0; s < n; ++s) {
        const float vx = std::clamp(px[s] - qx[s], -maxStep, maxStep);
        const float vy = std::clamp(py[s] - qy[s], -maxStep, maxStep);
        const float vz = std::clamp(pz[s] - qz[s], -maxStep, maxStep);
        const float dx = (vx * keep + gx) * moves[s];
        const float dy = (vy * keep + gy) * moves[s];
        const float dz = (vz * keep + gz) * moves[s];
        qx[s] = px[s];
        qy[s] = py[s];
        qz[s] = pz[s];
        px[s] += dx;
        py[s] += dy;
        pz[s] += dz;
    }
}

// Pulls loose particles back within `slack` x their rest length along the rope from the
// anchor at (ax, ay, az) (rest length `ca` from element 0); a particle within reach moves by
// exactly zero.
LUMO_WIDE_PASS void Tether(float* __restrict px, float* __restrict py, float* __restrict pz, const float* __restrict cum,
            const float* __restrict loose, float ax, float ay, float az, float ca, float slack, size_t n) {
    for (size_t s = 0; s < n; ++s) {
        const float maxD = std::fabs(cum[s] - ca) * slack;
        const float dx = px[s] - ax, dy = py[s] - ay, dz = pz[s] - az;
        const float len2 = dx * dx + dy * dy + dz * dz;
        const float back = maxD / std::sqrt(std::max(len2, EPSILON)) - 1.f;
        const float pull = loose[s] > 0.f && len2 > maxD * maxD ? back : 0.f;
        px[s] += dx * pull;
        py[s] += dy * pull;
        pz[s] += dz * pull;
    }
}

// Keeps loose particles above the plane y = floorY + radius, with Coulomb friction (along each
// axis, the usual pyramid in place of the cone): the substep's horizontal sliding is taken away
// up to `friction` times how far the ground pushed the particle up, all of it when it slid less
// than that (at rest it stays at rest). A cable lying on the ground then holds still under its
// own weight and slides when pulled, instead of sticking where it lies however hard its racer
// pulls.
LUMO_WIDE_PASS void Ground(float* __restrict px, float* __restrict py, float* __restrict pz, const float* __restrict qx,
            const float* __restrict qz, const float* __restrict r, const float* __restrict loose,
            float* __restrict touch, float floorY, float friction, size_t n) {
    for (size_t s = 0; s < n; ++s) {
        const float top = floorY + r[s];
        const bool under = (loose[s] > 0.f) & (py[s] < top);
        const float hold = (top - py[s]) * friction * (under ? 1.f : 0.f);
        const float sx = px[s] - qx[s], sz = pz[s] - qz[s];
        const float fx = sx > hold ? hold : sx < -hold ? -hold : sx;
        const float fz = sz > hold ? hold : sz < -hold ? -hold : sz;
        py[s] = under ? top : py[s];
        touch[s] = under ? 1.f : 0.f;
        px[s] -= fx;
        pz[s] -= fz;
    }
}

}  // namespace

// One function on purpose: its numbered steps read top to bottom in the order they act, and all
// work on the same raw, non-aliasing views of the rope's arrays, which a split would hand to
// every piece.
void Solver::Substep(Rope& rope, float h, float alpha) {
    Rope::Work& w = rope.work;
    const size_t n = w.n;
    const size_t ev = w.evens;
    // Raw views: the stores below cannot alias the vectors' own bookkeeping, so say so.
    float* __restrict px = w.px.data();
    float* __restrict py = w.py.data();
    float* __restrict pz = w.pz.data();
    float* __restrict qx = w.qx.data();
    float* __restrict qy = w.qy.data();
    float* __restrict qz = w.qz.data();
    const float* __restrict iw = w.w.data();
    const float* __restrict mv = w.moves.data();
    const float* __restrict loose = w.loose.data();
    const float* __restrict r = w.r.data();
    const float* __restrict cum = w.cum.data();
    const Filter* __restrict f = w.f.data();
    float* __restrict touch = w.touch.data();  // resting on the ground or a solid, as of the last contacts
    std::uint32_t* __restrict near = w.nearSolid.data();
    // By value: a pointer captured by reference would be reloaded after every store.
    auto at = [=](size_t s) { return Vector3(px[s], py[s], pz[s]); };
    auto put = [=](size_t s, const Vector3& p) {
        px[s] = p.x;
        py[s] = p.y;
        pz[s] = p.z;
    };

    // 1. Integrate: gravity and damping move every particle that is free to move.
    {
        const float keep = std::max(0.f, 1.f - damping * h);
        const Vector3 g = gravity * (h * h);
        Integrate(px, py, pz, qx, qy, qz, mv, keep, Bound(maxParticleSpeed) * h, g.x, g.y, g.z, n);
    }

    // 2. Rigid pins to fixed targets place their particles along the target's path.
    for (const Rope::PinState& st : w.pins) {
        if (!st.live || !st.fixed || st.compliance > 0.f) continue;
        put(static_cast<size_t>(st.slot), st.body >= 0 ? bodies[static_cast<size_t>(st.body)].x + st.worldOffset
                                                       : glm::mix(st.start, st.end, alpha));
    }

    // 3. Distance constraints, even segments then odd ones (Gauss-Seidel between the colours).
    // Colour 0 joins even element 2j (slot j) to odd 2j+1 (slot ev+j); colour 1 joins odd 2j+1
    // to even 2j+2 (slot j+1).
    {
        const float alphaTilde = rope.stretchCompliance / (h * h);
        const int passes = std::max(1, iterations);
        const size_t n0 = n / 2, n1 = (n - 1) / 2;
        const float* rest = w.rest.data();
        if (alphaTilde > 0.f) std::fill(w.lambda.begin(), w.lambda.end(), 0.f);
        for (int it = 0; it < passes; ++it) {
            if (alphaTilde <= 0.f) {
                const float* invSum = w.invWsum.data();
                SolveRigidColour(px, py, pz, px + ev, py + ev, pz + ev, iw, iw + ev, rest, invSum, n0);
                SolveRigidColour(px + ev, py + ev, pz + ev, px + 1, py + 1, pz + 1, iw + ev, iw + 1, rest + n0,
                                 invSum + n0, n1);
            } else {
                float* lambda = w.lambda.data();
                SolveCompliantColour(px, py, pz, px + ev, py + ev, pz + ev, iw, iw + ev, rest, lambda, alphaTilde, n0);
                SolveCompliantColour(px + ev, py + ev, pz + ev, px + 1, py + 1, pz + 1, iw + ev, iw + 1, rest + n0,
                                     lambda + n0, alphaTilde, n1);
            }
        }
    }

    // 4. Bending: even ends (middles are odd), then odd ends (middles are even, from element 2).
    if (rope.bendStiffness > 0.f && n >= 3) {
        const size_t odds = n - ev;
        const float* least2 = w.bendLeast2.data();
        const float* least = w.bendLeast.data();
        const float maxPush = BEND_SPEED * h;
        const BendRun evenEnds{px, py, pz, px + ev, py + ev, pz + ev, touch + ev, iw, least2, least,
                               rope.bendStiffness, maxPush};
        const BendRun oddEnds{px + ev, py + ev, pz + ev, px + 1, py + 1, pz + 1, touch + 1, iw + ev, least2 + (ev - 1),
                              least + (ev - 1), rope.bendStiffness, maxPush};
        for (size_t first = 0; first < 2; ++first) {
            SolveBend(evenEnds, first, ev - 1);
            if (odds >= 2) SolveBend(oddEnds, first, odds - 1);
        }
    }

    // 5. Pins to bodies and compliant pins (XPBD, one pass per substep).
    for (Rope::PinState& st : w.pins) {
        if (!st.live) continue;
        if (st.fixed && st.compliance <= 0.f) continue;  // placed above
        const size_t e = static_cast<size_t>(st.slot);
        BodyState* b = st.body >= 0 ? &bodies[static_cast<size_t>(st.body)] : nullptr;
        const Vector3 target = b ? b->x + st.worldOffset : glm::mix(st.start, st.end, alpha);
        const Vector3 d = at(e) - target;
        if (st.held) {
            // The particle stays on its fixed target; only the body can close the gap, along the
            // directions it moves in (a planar body cannot close a vertical gap, so that part is
            // left out of the constraint rather than over-corrected horizontally).
            if (!b || b->invMass <= 0.f) continue;
            const Vector3 gap = b->planar ? Horizontal(d) : d;
            const float len = glm::length(gap);
            if (len <= 1e-7f) continue;
            const float atilde = st.compliance / (h * h);
            const float dl = len / (b->invMass + atilde);
            b->x += gap * (dl * b->invMass / len);
            if (dl / (h * h) > st.breakThreshold) st.broken = true;
            continue;
        }
        const float len = glm::length(d);
        if (len <= 1e-7f) continue;
        const Vector3 nrm = d / len;
        float wb = 0.f;
        if (b && b->invMass > 0.f) wb = b->planar ? b->invMass * (nrm.x * nrm.x + nrm.z * nrm.z) : b->invMass;
        const float atilde = st.compliance / (h * h);
        const float wsum = iw[e] + wb + atilde;
        if (wsum <= 0.f) {
            put(e, target);
            continue;
        }
        const float dl = -len / wsum;
        put(e, at(e) + nrm * (dl * iw[e]));
        if (wb > 0.f) {
            const Vector3 push = nrm * (dl * b->invMass);
            b->x -= b->planar ? Horizontal(push) : push;
        }
        if (iw[e] <= 0.f && wb <= 0.f) put(e, target);
        if (std::fabs(dl) / (h * h) > st.breakThreshold) st.broken = true;
    }

    // 6. Tethers from the fixed ends: a rope cannot be farther from them than its rest length.
    const float slack = 1.f + rope.maxStretch;
    for (int a = 0; a < w.anchorCount; ++a) {
        const size_t ai = static_cast<size_t>(w.anchors[a]);
        const float ax = px[ai], ay = py[ai], az = pz[ai];
        const float ca = cum[ai];
        Tether(px, py, pz, cum, loose, ax, ay, az, ca, slack, n);
        // The same bound on the bodies pinned to the rope: a taut cable pulls its body.
        const Vector3 xa(ax, ay, az);
        for (Rope::PinState& st : w.pins) {
            // A body on a held particle is bound by its pin alone: the tether could only reach
            // it by dragging the particle off its fixed target.
            if (!st.live || st.body < 0 || st.held) continue;
            BodyState& b = bodies[static_cast<size_t>(st.body)];
            if (b.invMass <= 0.f) continue;
            const size_t e = static_cast<size_t>(st.slot);
            const float maxD = std::fabs(cum[e] - ca) * slack;
            const Vector3 point = b.x + st.worldOffset;
            const Vector3 d = point - xa;
            if (glm::dot(d, d) <= maxD * maxD) continue;
            Vector3 corr;
            if (b.planar) {
                // Move in x–z only, to the horizontal distance that meets the bound.
                const Vector3 dh = Horizontal(d);
                const float lh = glm::length(dh);
                const float allowed = std::sqrt(std::max(0.f, maxD * maxD - d.y * d.y));
                corr = lh > EPSILON ? dh * ((allowed - lh) / lh) : Vector3(0.f);
            } else {
                const float len = glm::length(d);
                corr = d * ((maxD - len) / len);
            }
            b.x += corr;
            put(e, at(e) + corr);
            // The pin carries that pull: force = mass x correction / h^2.
            if (glm::length(corr) / (b.invMass * h * h) > st.breakThreshold) st.broken = true;
        }
    }

    // 7. The ground plane. A pinned particle sits where what holds it says, even below the ground.
    if (groundContact) Ground(px, py, pz, qx, qz, r, loose, touch, groundHeight, rope.friction, n);
    else std::fill(w.touch.begin(), w.touch.end(), 0.f);

    // 8. The solids near the rope; a cheap bounds test keeps most particles away from the shape.
    const NearRun nearRun{px, py, pz, r, loose};
    for (int ci : w.candidates) {
        const Solid& sol = solids[static_cast<size_t>(ci)];
        BodyState* b = sol.body >= 0 ? &bodies[static_cast<size_t>(sol.body)] : nullptr;
        const Vector3 shift = b ? b->x - b->reference : Vector3(0.f);  // the solid moves with its body
        const Vector3 lo = sol.bounds.min + shift, hi = sol.bounds.max + shift;
        const float wb = b ? b->invMass : 0.f;
        // A particle pushed out moves only itself: the marks of the others stay true.
        const float lo3[3] = {lo.x, lo.y, lo.z}, hi3[3] = {hi.x, hi.y, hi.z};
        if (!MarkNear(nearRun, lo3, hi3, near, n)) continue;
        // The marked particles in slot order (a body pushed by several sums their pushes in it).
        for (size_t word = 0; word < w.nearSolid.size(); ++word) {
            for (std::uint32_t bits = near[word]; bits != 0; bits &= bits - 1) {
                const size_t s = word * 32 + static_cast<size_t>(std::countr_zero(bits));
                if (!FiltersCollide(f[s], sol.filter)) continue;
                const float rr = r[s];
                Vector3 nrm;
                float depth;
                const Vector3 p = at(s);
                if (!sol.shape->Penetration(p - shift, rr, nrm, depth)) continue;
                const Vector3 corr = nrm * depth;
                const float share = iw[s] / (iw[s] + wb);
                put(s, p + corr * share);
                touch[s] = 1.f;
                if (wb > 0.f) {
                    const Vector3 push = corr * (1.f - share);
                    b->x -= b->planar ? Horizontal(push) : push;
                }
            }
        }
    }
}

void Solver::BoundBodies(float h) {
    const float gain = Bound(maxBodySpeedGain);
    for (BodyState& b : bodies) {
        // What the body would have done without the rope: go on at its velocity of the step's start.
        const Vector3 own = b.planar ? Horizontal(b.startVelocity) : b.startVelocity;
        const float cap = glm::length(own) + gain;
        Vector3 v = (b.x - b.prev) / h;
        if (!Finite(v)) {
            v = own;
        } else {
            const float speed = glm::length(v);
            if (speed <= cap) {
                b.v = v;
                continue;
            }
            v *= cap / speed;
        }
        b.x = b.prev + v * h;
        b.v = v;
    }
}

void Solver::MeasureLength(Rope& rope) {
    Rope::Work& w = rope.work;
    const size_t n = w.n;
    float sum = 0.f;
    if (n >= 2) {
        // Segment 2j joins slots j and evens + j, segment 2j + 1 slots evens + j and j + 1.
        const size_t first = n / 2, second = (n - 1) / 2;
        w.segmentLength.resize(n - 1);
        float* out = w.segmentLength.data();
        const size_t e = w.evens;
        SegmentLengths(w.px.data(), w.py.data(), w.pz.data(), w.px.data() + e, w.py.data() + e, w.pz.data() + e, out,
                       first);
        SegmentLengths(w.px.data() + e, w.py.data() + e, w.pz.data() + e, w.px.data() + 1, w.py.data() + 1,
                       w.pz.data() + 1, out + first, second);
        for (size_t j = 0; j + 1 < n; ++j) sum += (j & 1) ? out[first + (j >> 1)] : out[j >> 1];
    }
    rope.measuredLength = sum;
    rope.measuredBy = this;
    rope.measuredPositions = positionsVersion;
    rope.measuredTopology = rope.topologyVersion;
}

void Solver::WriteBackBodies() {
    engine::PhysicsWorld* world = nullptr;
    bool worldLooked = false;
    for (BodyState& b : bodies) {
        RigidBodyWrapper* body = b.wrapper;
        if (b.planar) b.v.y = b.startVelocity.y;  // the rope only ever acted horizontally
        if (body->IsSolverDriven()) {
            body->SetPosition(b.x);
            body->SetVelocity(b.v);
            continue;
        }
        // A physics body keeps what its own step gave it unless the rope changed it; one the
        // rope cannot move is left alone (the replayed path only rounds back to where it is).
        if (b.invMass <= 0.f) continue;
        const bool moved = glm::length(b.x - b.reference) > 1e-5f;
        if (moved) body->SetPosition(b.x);
        if (glm::length(b.v - b.startVelocity) > 1e-5f) body->SetVelocity(b.v);
        if (!moved) continue;
        // Only what this solver moved is pushed into the physics now, not every collider of the
        // scene; anything else that moved since the step is synced by the next step, before it
        // runs, as it was before (contacts and triggers see the same places).
        if (!worldLooked) {
            world = engine::PhysicsWorld::Find(registeredScene ? registeredScene : GetScene());
            worldLooked = true;
        }
        if (!world) continue;
        const auto* physicsBody = dynamic_cast<const PhysicsBodyAdapter*>(body->Adapter());
        if (engine::RigidBody* rb = physicsBody ? physicsBody->Body() : nullptr) {
            world->SyncMovedBody(*rb);
        } else {
            world->SyncTransforms();  // a body of some other kind: where it lands is not known here
        }
    }
}

}  // namespace lumo
