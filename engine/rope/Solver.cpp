#include "engine/rope/Solver.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/rope/ColliderWrapper.h"
#include "engine/rope/RigidBodyWrapper.h"
#include "engine/rope/Rope.h"

namespace lumo {

namespace {
constexpr float EPSILON = 1e-9f;

Vector3 Horizontal(const Vector3& v) { return {v.x, 0.f, v.z}; }
}  // namespace

Solver::Solver(const Solver& other)
    : engine::Component(other), engine::SceneSystem(other), gravity(other.gravity), substeps(other.substeps),
      iterations(other.iterations), damping(other.damping), maxParticles(other.maxParticles),
      groundContact(other.groundContact), groundHeight(other.groundHeight) {}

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

int Solver::BodySlot(RigidBodyWrapper* body, float dt) {
    if (!body || !body->IsActiveAndEnabled()) return -1;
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
}

void Solver::Step(float dt) {
    if (dt <= 0.f || ropes.empty()) return;
    const int steps = std::max(1, substeps);
    const float h = dt / static_cast<float>(steps);
    bodies.clear();
    // Bodies of the solver's own kind move every step, whether or not a rope holds them.
    freeBodyScratch.clear();
    RigidBodyWrapper::CollectSolverDriven(registeredScene ? registeredScene : GetScene(), freeBodyScratch);
    for (RigidBodyWrapper* b : freeBodyScratch) BodySlot(b, dt);
    CollectSolids();
    for (Solid& s : solids) s.body = BodySlot(s.wrapper->Body(), dt);

    // 1. Gather every active rope's particles into its working arrays, in rope order.
    for (Rope* rope : ropes) {
        Rope::Work& w = rope->work;
        w.x.clear();
        if (!rope->IsActiveAndEnabled() || !rope->IsLoaded()) continue;
        const size_t n = rope->elements.size();
        w.x.resize(n);
        w.prev.resize(n);
        w.v.resize(n);
        w.w.resize(n);
        w.r.resize(n);
        w.f.resize(n);
        w.cum.resize(n);
        w.lambda.resize(n);
        w.pinned.assign(n, 0);
        Aabb box{Vector3(INFINITY), Vector3(-INFINITY)};
        float maxReach = 0.f;
        for (size_t k = 0; k < n; ++k) {
            const size_t i = static_cast<size_t>(rope->elements[k]);
            w.x[k] = positions[i];
            w.v[k] = velocities[i];
            w.w[k] = invMasses[i];
            w.r[k] = radii[i];
            w.f[k] = filters[i];
            w.cum[k] = k == 0 ? 0.f : w.cum[k - 1] + rope->restLengths[k - 1];
            box.min = glm::min(box.min, w.x[k]);
            box.max = glm::max(box.max, w.x[k]);
            maxReach = std::max(maxReach, glm::length(w.v[k]) * dt + w.r[k]);
        }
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
        w.anchorCount = 0;
        for (Rope::PinState& st : w.pins) {
            ColliderWrapper* cw = st.collider.Get();
            st.live = st.element >= 0 && cw && cw->IsActiveAndEnabled() && !st.broken;
            st.body = -1;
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
            const size_t e = static_cast<size_t>(st.element);
            w.pinned[e] = 1;
            if (st.fixed && st.compliance <= 0.f) {
                w.w[e] = 0.f;  // held rigidly by something the rope cannot move
                if (w.anchorCount < 2 && (w.anchorCount == 0 || w.anchors[0] != st.element))
                    w.anchors[w.anchorCount++] = st.element;
            }
        }

        // Inverse mass sums of the rigid segments, fixed for the step.
        w.invWsum.resize(n);
        for (size_t k = 0; k + 1 < n; ++k) {
            const float sum = w.w[k] + w.w[k + 1];
            w.invWsum[k] = sum > 0.f ? 1.f / sum : 0.f;
        }

        // 3. Solids near the rope.
        w.candidates.clear();
        for (size_t s = 0; s < solids.size(); ++s)
            if (solids[s].bounds.Overlaps(box) && w.candidates.size() < w.candidates.capacity())
                w.candidates.push_back(static_cast<int>(s));
    }

    // 4. Substeps: bodies and ropes advance together.
    for (int s = 0; s < steps; ++s) {
        const float alpha = static_cast<float>(s + 1) / static_cast<float>(steps);
        for (BodyState& b : bodies) {
            b.prev = b.x;
            b.x += b.v * h;
        }
        for (Rope* rope : ropes)
            if (!rope->work.x.empty()) Substep(*rope, h, alpha);
        for (BodyState& b : bodies) b.v = (b.x - b.prev) / h;
    }

    // 5. Scatter back; broken pins leave their batches.
    for (Rope* rope : ropes) {
        Rope::Work& w = rope->work;
        if (w.x.empty()) continue;
        for (size_t k = 0; k < w.x.size(); ++k) {
            const size_t i = static_cast<size_t>(rope->elements[k]);
            positions[i] = w.x[k];
            velocities[i] = w.v[k];
        }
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

void Solver::Substep(Rope& rope, float h, float alpha) {
    Rope::Work& w = rope.work;
    const size_t n = w.x.size();
    // Raw views: the stores below cannot alias the vectors' own bookkeeping, so say so.
    Vector3* __restrict x = w.x.data();
    Vector3* __restrict prev = w.prev.data();
    Vector3* __restrict v = w.v.data();
    float* __restrict iw = w.w.data();
    const float* __restrict r = w.r.data();
    const float* __restrict cum = w.cum.data();
    float* __restrict lambda = w.lambda.data();
    const unsigned char* __restrict pinned = w.pinned.data();
    const Filter* __restrict f = w.f.data();
    const float keep = std::max(0.f, 1.f - damping * h);
    const Vector3 gh = gravity * h;

    // Integrate. Fixed particles (inverse mass 0) keep a zero step so the branch goes away.
    for (size_t k = 0; k < n; ++k) {
        const float moves = iw[k] > 0.f ? 1.f : 0.f;
        prev[k] = x[k];
        v[k] = (v[k] * keep + gh) * moves;
        x[k] += v[k] * h;
    }
    if (rope.stretchCompliance > 0.f) std::fill(lambda, lambda + n, 0.f);

    // Rigid pins to fixed targets place their particles along the target's path.
    for (const Rope::PinState& st : w.pins) {
        if (!st.live || !st.fixed || st.compliance > 0.f) continue;
        x[static_cast<size_t>(st.element)] =
            st.body >= 0 ? bodies[static_cast<size_t>(st.body)].x + st.worldOffset : glm::mix(st.start, st.end, alpha);
    }

    // Distance constraints, even segments then odd ones: within one colour no two segments share
    // a particle, so they do not wait on each other (Gauss-Seidel between the colours).
    const float alphaTilde = rope.stretchCompliance / (h * h);
    const int passes = std::max(1, iterations);
    const float* rest = rope.restLengths.data();
    for (int it = 0; it < passes; ++it) {
        for (size_t colour = 0; colour < 2; ++colour) {
            if (alphaTilde <= 0.f) {
                // Rigid segments: one division per segment (the inverse mass sums are per step).
                const float* invSum = w.invWsum.data();
                for (size_t k = colour; k + 1 < n; k += 2) {
                    const Vector3 d = x[k + 1] - x[k];
                    const float len2 = glm::dot(d, d);
                    // Coincident particles have no direction to act along; fixed pairs cannot move.
                    if (len2 <= EPSILON || invSum[k] <= 0.f) continue;
                    const float len = std::sqrt(len2);
                    const Vector3 corr = d * ((rest[k] / len - 1.f) * invSum[k]);
                    x[k] -= corr * iw[k];
                    x[k + 1] += corr * iw[k + 1];
                }
                continue;
            }
            for (size_t k = colour; k + 1 < n; k += 2) {
                const float wsum = iw[k] + iw[k + 1] + alphaTilde;
                const Vector3 d = x[k + 1] - x[k];
                const float len2 = glm::dot(d, d);
                if (len2 <= EPSILON || wsum <= 0.f) continue;
                const float len = std::sqrt(len2);
                const float dl = (rest[k] - len - alphaTilde * lambda[k]) / wsum;
                lambda[k] += dl;
                const Vector3 corr = d * (dl / len);
                x[k] -= corr * iw[k];
                x[k + 1] += corr * iw[k + 1];
            }
        }
    }

    // Pins to bodies and compliant pins (XPBD, one pass per substep).
    for (Rope::PinState& st : w.pins) {
        if (!st.live) continue;
        const size_t e = static_cast<size_t>(st.element);
        if (st.fixed && st.compliance <= 0.f) continue;  // placed above
        BodyState* b = st.body >= 0 ? &bodies[static_cast<size_t>(st.body)] : nullptr;
        const Vector3 target = b ? b->x + st.worldOffset : glm::mix(st.start, st.end, alpha);
        const Vector3 d = x[e] - target;
        const float len = glm::length(d);
        if (len <= 1e-7f) continue;
        const Vector3 nrm = d / len;
        float wb = 0.f;
        if (b && b->invMass > 0.f) wb = b->planar ? b->invMass * (nrm.x * nrm.x + nrm.z * nrm.z) : b->invMass;
        const float at = st.compliance / (h * h);
        const float wsum = iw[e] + wb + at;
        if (wsum <= 0.f) {
            x[e] = target;
            continue;
        }
        const float dl = -len / wsum;
        x[e] += nrm * (dl * iw[e]);
        if (wb > 0.f) {
            const Vector3 push = nrm * (dl * b->invMass);
            b->x -= b->planar ? Horizontal(push) : push;
        }
        if (iw[e] <= 0.f && wb <= 0.f) x[e] = target;
        if (std::fabs(dl) / (h * h) > st.breakThreshold) st.broken = true;
    }

    // Tethers from the fixed ends: a rope cannot be farther from them than its rest length.
    const float slack = 1.f + rope.maxStretch;
    for (int a = 0; a < w.anchorCount; ++a) {
        const size_t ai = static_cast<size_t>(w.anchors[a]);
        const Vector3 xa = x[ai];
        const float ca = cum[ai];
        for (size_t k = 0; k < n; ++k) {
            if (iw[k] <= 0.f || pinned[k]) continue;
            const float maxD = std::fabs(cum[k] - ca) * slack;
            const Vector3 d = x[k] - xa;
            const float len2 = glm::dot(d, d);
            if (len2 <= maxD * maxD) continue;
            x[k] = xa + d * (maxD / std::sqrt(len2));
        }
        // The same bound on the bodies pinned to the rope: a taut cable pulls its body.
        for (Rope::PinState& st : w.pins) {
            if (!st.live || st.body < 0) continue;
            BodyState& b = bodies[static_cast<size_t>(st.body)];
            if (b.invMass <= 0.f) continue;
            const size_t e = static_cast<size_t>(st.element);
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
            x[e] += corr;
            // The pin carries that pull: force = mass x correction / h^2.
            if (glm::length(corr) / (b.invMass * h * h) > st.breakThreshold) st.broken = true;
        }
    }

    // Contacts (the ground plane, then the solids near the rope), and velocities from positions.
    const float groundFriction = rope.friction;
    const float invH = 1.f / h;
    const float floorBase = groundHeight;
    for (size_t k = 0; k < n; ++k) {
        // A pinned particle sits where what holds it says, even inside it or below the ground.
        if (iw[k] > 0.f && !pinned[k]) {
            if (groundContact && x[k].y < floorBase + r[k]) {
                x[k].y = floorBase + r[k];
                // Friction takes away part of this substep's sliding.
                const Vector3 slide = Horizontal(x[k] - prev[k]);
                x[k] -= slide * groundFriction;
            }
            for (int ci : w.candidates) {
                const Solid& s = solids[static_cast<size_t>(ci)];
                if (!FiltersCollide(f[k], s.filter)) continue;
                BodyState* b = s.body >= 0 ? &bodies[static_cast<size_t>(s.body)] : nullptr;
                const Vector3 shift = b ? b->x - b->reference : Vector3(0.f);  // the solid moves with its body
                Vector3 nrm;
                float depth;
                if (!s.shape->Penetration(x[k] - shift, r[k], nrm, depth)) continue;
                const Vector3 corr = nrm * depth;
                const float wb = b ? b->invMass : 0.f;
                const float share = iw[k] / (iw[k] + wb);
                x[k] += corr * share;
                if (wb > 0.f) {
                    const Vector3 push = corr * (1.f - share);
                    b->x -= b->planar ? Horizontal(push) : push;
                }
            }
        }
        v[k] = (x[k] - prev[k]) * invH;
    }
}

void Solver::WriteBackBodies() {
    for (BodyState& b : bodies) {
        RigidBodyWrapper* body = b.wrapper;
        if (b.planar) b.v.y = b.startVelocity.y;  // the rope only ever acted horizontally
        if (body->IsSolverDriven()) {
            body->SetPosition(b.x);
            body->SetVelocity(b.v);
            continue;
        }
        // A physics body keeps what its own step gave it unless the rope changed it.
        if (glm::length(b.x - b.reference) > 1e-5f) body->SetPosition(b.x);
        if (glm::length(b.v - b.startVelocity) > 1e-5f) body->SetVelocity(b.v);
    }
}

}  // namespace lumo
