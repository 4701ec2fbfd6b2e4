/*
 * Builds navigation meshes from small scenes and checks what path queries then answer. Most tests
 * follow one route: Section makes a root with a surface, Course and Box hang geometry under it,
 * Build makes the mesh, and Query asks the global NavMesh for a path, which lands in the fixture's
 * `path`. Whether a wall was taken in is read from the outcome: the status, the number of corners,
 * or the x at which the path passes the wall's z. The layer table and the registered meshes are
 * shared by the whole process, so a test must not leave its own behind.
 */
#include <gtest/gtest.h>

#include "NavTestCourse.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/nav/NavBox.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/BoxCollider.h"

using namespace engine;
using namespace navtest;

namespace {

// gtest makes a new fixture for each test, so the scene and the path start empty. TearDown runs
// before the members are destroyed, so the layers are already back to their defaults when the
// scene goes.
class NavMeshSurfaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The engine knows only "Default": the walkable layers are the test's own.
        ASSERT_TRUE(Layers::LoadFromText(R"({"layers": ["Default", "Ground", "PathFindingPath", "Wall"]})", "test-layers.json"));
        ground = Layers::NameToLayer("Ground");
        pathLayer = Layers::NameToLayer("PathFindingPath");
        wall = Layers::NameToLayer("Wall");
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs with a layer
        // left at -1.
        ASSERT_GE(ground, 0);
        ASSERT_GE(pathLayer, 0);
        ASSERT_GE(wall, 0);
    }
    void TearDown() override { Layers::ResetToDefaults(); }

    // An object under `parent` at `center` holding a NavBox of `size` (or a box collider).
    SceneObject* Box(SceneObject* parent, const char* name, int layer, Vector3 center, Vector3 size,
                     bool collider = false) {
        SceneObject* o = scene.CreateObject(name, parent ? &parent->GetTransform() : nullptr);
        o->SetLayer(layer);
        o->GetTransform().SetPosition(center);
        if (collider) {
            o->AddComponent<BoxCollider>()->size = size;
        } else {
            // One component or the other is added, not both: a caller that chains Find<NavBox>()
            // must leave `collider` false, one that wants the BoxCollider must pass true.
            o->AddComponent<NavBox>()->size = size;
        }
        return o;
    }
    SceneObject* Course(SceneObject* parent, bool collider = false) {
        // The top is at -0.25 + 0.5 / 2 = 0, the height at which the queries start and end; x runs
        // from 0 to 30 and z from 0 to 150.
        return Box(parent, "Ground", ground, {15, -0.25f, 75}, {30, 0.5f, 150}, collider);
    }
    // A section root with a surface that takes the two walkable layers from its children.
    NavMeshSurface* Section(const char* name = "Section") {
        SceneObject* root = scene.CreateObject(name);
        auto* surface = root->AddComponent<NavMeshSurface>();
        surface->layerMask = Layers::GetMask("Ground", "PathFindingPath");
        surface->collect = NavCollect::CHILDREN;
        // Handed back unbuilt, so the caller can still add geometry and change settings before
        // Build.
        return surface;
    }
    // The returned bool has to be false exactly when the status is INVALID, so a PARTIAL path
    // counts as found. Each call overwrites `path`; read its corners before the next one.
    NavMeshPathStatus Query(const Vector3& from, const Vector3& to, std::uint32_t mask = NAV_ALL_AREAS) {
        bool found = NavMesh::CalculatePath(from, to, mask, path);
        EXPECT_EQ(found, path.Status() != NavMeshPathStatus::INVALID);
        return path.Status();
    }

    Scene scene;
    NavMeshPath path;
    int ground = -1, pathLayer = -1, wall = -1;
};

}  // namespace

