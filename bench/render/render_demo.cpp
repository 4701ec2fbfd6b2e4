// render_demo OUT.png [WIDTHxHEIGHT]: draws a test scene off-screen (a plug-headed racer, its
// socket, a door and a cable between them, a little sparkle and a label) and writes the PNG.
// Used to judge the look; needs no display.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextMesh.h"

using namespace engine;

namespace {
// Parsing runs with exceptions off, so a missing or malformed file gives a discarded value instead
// of a throw. That value is still returned after the message is printed, and it goes on to the
// FromJson call of whichever loader asked.
Json ReadJson(const std::string& path) {
    std::ifstream in(path);
    Json j = Json::parse(in, nullptr, false);
    if (j.is_discarded()) std::fprintf(stderr, "cannot read %s\n", path.c_str());
    return j;
}
// The mesh name is relative to the assets directory's meshes folder. On false the reason has
// already been printed with the file name, so callers need no message of their own.
bool LoadMesh(const std::string& assets, const char* name, Mesh& out) {
    std::string error;
    if (!Mesh::FromJson(ReadJson(assets + "/meshes/" + name), out, error)) {
        std::fprintf(stderr, "%s: %s\n", name, error.c_str());
        return false;
    }
    return true;
}
bool LoadMaterial(const std::string& assets, const char* name, Material& out) {
    std::string error;
    if (!Material::FromJson(ReadJson(assets + "/materials/" + name), out, error)) {
        std::fprintf(stderr, "%s: %s\n", name, error.c_str());
        return false;
    }
    return true;
}
// The renderer keeps the address of the mesh, not a copy, so one mesh can serve several objects:
// the racer and its rival differ only in material and pose. Yaw is in degrees about the vertical
// axis, and the other two angles stay zero.
MeshRenderer* Place(Scene& scene, const char* name, Mesh& mesh, Material& material, Vector3 position,
                    float yaw = 0.f, Vector3 scale = Vector3(1.f)) {
    SceneObject* o = scene.CreateObject(name);
    o->GetTransform().SetPosition(position);
    o->GetTransform().SetEulerAngles({0.f, yaw, 0.f});
    o->GetTransform().SetLocalScale(scale);
    auto* r = o->AddComponent<MeshRenderer>();
    r->mesh = &mesh;
    r->SetSharedMaterial(&material);
    return r;
}
// Builds a small JSON object and sends it through the same Material::FromJson as the asset files,
// so the hex colour is read by one parser. A shading other than LIT or UNLIT is written as
// "emissive".
Material Colour(const char* hex, Shading s = Shading::LIT) {
    Material m;
    std::string error;
    Material::FromJson(Json{{"color", hex}, {"shading", s == Shading::LIT ? "lit" : s == Shading::UNLIT ? "unlit" : "emissive"}}, m, error);
    return m;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: render_demo OUT.png [WIDTHxHEIGHT] [ASSETS_DIR]\n");
        return 2;
    }
    int width = 540, height = 960;
    // Both numbers must be read: "1280x720" yields 2 and passes, while "1280" yields 1 and is
    // refused. Bad arguments exit with 2, later failures with 1.
    if (argc > 2 && std::sscanf(argv[2], "%dx%d", &width, &height) != 2) {
        std::fprintf(stderr, "bad size \"%s\" (expected WIDTHxHEIGHT)\n", argv[2]);
        return 2;
    }
    // The arguments are positional, so an assets directory can be given only after a size.
    // Otherwise the path compiled in as TR_SOURCE_DIR is used.
    std::string assets = argc > 3 ? argv[3] : std::string(TR_SOURCE_DIR) + "/assets";
    RegisterRenderTypes();

    DeviceDesc desc;
    desc.kind = BackendKind::OFFSCREEN;
    desc.width = width;
    desc.height = height;
    std::string error;
    auto device = GraphicsDevice::Create(desc, error);
    if (!device) {
        std::fprintf(stderr, "off-screen rendering unavailable: %s\n", error.c_str());
        return 1;
    }

