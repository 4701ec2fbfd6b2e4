// The stand-alone Verlet ropes: creation and what reaches the renderer's material, the sub-step
// accumulator, the constraints, box collisions through a fake overlap query, MyRope and its
// line, the bunting's flags, the ruler.
#include <gtest/gtest.h>

#include "Rope/MyRope.h"
#include "Rope/MyRopeGraphics.h"
#include "Rope/Rope.h"
#include "Rope/RopeTypes.h"
#include "BuntingKit.h"
#include "Rope/Ruler.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Shader.h"

namespace {

using engine::Vector3;
using engine::Vector4;

// Makes a rope (drawn by a rope renderer on its object) inactive first so its fields can be set
// before its creation hook runs.
Rope::Rope* MakeRope(engine::Scene& scene, int nodes, float distance, const Vector3& at, bool drawn = true) {
    auto* obj = scene.CreateObject("Rope");
    obj->SetActive(false);
    obj->GetTransform().SetPosition(at);
    if (drawn) obj->AddComponent<engine::VerletRopeRenderer>();
    auto* rope = obj->AddComponent<Rope::Rope>();
    // origin stays null, so node 0 is laid at the object's position and nothing holds it there
    // afterwards. A test that needs a held end sets origin itself.
    rope->totalNodes = nodes;
    rope->nodeDistance = distance;
    rope->SetOverlapQuery([](const Vector3&, float, Rope::OverlapHit*, int) { return 0; });
    return rope;
}

// The points the rope's material holds for the shader, as positions.
std::vector<Vector3> MaterialPoints(const Rope::Rope& rope) {
    std::vector<Vector3> out;
    // The renderer pointer is followed unchecked, so the rope must be one made with drawn = true.
    // Above 256 nodes the material holds only the first 256, and this list is shorter than
    // NodePositions().
    for (const Vector4& p : rope.Renderer()->SharedMaterial()->GetVectorArray(engine::shaders::ROPE_POINTS))
        out.emplace_back(p);
    return out;
}
std::vector<Vector3> NodePositions(const Rope::Rope& rope) {
    std::vector<Vector3> out;
    for (const auto& n : rope.Nodes()) out.push_back(n.position);
    return out;
}

TEST(VerletRope, CreationHangsTheNodesAndHandsTheRendererItsMeshAndWidth) {
    Rope::RegisterRopeTypes();
    engine::Scene scene;
    Rope::Rope* rope = MakeRope(scene, 5, 0.5f, {1.f, 3.f, 2.f});
    rope->drawWidth = 0.04f;
    rope->GetSceneObject().SetActive(true);

    ASSERT_EQ(rope->Nodes().size(), 5u);
    for (int i = 0; i < 5; ++i) {
        const auto& n = rope->Nodes()[static_cast<size_t>(i)];
        EXPECT_EQ(n.position, Vector3(1.f, 3.f - 0.5f * static_cast<float>(i), 2.f));
        // A Verlet node stores no velocity; it is the difference between these two positions, so
        // equal ones mean a start at rest.
        EXPECT_EQ(n.oldPosition, n.position);
        EXPECT_EQ(rope->RenderPositions()[static_cast<size_t>(i)], Vector4(n.position, 1.f));
    }
    engine::VerletRopeRenderer* renderer = rope->Renderer();
    ASSERT_NE(renderer, nullptr);
    const engine::Material* m = renderer->SharedMaterial();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->shader, engine::ShaderKind::VERLET_ROPE);
    EXPECT_EQ(m->GetFloat(engine::shaders::ROPE_WIDTH), 0.04f);
    EXPECT_EQ(m->GetFloat(engine::shaders::ROPE_POINT_COUNT), 5.f);
    EXPECT_EQ(MaterialPoints(*rope), NodePositions(*rope));  // drawn where it hangs from the start
    const engine::Mesh& mesh = *renderer->DrawnMesh();
    // A node owns 8 vertices and 12 indices, so 5 nodes need 40 and 60. The vertices all sit at
    // zero: the mesh gives only the connections, and the shape comes from the material's points.
    EXPECT_EQ(mesh.Vertices().size(), 40u);
    for (const auto& v : mesh.Vertices()) EXPECT_EQ(v.position, Vector3(0.f));
    ASSERT_EQ(mesh.Indices().size(), 60u);
    // Node 1 begins at index 1 * 12 = 12 and vertex 1 * 8 = 8. Its four triangles form two
    // separate pairs, over vertices 8 to 11 and 12 to 15.
    const std::vector<std::uint32_t> node1(mesh.Indices().begin() + 12, mesh.Indices().begin() + 24);
    EXPECT_EQ(node1, (std::vector<std::uint32_t>{8, 9, 10, 8, 11, 9, 12, 15, 14, 12, 13, 15}));
}

