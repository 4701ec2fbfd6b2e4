// cable_look OUT_DIR [BLUEPRINT.json]: lays cables the way a race does (slack on the ground, hanging
// between two raised points, pulled taut by a walking racer, caught on a wall and a closed door),
// lets them settle, prints the measures of their shape and writes one PNG per case, drawn
// off-screen from above and from the side. Used to tune the cable blueprint and the solver; needs no
// display. Without a blueprint file it uses the one in the pack (assets/ropes/cable.json).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/Registration.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Renderer.h"
#include "engine/rope/ColliderWrapper.h"
#include "engine/rope/LumoTypes.h"
#include "engine/rope/RigidBodyWrapper.h"
#include "engine/rope/Rope.h"
#include "engine/rope/RopeBlueprint.h"
#include "engine/rope/RopeCursor.h"
#include "engine/rope/Solver.h"

using namespace engine;

namespace {

constexpr float DT = 0.02f;

// Walks a body at a set velocity each physics step, as the racers' walker does.
class Walker : public Component {
public:
    lumo::RigidBodyWrapper* body = nullptr;
    Vector3 velocity{0.f};

protected:
    void OnPhysicsStep() override {
        if (body) body->AddVelocityChange(velocity - body->Velocity(), Vector3(0.f));
    }
};

// Grows its rope's rest length towards `target` at `speed`, as a racer unwinds its cable.
class Unwinder : public Component {
public:
    float target = 0.f;
    float speed = 10.f;  // world units per second

protected:
    void OnFrame() override {
        const auto* rope = GetSceneObject().Find<lumo::Rope>();
        auto* cursor = GetSceneObject().Find<lumo::RopeCursor>();
        if (!rope || !cursor || rope->RestLength() >= target) return;
        cursor->ChangeLength(std::min(target, rope->RestLength() + speed * DT));
    }
};

struct Shape {
    float maxBend = 0.f;      // degrees between consecutive segments (slivers left out)
    float length = 0.f;       // current length
    float rest = 0.f;
    float chord = 0.f;        // distance between the ends
    float sag = 0.f;          // deepest point below the straight line between the ends
    float offLine = 0.f;      // farthest point from that line
};

Shape Measure(const lumo::Rope& rope) {
    Shape s;
    const auto& el = rope.Elements();
    std::vector<Vector3> p;
    for (int i : el) p.push_back(rope.ParticleWorldPosition(i));
    s.length = rope.CalculateLength();
    s.rest = rope.RestLength();
    const Vector3 a = p.front(), b = p.back();
    s.chord = glm::length(b - a);
    for (size_t k = 1; k + 1 < p.size(); ++k) {
        const Vector3 u = p[k] - p[k - 1], v = p[k + 1] - p[k];
        // The cursor's own segment may be a sliver; a corner on it is no kink anyone sees.
        const float shortest = 0.5f * rope.InterParticleDistance();
        if (glm::length(u) < shortest || glm::length(v) < shortest) continue;
        const float c = glm::clamp(glm::dot(u, v) / (glm::length(u) * glm::length(v)), -1.f, 1.f);
        s.maxBend = std::max(s.maxBend, glm::degrees(std::acos(c)));
    }
    for (const Vector3& q : p) {
        const float t = s.chord > 1e-6f ? glm::clamp(glm::dot(q - a, b - a) / (s.chord * s.chord), 0.f, 1.f) : 0.f;
        const Vector3 onLine = a + (b - a) * t;
        s.sag = std::max(s.sag, onLine.y - q.y);
        s.offLine = std::max(s.offLine, glm::length(q - onLine));
    }
    return s;
}

struct Look {
    std::string name;
    Vector3 eye, target;
    std::function<lumo::Rope*(Scene&, lumo::Solver&, const lumo::RopeBlueprint&)> build;
    float seconds = 6.f;
};

lumo::Rope* MakeRope(Scene& scene, lumo::Solver& solver, const lumo::RopeBlueprint& base, const Vector3& from,
                     const Vector3& to, lumo::ColliderWrapper* first, lumo::ColliderWrapper* last, float length,
                     std::vector<std::unique_ptr<lumo::RopeBlueprint>>& keep) {
    auto bp = std::make_unique<lumo::RopeBlueprint>(base);
    const Vector3 dir = glm::normalize(to - from);
    bp->path.Clear();
    bp->path.AddControlPoint(from, -dir, dir, {0, 1, 0}, 0.1f, 0.1f, 1.f, lumo::DEFAULT_FILTER, {}, "0");
    bp->path.AddControlPoint(to, -dir, dir, {0, 1, 0}, 0.1f, 0.1f, 1.f, lumo::DEFAULT_FILTER, {}, "1");
    bp->path.FlushEvents();
    bp->GenerateImmediate();
    SceneObject* o = scene.CreateObject("Cable", &solver.GetTransform());
    auto* rope = o->AddComponent<lumo::Rope>();
    o->AddComponent<lumo::RopeCursor>();
    rope->SetBlueprint(bp.get());
    lumo::PinBatch batch;
    const auto& idx = rope->SolverIndices();
    batch.AddPin(idx[0], first, Vector3(0.f), {1, 0, 0, 0}, 0.f, 0.f, INFINITY);
    batch.AddPin(idx[static_cast<size_t>(rope->ParticleCount() - 1)], last, Vector3(0.f), {1, 0, 0, 0}, 0.f, 0.f, INFINITY);
    batch.SetActiveCount(2);
    rope->GetPinConstraints().AddBatch(std::move(batch));
    rope->SetConstraintsDirty();
    if (length > 0.f) o->AddComponent<Unwinder>()->target = length;
    keep.push_back(std::move(bp));
    return rope;
}

lumo::ColliderWrapper* Point(Scene& scene, const Vector3& at) {
    SceneObject* o = scene.CreateObject("Point");
    o->GetTransform().SetPosition(at);
    return o->AddComponent<lumo::ColliderWrapper>();
}

struct Racer {
    lumo::ColliderWrapper* collider;
    Walker* walker;
};
Racer MakeRacer(Scene& scene, const Vector3& at) {
    SceneObject* o = scene.CreateObject("Racer");
    o->GetTransform().SetPosition(at);
    auto* rb = o->AddComponent<RigidBody>();
    rb->fixedRotation = true;
    rb->linearDamping = 4.f;
    auto* capsule = o->AddComponent<CapsuleCollider>();
    capsule->radius = 0.35f;
    capsule->height = 1.6f;
    capsule->center = {0.f, 0.8f, 0.f};
    auto* body = o->AddComponent<lumo::RigidBodyWrapper>();
    auto* wrapper = o->AddComponent<lumo::ColliderWrapper>();
    wrapper->filter = lumo::MakeFilter(2, 0xFFFE);  // the cable is pinned at its feet
    auto* walker = o->AddComponent<Walker>();
    walker->body = body;
    return {wrapper, walker};
}

Mesh Primitive(PrimitiveShape shape) {
    Mesh mesh;
    MeshPrimitive part;
    part.shape = shape;
    mesh.primitives = {part};
    std::string error;
    mesh.Build(error);
    return mesh;
}

void Wall(Scene& scene, const Vector3& at, const Vector3& size) {
    SceneObject* o = scene.CreateObject("Wall");
    o->GetTransform().SetPosition(at);
    o->AddComponent<BoxCollider>()->size = size;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: cable_look OUT_DIR [BLUEPRINT.json]\n");
        return 2;
    }
    const std::string out = argv[1];
    const std::string bpPath = argc > 2 ? argv[2] : std::string(TR_SOURCE_DIR) + "/assets/ropes/cable.json";
    RegisterAssetTypes();
    RegisterRenderTypes();
    RegisterPhysicsTypes();
    lumo::RegisterLumoTypes();

