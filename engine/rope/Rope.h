#pragma once
// A rope: a chain of solver particles with rest distances, made from a blueprint and moved by
// the Solver above it in the hierarchy.
//
// Two index spaces:
// - SolverIndices(): one solver index per blueprint particle (active ones first, then spares),
//   then any spares taken from the solver later (ReserveSpares appends them). An entry never
//   changes for as long as the blueprint is assigned. Entry 0 is the rope's first end and stays
//   so: the cursor never removes the ends.
// - Elements(): the active particles in rope order, as solver indices. The cursor inserts spare
//   particles into this order and takes particles out of it.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/rope/PinConstraints.h"
#include "engine/rope/RopeBlueprint.h"

namespace lumo {

class Solver;

class Rope : public engine::Component {
public:
    /// Loaded at creation when set (a template's blueprint asset).
    engine::Ref<RopeBlueprint> blueprint;

    Rope() = default;
    /// A copy shares the blueprint reference but holds no particles until it is created.
    Rope(const Rope& other);
    ~Rope() override;

    /// Loads `bp` into the solver above this object: one solver particle per blueprint particle,
    /// in blueprint order, placed by this object's transform. Replaces any earlier blueprint.
    /// False (with an error logged, rope left empty) without a solver, with an empty blueprint
    /// or when the solver is full.
    bool SetBlueprint(const RopeBlueprint* bp);
    const RopeBlueprint* Blueprint() const { return blueprint.Get(); }
    bool IsLoaded() const { return !elements.empty(); }

    const std::vector<int>& SolverIndices() const { return solverIndices; }
    const std::vector<int>& Elements() const { return elements; }
    /// Active particles (those in Elements()).
    int ParticleCount() const { return static_cast<int>(elements.size()); }
    /// Spare particles left for growing.
    int SpareCount() const { return static_cast<int>(freeSlots.size()); }
    /// Makes sure at least `count` spare particles are left, taking more from the solver when
    /// fewer are: as many more as the blueprint pooled when the solver has the room, else just
    /// enough. The rope's lists grow, so this allocates: call it when the rope is laid or
    /// lengthened, never on a steady frame. False (nothing taken) when the solver has no room.
    bool ReserveSpares(int count);
    /// World position of a solver particle; (0, 0, 0) for an index the solver does not hold.
    Vector3 ParticleWorldPosition(int solverIndex) const;
    /// Rest distance between element i and i + 1.
    float SegmentRestLength(int i) const { return restLengths[static_cast<size_t>(i)]; }

    /// The value last computed by RecalculateRestLength or set by the cursor.
    float RestLength() const { return restLength; }
    /// Sum of the rest distances between consecutive active particles.
    void RecalculateRestLength();
    /// Sum of the current distances between consecutive active particles.
    float CalculateLength() const;

    PinConstraints& GetPinConstraints() { return pins; }
    const PinConstraints& GetPinConstraints() const { return pins; }
    /// The solver re-reads the pins from its next step.
    void SetConstraintsDirty() { pinsDirty = true; }

    Solver* GetSolver() const { return solver.Get(); }

    // Settings taken from the blueprint at assignment.
    float InterParticleDistance() const { return spacing; }
    float MaxStretch() const { return maxStretch; }

    template <class V> void Visit(V& v) { v("blueprint", blueprint); }

protected:
    void OnCreate() override;
    void OnDestroyed() override;

private:
    friend class Solver;
    friend class RopeCursor;

    void Unload();
    /// Called by a solver that goes away.
    void DropSolver();
    /// Inserts a spare particle after element `at` (rope order) at `position`; the segment
    /// at..at+1 becomes `restBefore` + `restAfter`. False when no spare is left.
    bool InsertAfter(int at, const Vector3& position, const Vector3& velocity, float restBefore, float restAfter);
    /// Takes element `at` out; its two segments merge. The ends are never removed.
    bool RemoveElement(int at);

    /// Takes `count` more solver particles as spares; false when the solver has no room.
    bool TakeSpares(int count);
    /// Makes the rope's own lists and the solver's working arrays hold `particles` without
    /// growing again.
    void ReserveLists(size_t particles);

