/*
 * Turns a path of control points into the particle lists a rope is loaded from. Editing the path
 * only marks it changed, and subscribers hear of it at the next flush; generation is a separate
 * step, run at load or by a direct call. It measures the curve, picks a particle count from the
 * spacing, lays the particles at equal distances and puts spares behind them. The per-particle
 * lists share one index, so they must grow together.
 */
#include "engine/rope/RopeBlueprint.h"

#include "engine/core/Log.h"

namespace lumo {

void RopePath::Clear() {
    if (!points.empty()) pending = true;
    points.clear();
}

void RopePath::AddControlPoint(const Vector3& position, const Vector3& inTangent, const Vector3& outTangent,
                               const Vector3& normal, float mass, float rotationalMass, float thickness,
                               Filter filter, const Color& color, std::string name) {
    ControlPoint cp;
    cp.position = position;
    cp.inTangent = inTangent;
    cp.outTangent = outTangent;
    cp.normal = normal;
    cp.mass = mass;
    cp.rotationalMass = rotationalMass;
    cp.thickness = thickness;
    cp.filter = filter;
    cp.color = color;
    cp.name = std::move(name);
    points.push_back(std::move(cp));
    pending = true;
}

void RopePath::FlushEvents() {
    if (!pending) return;
    // Cleared before the subscribers run, so a change one of them makes to the path is kept for
    // the next flush.
    pending = false;
    onChanged.Invoke();
}

// Reads point i + 1 unchecked, so i may be at most the point count minus 2. Both handles are added
// to their points because inTangent points from b back to where the path comes from.
Vector3 RopePath::Evaluate(size_t i, float t) const {
    const ControlPoint& a = points[i];
    const ControlPoint& b = points[i + 1];
    // Handles scaled by the chord: coincident points stay a point whatever their tangents.
    float chord = glm::length(b.position - a.position) / 3.f;
    Vector3 p1 = a.position + engine::math::Normalized(a.outTangent) * chord;
    Vector3 p2 = b.position + engine::math::Normalized(b.inTangent) * chord;
    float u = 1.f - t;
    return a.position * (u * u * u) + p1 * (3.f * u * u * t) + p2 * (3.f * u * t * t) + b.position * (t * t * t);
}

float RopeBlueprint::InterParticleDistance() const {
    // The floors keep the spacing above zero, since GenerateImmediate divides by it. Thickness 0.1
    // and resolution 0.5 give 2 * 0.1 / 0.5 = 0.4.
    float r = std::max(thickness, 1e-4f);
    float res = std::max(resolution, 1e-3f);
    return 2.f * r / res;
}

Filter RopeBlueprint::ParticleFilter(int i) const {
    return i >= 0 && i < static_cast<int>(filters.size()) ? filters[static_cast<size_t>(i)] : DEFAULT_FILTER;
}

float RopeBlueprint::GeneratedRestLength() const {
    float sum = 0.f;
    for (float r : restLengths) sum += r;
    return sum;
}

bool RopeBlueprint::OnLoaded(std::string& error) {
    if (thickness <= 0.f || resolution <= 0.f || pooledParticles < 0) {
        error = "thickness and resolution must be > 0 and pooledParticles >= 0";
        return false;
    }
    // A path without points loads as an empty blueprint; generating it would log an error.
    if (path.ControlPointCount() > 0) GenerateImmediate();
    return true;
}

bool RopeBlueprint::GenerateImmediate() {
    positions.clear();
    invMasses.clear();
    radii.clear();
    filters.clear();
    restLengths.clear();
    activeParticleCount = 0;
    const size_t cpCount = path.ControlPointCount();
    if (cpCount == 0) {
        engine::Log::Error("Rope blueprint has no control points; nothing to generate");
        return false;
    }

    // 1. Sample the path densely; `arc` holds the running length at each sample.
    constexpr int SAMPLES_PER_SEGMENT = 16;
    std::vector<Vector3> samples;
    std::vector<float> arc;
    std::vector<float> sampleParam;  // control-point parameter: segment index + t
    samples.push_back(path.points[0].position);
    arc.push_back(0.f);
    sampleParam.push_back(0.f);
    // Three points give 33 samples. The running length adds up straight chords, so on a bend it
    // falls slightly short of the curve.
    for (size_t s = 0; s + 1 < cpCount; ++s) {
        for (int k = 1; k <= SAMPLES_PER_SEGMENT; ++k) {
            float t = static_cast<float>(k) / SAMPLES_PER_SEGMENT;
            Vector3 p = path.Evaluate(s, t);
            arc.push_back(arc.back() + glm::length(p - samples.back()));
            samples.push_back(p);
            sampleParam.push_back(static_cast<float>(s) + t);
        }
    }
    const float length = arc.back();
    if (cpCount < 2)
        engine::Log::Warning("Rope blueprint needs at least two control points; laid a zero-length rope");

    // 2. Particle count: the spacing's worth, never fewer than one per control point, at least 2.
    const float spacing = InterParticleDistance();
    // The small deduction keeps rounding from adding a particle when the length is a whole
    // multiple of the spacing. Length 1 at spacing 0.4 gives ceil(2.5) + 1 = 4 particles about
    // 0.333 apart: the gaps shrink to fit instead of leaving a remainder.
    int count = static_cast<int>(std::ceil(length / spacing - 1e-4f)) + 1;
    count = std::max({count, static_cast<int>(cpCount), 2});
    const float rest = length / static_cast<float>(count - 1);

    // 3. Lay particles at equal arc length, interpolating the control points' settings.
    size_t sample = 0;
    for (int i = 0; i < count; ++i) {
        float target = rest * static_cast<float>(i);
        while (sample + 2 < samples.size() && arc[sample + 1] < target) ++sample;
        Vector3 p = samples[sample];
        float param = sampleParam[sample];
        if (sample + 1 < samples.size()) {
            float span = arc[sample + 1] - arc[sample];
            float f = span > 0.f ? engine::math::Clamp01((target - arc[sample]) / span) : 0.f;
            p = glm::mix(samples[sample], samples[sample + 1], f);
            param = engine::math::LerpUnclamped(sampleParam[sample], sampleParam[sample + 1], f);
        }
        if (length <= 0.f) {
            // A zero-length path: spread the particles over the control points in order.
            param = std::min(static_cast<float>(i), static_cast<float>(cpCount - 1));
        }
        // At the last control point a and b coincide and f is 0, so nothing is read past the end.
        size_t a = std::min(static_cast<size_t>(param), cpCount - 1);
        size_t b = std::min(a + 1, cpCount - 1);
        float f = param - static_cast<float>(a);
        const ControlPoint& ca = path.points[a];
        const ControlPoint& cb = path.points[b];
        float mass = engine::math::LerpUnclamped(ca.mass, cb.mass, f);
        float thick = engine::math::LerpUnclamped(ca.thickness, cb.thickness, f);
        positions.push_back(p);
        // The mass is blended, not its inverse: a tenth of the way from mass 0 to 0.1 it is 0.01,
        // giving 100. Mass 0 or less gives 0, as if infinitely heavy.
        invMasses.push_back(mass > 0.f ? 1.f / mass : 0.f);
        radii.push_back(std::max(0.f, thick * thickness));
        filters.push_back(f < 0.5f ? ca.filter : cb.filter);
        if (i > 0) restLengths.push_back(rest);
    }
    activeParticleCount = count;

    // 4. Spares wait at the far end with the last particle's settings.
    for (int i = 0; i < pooledParticles; ++i) {
        // Index count - 1 stays the last active particle while the list grows behind it. Spares
        // get no rest length.
        positions.push_back(positions[static_cast<size_t>(count - 1)]);
        invMasses.push_back(invMasses[static_cast<size_t>(count - 1)]);
        radii.push_back(radii[static_cast<size_t>(count - 1)]);
        filters.push_back(filters[static_cast<size_t>(count - 1)]);
    }
    return true;
}

}  // namespace lumo
