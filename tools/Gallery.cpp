/*
 * Turns section templates into PNG files. One stage, one off-screen device and one camera serve
 * the whole run: each section is built, given painted markers and racers, run until it settles,
 * framed from above, drawn and destroyed before the next. A section that fails is logged and the
 * loop goes on, while a stage or device that cannot start ends the run at once. RunGallery adds
 * the screen pictures when no filter is set and turns the outcome into an exit code.
 */
#include "tools/Gallery.h"

#include <cmath>
#include <filesystem>
#include <ostream>

#include "engine/core/Instantiate.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"
#include "game/race/StartMarker.h"
#include "tools/CourseStage.h"
#include "tools/ScreenGallery.h"

namespace tools {
namespace {

constexpr float TOP_FOV = 18.f;       // narrow: close to an orthographic plan of the course
constexpr float PLAYER_FOV = 55.f;
constexpr float FRAME_TIME = 1.f / 60.f;
constexpr int SETTLE_FRAMES = 40;     // doors and animators reach their start state

/// World bounds of the section's visible course: its colliders (ground, kerbs, triggers).
engine::Aabb CourseBounds(const Section& section) {
    std::vector<engine::Collider*> colliders;
    section.FindAllInDescendants(colliders);
    // Starts inside out, so the first collider sets both corners.
    engine::Aabb box{engine::Vector3(1e9f), engine::Vector3(-1e9f)};
    for (engine::Collider* c : colliders) {
        const engine::Aabb b = c->WorldShape().Bounds();
        box.min = glm::min(box.min, b.min);
        box.max = glm::max(box.max, b.max);
    }
    // Without colliders the box would stay inside out and give negative spans; a plain course 20
    // wide and 150 long takes its place.
    if (colliders.empty()) box = {engine::Vector3(-10.f, 0.f, -10.f), engine::Vector3(10.f, 0.f, 150.f)};
    return box;
}

/// Paints the start markers as the warm-up does: the player's colour first, then the others.
void PaintStarts(const Section& section, const CoreDef& def) {
    std::vector<std::string> names{def.playerColor};
    for (const RopeColors& c : def.ropeColors)
        if (c.name != def.playerColor) names.push_back(c.name);
    const auto markers = section.GetStartPositions();
    // The names repeat after the fourth, or sooner when there are fewer: with three names, marker
    // 3 gets the first one again. The list holds at least the player's colour, so the index is
    // valid.
    for (size_t i = 0; i < markers.size(); ++i) markers[i]->Paint(names[i % std::max<size_t>(1, std::min<size_t>(names.size(), 4))]);
}

/// Racer placeholders standing on the start markers.
void PlaceRacers(const Section& section, const CoreDef& def, engine::Transform& parent) {
    // Marker 0 gets the player's prefab and the others the rival's; an unset prefab leaves its
    // markers empty. The racers hang under `parent`, not under the section, so destroying the
    // section does not remove them.
    const auto markers = section.GetStartPositions();
    for (size_t i = 0; i < markers.size(); ++i) {
        const engine::SceneObject* tmpl = i == 0 ? def.player.prefab.Get() : def.ai.prefab.Get();
        if (!tmpl) continue;
        if (engine::SceneObject* racer = engine::Instantiate(*tmpl, &parent))
            racer->GetTransform().SetPosition(markers[i]->GetTransform().Position());
    }
}

std::string Stem(const std::string& path) { return std::filesystem::path(path).stem().string(); }

}  // namespace

bool RenderGallery(engine::AssetDatabase& db, const std::string& dir, const GalleryOptions& options,
                   std::vector<std::string>& written, std::ostream& log) {
    CourseStage stage(db, options.coreDefPath);
    if (!stage.Ok()) {
        log << "gallery: " << stage.Error() << "\n";
        return false;
    }
    engine::DeviceDesc desc;
    desc.kind = engine::BackendKind::OFFSCREEN;
    desc.width = options.width;
    desc.height = options.height;
    std::string error;
    auto device = engine::GraphicsDevice::Create(desc, error);
    if (!device) {
        log << "gallery: no off-screen device: " << error << "\n";
        return false;
    }
    // The form that reports by error code: a folder that cannot be made shows up later as a
    // picture that cannot be written.
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    engine::Scene& scene = stage.GetScene();
    engine::Renderer renderer(scene, *device);
    engine::SceneObject* sun = scene.CreateObject("Sun");
    sun->GetTransform().SetEulerAngles(engine::Vector3(55.f, -35.f, 0.f));
    engine::Light* light = sun->AddComponent<engine::Light>();
    light->shadowDistance = 40.f;
    engine::SceneObject* eye = scene.CreateObject("GalleryCamera");
    engine::Camera* camera = eye->AddComponent<engine::Camera>();
    // The plan camera stands about 3.2 times the course's padded length above it (see the height
    // below), so the far plane has to lie well beyond ordinary view distances.
    camera->farClipPlane = 2000.f;
    camera->fogStart = camera->fogEnd = 0.f;  // no fog: the plan must show the whole course
    engine::SceneObject* racers = scene.CreateObject("Racers");

    bool ok = true;
    bool first = true;
    for (const auto& [path, tmpl] : stage.SectionTemplates()) {
        // The filter matches anywhere in the path, folder names included.
        if (!options.only.empty() && path.find(options.only) == std::string::npos) continue;
        std::string why;
        Section* section = stage.Build(*tmpl, options.seed, why);
        if (!section) {
            log << "gallery: " << path << ": " << why << "\n";
            ok = false;
            continue;
        }
        PaintStarts(*section, *stage.Def());
        PlaceRacers(*section, *stage.Def(), racers->GetTransform());
        for (int i = 0; i < SETTLE_FRAMES; ++i) scene.Frame(FRAME_TIME);

        // Measured after the settling frames, so that the box and the picture show the same state.
        const engine::Aabb box = CourseBounds(*section);
        const float aspect = static_cast<float>(options.width) / static_cast<float>(options.height);
        const float halfFov = glm::radians(TOP_FOV) * 0.5f;
        const float spanZ = (box.max.z - box.min.z) + 8.f;
        const float spanX = (box.max.x - box.min.x) + 16.f;
        // The height at which both spans fit the view. For a box of 20 by 150 at 540 x 960, the
        // length needs 158 / 2 / tan(9 degrees), about 499, and the width 36 / 2 / (0.158 *
        // 0.5625), about 202, so the camera goes to 499. The height counts from y = 0; the box's
        // own y range plays no part.
        const float height = std::max(spanZ * 0.5f / std::tan(halfFov), spanX * 0.5f / (std::tan(halfFov) * aspect));
        camera->fieldOfView = TOP_FOV;
        eye->GetTransform().SetPosition({(box.min.x + box.max.x) * 0.5f, height, (box.min.z + box.max.z) * 0.5f});
        eye->GetTransform().SetEulerAngles(engine::Vector3(90.f, 0.f, 0.f));
        light->shadowDistance = spanZ * 0.6f;
        const std::string top = (std::filesystem::path(dir) / (Stem(path) + "_top.png")).string();
        if (renderer.Render(camera) && renderer.WritePng(top)) written.push_back(top);
        else {
            log << "gallery: cannot write " << top << "\n";
            ok = false;
        }
        // This is the first section that was built, not the first template: filtered or failed
        // ones leave the flag set. The field of view and shadow distance changed here are set
        // again for the next section's plan.
        if (first) {
            first = false;
            camera->fieldOfView = PLAYER_FOV;
            light->shadowDistance = 30.f;
            eye->GetTransform().SetPosition({0.f, 10.f, -13.f});
            eye->GetTransform().SetEulerAngles(engine::Vector3(30.f, 0.f, 0.f));
            const std::string player = (std::filesystem::path(dir) / (Stem(path) + "_player.png")).string();
            if (renderer.Render(camera) && renderer.WritePng(player)) written.push_back(player);
            else {
                log << "gallery: cannot write " << player << "\n";
                ok = false;
            }
        }
        // Marked for destruction before stage.Clear(), whose frame then removes the racers
        // together with the section. Left in place, they would show up in the next section's
        // picture.
        for (size_t i = racers->ChildCount(); i-- > 0;) engine::SceneObject::Destroy(&racers->Child(i));
        stage.Clear();
    }
    return ok;
}

int RunGallery(engine::AssetDatabase& db, const std::string& dir, std::ostream& out, const GalleryOptions& options) {
    std::vector<std::string> written;
    bool ok = RenderGallery(db, dir, options, written, out);
    if (options.only.empty()) {
        ScreenGalleryOptions screens;
        screens.width = options.width;
        screens.height = options.height;
        screens.seed = options.seed;
        // The call stands before `&& ok`, so the screens are drawn even when a section failed.
        ok = RenderScreenGallery(db, dir, screens, written, out) && ok;
    }
    for (const std::string& p : written) out << p << "\n";
    // A filter that matches no path leaves `ok` true but `written` empty, and that too gives exit
    // code 1.
    return ok && !written.empty() ? 0 : 1;
}

}  // namespace tools