TEST(VerletRope, WithoutARendererItWarnsAndStillSimulates) {
    engine::Scene scene;
    Rope::Rope* rope = MakeRope(scene, 4, 0.1f, {0.f, 2.f, 0.f}, false);
    engine::LogCapture log;
    rope->GetSceneObject().SetActive(true);
    EXPECT_EQ(log.Count(engine::LogLevel::WARNING, "no VerletRopeRenderer"), 1);
    // Moving the old position back by 0.01 gives the node a speed of +0.01 in x per sub-step, so
    // an x above 0 shows that it was integrated.
    rope->Nodes()[3].oldPosition.x -= 0.01f;
    scene.Frame(0.02f);
    EXPECT_EQ(rope->Renderer(), nullptr);
    EXPECT_GT(rope->Nodes()[3].position.x, 0.f);
}

TEST(VerletRope, TooManyNodesLogsOnceAndStillSimulatesAll) {
    engine::Scene scene;
    Rope::Rope* rope = MakeRope(scene, 300, 0.1f, {0.f, 40.f, 0.f});
    engine::LogCapture log;
    rope->GetSceneObject().SetActive(true);
    EXPECT_EQ(log.Count(engine::LogLevel::ERROR,
                        "Total nodes is more than MAX_RENDER_POINTS, so won't be able to render the entire rope."),
              1);
    rope->Nodes()[299].oldPosition.x -= 0.01f;  // give the last node a push
    scene.Frame(0.02f);
    scene.Frame(0.02f);
    EXPECT_EQ(log.Count(engine::LogLevel::ERROR), 1);
    ASSERT_EQ(rope->Nodes().size(), 300u);
    EXPECT_GT(rope->Nodes()[299].position.x, 0.f);
    EXPECT_EQ(rope->RenderPositions().size(), 300u);
    // The shader takes the first 256.
    EXPECT_EQ(rope->Renderer()->SharedMaterial()->GetVectorArray(engine::shaders::ROPE_POINTS).size(), 256u);
    EXPECT_EQ(rope->Renderer()->DrawnMesh()->Vertices().size(), 256u * 8u);
}

// frames and subSteps are read with the same index and must have the same length. subSteps[i] is
// what frame i runs alone, not a running total.
struct AccumulatorCase {
    const char* name;
    std::vector<float> frames;
    std::vector<int> subSteps;  // expected per frame (a range for the capped frame: [lo, hi])
};

class VerletRopeAccumulator : public ::testing::TestWithParam<AccumulatorCase> {};

TEST_P(VerletRopeAccumulator, RunsFixedSubStepsCappedAtMaxStep) {
    engine::Scene scene;
    Rope::Rope* rope = MakeRope(scene, 10, 0.1f, {0.f, 5.f, 0.f});
    rope->GetSceneObject().SetActive(true);
    const AccumulatorCase& c = GetParam();
    for (size_t i = 0; i < c.frames.size(); ++i) {
        // A frame adds its time to the accumulator, which is then spent in steps of 0.01. In
        // RemainderCarries, 0.025 gives 2 sub-steps and leaves 0.005; the next 0.025 makes 0.03
        // and gives 3; the last 0.005 is too short for one.
        scene.Frame(c.frames[i]);
        const int want = c.subSteps[i];
        // Float accumulation may leave the last sub-step of a full accumulator for the next frame.
        EXPECT_LE(rope->LastFrameSubSteps(), want) << "frame " << i;
        EXPECT_GE(rope->LastFrameSubSteps(), want == 10 ? 9 : want) << "frame " << i;
    }
}

