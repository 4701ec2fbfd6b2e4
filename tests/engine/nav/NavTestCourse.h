#pragma once
// Small courses for the navigation tests: a 30 x 150 ground with its top at y = 0 (x in
// [0, 30], z in [0, 150]) and helpers to read paths.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "engine/nav/NavBuildInput.h"
#include "engine/nav/NavMeshPath.h"

namespace navtest {

using engine::Vector3;

inline constexpr float COURSE_WIDTH = 30.f;
inline constexpr float COURSE_LENGTH = 150.f;

/// Ground slab from (x0, z0) to (x1, z1), top at y = 0, half a unit thick.
inline void AddGround(engine::NavBuildInput& in, float x0, float z0, float x1, float z1, int area = 0) {
    in.AddBox({(x0 + x1) * 0.5f, -0.25f, (z0 + z1) * 0.5f}, {(x1 - x0) * 0.5f, 0.25f, (z1 - z0) * 0.5f},
              engine::math::Identity(), area);
}

inline void AddCourse(engine::NavBuildInput& in) { AddGround(in, 0.f, 0.f, COURSE_WIDTH, COURSE_LENGTH); }

/// A block standing on the ground from (x0, z0) to (x1, z1), `height` tall.
inline void AddBlock(engine::NavBuildInput& in, float x0, float z0, float x1, float z1, float height = 2.f,
                     int area = 0) {
    in.AddBox({(x0 + x1) * 0.5f, height * 0.5f, (z0 + z1) * 0.5f}, {(x1 - x0) * 0.5f, height * 0.5f, (z1 - z0) * 0.5f},
              engine::math::Identity(), area);
}

/// x where the path's polyline first crosses the plane z = `z`, if it does.
inline std::optional<float> CrossingX(const engine::NavMeshPath& path, float z) {
    const auto& c = path.Corners();
    for (size_t i = 1; i < c.size(); ++i) {
        float a = c[i - 1].z - z, b = c[i].z - z;
        if ((a <= 0.f && b >= 0.f) || (a >= 0.f && b <= 0.f)) {
            float t = a == b ? 0.f : a / (a - b);
            return c[i - 1].x + (c[i].x - c[i - 1].x) * t;
        }
    }
    return std::nullopt;
}

/// Every corner finite, on the ground plane and inside the course (widened by `margin`).
inline void ExpectCornersOnCourse(const engine::NavMeshPath& path, float margin = 0.f) {
    for (const Vector3& c : path.Corners()) {
        ASSERT_TRUE(std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.z));
        EXPECT_NEAR(c.y, 0.f, 0.05f);
        EXPECT_GE(c.x, -margin);
        EXPECT_LE(c.x, COURSE_WIDTH + margin);
        EXPECT_GE(c.z, -margin);
    }
}

}  // namespace navtest