    // A run of solver particles the rope holds: the blueprint's at assignment, then one per
    // ReserveSpares that had to grow.
    struct Block {
        int base = 0;
        int count = 0;
    };
    engine::Ref<Solver> solver;
    std::vector<Block> blocks;
    std::vector<int> solverIndices;
    std::vector<int> elements;
    std::vector<float> restLengths;
    std::vector<int> freeSlots;
    float restLength = 0.f;
    float spacing = 0.1f;
    float stretchCompliance = 0.f;
    float maxStretch = 0.05f;
    float friction = 0.3f;
    float bendCos = 0.866f;  // cosine of the blueprint's maxBend
    float bendStiffness = 0.5f;
    PinConstraints pins;
    bool pinsDirty = true;
    std::uint32_t topologyVersion = 0;
    // The cursor's changes of rest lengths in place (no particle added or taken out): a version
    // and the segments changed since the solver last read them (none while lo > hi).
    std::uint32_t restVersion = 0;
    // The length the solver measured as it wrote the last step back; good while the solver's
    // positions and this rope's topology are those it was measured at.
    float measuredLength = 0.f;
    const Solver* measuredBy = nullptr;
    std::uint32_t measuredPositions = 0;
    std::uint32_t measuredTopology = 0;
    int restChangedLo = 1, restChangedHi = 0;

    // Working state of the solver, sized at assignment (element order).
    struct PinState {
        int element = -1;
        int slot = -1;           // the element's place in the working arrays
        int solverIndex = -1;
        int batch = 0;
        int index = 0;
        engine::Ref<ColliderWrapper> collider;
        Vector3 offset{0.f};
        float compliance = 0.f;
        float breakThreshold = 0.f;
        Vector3 lastPoint{0.f};  // world target at the end of the previous step
        bool hasLastPoint = false;
        // Per step:
        Vector3 start{0.f}, end{0.f};  // target path of a pin without a movable body
        Vector3 worldOffset{0.f};       // from the body to the target
        int body = -1;
        bool fixed = false;             // the target cannot be moved by the rope
        bool held = false;              // the particle is held rigidly by a fixed target (this
                                        // pin's or another's): nothing else may move it
        bool live = false;
        bool broken = false;
    };
    // The solver's working copy of the active particles during a step, structure of arrays in
    // split order: the even elements first, then the odd ones (see Solver::Slot). Each colour of
    // distance constraints then reads two unit-stride runs, which the compiler vectorises.
    struct Work {
        size_t n = 0;       // active particles this step; 0: the rope sits the step out
        size_t evens = 0;   // (n + 1) / 2: slot of the first odd element
        std::vector<float> px, py, pz;  // positions
        std::vector<float> qx, qy, qz;  // positions before the current substep
        std::vector<float> w;           // inverse masses; 0 for particles held rigidly
        std::vector<float> moves;       // 1 for particles that integrate, 0 for fixed ones
        std::vector<float> loose;       // 1 for particles neither fixed nor pinned
        std::vector<float> r, cum;      // radius, rest length from element 0
        std::vector<float> touch;       // 1 for particles the last contacts pushed (ground, solids)
        std::vector<Filter> f;
        // Per segment, colour 0 (segments 2j..2j+1) first, then colour 1 (2j+1..2j+2).
        std::vector<float> rest, invWsum, lambda;
        // Per bending pair (element k and k + 2), the even pairs first, then the odd ones: the
        // least distance the two may come to, and its square.
        std::vector<float> bendLeast, bendLeast2;
        std::vector<int> candidates;
        std::vector<float> finite;      // 1 where the step ended finite (scratch of the write-back)
        std::vector<float> segmentLength;  // per segment, colour 0 first (scratch of the write-back)
        std::vector<std::uint32_t> nearSolid;  // bit per particle in reach of the solid being tested (scratch)
        std::vector<PinState> pins;
        std::vector<PinState> oldPins;
        int anchors[2] = {-1, -1};  // slots of the rigidly held particles tethers start from
        int anchorCount = 0;
        std::uint32_t pinsTopology = 0;
        // The layout the per-particle and per-segment arrays above were made for (everything
        // but positions, the lambdas and the scratch): the rope's versions and, per live pin,
        // its slot times two plus one when it holds its particle rigidly.
        std::uint32_t layoutTopology = 0;
        std::uint32_t layoutRest = 0;
        std::vector<int> pinKey;
        bool laidOut = false;
        bool oneRadius = false;  // every particle has the radius of slot 0
        bool warnedNoSpare = false;
    } work;
};

}  // namespace lumo