// Without the cap, LongFrameCapped would run 50 sub-steps for its 0.5. ShortFrames gathers 0.004,
// 0.008 and 0.012, and only the third sum reaches a step of 0.01.
INSTANTIATE_TEST_SUITE_P(Cases, VerletRopeAccumulator,
                         ::testing::Values(AccumulatorCase{"LongFrameCapped", {0.5f}, {10}},
                                           AccumulatorCase{"RemainderCarries", {0.025f, 0.025f, 0.005f}, {2, 3, 0}},
                                           AccumulatorCase{"ShortFrames", {0.004f, 0.004f, 0.004f}, {0, 0, 1}}),
                         [](const auto& tp) { return std::string(tp.param.name); });

TEST(VerletRope, StepTimeOfZeroIsReportedNotLooped) {
    engine::Scene scene;
    Rope::Rope* rope = MakeRope(scene, 4, 0.1f, {});
    // A step of zero takes nothing out of the accumulator, so a loop that runs until less than a
    // step is left would never end.
    rope->stepTime = 0.f;
    rope->GetSceneObject().SetActive(true);
    // Opened after creation, so it counts the messages of the two frames only: one error, not one
    // per frame.
    engine::LogCapture log;
    scene.Frame(0.1f);
    scene.Frame(0.1f);
    EXPECT_EQ(log.Count(engine::LogLevel::ERROR, "stepTime"), 1);
    EXPECT_EQ(rope->LastFrameSubSteps(), 0);
}

TEST(VerletRope, DistanceConstraintsPinNodeZeroAndSkipCoincidentNodes) {
    engine::Scene scene;
    Rope::Rope* rope = MakeRope(scene, 3, 1.f, {});
    auto* originObj = scene.CreateObject("Origin");
    originObj->GetTransform().SetPosition({0.f, 10.f, 0.f});
    rope->GetSceneObject().SetActive(true);
    auto& n = rope->Nodes();

    // Without an origin: nodes 0 and 1 coincide and stay; 1 and 2 are 3 apart and meet at 1.
    n[0].position = n[1].position = {5.f, 0.f, 0.f};
    n[2].position = {8.f, 0.f, 0.f};
    // Pairs are solved from node 0 on. Nodes 0 and 1 have no distance between them, so there is no
    // direction to push in and normalising would divide by zero. Nodes 1 and 2 are 3 apart with a
    // rest length of 1; each takes half of the error of 2, so 5 becomes 6 and 8 becomes 7.
    rope->ApplyDistanceConstraints();
    EXPECT_EQ(n[0].position, Vector3(5.f, 0.f, 0.f));
    EXPECT_EQ(n[1].position, Vector3(6.f, 0.f, 0.f));
    EXPECT_EQ(n[2].position, Vector3(7.f, 0.f, 0.f));

    // With an origin: node 0 is put there first, then shares the correction with node 1.
    rope->origin = &originObj->GetTransform();
    n[0].position = {0.f, 0.f, 0.f};
    n[1].position = {0.f, 7.f, 0.f};  // 3 below the origin, rest distance 1: each moves 1
    // Node 0 goes to y = 10, then half of the error of 2 brings it down to 9; the pass does not
    // put it back on the origin. Node 1 reaches 8 but is moved again by its pair with node 2, so
    // its final place is not simply 8.
    rope->ApplyDistanceConstraints();
    EXPECT_NEAR(glm::length(n[0].position - Vector3(0.f, 9.f, 0.f)), 0.f, 1e-5f);
}

TEST(VerletRope, IntegrationUsesTheSquaredStep) {
    engine::Scene scene;
    Rope::Rope* rope = MakeRope(scene, 1, 0.1f, {0.f, 5.f, 0.f});
    rope->gravity = {0.f, -10.f, 0.f};
    rope->GetSceneObject().SetActive(true);
    auto& node = rope->Nodes()[0];
    node.oldPosition = {-0.1f, 5.f, 0.f};  // moving +x by 0.1 per step
    // In x, 0 + (0 - (-0.1)) = 0.1, with no damping. In y, 5 - 10 * 0.1 * 0.1 = 4.9; scaling
    // gravity by the step only once would give 4. The position before the step becomes the old
    // one.
    rope->Integrate(0.1f);
    EXPECT_NEAR(node.position.x, 0.1f, 1e-6f);
    EXPECT_NEAR(node.position.y, 5.f - 10.f * 0.01f, 1e-6f);
    EXPECT_EQ(node.oldPosition, Vector3(0.f, 5.f, 0.f));
}

