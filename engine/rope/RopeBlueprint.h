#pragma once
// The description a rope is made from: a path of control points in the rope's local space and
// the settings of the particles laid along it. Generating the blueprint lays the particles (at
// the particle spacing the thickness and resolution give, never fewer than one per control
// point) and adds spare particles that the cursor uses to grow the rope.
//
// A blueprint is a definition asset; a cable copies it (plain copy) and rebuilds the copy's
// path without touching the asset.
#include <string>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/EventList.h"
#include "engine/core/Math.h"
#include "engine/rope/ColliderShape.h"

namespace lumo {

using engine::Color;

struct ControlPoint {
    Vector3 position{0.f};     // rope-local
    Vector3 inTangent{0.f};    // direction the path arrives from (rope-local)
    Vector3 outTangent{0.f};   // direction the path leaves along (rope-local)
    Vector3 normal{0.f, 1.f, 0.f};
    float mass = 0.1f;           // kilograms per particle near this point
    float rotationalMass = 0.1f; // kept for orientation-aware ropes; particles here have none
    float thickness = 1.f;       // factor on the blueprint's thickness
    Filter filter = DEFAULT_FILTER;
    Color color{};
    std::string name;

    template <class V> void Visit(V& v) {
        v("position", position);
        v("inTangent", inTangent);
        v("outTangent", outTangent);
        v("normal", normal);
        v("mass", mass);
        v("rotationalMass", rotationalMass);
        v("thickness", thickness);
        v("filter", filter);
        v("color", color);
        v("name", name);
    }
};

/// Ordered control points. Between two points the path is a cubic curve whose handles follow
/// the tangents, scaled by the distance between the points (coincident points: no length).
class RopePath {
public:
    std::vector<ControlPoint> points;

    RopePath() = default;
    /// Copies the points; subscribers to onChanged stay with the original.
    RopePath(const RopePath& o) : points(o.points), pending(o.pending) {}
    RopePath& operator=(const RopePath& o) {
        points = o.points;
        pending = o.pending;
        return *this;
    }

    void Clear();
    void AddControlPoint(const Vector3& position, const Vector3& inTangent, const Vector3& outTangent,
                         const Vector3& normal, float mass, float rotationalMass, float thickness, Filter filter,
                         const Color& color, std::string name);
    size_t ControlPointCount() const { return points.size(); }
    /// Raises onChanged once if the points changed since the last flush.
    void FlushEvents();
    bool HasPendingChanges() const { return pending; }
    /// Point of segment `i` (from point i to i+1) at parameter t in [0, 1].
    Vector3 Evaluate(size_t i, float t) const;

    engine::EventList<> onChanged;

    template <class V> void Visit(V& v) { v("points", points); }

private:
    bool pending = false;
};

class RopeBlueprint : public engine::Asset {
public:
    float thickness = 0.1f;       // particle radius, world units
    float resolution = 0.5f;      // particles per particle diameter of length: spacing = 2 * thickness / resolution
    int pooledParticles = 100;    // spare particles for growing the rope
    float stretchCompliance = 0.f;  // inverse stiffness of the distance constraints (0 = rigid)
    float maxStretch = 0.05f;     // tether slack: fraction of the rest length a rope may stretch
    float friction = 0.3f;        // ground friction coefficient (Coulomb), >= 0
    float maxBend = 30.f;         // degrees between consecutive segments before the rope resists
    float bendStiffness = 0.5f;   // share of a sharper bend undone each substep, 0..1 (0: limp;
                                  // a limp rope pushed along itself folds flat, a kink)
    RopePath path;

    // Generated: one entry per particle, the active ones first, then the spares.
    std::vector<Vector3> positions;   // rope-local
    std::vector<float> invMasses;
    std::vector<float> radii;
    std::vector<Filter> filters;
    std::vector<float> restLengths;   // between active particle i and i+1
    int activeParticleCount = 0;

    RopeBlueprint() = default;
    RopeBlueprint(const RopeBlueprint&) = default;

    /// Lays the particles along the path at once. Fewer than two control points lay a
    /// zero-length rope of two particles at the single point (with a warning); none leaves the
    /// blueprint empty and returns false (with an error).
    bool GenerateImmediate();
    int ActiveParticleCount() const { return activeParticleCount; }
    int ParticleCount() const { return static_cast<int>(positions.size()); }
    /// Filter of particle `i`, or DEFAULT_FILTER when there is no such particle.
    Filter ParticleFilter(int i) const;
    /// Spacing of the particles the cursor adds.
    float InterParticleDistance() const;
    /// Sum of the generated rest lengths.
    float GeneratedRestLength() const;

    bool OnLoaded(std::string& error) override;

    template <class V> void Visit(V& v) {
        v("thickness", thickness);
        v("resolution", resolution);
        v("pooledParticles", pooledParticles);
        v("stretchCompliance", stretchCompliance);
        v("maxStretch", maxStretch);
        v("friction", friction);
        v("maxBend", maxBend);
        v("bendStiffness", bendStiffness);
        v("path", path);
    }
};

}  // namespace lumo