    // The blueprint read as the game reads it, through an asset database over its folder.
    const std::filesystem::path file(bpPath);
    AssetDatabase assets(file.parent_path());
    LoadResult<lumo::RopeBlueprint> loaded = assets.TryLoad<lumo::RopeBlueprint>(file.filename().string());
    for (const AssetProblem& problem : loaded.problems) std::fprintf(stderr, "%s\n", problem.ToString().c_str());
    if (!loaded) return 1;
    const lumo::RopeBlueprint& base = *loaded.value;

    DeviceDesc desc;
    desc.kind = BackendKind::OFFSCREEN;
    desc.width = 640;
    desc.height = 400;
    std::string error;
    auto device = GraphicsDevice::Create(desc, error);
    if (!device) std::fprintf(stderr, "off-screen rendering unavailable (%s): measures only\n", error.c_str());

    std::vector<std::unique_ptr<lumo::RopeBlueprint>> keep;
    auto WalkBehindDoor = [&](Scene& s, lumo::Solver& solver, const lumo::RopeBlueprint& b) {
        auto racer = MakeRacer(s, {-3.5f, 0.f, 1.f});
        lumo::Rope* r = MakeRope(s, solver, b, {-3.5f, 0.f, 1.f}, {0.f, 0.5f, 0.f}, racer.collider,
                                 Point(s, {0.f, 0.5f, 0.f}), 11.f, keep);
        racer.walker->velocity = {0.f, 0.f, 3.f};
        for (int i = 0; i < 70; ++i) s.Frame(DT);
        racer.walker->velocity = {3.f, 0.f, 0.f};
        for (int i = 0; i < 80; ++i) s.Frame(DT);
        // Then on away from the door until the cable runs out: round the door's end, or
        // straight through the doorway.
        racer.walker->velocity = {0.f, 0.f, 3.f};
        for (int i = 0; i < 100; ++i) s.Frame(DT);
        racer.walker->velocity = Vector3(0.f);
        return r;
    };
    const std::vector<Look> looks = {
        {"slack_on_ground", {0.f, 9.f, 2.f}, {0.f, 0.f, 4.f},
         [&](Scene& s, lumo::Solver& solver, const lumo::RopeBlueprint& b) {
             // Laid straight to a racer 10 away, who then walks back to 4 from the socket.
             auto racer = MakeRacer(s, {0.f, 0.f, 10.f});
             lumo::Rope* r = MakeRope(s, solver, b, {0.f, 0.f, 10.f}, {0.f, 0.5f, 0.f}, racer.collider,
                                      Point(s, {0.f, 0.5f, 0.f}), 0.f, keep);
             racer.walker->velocity = {0.f, 0.f, -4.f};
             for (int i = 0; i < 75; ++i) s.Frame(DT);
             racer.walker->velocity = Vector3(0.f);
             return r;
         }},
        {"sag_between_posts", {0.f, 2.5f, -8.f}, {0.f, 2.f, 0.f},
         [&](Scene& s, lumo::Solver& solver, const lumo::RopeBlueprint& b) {
             return MakeRope(s, solver, b, {-3.f, 3.f, 0.f}, {3.f, 3.f, 0.f}, Point(s, {-3.f, 3.f, 0.f}),
                             Point(s, {3.f, 3.f, 0.f}), 8.f, keep);
         }},
        {"taut_behind_racer", {4.f, 6.f, 3.f}, {0.f, 0.f, 4.f},
         [&](Scene& s, lumo::Solver& solver, const lumo::RopeBlueprint& b) {
             // A racer walks away from its socket at top speed and runs out of cable.
             auto racer = MakeRacer(s, {0.f, 0.f, 1.f});
             lumo::Rope* r = MakeRope(s, solver, b, {0.f, 0.f, 1.f}, {0.f, 0.5f, 0.f}, racer.collider,
                                      Point(s, {0.f, 0.5f, 0.f}), 8.f, keep);
             racer.walker->velocity = {0.f, 0.f, 5.5f};
             return r;
         }},
        {"round_a_wall", {0.f, 10.f, 3.f}, {0.f, 0.f, 3.f},
         [&](Scene& s, lumo::Solver& solver, const lumo::RopeBlueprint& b) {
             // A racer walks round the end of a wall; the cable catches on its corner.
             Wall(s, {-2.f, 0.5f, 3.f}, {4.f, 1.f, 0.5f});
             auto racer = MakeRacer(s, {-2.f, 0.f, 1.f});
             lumo::Rope* r = MakeRope(s, solver, b, {-2.f, 0.f, 1.f}, {-2.f, 0.5f, 0.f}, racer.collider,
                                      Point(s, {-2.f, 0.5f, 0.f}), 9.f, keep);
             racer.walker->velocity = {3.f, 0.f, 0.f};
             for (int i = 0; i < 50; ++i) s.Frame(DT);
             racer.walker->velocity = {0.f, 0.f, 3.f};
             for (int i = 0; i < 50; ++i) s.Frame(DT);
             racer.walker->velocity = {-3.f, 0.f, 0.f};
             for (int i = 0; i < 60; ++i) s.Frame(DT);
             racer.walker->velocity = Vector3(0.f);
             return r;
         }},
        {"door_closed", {0.f, 13.f, 2.f}, {0.f, 0.f, 5.f},
         [&](Scene& s, lumo::Solver& solver, const lumo::RopeBlueprint& b) {
             // A racer walks round the end of a closed door and on away from it.
             Wall(s, {0.f, 1.f, 3.f}, {4.5f, 2.f, 0.3f});
             return WalkBehindDoor(s, solver, b);
         }},
        {"door_open", {0.f, 13.f, 2.f}, {0.f, 0.f, 5.f},
         [&](Scene& s, lumo::Solver& solver, const lumo::RopeBlueprint& b) {
             // The same walk with the door open (its collider off, as Door does it).
             Wall(s, {0.f, 1.f, 3.f}, {4.5f, 2.f, 0.3f});
             s.Find<BoxCollider>()->SetEnabled(false);
             return WalkBehindDoor(s, solver, b);
         }},
    };