TEST_F(NavMeshSurfaceTest, CollectsActiveChildrenOnItsLayersOnly) {
    NavMeshSurface* surface = Section();
    SceneObject* root = &surface->GetSceneObject();
    Course(root);
    // Spans z 150 to 160 and so joins the end of the course. The goal at z = 158 lies on it and
    // can be reached only if the second layer went into the mesh.
    Box(root, "Path", pathLayer, {15, -0.25f, 155}, {4, 0.5f, 10});          // walkable bridge on the other layer
    Box(root, "Wall", wall, {15, 1, 40}, {30, 2, 1});                         // not a walkable layer: ignored
    Box(root, "Hidden", ground, {15, 1, 60}, {30, 2, 1})->SetActive(false);  // inactive: ignored
    // The object stays active and only its NavBox is switched off, which must be enough to leave
    // it out.
    Box(root, "Off", ground, {15, 1, 80}, {30, 2, 1})->Find<NavBox>()->SetEnabled(false);
    Box(nullptr, "Elsewhere", ground, {15, 1, 100}, {30, 2, 1});              // not a child: ignored
    ASSERT_TRUE(surface->Build());

    ASSERT_EQ(Query({15, 0, 5}, {15, 0, 158}), NavMeshPathStatus::COMPLETE);
    EXPECT_EQ(path.Corners().size(), 2u);  // straight through where the ignored walls stand
}

TEST_F(NavMeshSurfaceTest, WholeSceneCollectionReachesBeyondItsChildren) {
    struct Case { NavCollect collect; NavMeshPathStatus toWall; };
    const Case cases[] = {{NavCollect::CHILDREN, NavMeshPathStatus::COMPLETE}, {NavCollect::SCENE, NavMeshPathStatus::PARTIAL}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.collect));
        // Without this the second case would still have the first one's section and barrier on the
        // same ground.
        scene.Clear();
        NavMeshSurface* surface = Section();
        Course(&surface->GetSceneObject());
        // Fills x 0 to 30 at z 74.5 to 75.5, leaving no way round. Taken in, it cuts the goal off
        // from the start, which gives PARTIAL and not INVALID because the start still stands on
        // the mesh.
        Box(nullptr, "Barrier", ground, {15, 1, 75}, {30, 2, 1});  // across the whole course
        surface->collect = c.collect;
        ASSERT_TRUE(surface->Build());
        EXPECT_EQ(Query({15, 0, 5}, {15, 0, 140}), c.toWall);
    }
}

TEST_F(NavMeshSurfaceTest, SolidCollidersCountTriggersDoNot) {
    NavMeshSurface* surface = Section();
    SceneObject* root = &surface->GetSceneObject();
    Course(root, true);
    Box(root, "WallLeft", ground, {12, 1, 75}, {24, 2, 1}, true);   // x in [0, 24]
    Box(root, "WallRight", ground, {28.5f, 1, 75}, {3, 2, 1}, true);  // x in [27, 30]
    SceneObject* trigger = Box(root, "Trigger", ground, {15, 1, 100}, {30, 2, 1}, true);
    trigger->Find<BoxCollider>()->isTrigger = true;
    ASSERT_TRUE(surface->Build());

    // The straight line at x = 5 runs into WallLeft, so the path has to bend through the gap
    // between 24 and 27. The trigger spans the full width at z = 100, so COMPLETE also shows that
    // it blocked nothing.
    ASSERT_EQ(Query({5, 0, 60}, {5, 0, 120}), NavMeshPathStatus::COMPLETE);
    auto atWall = CrossingX(path, 75.f);
    ASSERT_TRUE(atWall.has_value());
    EXPECT_GT(*atWall, 24.f);
    EXPECT_LT(*atWall, 27.f);
    EXPECT_TRUE(CrossingX(path, 100.f).has_value());  // through the trigger
}

TEST_F(NavMeshSurfaceTest, SurfaceAreaGoesToGeometryWithoutOne) {
    NavMeshSurface* surface = Section();
    surface->defaultArea = 3;
    SceneObject* root = &surface->GetSceneObject();
    Course(root);
    // Its top is at -0.2 + 0.2 = 0, level with the course, and it covers z 70 to 80 over the full
    // width. Where the two overlap, area 5 has to win, or the query limited to area 3 would get
    // across.
    Box(root, "Patch", ground, {15, -0.2f, 75}, {30, 0.4f, 10})->Find<NavBox>()->area = 5;
    ASSERT_TRUE(surface->Build());
    // A mask holds one bit per area: 1 << 3 = 8 admits area 3 alone, and 8 | 32 = 40 admits areas
    // 3 and 5, both of which the way to z = 140 needs.
    EXPECT_EQ(Query({15, 0, 5}, {15, 0, 50}, 1u << 3), NavMeshPathStatus::COMPLETE);
    // The course took area 3 from the surface, so nothing is in area 0 and the query finds no
    // ground to start on.
    EXPECT_EQ(Query({15, 0, 5}, {15, 0, 50}, 1u << 0), NavMeshPathStatus::INVALID);
    EXPECT_EQ(Query({15, 0, 5}, {15, 0, 140}, 1u << 3), NavMeshPathStatus::PARTIAL);  // the patch is area 5
    EXPECT_EQ(Query({15, 0, 5}, {15, 0, 140}, 1u << 3 | 1u << 5), NavMeshPathStatus::COMPLETE);
}