// A fake world: a box (id 7) around x in [-1, 1], y in [-1, 1] and a sphere (id 9) everywhere.
int BoxAndSphere(const Vector3& c, float, Rope::OverlapHit* out, int capacity) {
    // Both writes check capacity, so the count returned is what was really written. The radius is
    // ignored; instead the box is reported up to 1.5 in x, wider than its own 1, so a node can be
    // reported without being inside.
    int n = 0;
    if (n < capacity) out[n++] = Rope::OverlapHit{9, false, {}, {}, engine::Matrix4(1.f)};
    if (std::fabs(c.x) <= 1.5f && n < capacity) {
        // Box centred at world (0, 0, 0) with its collider placed at x = 10: local centre -10.
        engine::Matrix4 toLocal = glm::translate(engine::Matrix4(1.f), Vector3(10.f, 0.f, 0.f));
        // toLocal adds 10 to x, so world x = 0 lands on local 10, the centre given here. World 1.2
        // becomes 11.2, outside the half size of 1.
        out[n++] = Rope::OverlapHit{7, true, {10.f, 0.f, 0.f}, {2.f, 2.f, 2.f}, toLocal};
    }
    return n;
}

TEST(VerletRope, NodesInsideABoxAreSetToHeightZero) {
    engine::Scene scene;
    Rope::Rope* rope = MakeRope(scene, 4, 0.1f, {});
    rope->SetOverlapQuery(BoxAndSphere);
    rope->GetSceneObject().SetActive(true);
    auto& n = rope->Nodes();
    n[0].position = {0.f, 0.5f, 0.f};   // inside the box
    n[1].position = {1.2f, 0.5f, 0.f};  // gathered but outside the box
    n[2].position = {5.f, 0.5f, 0.f};   // far away
    n[3].position = {-0.9f, -0.9f, 0.9f};  // inside, below zero
    // Called directly, so no physics step moves the nodes first. Nodes 0, 1 and 3 lie within 1.5
    // in x and are gathered under box 7, sharing one entry because the id is the same; node 2 gets
    // only the sphere, which is dropped.
    rope->SnapshotCollisions();
    ASSERT_EQ(rope->CollisionCount(), 1);  // the sphere is no box
    EXPECT_EQ(rope->Collision(0).id, 7);
    EXPECT_EQ(rope->Collision(0).numCollisions, 3);
    EXPECT_FALSE(rope->SnapshotPending());
    // Now the gathered nodes are tested against the box itself. Those inside go to y = 0, from
    // above (0.5) as from below (-0.9), and not to the box's top at y = 1.
    rope->AdjustCollisions();
    EXPECT_EQ(n[0].position.y, 0.f);
    EXPECT_EQ(n[1].position.y, 0.5f);
    EXPECT_EQ(n[2].position.y, 0.5f);
    EXPECT_EQ(n[3].position.y, 0.f);
}

TEST(VerletRope, MoreThanThirtyTwoBoxesKeepTheFirstAndSnapshotAgain) {
    engine::Scene scene;
    Rope::Rope* rope = MakeRope(scene, 40, 0.1f, {});
    rope->gravity = Vector3(0.f);  // the nodes keep their heights, so their boxes stay apart
    int queries = 0;
    // Node i hangs at y = -0.1 * i, so the rounding gives back i and the 40 nodes report ids 100
    // to 139.
    rope->SetOverlapQuery([&](const Vector3& c, float, Rope::OverlapHit* out, int) {
        ++queries;
        // Every node touches its own box, numbered by height (flat boxes that move no node).
        out[0] = Rope::OverlapHit{100 + static_cast<int>(std::lround(-c.y * 10.f)), true, {}, {0.f, 0.f, 0.f},
                                  engine::Matrix4(1.f)};
        return 1;
    });
    rope->GetSceneObject().SetActive(true);
    scene.Frame(0.02f);  // a physics step asks for a snapshot; the next frame takes it
    scene.Frame(0.02f);
    EXPECT_EQ(rope->CollisionCount(), Rope::Rope::MAX_ROPE_COLLISIONS);
    EXPECT_EQ(rope->Collision(0).id, 100);
    // The table is full with 8 boxes left out, so the request for a snapshot stays standing,
    // unlike in the test above where everything fitted.
    EXPECT_TRUE(rope->SnapshotPending());
    const int before = queries;
    rope->SnapshotCollisions();
    EXPECT_GT(queries, before);
    EXPECT_EQ(rope->CollisionCount(), Rope::Rope::MAX_ROPE_COLLISIONS);
}