    for (const Look& look : looks) {
        Scene scene;
        PhysicsWorld physics(scene);
        std::unique_ptr<Renderer> renderer = device ? std::make_unique<Renderer>(scene, *device) : nullptr;
        auto* solver = scene.CreateObject("Solver")->AddComponent<lumo::Solver>();
        lumo::Rope* rope = look.build(scene, *solver, base);
        for (int i = 0; i < static_cast<int>(look.seconds / DT); ++i) scene.Frame(DT);
        const Shape s = Measure(*rope);
        std::printf("%-18s bend %5.1f deg  length %5.2f rest %5.2f chord %5.2f  sag %5.2f  off line %5.2f  particles %d\n",
                    look.name.c_str(), s.maxBend, s.length, s.rest, s.chord, s.sag, s.offLine, rope->ParticleCount());
        if (std::getenv("CABLE_LOOK_DUMP")) std::printf("    solids %zu near %zu\n", solver->SolidCount(), solver->CandidateCount(*rope));
        if (std::getenv("CABLE_LOOK_DUMP"))
            for (int i : rope->Elements()) {
                const Vector3 q = rope->ParticleWorldPosition(i);
                std::printf("    %6.2f %6.2f %6.2f\n", q.x, q.y, q.z);
            }
        if (!renderer) continue;

        SceneObject* cam = scene.CreateObject("Camera");
        cam->GetTransform().SetPosition(look.eye);
        cam->GetTransform().LookAt(look.target);
        cam->AddComponent<Camera>()->fieldOfView = 50.f;
        SceneObject* sun = scene.CreateObject("Sun");
        sun->GetTransform().SetEulerAngles({55.f, -35.f, 0.f});
        sun->AddComponent<Light>();
        Material ground, cable, solid, open;
        ground.color = Color(0.55f, 0.6f, 0.5f, 1.f);
        cable.color = Color(0.22f, 0.78f, 0.42f, 1.f);
        solid.color = Color(0.95f, 0.55f, 0.24f, 1.f);
        open.color = Color(0.98f, 0.9f, 0.8f, 1.f);
        Mesh plane = Primitive(PrimitiveShape::PLANE), box = Primitive(PrimitiveShape::BOX);
        SceneObject* floor = scene.CreateObject("Floor");
        floor->GetTransform().SetLocalScale({40.f, 1.f, 40.f});
        auto* fr = floor->AddComponent<MeshRenderer>();
        fr->mesh = &plane;
        fr->SetSharedMaterial(&ground);
        std::vector<BoxCollider*> boxes;
        scene.FindAll(boxes);
        for (BoxCollider* b : boxes) {
            SceneObject* v = scene.CreateObject("Solid");
            v->GetTransform().SetPosition(b->GetTransform().Position());
            v->GetTransform().SetLocalScale(b->size);
            auto* mr = v->AddComponent<MeshRenderer>();
            mr->mesh = &box;
            mr->SetSharedMaterial(b->IsEnabledInScene() ? &solid : &open);  // an open door: pale
        }
        std::vector<Vector3> path;
        for (int i : rope->Elements()) path.push_back(rope->ParticleWorldPosition(i));
        auto* tube = scene.CreateObject("Tube")->AddComponent<TubeRenderer>();
        tube->SetSharedMaterial(&cable);
        tube->SetPath(path, solver->Radius(rope->Elements()[0]), 12);
        scene.Frame(0.f);
        renderer->WritePng(out + "/" + look.name + ".png");
    }
    return 0;
}
