/*
 * Builds straight-line curves, evaluates a curve at a time and checks keys that were read from a
 * file. Evaluate searches by bisection and so relies on the order that OnAfterDeserialize
 * enforces; keys filled in by code do not pass that check.
 */
#include "engine/assets/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace engine {

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    // Two equal times would divide by zero, so the slope falls back to 0.
    float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.f;
    return AnimationCurve{{t0, v0, 0.f, slope}, {t1, v1, slope, 0.f}};
}

float AnimationCurve::Evaluate(float t) const {
    if (keys.empty()) return 0.f;
    const Keyframe& first = keys.front();
    const Keyframe& last = keys.back();
    if (keys.size() == 1 || !(t > first.time)) return first.value;  // NaN lands here too
    if (t >= last.time) return last.value;
    // First key strictly after t; t > first.time guarantees it is not keys.begin().
    auto next = std::upper_bound(keys.begin(), keys.end(), t, [](float x, const Keyframe& k) { return x < k.time; });
    const Keyframe& k1 = *next;
    const Keyframe& k0 = *(next - 1);
    float dt = k1.time - k0.time;
    if (dt <= 0.f) return k1.value;
    // `s` runs from 0 to 1 between the keys. For Linear(0, 0, 2, 4) at t = 1, s is 0.5 and the sum
    // is 0 + 0.125*2*2 + 0.5*4 - 0.125*2*2 = 2.
    float s = (t - k0.time) / dt;
    float s2 = s * s;
    float s3 = s2 * s;
    float h00 = 2.f * s3 - 3.f * s2 + 1.f;
    float h10 = s3 - 2.f * s2 + s;
    float h01 = -2.f * s3 + 3.f * s2;
    float h11 = s3 - s2;
    return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

bool AnimationCurve::OnAfterDeserialize(std::string& error) {
    for (size_t i = 1; i < keys.size(); ++i) {
        // Equal times pass and make a step in the value.
        if (keys[i].time < keys[i - 1].time) {
            error = "curve keys must be in order of time (key " + std::to_string(i) + " comes before key " +
                    std::to_string(i - 1) + ")";
            return false;
        }
    }
    return true;
}

}  // namespace engine