TEST_F(NavMeshSurfaceTest, NothingOnTheLayersGivesAWarningAndNoPaths) {
    NavMeshSurface* surface = Section();
    Box(&surface->GetSceneObject(), "Wall", wall, {15, -0.25f, 75}, {30, 0.5f, 150});
    // On a walkable layer but without any size, so it adds nothing to build from; the wall above
    // has size but the wrong layer.
    Box(&surface->GetSceneObject(), "Flat", ground, {15, 0, 75}, {0, 0, 0});
    LogCapture log;
    EXPECT_FALSE(surface->Build());
    EXPECT_TRUE(log.Contains(LogLevel::WARNING, "nothing to build")) << (log.Messages().empty() ? "" : log.Messages()[0].text);
    EXPECT_TRUE(log.Contains(LogLevel::WARNING, "no surface"));
    EXPECT_TRUE(surface->Data().IsEmpty());
    EXPECT_EQ(Query({15, 0, 5}, {15, 0, 140}), NavMeshPathStatus::INVALID);
    EXPECT_TRUE(path.Corners().empty());
    NavMeshHit hit;
    EXPECT_FALSE(NavMesh::SamplePosition({15, 0, 5}, 10.f, hit));
}

TEST_F(NavMeshSurfaceTest, NoMeshAtAllGivesInvalid) {
    // Holds only if the tests that ran before took their meshes out of the registry along with
    // their scenes.
    ASSERT_EQ(NavMesh::RegisteredCount(), 0u);
    path.MutableCorners().push_back({1, 2, 3});  // left over from an earlier query
    EXPECT_EQ(Query({0, 0, 0}, {1, 0, 1}), NavMeshPathStatus::INVALID);
    EXPECT_TRUE(path.Corners().empty());
}

TEST_F(NavMeshSurfaceTest, TornDownSectionStopsAnsweringAtOnce) {
    NavMeshSurface* old = Section("Old");
    Course(&old->GetSceneObject());
    ASSERT_TRUE(old->Build());
    ASSERT_EQ(Query({5, 0, 60}, {5, 0, 90}), NavMeshPathStatus::COMPLETE);
    ASSERT_EQ(path.Corners().size(), 2u);

    // Next warm-up: the old section goes, a new one with a wall is built in the same frame.
    SceneObject::Destroy(&old->GetSceneObject());
    // No frame has run since Destroy, so the mesh must leave the queries at once and not when the
    // object is finally freed.
    EXPECT_EQ(Query({5, 0, 60}, {5, 0, 90}), NavMeshPathStatus::INVALID);
    NavMeshSurface* next = Section("New");
    SceneObject* root = &next->GetSceneObject();
    Course(root);
    Box(root, "WallLeft", ground, {12, 1, 75}, {24, 2, 1});
    ASSERT_TRUE(next->Build());
    ASSERT_EQ(Query({5, 0, 60}, {5, 0, 90}), NavMeshPathStatus::COMPLETE);
    // A complete path from z = 60 to 90 must pass z = 75, so the optional has a value. WallLeft
    // covers x 0 to 24, which leaves only the strip beyond 24.
    EXPECT_GT(*CrossingX(path, 75.f), 24.f);

    scene.Frame(1.f / 60.f);
    EXPECT_EQ(NavMesh::RegisteredCount(), 1u);
    // Switching the surface off takes its mesh out of the queries; on again, back in.
    next->SetEnabled(false);
    EXPECT_EQ(Query({5, 0, 60}, {5, 0, 90}), NavMeshPathStatus::INVALID);
    // There is no second Build: the surface keeps its mesh while it is off.
    next->SetEnabled(true);
    EXPECT_EQ(Query({5, 0, 60}, {5, 0, 90}), NavMeshPathStatus::COMPLETE);
}