    Mesh racer, socket, doorFrame, doorLeaf;
    Material ground, track, rope, character;
    // The chain stops at the first asset that fails, and its loader has printed why, so the exit
    // below is silent.
    bool ok = LoadMesh(assets, "racer.json", racer) && LoadMesh(assets, "socket.json", socket) &&
              LoadMesh(assets, "door_frame.json", doorFrame) && LoadMesh(assets, "door_leaf.json", doorLeaf) &&
              LoadMaterial(assets, "ground.json", ground) && LoadMaterial(assets, "track.json", track) &&
              LoadMaterial(assets, "rope_green.json", rope) && LoadMaterial(assets, "character.json", character);
    if (!ok) return 1;
    Material green = Colour("#39C86A"), orange = Colour("#FF8A3D"), blue = Colour("#3D8BFF"), pink = Colour("#FF5E9C");
    Material lane = Colour("#F3F5F9"), laneEdge = Colour("#D8CFC2"), sparkle = Colour("#FFFFFF", Shading::UNLIT);

    Scene scene;
    // Built from the scene and the device, so it is declared after both; locals are destroyed in
    // reverse order and the renderer goes first.
    Renderer renderer(scene, *device);

    SceneObject* cam = scene.CreateObject("Camera");
    cam->GetTransform().SetPosition({0.f, 8.5f, -8.f});
    // Aiming depends on where the camera stands, so the position is set first. The view drops 8.5
    // over 14 units forward, a pitch of about 31 degrees.
    cam->GetTransform().LookAt({0.f, 0.f, 6.f});
    Camera* camera = cam->AddComponent<Camera>();
    camera->fieldOfView = 50.f;

    SceneObject* sun = scene.CreateObject("Sun");
    sun->GetTransform().SetEulerAngles({55.f, -35.f, 0.f});
    sun->AddComponent<Light>();

    Mesh plane, box, cylinder;
    {
        // One description is reused for three meshes. Each list takes a copy, so changing the
        // shape afterwards leaves the earlier mesh alone.
        MeshPrimitive p;
        p.shape = PrimitiveShape::PLANE;
        plane.primitives = {p};
        plane.Build(error);
        p.shape = PrimitiveShape::BOX;
        box.primitives = {p};
        box.Build(error);
        p.shape = PrimitiveShape::CYLINDER;
        p.segments = 24;
        cylinder.primitives = {p};
        cylinder.Build(error);
    }
    Place(scene, "Ground", plane, ground, {0.f, 0.f, 10.f}, 0.f, {80.f, 1.f, 120.f});
    Place(scene, "Lane", box, lane, {0.f, -0.05f, 8.f}, 0.f, {8.f, 0.2f, 30.f});
    // With a box one unit wide, the 8-wide lane ends at x = 4, and an edge 0.4 wide centred at 4.2
    // starts exactly there.
    Place(scene, "EdgeL", box, laneEdge, {-4.2f, 0.1f, 8.f}, 0.f, {0.4f, 0.5f, 30.f});
    Place(scene, "EdgeR", box, laneEdge, {4.2f, 0.1f, 8.f}, 0.f, {0.4f, 0.5f, 30.f});

