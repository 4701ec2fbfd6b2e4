#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "NavTestCourse.h"
#include "engine/nav/NavMeshBuilder.h"

using namespace engine;
using namespace navtest;

namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr std::uint32_t AREA0 = 1u << 0;
constexpr std::uint32_t AREA2 = 1u << 2;

class NavMeshBuilderTest : public ::testing::Test {
protected:
    // Builds `input` with the shipped defaults and fails the test on an error.
    void BuildOrFail() {
        std::string error;
        ASSERT_TRUE(NavMeshBuilder::Build(input, settings, mesh, error, &stats)) << error;
        ASSERT_FALSE(mesh.IsEmpty());
    }
    NavMeshPathStatus Query(const Vector3& from, const Vector3& to, std::uint32_t mask = NAV_ALL_AREAS) {
        bool found = mesh.CalculatePath(from, to, mask, path);
        EXPECT_EQ(found, path.Status() != NavMeshPathStatus::INVALID);
        if (path.Status() == NavMeshPathStatus::INVALID) {
            EXPECT_TRUE(path.Corners().empty());
        } else {
            EXPECT_GE(path.Corners().size(), 2u);  // start and end at least
        }
        return path.Status();
    }

    NavBuildInput input;
    NavBuildSettings settings;
    NavMeshData mesh;
    NavMeshPath path;
    NavBuildStats stats;
};

}  // namespace

TEST_F(NavMeshBuilderTest, OpenCourseGivesAStraightCompletePath) {
    AddCourse(input);
    BuildOrFail();
    // The agent's radius (and the edge cell, a drop) keeps the mesh off the course's edges.
    const float edge = settings.agentRadius + settings.cellSize;
    EXPECT_NEAR(mesh.BoundsMin().x, edge, settings.cellSize);
    EXPECT_NEAR(mesh.BoundsMax().z, COURSE_LENGTH - edge, settings.cellSize);
    EXPECT_NEAR(mesh.BoundsMax().y, 0.f, 0.05f);

    const Vector3 from(3, 0, 2), to(27, 0, 147);
    ASSERT_EQ(Query(from, to), NavMeshPathStatus::COMPLETE);
    ASSERT_EQ(path.Corners().size(), 2u);  // nothing in the way: start and end only
    EXPECT_LT(glm::distance(path.Corners().front(), from), 0.05f);
    EXPECT_LT(glm::distance(path.Corners().back(), to), 0.05f);
    ExpectCornersOnCourse(path);

    // A start a little above the ground is snapped down onto it.
    ASSERT_EQ(Query({3, 0.8f, 2}, to), NavMeshPathStatus::COMPLETE);
    EXPECT_NEAR(path.Corners().front().y, 0.f, 0.05f);
}

TEST_F(NavMeshBuilderTest, WallWithAGapLeadsThroughTheGap) {
    AddCourse(input);
    AddBlock(input, 0.f, 74.5f, 24.f, 75.5f);   // wall across the course...
    AddBlock(input, 27.f, 74.5f, 30.f, 75.5f);  // ...with a 3-unit gap at x in [24, 27]
    BuildOrFail();

    const Vector3 from(5, 0, 60), to(5, 0, 90);
    ASSERT_EQ(Query(from, to), NavMeshPathStatus::COMPLETE);
    auto crossing = CrossingX(path, 75.f);
    ASSERT_TRUE(crossing.has_value());
    EXPECT_GE(*crossing, 24.f + settings.agentRadius - 0.2f);
    EXPECT_LE(*crossing, 27.f - settings.agentRadius + 0.2f);
    EXPECT_GE(path.Corners().size(), 3u);
    EXPECT_GT(path.Length(), 2 * std::hypot(19.f, 15.f) - 1.f);  // out to the gap and back
    ExpectCornersOnCourse(path);
    // No corner ends up on top of the wall.
    for (const Vector3& c : path.Corners()) EXPECT_LT(c.y, 0.5f);
}

TEST_F(NavMeshBuilderTest, UnreachableIslandGivesPartialPathToTheNearestEdge) {
    AddCourse(input);
    AddGround(input, 10.f, 155.f, 20.f, 165.f);  // cut off by a 5-unit drop-free gap
    BuildOrFail();

    ASSERT_EQ(Query({15, 0, 100}, {15, 0, 160}), NavMeshPathStatus::PARTIAL);
    const Vector3& last = path.Corners().back();
    EXPECT_NEAR(last.x, 15.f, 0.5f);
    EXPECT_GT(last.z, COURSE_LENGTH - 1.f);
    EXPECT_LE(last.z, COURSE_LENGTH);

    // From the island the course is just as unreachable.
    EXPECT_EQ(Query({15, 0, 160}, {15, 0, 100}), NavMeshPathStatus::PARTIAL);
    EXPECT_GT(path.Corners().back().z, 154.f);
}

