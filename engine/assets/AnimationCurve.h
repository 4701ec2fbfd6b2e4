#pragma once
// A curve of keys (time, value, in and out tangents) evaluated by cubic Hermite interpolation,
// used as a data field ("moveSpeedCurve" maps an input strength to a speed factor). In JSON:
//   {"keys": [{"time": 0, "value": 0, "inTangent": 0, "outTangent": 1}, ...]}
// Keys come in order of time; a curve whose keys are out of order is refused on reading, so a
// typo in a time does not silently reshape it. Evaluating allocates nothing.
#include <initializer_list>
#include <string>
#include <vector>

namespace engine {

struct Keyframe {
    float time = 0.f;
    float value = 0.f;
    float inTangent = 0.f;   // slope (value per unit of time) arriving at the key
    float outTangent = 0.f;  // slope leaving the key

    template <class V> void Visit(V& v) {
        v("time", time);
        v("value", value);
        v("inTangent", inTangent);
        v("outTangent", outTangent);
    }
};

class AnimationCurve {
public:
    std::vector<Keyframe> keys;  // by growing time

    AnimationCurve() = default;
    AnimationCurve(std::initializer_list<Keyframe> k) : keys(k) {}
    /// A straight line from (t0, v0) to (t1, v1), flat outside.
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    static AnimationCurve Constant(float value) { return AnimationCurve{{0.f, value, 0.f, 0.f}}; }

    /// Value at time `t`: 0 with no key, the key's value with one; between two keys the cubic
    /// Hermite spline through their values with the out tangent of the first and the in tangent
    /// of the second (scaled by the time between them); outside the keys the first or last value.
    float Evaluate(float t) const;

    template <class V> void Visit(V& v) { v("keys", keys); }
    bool OnAfterDeserialize(std::string& error);
};

}  // namespace engine