TEST(VerletRope, OriginHoldsNodeZeroAndTheMaterialsPointsFollowTheNodes) {
    engine::Scene scene;
    auto* originObj = scene.CreateObject("Origin");
    originObj->GetTransform().SetPosition({2.f, 6.f, 0.f});
    Rope::Rope* rope = MakeRope(scene, 20, 0.1f, {2.f, 6.f, 0.f});
    rope->origin = &originObj->GetTransform();
    rope->GetSceneObject().SetActive(true);
    for (int i = 0; i < 30; ++i) scene.Frame(1.f / 60.f);
    originObj->GetTransform().SetPosition({3.f, 6.f, 0.f});
    for (int i = 0; i < 30; ++i) scene.Frame(1.f / 60.f);
    const auto& n = rope->Nodes();
    // Node 0 is put on the origin before the constraints, which then move it by half of its error
    // with node 1. It ends near the origin, not exactly on it.
    EXPECT_LT(glm::length(n[0].position - Vector3(3.f, 6.f, 0.f)), 0.05f);
    // Compared exactly, so the points must be handed over after the frame's last sub-step; doing
    // it earlier would draw the rope late.
    EXPECT_EQ(MaterialPoints(*rope), NodePositions(*rope));
}

TEST(VerletRopeMyRope, HangsBetweenItsEndsAboveTheGround) {
    engine::Scene scene;
    auto* a = scene.CreateObject("A");
    a->GetTransform().SetPosition({0.f, 1.f, 0.f});
    auto* b = scene.CreateObject("B");
    b->GetTransform().SetPosition({3.f, 1.f, 0.f});
    auto* obj = scene.CreateObject("MyRope");
    obj->SetActive(false);
    auto* rope = obj->AddComponent<Rope::MyRope>();
    rope->origin = &a->GetTransform();
    rope->end = &b->GetTransform();
    rope->nbNodes = 50;
    rope->gravity = {0.f, -10.f, 0.f};
    auto* line = obj->AddComponent<engine::LineRenderer>();
    auto* graphics = obj->AddComponent<Rope::MyRopeGraphics>();
    graphics->SetRope(rope);
    graphics->SetLine(line);
    obj->SetActive(true);
    ASSERT_EQ(rope->nodes.size(), 50u);
    // Unlike Rope, MyRope starts with all nodes heaped on its origin, and the simulation spreads
    // them towards the other end.
    for (const auto& n : rope->nodes) EXPECT_EQ(n.position, Vector3(0.f, 1.f, 0.f));

    for (int i = 0; i < 100; ++i) scene.Frame(0.02f);
    const auto& n = rope->nodes;
    EXPECT_LT(glm::length(n.front().position - a->GetTransform().Position()), 0.1f);
    EXPECT_LT(glm::length(n.back().position - b->GetTransform().Position()), 0.1f);
    for (const auto& node : n) EXPECT_GE(node.position.y, 0.f);
    EXPECT_EQ(n[25].position.y, 0.f);  // 4.9 units of rope over a 3-unit gap sag onto the ground
    ASSERT_EQ(line->PositionCount(), 50);
    for (size_t i = 0; i < n.size(); ++i) EXPECT_EQ(line->GetPosition(static_cast<int>(i)), n[i].position);

    // Without a rope the line is emptied at the next frame; otherwise the last shape would stay on
    // screen.
    graphics->SetRope(nullptr);
    scene.Frame(0.02f);
    EXPECT_EQ(line->PositionCount(), 0);
}