TEST_F(NavMeshBuilderTest, PointsOffTheMeshGiveInvalid) {
    AddCourse(input);
    BuildOrFail();
    const Vector3 onCourse(15, 0, 75);
    struct Case { const char* name; Vector3 point; };
    const Case cases[] = {
        {"beyond the side", {-5, 0, 75}},
        {"beyond the end", {15, 0, 200}},
        {"high above", {15, 8, 75}},
        {"below", {15, -6, 75}},
        {"not a number", {NaN, 0, 75}},
        {"infinite", {15, 0, std::numeric_limits<float>::infinity()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Query(onCourse, c.point), NavMeshPathStatus::INVALID);
        EXPECT_EQ(Query(c.point, onCourse), NavMeshPathStatus::INVALID);
    }
    // At the very edge, within the search extent of the mesh, a point snaps onto it.
    EXPECT_EQ(Query(onCourse, {0.f, 0, 75}), NavMeshPathStatus::COMPLETE);
    EXPECT_GT(path.Corners().back().x, 0.f);
}

TEST_F(NavMeshBuilderTest, AreaMaskSelectsWhereAPathMayGo) {
    AddGround(input, 0.f, 0.f, 30.f, 70.f);
    AddGround(input, 0.f, 70.f, 20.f, 80.f, 2);  // a strip of area 2 over most of the width
    AddGround(input, 20.f, 70.f, 30.f, 80.f);    // area 0 beside it
    AddGround(input, 0.f, 80.f, 30.f, 150.f);
    BuildOrFail();
    const Vector3 from(5, 0, 10), to(5, 0, 140);

    ASSERT_EQ(Query(from, to, NAV_ALL_AREAS), NavMeshPathStatus::COMPLETE);
    EXPECT_LT(*CrossingX(path, 75.f), 20.f);  // straight across the strip

    ASSERT_EQ(Query(from, to, AREA0), NavMeshPathStatus::COMPLETE);
    EXPECT_GE(*CrossingX(path, 75.f), 20.f - 0.2f);  // around it

    // Points on areas the mask leaves out are off the mesh for that query.
    EXPECT_EQ(Query(from, to, AREA2), NavMeshPathStatus::INVALID);
    EXPECT_EQ(Query(from, {10, 0, 75}, AREA0), NavMeshPathStatus::INVALID);
    EXPECT_EQ(Query(from, to, 0u), NavMeshPathStatus::INVALID);
    EXPECT_EQ(Query({10, 0, 72}, {10, 0, 78}, AREA2), NavMeshPathStatus::COMPLETE);
}

TEST_F(NavMeshBuilderTest, WhatIsWalkableOnTopOfABlock) {
    struct Case { const char* name; int area; Vector3 tilt; bool walkable; };
    const Case cases[] = {
        {"walkable top", 0, {0, 0, 0}, true},
        {"not walkable area", NAV_AREA_NOT_WALKABLE, {0, 0, 0}, false},
        {"gentle slope", 0, {20, 0, 0}, true},
        {"too steep", 0, {60, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        input.Clear();
        AddCourse(input);
        input.AddBox({15, 1.5f, 75}, {5, 0.5f, 5}, math::Euler(c.tilt), c.area);
        BuildOrFail();
        NavMeshHit hit;
        bool onTop = mesh.SamplePosition({15, 2.05f, 75}, 0.3f, hit);
        EXPECT_EQ(onTop, c.walkable);
        if (onTop) {
            EXPECT_NEAR(hit.position.y, 2.f, 0.3f);
        }
        // The ground under the block is gone either way.
        EXPECT_FALSE(mesh.SamplePosition({15, 0, 75}, 0.5f, hit));
    }
}

TEST_F(NavMeshBuilderTest, SamplePositionFindsTheNearestPointWithinReach) {
    AddCourse(input);
    input.AddBox({15, -0.25f, 75}, {15, 0.25f, 5}, math::Identity(), 4);  // area 4 stripe, wins over 0
    BuildOrFail();
    NavMeshHit hit;
    ASSERT_TRUE(mesh.SamplePosition({10, 0.6f, 20}, 1.f, hit));
    EXPECT_NEAR(hit.position.y, 0.f, 0.05f);
    EXPECT_NEAR(hit.distance, 0.6f, 0.05f);
    EXPECT_EQ(hit.area, 0);
    ASSERT_TRUE(mesh.SamplePosition({10, 0.f, 75}, 1.f, hit));
    EXPECT_EQ(hit.area, 4);
    EXPECT_FALSE(mesh.SamplePosition({10, 0.f, 75}, 1.f, hit, 1u << 0 | 1u << 3));

    // The mesh keeps the agent's radius, plus the course's edge cell, off the edge.
    const float edge = settings.agentRadius + settings.cellSize;
    EXPECT_TRUE(mesh.SamplePosition({-0.5f, 0, 20}, 1.5f, hit));  // off the edge, in reach
    EXPECT_NEAR(hit.position.x, edge, settings.cellSize);
    EXPECT_FALSE(mesh.SamplePosition({-2.f, 0, 20}, 1.f, hit));
    EXPECT_FALSE(hit.hit);
    // Inside the search box but outside the sphere of reach.
    EXPECT_FALSE(mesh.SamplePosition({edge - 0.9f, 0.9f, 20}, 1.f, hit));
    EXPECT_FALSE(mesh.SamplePosition({10, 0, 20}, -1.f, hit));
    EXPECT_FALSE(mesh.SamplePosition({10, 0, 20}, NaN, hit));
}

TEST_F(NavMeshBuilderTest, NothingToBuildFromFailsWithAnEmptyMesh) {
    struct Case { const char* name; void (*fill)(NavBuildInput&); const char* message; };
    const Case cases[] = {
        {"no geometry", [](NavBuildInput&) {}, "nothing to build"},
        {"only a zero-size box", [](NavBuildInput& in) { in.AddBox({0, 0, 0}, {0, 0, 0}); }, "no surface"},
        {"only walls", [](NavBuildInput& in) { in.AddBox({0, 1, 0}, {0.5f, 1, 5}, math::Euler({90, 0, 0})); },
         "no walkable surface"},
        {"too narrow for the agent", [](NavBuildInput& in) { AddGround(in, 0, 0, 0.4f, 20); }, "no walkable surface"},
        {"only not walkable", [](NavBuildInput& in) { AddGround(in, 0, 0, 30, 150, NAV_AREA_NOT_WALKABLE); },
         "no walkable surface"},
        {"too large for the grid", [](NavBuildInput& in) { AddGround(in, 0, 0, 5000, 5000); }, "raise cellSize"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NavMeshData built;
        {
            NavBuildInput course;
            AddCourse(course);
            std::string ignored;
            ASSERT_TRUE(NavMeshBuilder::Build(course, settings, built, ignored));
        }
        NavBuildInput in;
        c.fill(in);
        std::string error;
        EXPECT_FALSE(NavMeshBuilder::Build(in, settings, built, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        // The previous mesh is gone, not kept half-replaced.
        EXPECT_TRUE(built.IsEmpty());
        EXPECT_FALSE(built.CalculatePath({1, 0, 1}, {2, 0, 2}, NAV_ALL_AREAS, path));
        EXPECT_EQ(path.Status(), NavMeshPathStatus::INVALID);
        NavMeshHit hit;
        EXPECT_FALSE(built.SamplePosition({1, 0, 1}, 5.f, hit));
    }
}

TEST_F(NavMeshBuilderTest, BadSettingsAreRefusedByName) {
    AddCourse(input);
    struct Case { const char* field; void (*spoil)(NavBuildSettings&); };
    const Case cases[] = {
        {"cellSize", [](NavBuildSettings& s) { s.cellSize = 0.f; }},
        {"cellHeight", [](NavBuildSettings& s) { s.cellHeight = -0.1f; }},
        {"agentRadius", [](NavBuildSettings& s) { s.agentRadius = NaN; }},
        {"agentHeight", [](NavBuildSettings& s) { s.agentHeight = s.cellHeight; }},
        {"agentMaxSlope", [](NavBuildSettings& s) { s.agentMaxSlope = 90.f; }},
        {"vertsPerPoly", [](NavBuildSettings& s) { s.vertsPerPoly = 7; }},
        {"vertsPerPoly", [](NavBuildSettings& s) { s.vertsPerPoly = 2; }},
        {"partition", [](NavBuildSettings& s) { s.partition = static_cast<NavPartition>(2); }},
        {"queryExtent", [](NavBuildSettings& s) { s.queryExtent.y = 0.f; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        NavBuildSettings bad;
        c.spoil(bad);
        std::string error;
        EXPECT_FALSE(NavMeshBuilder::Build(input, bad, mesh, error));
        EXPECT_NE(error.find(c.field), std::string::npos) << error;
        EXPECT_TRUE(mesh.IsEmpty());
    }
}

TEST_F(NavMeshBuilderTest, EveryPartitionGivesSoundPaths) {
    AddCourse(input);
    AddBlock(input, 0.f, 74.5f, 24.f, 75.5f);
    AddBlock(input, 27.f, 74.5f, 30.f, 75.5f);
    for (NavPartition p : {NavPartition::WATERSHED, NavPartition::MONOTONE}) {
        SCOPED_TRACE(static_cast<int>(p));
        settings.partition = p;
        for (float sample : {0.f, 1.f}) {
            settings.detailSampleDistance = sample;
            BuildOrFail();
            ASSERT_EQ(Query({5, 0, 60}, {5, 0, 90}), NavMeshPathStatus::COMPLETE);
            auto crossing = CrossingX(path, 75.f);
            ASSERT_TRUE(crossing.has_value());
            EXPECT_GT(*crossing, 24.f);
            EXPECT_LT(*crossing, 27.f);
            ExpectCornersOnCourse(path);
        }
    }
}

// Builds are kept and handed out again for the same input and settings; anything that differs
// (a gap moved, an area renumbered, a wider agent) must build anew, whatever was built before.
TEST_F(NavMeshBuilderTest, AKeptBuildIsGivenAgainOnlyForTheSameInputAndSettings) {
    auto wallWithGapAt = [&](float gap, int groundArea) {
        input.Clear();
        AddGround(input, 0.f, 0.f, COURSE_WIDTH, COURSE_LENGTH, groundArea);
        AddBlock(input, 0.f, 74.5f, gap, 75.5f);
        AddBlock(input, gap + 3.f, 74.5f, COURSE_WIDTH, 75.5f);
    };
    auto crossingAfterBuild = [&]() -> std::optional<float> {
        std::string error;
        EXPECT_TRUE(NavMeshBuilder::Build(input, settings, mesh, error, &stats)) << error;
        if (Query({15, 0, 60}, {15, 0, 90}) != NavMeshPathStatus::COMPLETE) return std::nullopt;
        return CrossingX(path, 75.f);
    };
    wallWithGapAt(24.f, 0);
    const std::optional<float> first = crossingAfterBuild();
    ASSERT_TRUE(first.has_value());
    EXPECT_GT(*first, 24.f);
    const NavBuildStats firstStats = stats;

    wallWithGapAt(3.f, 0);
    const std::optional<float> moved = crossingAfterBuild();
    ASSERT_TRUE(moved.has_value());
    EXPECT_LT(*moved, 6.f) << "the path must go through the moved gap";

    wallWithGapAt(24.f, 0);  // the first input again: the same mesh and figures
    EXPECT_EQ(crossingAfterBuild(), first);
    EXPECT_EQ(stats.polygonCount, firstStats.polygonCount);
    EXPECT_EQ(stats.vertexCount, firstStats.vertexCount);
    EXPECT_EQ(stats.gridWidth, firstStats.gridWidth);

    wallWithGapAt(24.f, 2);  // same triangles, the ground in another area
    std::string error;
    ASSERT_TRUE(NavMeshBuilder::Build(input, settings, mesh, error, &stats)) << error;
    EXPECT_EQ(Query({15, 0, 60}, {15, 0, 90}, AREA0), NavMeshPathStatus::INVALID);
    EXPECT_EQ(Query({15, 0, 60}, {15, 0, 90}, AREA2), NavMeshPathStatus::COMPLETE);

    const float narrowEdge = mesh.BoundsMin().x;
    wallWithGapAt(24.f, 0);
    settings.agentRadius = 1.f;  // a wider agent keeps farther from the course's edge
    ASSERT_TRUE(NavMeshBuilder::Build(input, settings, mesh, error, &stats)) << error;
    EXPECT_NEAR(mesh.BoundsMin().x, 1.f + settings.cellSize, settings.cellSize);
    EXPECT_GT(mesh.BoundsMin().x, narrowEdge + 0.5f);
}
