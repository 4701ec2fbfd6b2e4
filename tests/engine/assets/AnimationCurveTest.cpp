// Curve evaluation: clamping, Hermite interpolation with tangents scaled by the key interval.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/assets/AnimationCurve.h"
#include "engine/core/Json.h"

namespace {

using engine::AnimationCurve;

// The name also becomes the suffix of the generated test's name, so it must be unique in the table
// and hold only letters, digits or underscores.
struct CurveCase {
    const char* name;
    AnimationCurve curve;
    float t;
    float expected;
};
// googletest finds this overload by argument-dependent lookup, so it must stay in the same
// namespace as CurveCase; a failure then shows the case's name instead of raw bytes.
void PrintTo(const CurveCase& c, std::ostream* os) { *os << c.name; }


// Keys (time, value, inTangent, outTangent).
const AnimationCurve RAMP = AnimationCurve::Linear(0.f, 0.f, 2.f, 4.f);                // slope 2
const AnimationCurve FLAT_ENDS{{0.f, 0.f, 0.f, 0.f}, {1.f, 1.f, 0.f, 0.f}};           // smoothstep
const AnimationCurve STEEP_OUT{{0.f, 0.f, 0.f, 4.f}, {2.f, 0.f, 0.f, 0.f}};           // bump from the tangent
// Segments of unequal length, 1 and 2. With flat tangents the middle of the second, t = 2, is the
// mean of its end values: (3 - 1) / 2 = 1.
const AnimationCurve THREE{{0.f, 1.f, 0.f, 0.f}, {1.f, 3.f, 0.f, 0.f}, {3.f, -1.f, 0.f, 0.f}};
// The tangents are not zero, so running on along them would show: at t = -10 it would give 2.5 -
// 15 = -12.5 instead of the key's 2.5.
const AnimationCurve ONE{{5.f, 2.5f, 1.f, 1.f}};

class CurveEvaluate : public ::testing::TestWithParam<CurveCase> {};

TEST_P(CurveEvaluate, GivesExpectedValue) {
    const CurveCase& c = GetParam();
    EXPECT_NEAR(c.curve.Evaluate(c.t), c.expected, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Table, CurveEvaluate, ::testing::Values(
    CurveCase{"EmptyIsZero", AnimationCurve{}, 0.3f, 0.f},
    CurveCase{"OneKeyBefore", ONE, -10.f, 2.5f},
    CurveCase{"OneKeyAfter", ONE, 10.f, 2.5f},
    CurveCase{"RampStart", RAMP, 0.f, 0.f},
    CurveCase{"RampQuarter", RAMP, 0.5f, 1.f},   // tangents matching the chord give a straight line
    CurveCase{"RampMiddle", RAMP, 1.f, 2.f},
    CurveCase{"RampEnd", RAMP, 2.f, 4.f},
    CurveCase{"ClampedBefore", RAMP, -1.f, 0.f},
    CurveCase{"ClampedAfter", RAMP, 3.f, 4.f},
    CurveCase{"SmoothstepQuarter", FLAT_ENDS, 0.25f, 0.15625f},  // 3s^2 - 2s^3
    CurveCase{"SmoothstepMiddle", FLAT_ENDS, 0.5f, 0.5f},
    // h10(s) * dt * m0 = (s^3 - 2s^2 + s) * 2 * 4; at s = 0.5: 0.125 * 8 = 1.
    CurveCase{"TangentScaledByInterval", STEEP_OUT, 1.f, 1.f},
    CurveCase{"SecondSegment", THREE, 2.f, 1.f},
    CurveCase{"OnMiddleKey", THREE, 1.f, 3.f},
    CurveCase{"LastKeyValue", THREE, 3.f, -1.f}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST(AnimationCurve, DuplicateKeyTimesJumpWithoutDividingByZero) {
    // Two keys share time 1, so the segment between them has length zero; the value is 0 before it
    // and 5 after it.
    AnimationCurve step{{0.f, 0.f, 0.f, 0.f}, {1.f, 0.f, 0.f, 0.f}, {1.f, 5.f, 0.f, 0.f}, {2.f, 5.f, 0.f, 0.f}};
    EXPECT_NEAR(step.Evaluate(0.999f), 0.f, 1e-4f);
    EXPECT_FLOAT_EQ(step.Evaluate(1.5f), 5.f);
    // Exactly on the jump either side's value will do; a division of zero by zero would give NaN
    // and fail here.
    EXPECT_TRUE(std::isfinite(step.Evaluate(1.f)));
    // NaN compares false with every key time, so range checks alone need not catch it.
    EXPECT_FLOAT_EQ(step.Evaluate(std::numeric_limits<float>::quiet_NaN()), 0.f);
}

TEST(AnimationCurve, ReadsFromJsonAndRefusesKeysOutOfOrder) {
    std::vector<engine::JsonError> errors;
    AnimationCurve curve;
    auto doc = engine::Json::parse(R"({"keys": [{"time": 0, "value": 1, "outTangent": 2}, {"time": 1, "value": 3}]})");
    ASSERT_TRUE(engine::ReadFields(doc, curve, "c.json", errors));
    ASSERT_EQ(curve.keys.size(), 2u);
    EXPECT_FLOAT_EQ(curve.keys[0].outTangent, 2.f);
    // The second key leaves out inTangent, which reads as 0.
    EXPECT_FLOAT_EQ(curve.keys[1].inTangent, 0.f);

    // The times run backwards, from 2 to 1.
    auto bad = engine::Json::parse(R"({"keys": [{"time": 2}, {"time": 1}]})");
    AnimationCurve other;
    EXPECT_FALSE(engine::ReadFields(bad, other, "c.json", errors));
    ASSERT_EQ(errors.size(), 1u);
    // An empty JSON pointer means the whole document: the order is a fault of the curve, not of
    // one key.
    EXPECT_EQ(errors[0].pointer, "");
}

}  // namespace
