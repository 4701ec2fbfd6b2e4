/*
 * Maps a rope onto particles that live in the solver's arrays. SetBlueprint takes a block of
 * slots, fills them from the blueprint and splits them into the ordered chain in elements and the
 * spares in freeSlots; InsertAfter and RemoveElement then move slots between the two. The chain of
 * n particles has n - 1 rest lengths, entry i lying between elements i and i + 1. Each change of
 * the chain raises topologyVersion, which outdates the cached length.
 */
#include "engine/rope/Rope.h"

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/rope/ColliderWrapper.h"
#include "engine/rope/Solver.h"

namespace lumo {

// Only the blueprint is carried over. The slots belong to the other rope, and the copy takes its
// own when it is loaded.
Rope::Rope(const Rope& other) : engine::Component(other), blueprint(other.blueprint) {}

Rope::~Rope() { Unload(); }

void Rope::OnCreate() {
    if (const RopeBlueprint* bp = blueprint.Get(); bp && !IsLoaded()) SetBlueprint(bp);
}

void Rope::OnDestroyed() { Unload(); }

void Rope::Unload() {
    // Slots go back before the lists are cleared, because blocks is the record of which ranges are
    // held. A repeated call finds no solver and just resets the lists.
    if (Solver* s = solver.Get()) {
        for (const Block& b : blocks) s->Release(b.base, b.count);
        s->RemoveRope(this);
    }
    solver = nullptr;
    blocks.clear();
    solverIndices.clear();
    elements.clear();
    restLengths.clear();
    freeSlots.clear();
    restLength = 0.f;
    ++topologyVersion;
    pinsDirty = true;
}

// Clearing the reference first makes Unload skip Release and RemoveRope, so the rope lets go
// without calling back into the solver.
void Rope::DropSolver() {
    solver = nullptr;
    blocks.clear();
    Unload();
}

bool Rope::SetBlueprint(const RopeBlueprint* bp) {
    // The old particles are given up before the new blueprint is checked, so a failed call leaves
    // the rope unloaded.
    Unload();
    blueprint = bp;
    if (!bp || bp->ActiveParticleCount() < 2) {
        engine::Log::Error("Rope {}: the blueprint is missing or not generated", GetSceneObjectPtr() ? Name() : "");
        return false;
    }
    Solver* s = GetSceneObjectPtr() ? GetSceneObject().FindInAncestors<Solver>(true) : nullptr;
    if (!s) {
        engine::Log::Error("Rope {} has no solver above it in the hierarchy", Name());
        return false;
    }
    const int total = bp->ParticleCount();
    const int start = s->Allocate(total);
    if (start < 0) {
        engine::Log::Error("Rope {}: the solver has no room for {} more particles", Name(), total);
        return false;
    }
    solver = s;
    blocks.push_back({start, total});
    s->AddRope(this);

    const engine::Transform& t = GetTransform();
    solverIndices.resize(static_cast<size_t>(total));
    for (int k = 0; k < total; ++k) {
        const size_t uk = static_cast<size_t>(k);
        const int i = start + k;
        solverIndices[uk] = i;
        s->positions[static_cast<size_t>(i)] = t.TransformPoint(bp->positions[uk]);
        s->velocities[static_cast<size_t>(i)] = Vector3(0.f);
        s->invMasses[static_cast<size_t>(i)] = bp->invMasses[uk];
        s->radii[static_cast<size_t>(i)] = bp->radii[uk];
        s->filters[static_cast<size_t>(i)] = bp->filters[uk];
    }
    const size_t cap = static_cast<size_t>(total);
    ReserveLists(cap);
    // With a block starting at 100, 16 particles and 10 of them active, elements gets 100 to 109.
    // The spares are pushed from 115 down to 110, so freeSlots.back() is 110.
    elements.assign(solverIndices.begin(), solverIndices.begin() + bp->ActiveParticleCount());
    restLengths.assign(bp->restLengths.begin(), bp->restLengths.end());
    // Spares are handed out lowest index first.
    for (int k = total - 1; k >= bp->ActiveParticleCount(); --k) freeSlots.push_back(solverIndices[static_cast<size_t>(k)]);

    spacing = bp->InterParticleDistance();
    stretchCompliance = bp->stretchCompliance;
    maxStretch = std::max(0.f, bp->maxStretch);
    friction = std::max(0.f, bp->friction);
    // Kept as a cosine, which falls as the angle grows: 0 degrees gives 1, 90 gives 0 and 180
    // gives -1.
    bendCos = std::cos(glm::radians(std::clamp(bp->maxBend, 0.f, 180.f)));
    bendStiffness = engine::math::Clamp01(bp->bendStiffness);

    work.n = 0;
    work.candidates.reserve(std::max<size_t>(64, s->solids.capacity()));  // as many as the solver has room for
    work.pins.reserve(8);
    work.oldPins.reserve(8);
    work.pinKey.reserve(8);
    work.laidOut = false;
    work.warnedNoSpare = false;
    ++topologyVersion;
    pinsDirty = true;
    RecalculateRestLength();
    return true;
}

// Raises capacity only and leaves sizes alone, so the chain can later grow to cap particles
// without these lists reallocating.
void Rope::ReserveLists(size_t cap) {
    elements.reserve(cap);
    restLengths.reserve(cap);
    freeSlots.reserve(cap);
    for (auto* a : {&work.px, &work.py, &work.pz, &work.qx, &work.qy, &work.qz, &work.w, &work.moves, &work.loose,
                    &work.touch, &work.r, &work.cum, &work.rest, &work.invWsum, &work.lambda, &work.bendLeast,
                    &work.bendLeast2, &work.finite, &work.segmentLength})
        a->reserve(cap);
    work.f.reserve(cap);
    work.nearSolid.reserve(cap);
}

bool Rope::ReserveSpares(int count) {
    const int missing = count - SpareCount();
    if (missing <= 0) return true;
    if (!IsLoaded() || !solver) return false;
    // A cable that outgrew its pool once is likely to again (pickups keep coming): a pool's worth
    // at a time keeps the growing rare, but a solver short of room still gives what is needed.
    const RopeBlueprint* bp = blueprint.Get();
    const int pool = bp ? bp->pooledParticles : 0;
    // With 2 missing and a pool of 8 it asks for 8, then for 2 if that fails. With 10 missing the
    // pool is too small and 10 are asked for directly.
    return (pool > missing && TakeSpares(pool)) || TakeSpares(missing);
}

// Needs a solver and a non-empty chain. ReserveSpares checks that the rope is loaded, and
// RemoveElement never takes the two ends.
bool Rope::TakeSpares(int count) {
    Solver* s = solver.Get();
    const int start = s->Allocate(count);
    if (start < 0) return false;
    blocks.push_back({start, count});
    // Spares wait at the far end with its settings, as the blueprint's own do; the cursor copies
    // the settings of the particle it inserts next to anyway.
    const size_t last = static_cast<size_t>(elements.back());
    const size_t total = solverIndices.size() + static_cast<size_t>(count);
    solverIndices.reserve(total);
    ReserveLists(total);
    // Counting down puts the lowest new index on top of the stack. The new spares lie above older
    // ones and are used first.
    for (int i = start + count - 1; i >= start; --i) {
        const size_t ui = static_cast<size_t>(i);
        s->positions[ui] = s->positions[last];
        s->velocities[ui] = Vector3(0.f);
        s->invMasses[ui] = s->invMasses[last];
        s->radii[ui] = s->radii[last];
        s->filters[ui] = s->filters[last];
        freeSlots.push_back(i);
    }
    for (int i = start; i < start + count; ++i) solverIndices.push_back(i);
    return true;
}

Vector3 Rope::ParticleWorldPosition(int solverIndex) const {
    const Solver* s = solver.Get();
    if (!s) return Vector3(0.f);
    // A rope that has grown holds several separate ranges, so each is tested. An index outside
    // them belongs to something else and yields the origin.
    for (const Block& b : blocks)
        if (solverIndex >= b.base && solverIndex < b.base + b.count) return s->Position(solverIndex);
    return Vector3(0.f);
}

void Rope::RecalculateRestLength() {
    float sum = 0.f;
    for (float r : restLengths) sum += r;
    restLength = sum;
}

float Rope::CalculateLength() const {
    const Solver* s = solver.Get();
    if (!s) return 0.f;
    // The stored length counts only while solver, positions and topology all match what it was
    // measured from; otherwise the segments are summed again.
    if (measuredBy == s && measuredPositions == s->positionsVersion && measuredTopology == topologyVersion)
        return measuredLength;
    float sum = 0.f;
    for (size_t i = 1; i < elements.size(); ++i)
        sum += glm::length(s->Position(elements[i]) - s->Position(elements[i - 1]));
    return sum;
}

// The new particle must fall between two existing ones, so the last index is refused. From rests 1
// and 0.5, inserting after index 1 with 0.2 and 0.3 gives 1, 0.2, 0.3. The total in restLength
// stays as it was until RecalculateRestLength runs.
bool Rope::InsertAfter(int at, const Vector3& position, const Vector3& velocity, float restBefore, float restAfter) {
    Solver* s = solver.Get();
    if (!s || freeSlots.empty() || at < 0 || at + 1 >= ParticleCount()) return false;
    const int slot = freeSlots.back();
    freeSlots.pop_back();
    const size_t us = static_cast<size_t>(slot);
    const size_t from = static_cast<size_t>(elements[static_cast<size_t>(at)]);
    s->positions[us] = position;
    s->velocities[us] = velocity;
    s->invMasses[us] = s->invMasses[from];
    s->radii[us] = s->radii[from];
    s->filters[us] = s->filters[from];
    elements.insert(elements.begin() + at + 1, slot);
    restLengths[static_cast<size_t>(at)] = restBefore;
    restLengths.insert(restLengths.begin() + at + 1, restAfter);
    ++topologyVersion;
    return true;
}

bool Rope::RemoveElement(int at) {
    if (at <= 0 || at + 1 >= ParticleCount()) return false;
    const size_t ua = static_cast<size_t>(at);
    freeSlots.push_back(elements[ua]);
    // The segment before absorbs the one after, keeping the sum: removing index 2 from rests 1,
    // 0.2, 0.3 gives 1, 0.5. This has to happen before the erase, which drops the value being
    // added.
    restLengths[ua - 1] += restLengths[ua];
    restLengths.erase(restLengths.begin() + at);
    elements.erase(elements.begin() + at);
    ++topologyVersion;
    return true;
}

}  // namespace lumo
