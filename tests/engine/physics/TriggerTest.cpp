// Trigger reports, switching colliders (doors) off and on, and the layer matrix.
#include "PhysicsFixture.h"
#include "engine/core/Log.h"

namespace tr::test {
namespace {

using engine::Vector3;

// Steps of the recorder's events of one kind.
std::vector<int> StepsOf(const TriggerRecorder& r, const std::string& kind) {
    std::vector<int> out;
    for (const auto& e : r.events)
        if (e.kind == kind) out.push_back(e.step);
    return out;
}

TEST_F(PhysicsTest, PassingThroughATriggerReportsEnterStayExitOnBothObjects) {
    engine::SceneObject* socket = Make("socket", {0.f, 0.f, 0.f});
    AddBox(socket, {2.f, 1.f, 2.f}, true);
    TriggerRecorder* socketLog = Recorder(socket);
    engine::RigidBody* rb = Ball("racer", {-3.f, 0.f, 0.f});
    TriggerRecorder* racerLog = rb->GetSceneObject().Find<TriggerRecorder>();
    rb->SetVelocity({5.f, 0.f, 0.f});  // 0.1 per step
    Steps(70);

    for (TriggerRecorder* r : {socketLog, racerLog}) {
        SCOPED_TRACE(r == socketLog ? "socket" : "racer");
        ASSERT_EQ(r->Count("enter"), 1);
        ASSERT_EQ(r->Count("exit"), 1);
        int enter = StepsOf(*r, "enter")[0];
        int exit = StepsOf(*r, "exit")[0];
        // Staying comes every step from the entering one up to the one before the exit.
        std::vector<int> expected;
        for (int s = enter; s < exit; ++s) expected.push_back(s);
        EXPECT_EQ(StepsOf(*r, "stay"), expected);
        // 3 units of overlap (box half width 1 + radius 0.5 on each side) at 0.1 per step.
        EXPECT_NEAR(exit - enter, 30, 2);
        // Entered comes before staying within the entering step.
        EXPECT_EQ(r->events.front().kind, "enter");
    }
    EXPECT_EQ(socketLog->events.front().other, "racer");
    EXPECT_EQ(racerLog->events.front().other, "socket");
}

TEST_F(PhysicsTest, RestingInsideATriggerReportsStayingEveryStep) {
    engine::SceneObject* zone = Make("zone", {0.f, 0.f, 0.f});
    AddSphere(zone, 2.f, true);
    TriggerRecorder* log = Recorder(zone);
    Ball("racer", {0.5f, 0.f, 0.f});
    Steps(1);
    EXPECT_EQ(log->Count("enter"), 1);
    EXPECT_EQ(log->Count("stay"), 1);
    Steps(40);  // long enough for the racer to fall asleep
    EXPECT_EQ(log->Count("enter"), 1);
    EXPECT_EQ(log->Count("stay"), 41);
    EXPECT_EQ(log->Count("exit"), 0);
}

TEST_F(PhysicsTest, KinematicBodiesMeetStaticTriggers) {
    engine::SceneObject* pickup = Make("pickup", {2.f, 0.f, 0.f});
    AddSphere(pickup, 0.5f, true);
    TriggerRecorder* log = Recorder(pickup);
    engine::RigidBody* rb = Ball("racer", {0.f, 0.f, 0.f});
    rb->kinematic = true;
    rb->SetVelocity({4.f, 0.f, 0.f});
    Steps(50);
    EXPECT_EQ(log->Count("enter"), 1);
    EXPECT_EQ(log->Count("exit"), 1);
}

TEST_F(PhysicsTest, StaticCollidersDoNotReportEachOther) {
    engine::SceneObject* a = Make("a", {0.f, 0.f, 0.f});
    AddBox(a, {2.f, 1.f, 2.f}, true);
    engine::SceneObject* b = Make("b", {0.5f, 0.f, 0.f});
    AddBox(b, {2.f, 1.f, 2.f});
    engine::SceneObject* c = Make("c", {-0.5f, 0.f, 0.f});
    AddBox(c, {2.f, 1.f, 2.f}, true);
    Steps(3);
    EXPECT_TRUE(Recorder(a)->events.empty());
    EXPECT_EQ(world->TriggerPairCount(), 0u);
}

TEST_F(PhysicsTest, RebuildingAMovingTriggerDoesNotRestartTheOverlap) {
    engine::SceneObject* zone = Make("zone", {0.f, 0.f, 0.f});
    auto* box = AddBox(zone, {4.f, 1.f, 4.f}, true);
    TriggerRecorder* log = Recorder(zone);
    Ball("racer", {0.f, 0.f, 0.f});
    Steps(2);
    box->size = {5.f, 1.f, 5.f};  // fixture rebuilt at the next step
    zone->GetTransform().SetEulerAngles({0.f, 30.f, 0.f});
    Steps(2);
    EXPECT_EQ(log->Count("enter"), 1);
    EXPECT_EQ(log->Count("exit"), 0);
    EXPECT_EQ(log->Count("stay"), 4);
}

// The ways a collider can be switched off while something overlaps it; each must report the
// exit at once, exactly once, to the components that are still there to hear it.
struct SwitchOffCase {
    const char* name;
    void (*switchOff)(engine::SceneObject& zone, engine::Collider& c);
    void (*switchOn)(engine::SceneObject& zone, engine::Collider& c);
    bool zoneHearsExit;  // the switched-off object's own components are told too
};

void PrintTo(const SwitchOffCase& c, std::ostream* os) { *os << c.name; }

class TriggerSwitchOff : public PhysicsTest, public ::testing::WithParamInterface<SwitchOffCase> {};

TEST_P(TriggerSwitchOff, ReportsTheExitAtOnceAndTheEnterAgainWhenBack) {
    const SwitchOffCase& tc = GetParam();
    engine::SceneObject* zone = Make("zone", {0.f, 0.f, 0.f});
    auto* box = AddBox(zone, {2.f, 1.f, 2.f}, true);
    TriggerRecorder* zoneLog = Recorder(zone);
    engine::RigidBody* rb = Ball("racer", {0.f, 0.f, 0.f});
    TriggerRecorder* racerLog = rb->GetSceneObject().Find<TriggerRecorder>();
    Steps(3);
    ASSERT_EQ(racerLog->Count("enter"), 1);

    engine::Ref<TriggerRecorder> zoneRef(zoneLog);
    tc.switchOff(*zone, *box);
    EXPECT_EQ(racerLog->Count("exit"), 1);  // at once, not at the next step
    if (TriggerRecorder* z = zoneRef.Get()) EXPECT_EQ(z->Count("exit"), tc.zoneHearsExit ? 1 : 0);
    else EXPECT_FALSE(tc.zoneHearsExit);
    int stays = racerLog->Count("stay");
    Steps(3);
    EXPECT_EQ(racerLog->Count("exit"), 1);
    EXPECT_EQ(racerLog->Count("stay"), stays);
    EXPECT_EQ(world->TriggerPairCount(), 0u);

    if (!tc.switchOn) return;
    tc.switchOn(*zone, *box);
    Steps(1);
    EXPECT_EQ(racerLog->Count("enter"), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, TriggerSwitchOff,
    ::testing::Values(
        SwitchOffCase{"DisableComponent", [](engine::SceneObject&, engine::Collider& c) { c.SetEnabled(false); },
                      [](engine::SceneObject&, engine::Collider& c) { c.SetEnabled(true); }, true},
        SwitchOffCase{"DeactivateObject", [](engine::SceneObject& o, engine::Collider&) { o.SetActive(false); },
                      [](engine::SceneObject& o, engine::Collider&) { o.SetActive(true); }, false},
        SwitchOffCase{"DestroyComponent",
                      [](engine::SceneObject&, engine::Collider& c) {
                          engine::SceneObject::Destroy(&c);
                          c.GetScene()->FlushDestroyed();
                      },
                      nullptr, true},
        SwitchOffCase{"DestroyObject",
                      [](engine::SceneObject& o, engine::Collider&) {
                          engine::Scene* s = o.GetScene();
                          engine::SceneObject::Destroy(&o);
                          s->FlushDestroyed();
                      },
                      nullptr, false}),
    [](const auto& param) { return std::string(param.param.name); });

// Destroyed from inside a trigger callback: more physics steps may run in the same frame before
// the object is deleted; none of them may report it, and its exit comes before the deletion.
class DestroyOnEnter : public engine::Component {
protected:
    void OnTriggerEntered(engine::Collider& other) override { engine::SceneObject::Destroy(&other.GetSceneObject()); }
};

TEST_F(PhysicsTest, ObjectDestroyedInACallbackIsReportedGoneBeforeItIsDeleted) {
    engine::SceneObject* zone = Make("zone", {0.f, 0.f, 0.f});
    AddBox(zone, {2.f, 1.f, 2.f}, true);
    zone->AddComponent<DestroyOnEnter>();
    TriggerRecorder* zoneLog = Recorder(zone);
    Ball("pickup-taker", {0.f, 0.f, 0.f});
    ++step;
    scene.Frame(STEP * 3);  // three physics steps in one frame
    EXPECT_EQ(zoneLog->Count("enter"), 1);
    EXPECT_EQ(zoneLog->Count("exit"), 1);
    EXPECT_EQ(zoneLog->Count("stay"), 0);  // the entering step's staying is no longer due
    EXPECT_EQ(world->ColliderCount(), 1u);
    EXPECT_EQ(world->BodyCount(), 0u);
}

TEST_F(PhysicsTest, DisabledDoorStopsBlockingAndReEnabledBlocksAgain) {
    engine::SceneObject* door = Make("door", {0.f, 0.f, 3.f}, engine::Layers::NameToLayer("Door"));
    auto* box = AddBox(door, {6.f, 2.f, 0.5f});
    engine::RigidBody* rb = Ball("racer", {0.f, 0.f, 0.f});
    rb->SetVelocity({0.f, 0.f, 4.f});
    Steps(50);
    EXPECT_LT(rb->GetTransform().Position().z, 2.6f);  // held by the door

    box->SetEnabled(false);  // the door opens
    EXPECT_EQ(box->FixtureCount(), 0);
    rb->SetVelocity({0.f, 0.f, 4.f});
    Steps(50);
    EXPECT_GT(rb->GetTransform().Position().z, 5.f);

    box->SetEnabled(true);  // and closes behind: coming back, the racer is held on the far side
    rb->SetVelocity({0.f, 0.f, -4.f});
    Steps(50);
    EXPECT_GT(rb->GetTransform().Position().z, 3.4f);
}

// Layer matrix: which pairs meet.
constexpr const char* SMALL_LAYERS = R"({
  "layers": ["Default", "Racer", "Wall", "Ghost", ""],
  "collisions": { "Racer": ["Racer", "Wall"] }
})";

struct LayerCase {
    const char* bodyLayer;
    const char* otherLayer;
    bool meets;
};

void PrintTo(const LayerCase& c, std::ostream* os) { *os << c.bodyLayer << " vs " << c.otherLayer; }

class LayerMatrix : public PhysicsTest, public ::testing::WithParamInterface<LayerCase> {};

TEST_P(LayerMatrix, DecidesBlockingAndTriggerReports) {
    ASSERT_TRUE(engine::Layers::LoadFromText(SMALL_LAYERS, "test-layers.json"));
    const LayerCase& tc = GetParam();
    int bodyLayer = engine::Layers::NameToLayer(tc.bodyLayer);
    int otherLayer = engine::Layers::NameToLayer(tc.otherLayer);
    EXPECT_EQ(engine::Layers::Collide(bodyLayer, otherLayer), tc.meets);
    EXPECT_EQ(engine::Layers::Collide(otherLayer, bodyLayer), tc.meets);

    engine::SceneObject* wall = Make("wall", {0.f, 0.f, 3.f}, otherLayer);
    AddBox(wall, {6.f, 2.f, 0.5f});
    engine::SceneObject* zone = Make("zone", {0.f, 0.f, -3.f}, otherLayer);
    AddBox(zone, {6.f, 2.f, 0.5f}, true);
    engine::RigidBody* walker = Ball("walker", {0.f, 0.f, 0.f}, bodyLayer);
    engine::RigidBody* seeker = Ball("seeker", {0.f, 0.f, -3.f}, bodyLayer);  // starts inside the zone
    walker->SetVelocity({0.f, 0.f, 4.f});
    seeker->SetVelocity({-5.f, 0.f, 0.f});
    Steps(50);
    EXPECT_EQ(walker->GetTransform().Position().z < 2.6f, tc.meets);
    EXPECT_EQ(Recorder(&seeker->GetSceneObject())->Count("enter"), tc.meets ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Pairs, LayerMatrix,
                         ::testing::Values(LayerCase{"Racer", "Wall", true}, LayerCase{"Racer", "Racer", true},
                                           LayerCase{"Racer", "Ghost", false}, LayerCase{"Racer", "Default", false},
                                           LayerCase{"Default", "Wall", false}),
                         [](const auto& param) {
                             return std::string(param.param.bodyLayer) + "_" + param.param.otherLayer;
                         });

}  // namespace
}  // namespace tr::test