    Place(scene, "Racer", racer, green, {-1.6f, 0.f, 0.5f}, 15.f, Vector3(1.1f));
    Place(scene, "Rival", racer, orange, {2.3f, 0.f, 2.2f}, 205.f, Vector3(1.1f));
    Place(scene, "Socket", socket, green, {-1.9f, 0.f, -1.f}, 180.f);
    Place(scene, "SocketFree", socket, character, {1.8f, 0.f, 6.2f}, 180.f);
    Place(scene, "DoorFrame", doorFrame, character, {0.f, 0.f, 9.f});
    MeshRenderer* leaf = Place(scene, "DoorLeaf", doorLeaf, blue, {0.f, 0.f, 9.f});
    // The tint belongs to this renderer, not to the shared blue material, so Crate2 keeps its full
    // opacity.
    leaf->tint = Color(1.f, 1.f, 1.f, 0.85f);
    Place(scene, "Pickup", cylinder, pink, {-2.4f, 0.35f, 4.2f}, 0.f, {0.5f, 0.12f, 0.5f});
    Place(scene, "Crate", box, orange, {5.6f, 0.5f, 5.f}, 20.f, Vector3(1.f));
    Place(scene, "Crate2", box, blue, {-5.8f, 0.4f, 7.f}, -15.f, Vector3(0.8f));

    // The cable: from the socket's plug face, sagging along the ground, up to the racer's back.
    SceneObject* cableObject = scene.CreateObject("Cable");
    auto* cable = cableObject->AddComponent<TubeRenderer>();
    cable->SetSharedMaterial(&rope);
    {
        // Hand-placed to match the socket at z = -1 and the racer at z = 0.5; moving either object
        // means moving its end here too.
        Vector3 a(-1.9f, 0.38f, -1.2f), b(-1.6f, 0.75f, 0.25f);
        std::vector<Vector3> path;
        // Runs to 40 inclusive, giving 41 points, so t reaches 1 and the last point lands on b.
        for (int i = 0; i <= 40; ++i) {
            float t = static_cast<float>(i) / 40.f;
            Vector3 p = a + (b - a) * t;
            // The sine is zero at both ends, so the bend leaves them in place; halfway, x goes
            // from -1.75 to -0.55.
            p.x += std::sin(t * math::PI) * 1.2f;  // a lazy curve to the side
            // The sag is cut off at 0.09: halfway, 0.565 - 0.9 would be -0.335, below the ground.
            // The floor is the same figure that SetPath receives, so change the two together.
            p.y = std::max(0.09f, p.y - std::sin(t * math::PI) * 0.9f);
            path.push_back(p);
        }
        cable->SetPath(path, 0.09f, 14);
    }

    SceneObject* fx = scene.CreateObject("Sparkle");
    // Directly above the pickup, sharing its x and z.
    fx->GetTransform().SetPosition({-2.4f, 0.5f, 4.2f});
    auto* ps = fx->AddComponent<ParticleSystem>();
    ps->main.startColor.mode = ColorMode::TWO_COLORS;
    ps->main.startColor.colorMin = Color(1.f, 0.4f, 0.7f, 1.f);
    ps->main.startColor.colorMax = Color(1.f, 0.9f, 0.4f, 1.f);
    ps->main.startSpeed = {1.f, 2.2f};
    ps->main.startSize = {0.12f, 0.25f};
    ps->main.gravityModifier = 0.15f;
    ps->SetSharedMaterial(&sparkle);

    SceneObject* label = scene.CreateObject("Label");
    label->GetTransform().SetPosition({0.f, 3.4f, 9.f});
    // Close to the camera's own pitch, so the text is seen nearly face on.
    label->GetTransform().SetEulerAngles({35.f, 0.f, 0.f});
    auto* text = label->AddComponent<TextMesh>();
    text->text = "TETHER RACE";
    text->characterSize = 0.8f;
    text->color = Color(0.2f, 0.25f, 0.35f, 1.f);

    // Half a second of simulated time in fixed steps, run before the picture is taken so that the
    // particle system has had time to emit.
    for (int i = 0; i < 30; ++i) scene.Frame(1.f / 60.f);
    if (!renderer.WritePng(argv[1])) return 1;
    // Read after the write, so the figures printed come from a renderer that has drawn the
    // picture.
    const RenderStats& s = renderer.Stats();
    std::printf("wrote %s (%dx%d): %d draw calls, %d meshes, %d sprites, %d triangles\n", argv[1], width, height,
                s.drawCalls, s.meshes, s.sprites, s.triangles);
    return 0;
}
