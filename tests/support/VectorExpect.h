#pragma once
// Component-wise closeness of two vectors as one expectation per axis, so a failure names the
// axis that is off.
#include <gtest/gtest.h>

#include "engine/core/Math.h"

namespace testsupport {

inline void ExpectNear(const engine::Vector3& a, const engine::Vector3& b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

}  // namespace testsupport