TEST(VerletRopeMyRope, GravityIsScaledOnceByTheStep) {
    engine::Scene scene;
    auto* obj = scene.CreateObject("MyRope");
    obj->SetActive(false);
    obj->GetTransform().SetPosition({0.f, 5.f, 0.f});
    auto* rope = obj->AddComponent<Rope::MyRope>();
    rope->nbNodes = 1;
    rope->gravity = {0.f, -10.f, 0.f};
    engine::LogCapture log;
    obj->SetActive(true);
    EXPECT_TRUE(log.Contains(engine::LogLevel::WARNING, "no origin"));
    // This gravity is multiplied by the step once, 5 - 10 * 0.02 = 4.8, while Rope::Integrate
    // squares the step and would give 4.996. The same gravity value therefore acts differently on
    // the two ropes.
    rope->Simulate(0.02f);
    EXPECT_NEAR(rope->nodes[0].position.y, 5.f - 10.f * 0.02f, 1e-6f);
}

TEST(VerletRopeBunting, FlagsHangFromEveryNthInnerNodeInTurnsOfColourAndRideTheirNodes) {
    // Copies are made through the registry: the flag's types must be known to it.
    engine::RegisterRenderTypes();
    Rope::RegisterRopeTypes();
    engine::Scene scene;
    ropetest::BuntingKit kit(scene, 2.f, 4.f, 9, 0.55f);
    Rope::RopeBunting* bunting = kit.AddFlags(2, [](const Vector3&, float, Rope::OverlapHit*, int) { return 0; });
    const Rope::MyRope* garland = kit.garland;
    const engine::Color red(1, 0, 0), blue(0, 0, 1);
    // Set before Hang(), since the flags are made and coloured when the object is switched on. The
    // colours repeat in turn, so the third flag is red again.
    bunting->colors = {red, blue};
    kit.Hang();

    ASSERT_EQ(bunting->FlagCount(), 3);  // nodes 2, 4, 6: the held ends 0 and 8 stay bare
    const engine::Color expected[] = {red, blue, red};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(bunting->FlagNode(i), 2 * (i + 1));
        EXPECT_EQ(bunting->Flag(i)->Find<engine::VerletRopeRenderer>()->tint, expected[i]) << i;
        EXPECT_EQ(&bunting->Flag(i)->GetTransform().Parent()->GetSceneObject(), kit.object);
    }
    for (int i = 0; i < 120; ++i) scene.Frame(0.02f);
    for (int i = 0; i < 3; ++i) {
        const Vector3 node = garland->nodes[static_cast<size_t>(bunting->FlagNode(i))].position;
        const Rope::Rope* hung = bunting->Flag(i)->Find<Rope::Rope>();
        // An exact match, so the flag's object must be placed after the garland has moved in the
        // same frame. The flag's own node 0 only follows that object through its constraints,
        // hence the tolerance on the next check.
        EXPECT_EQ(bunting->Flag(i)->GetTransform().Position(), node);
        EXPECT_LT(glm::length(hung->Nodes()[0].position - node), 0.05f) << "flag " << i << " hangs from its node";
        EXPECT_LT(hung->Nodes()[2].position.y, hung->Nodes()[0].position.y) << "and hangs down";
    }
    EXPECT_LT(garland->nodes[4].position.y, 3.5f);  // the garland sags between its posts
}

TEST(VerletRopeRuler, ResetFirstPositionSetsOnlyTheFirstEntry) {
    engine::Scene scene;
    auto* obj = scene.CreateObject("Ruler");
    obj->GetTransform().SetPosition({1.f, 2.f, 3.f});
    auto* ruler = obj->AddComponent<Rope::Ruler>();
    EXPECT_EQ(ruler->totalLength, 7.f);
    ruler->ResetFirstPosition();
    EXPECT_EQ(ruler->positions, (std::vector<Vector3>{{1.f, 2.f, 3.f}}));
    ruler->positions = {{0, 0, 0}, {5, 5, 5}};
    obj->GetTransform().SetPosition({-1.f, 0.f, 0.f});
    // With entries present only index 0 is overwritten; on the empty list above, the call had to
    // add it.
    ruler->ResetFirstPosition();
    EXPECT_EQ(ruler->positions, (std::vector<Vector3>{{-1.f, 0.f, 0.f}, {5.f, 5.f, 5.f}}));
}

}  // namespace
