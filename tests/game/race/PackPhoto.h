#pragma once
// Off-screen pictures of pack content for the look tests: a sun, a camera and a renderer on a
// test's scene. Tests skip their picture part when the machine cannot render off-screen. Set
// TR_PICTURES to a folder to keep every picture as a PNG there (to look at them).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"

namespace packtest {

struct Picture {
    std::vector<std::uint8_t> rgba;  // rows from the top
    int width = 0, height = 0;

    /// Pixels whose colour points the way `c` does (same hue and saturation, any brightness
    /// above a floor): how much of the picture shows something painted `c`, lit or shaded.
    int CountShaded(const engine::Color& c, float minBrightness = 0.25f) const {
        const engine::Vector3 want = glm::normalize(engine::Vector3(c.r, c.g, c.b));
        int n = 0;
        for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
            const engine::Vector3 p(rgba[i] / 255.f, rgba[i + 1] / 255.f, rgba[i + 2] / 255.f);
            if (std::max(p.x, std::max(p.y, p.z)) < minBrightness) continue;
            if (glm::dot(glm::normalize(p), want) > 0.995f) ++n;
        }
        return n;
    }
    /// Pixels that differ from `other`'s by more than a small amount on some channel.
    int CountDifferent(const Picture& other) const {
        int n = 0;
        for (size_t i = 0; i + 3 < rgba.size() && i + 3 < other.rgba.size(); i += 4)
            for (size_t k = 0; k < 3; ++k)
                if (std::abs(int(rgba[i + k]) - int(other.rgba[i + k])) > 24) {
                    ++n;
                    break;
                }
        return n;
    }
};

class Photo {
public:
    /// False (with the reason in `why`) when there is no off-screen rendering here.
    bool Start(engine::Scene& scene, int width, int height, std::string& why) {
        engine::DeviceDesc desc;
        desc.kind = engine::BackendKind::OFFSCREEN;
        desc.width = width;
        desc.height = height;
        desc.samples = 0;
        device = engine::GraphicsDevice::Create(desc, why);
        if (!device) return false;
        renderer = std::make_unique<engine::Renderer>(scene, *device);
        engine::SceneObject* sun = scene.CreateObject("Sun");
        sun->GetTransform().SetEulerAngles(engine::Vector3(50.f, -30.f, 0.f));
        light = sun->AddComponent<engine::Light>();
        light->shadowDistance = 20.f;
        camera = scene.CreateObject("PhotoCamera")->AddComponent<engine::Camera>();
        camera->isMain = false;
        // A plain dark backdrop: nothing but the content shows any colour or brightness.
        camera->clearMode = engine::ClearMode::SOLID_COLOR;
        camera->backgroundColor = engine::Color(0.12f, 0.13f, 0.18f, 1.f);
        return true;
    }

    /// The camera at `position` looking at `target`.
    void Aim(const engine::Vector3& position, const engine::Vector3& target, float fov = 35.f) {
        camera->GetTransform().SetPosition(position);
        camera->GetTransform().LookAt(target);
        camera->fieldOfView = fov;
    }

    /// Draws from `from` (default: the photo camera) and keeps a PNG named `name` when asked.
    Picture Shoot(const std::string& name, engine::Camera* from = nullptr) {
        Picture p;
        EXPECT_TRUE(renderer->Render(from ? from : camera));
        EXPECT_TRUE(renderer->ReadPixels(p.rgba, p.width, p.height));
        if (const char* dir = std::getenv("TR_PICTURES"); dir && *dir) {
            std::filesystem::create_directories(dir);
            renderer->WritePng((std::filesystem::path(dir) / (name + ".png")).string());
        }
        return p;
    }

    ~Photo() {
        renderer.reset();  // before its device
        device.reset();
    }

    std::unique_ptr<engine::GraphicsDevice> device;
    std::unique_ptr<engine::Renderer> renderer;
    engine::Light* light = nullptr;
    engine::Camera* camera = nullptr;
};

}  // namespace packtest
