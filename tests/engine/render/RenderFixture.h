#pragma once
// Shared set-up for the renderer's tests: the render types registered once, and an off-screen
// GL device (EGL surfaceless) with a scene and a renderer. Tests that need pixels skip with a
// message when the machine has no EGL off-screen support.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Renderer.h"

namespace render_test {

inline void RegisterOnce() {
    static bool done = false;
    if (!done) {
        engine::RegisterRenderTypes();
        done = true;
    }
}

/// An RGBA picture with helpers to read a pixel and compare colours.
struct Picture {
    std::vector<std::uint8_t> rgba;
    int width = 0, height = 0;

    engine::Color At(int x, int y) const {
        const std::uint8_t* p = rgba.data() + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
        return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
    }
    engine::Color Centre() const { return At(width / 2, height / 2); }
};

inline bool IsReddish(const engine::Color& c) { return c.r > 0.5f && c.g < 0.3f && c.b < 0.3f; }
inline bool IsBluish(const engine::Color& c) { return c.b > 0.6f && c.b > c.r + 0.1f; }

/// A material of one colour, unlit unless told otherwise (its pixels show that colour exactly).
inline engine::Material Flat(engine::Color c, engine::Shading s = engine::Shading::UNLIT) {
    engine::Material m;
    m.color = c;
    m.shading = s;
    return m;
}

class OffscreenTest : public ::testing::Test {
protected:
    static constexpr int W = 96;
    static constexpr int H = 128;

    void SetUp() override {
        RegisterOnce();
        std::string error;
        if (!Restart(0, error)) GTEST_SKIP() << "EGL off-screen rendering is not available here: " << error;
    }
    /// Replaces the device with one of `samples` per pixel (0: not multisampled), with a new
    /// empty scene and its renderer. False with `error` when the device cannot be made.
    bool Restart(int samples, std::string& error) {
        renderer.reset();
        scene.reset();
        device.reset();
        engine::DeviceDesc desc;
        desc.kind = engine::BackendKind::OFFSCREEN;
        desc.width = W;
        desc.height = H;
        desc.samples = samples;
        device = engine::GraphicsDevice::Create(desc, error);
        if (!device) return false;
        scene = std::make_unique<engine::Scene>();
        renderer = std::make_unique<engine::Renderer>(*scene, *device);
        return true;
    }
    void TearDown() override {
        renderer.reset();
        scene.reset();
        device.reset();
    }

    /// A camera at `position` looking at `target`.
    engine::Camera* AddCamera(const engine::Vector3& position, const engine::Vector3& target) {
        engine::SceneObject* o = scene->CreateObject("Camera");
        o->GetTransform().SetPosition(position);
        o->GetTransform().LookAt(target);
        return o->AddComponent<engine::Camera>();
    }
    engine::MeshRenderer* AddMesh(const char* name, engine::Mesh& mesh, engine::Material* material,
                                  const engine::Vector3& position) {
        engine::SceneObject* o = scene->CreateObject(name);
        o->GetTransform().SetPosition(position);
        auto* r = o->AddComponent<engine::MeshRenderer>();
        r->mesh = &mesh;
        r->SetSharedMaterial(material);
        return r;
    }
    Picture Draw() {
        Picture p;
        EXPECT_TRUE(renderer->Render());
        EXPECT_TRUE(renderer->ReadPixels(p.rgba, p.width, p.height));
        return p;
    }

    std::unique_ptr<engine::GraphicsDevice> device;
    std::unique_ptr<engine::Scene> scene;
    std::unique_ptr<engine::Renderer> renderer;
};

inline engine::Mesh MakeMesh(engine::PrimitiveShape shape, engine::Vector3 scale = engine::Vector3(1.f)) {
    engine::Mesh m;
    engine::MeshPrimitive p;
    p.shape = shape;
    p.scale = scale;
    m.primitives.push_back(p);
    std::string error;
    m.Build(error);
    return m;
}

}  // namespace render_test