TEST_F(NavMeshSurfaceTest, NewestOverlappingSurfaceAnswers) {
    NavMeshSurface* first = Section("First");
    Course(&first->GetSceneObject());
    NavMeshSurface* second = Section("Second");
    Course(&second->GetSceneObject());
    Box(&second->GetSceneObject(), "WallLeft", ground, {12, 1, 75}, {24, 2, 1});
    ASSERT_TRUE(first->Build());
    ASSERT_TRUE(second->Build());
    ASSERT_EQ(Query({5, 0, 60}, {5, 0, 90}), NavMeshPathStatus::COMPLETE);
    // Only the second mesh has the wall, so the detour tells that it answered; the first would
    // give a straight path.
    EXPECT_GT(*CrossingX(path, 75.f), 24.f);
    // The order of Build calls decides, not the order of creation: the open course answers again,
    // with just a start and an end corner.
    ASSERT_TRUE(first->Build());  // rebuilt: now the newest
    ASSERT_EQ(Query({5, 0, 60}, {5, 0, 90}), NavMeshPathStatus::COMPLETE);
    EXPECT_EQ(path.Corners().size(), 2u);
}

TEST_F(NavMeshSurfaceTest, UnknownAgentTypeFallsBackToTheFirst) {
    NavMeshSurface* surface = Section();
    // An index beyond the agent list must not fail the build; it warns and uses agents[0].
    surface->agentTypeIndex = 7;
    Course(&surface->GetSceneObject());
    LogCapture log;
    EXPECT_TRUE(surface->Build());
    EXPECT_TRUE(log.Contains(LogLevel::WARNING, "no navigation agent type 7"));
    EXPECT_EQ(surface->Data().Settings().agentTypeName, NavSettings::Project().agents[0].agentTypeName);
}

TEST_F(NavMeshSurfaceTest, CopyTakesTheSettingsButNotTheMesh) {
    NavMeshSurface* surface = Section();
    surface->defaultArea = 2;
    Course(&surface->GetSceneObject());
    ASSERT_TRUE(surface->Build());
    NavMeshSurface copy(*surface);
    EXPECT_EQ(copy.layerMask, surface->layerMask);
    EXPECT_EQ(copy.defaultArea, 2);
    // The mesh belongs to the surface that built it, so a copy needs its own Build.
    EXPECT_TRUE(copy.Data().IsEmpty());
    EXPECT_FALSE(surface->Data().IsEmpty());
}

TEST(NavTypes, RegisteredTypesReadAndCopyTheirFields) {
    RegisterNavTypes();
    auto& registry = TypeRegistry::Instance();
    ASSERT_NE(registry.FindAsset("NavSettings"), nullptr);

    const ComponentType* surfaceType = registry.Find("NavMeshSurface");
    ASSERT_TRUE(surfaceType && surfaceType->create && surfaceType->read);
    std::unique_ptr<Component> surface = surfaceType->create();
    // The mask 6 is binary 110, layers 1 and 2. `collect` is stored as a number, with 1 read as
    // SCENE, so reordering that enum would change what existing data means.
    const Json fields = Json::parse(R"({"agentTypeIndex": 1, "layerMask": 6, "collect": 1, "defaultArea": 2})");
    std::vector<JsonError> errors;
    JsonReader reader(fields, "inline", "", nullptr, &errors);
    surfaceType->read(*surface, reader);
    EXPECT_TRUE(errors.empty());
    auto* s = dynamic_cast<NavMeshSurface*>(surface.get());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->agentTypeIndex, 1);
    EXPECT_EQ(s->layerMask, 6u);
    EXPECT_EQ(s->collect, NavCollect::SCENE);
    EXPECT_EQ(s->defaultArea, 2);

    // A template copy of a box is still a geometry source with the same shape.
    const ComponentType* boxType = registry.Find("NavBox");
    ASSERT_TRUE(boxType && boxType->clone);
    NavBox box;
    box.size = {2, 3, 4};
    box.area = 7;
    std::unique_ptr<Component> copy = boxType->clone(box);
    // Casting across from Component to NavGeometrySource works only if the clone is a real NavBox
    // and not a copy of the base part.
    auto* source = dynamic_cast<NavGeometrySource*>(copy.get());
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(static_cast<NavBox*>(copy.get())->size, Vector3(2, 3, 4));
    EXPECT_EQ(static_cast<NavBox*>(copy.get())->area, 7);
}
