#pragma once
// Shared set-up for the UI tests: the UI types registered once, a scene with an injected touch
// source on a 540 x 960 screen, and helpers that build canvases and elements in a few lines.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UiTypes.h"

namespace ui_test {

inline void RegisterOnce() {
    static bool done = false;
    if (!done) {
        engine::ui::RegisterUiTypes();
        done = true;
    }
}

/// Placement of an element in its parent, in parent units.
struct Place {
    engine::Vector2 anchorMin{0.5f, 0.5f};
    engine::Vector2 anchorMax{0.5f, 0.5f};
    engine::Vector2 pivot{0.5f, 0.5f};
    engine::Vector2 position{0.f, 0.f};
    engine::Vector2 size{100.f, 100.f};
};

inline Place Centred(engine::Vector2 position, engine::Vector2 size) { return {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size}; }
inline Place Stretched() { return {{0.f, 0.f}, {1.f, 1.f}, {0.5f, 0.5f}, {0.f, 0.f}, {0.f, 0.f}}; }

class UiTest : public ::testing::Test {
protected:
    static constexpr float SCREEN_W = 540.f;
    static constexpr float SCREEN_H = 960.f;

    void SetUp() override {
        RegisterOnce();
        scene = std::make_unique<engine::Scene>();
        input.SetScreenSize({SCREEN_W, SCREEN_H});
        inputSystem = std::make_unique<engine::InputSystem>(*scene, input);
        engine::ui::Canvas::SetScreenSize({SCREEN_W, SCREEN_H});
    }
    void TearDown() override {
        inputSystem.reset();  // it leaves the scene as it goes
        scene.reset();
        engine::ui::Canvas::ClearScreenSize();
    }

    /// A root canvas (reference 1080 x 1920, fit width: 0.5 pixels per unit on this screen)
    /// with a raycaster.
    engine::SceneObject* MakeCanvas(const std::string& name, int sortOrder = 0) {
        engine::SceneObject* o = scene->CreateObject(name);
        o->AddComponent<engine::ui::RectTransform>();
        auto* c = o->AddComponent<engine::ui::Canvas>();
        c->sortOrder = sortOrder;
        o->AddComponent<engine::ui::GraphicRaycaster>();
        return o;
    }
    /// An object with a rectangle placed by `p` under `parent`.
    engine::SceneObject* MakeRect(const std::string& name, engine::SceneObject* parent, const Place& p) {
        engine::SceneObject* o = scene->CreateObject(name, &parent->GetTransform());
        auto* rt = o->AddComponent<engine::ui::RectTransform>();
        rt->anchorMin = p.anchorMin;
        rt->anchorMax = p.anchorMax;
        rt->pivot = p.pivot;
        rt->anchoredPosition = p.position;
        rt->sizeDelta = p.size;
        return o;
    }
    template <class T>
    T* Make(const std::string& name, engine::SceneObject* parent, const Place& p) {
        return MakeRect(name, parent, p)->AddComponent<T>();
    }
    engine::ui::EventSystem* MakeEventSystem() {
        return scene->CreateObject("EventSystem")->AddComponent<engine::ui::EventSystem>();
    }

    void Frame() { scene->Frame(1.f / 60.f); }
    /// Touch down, one frame, lift, one frame.
    void Tap(engine::Vector2 p) {
        input.Press(p);
        Frame();
        input.Release(p);
        Frame();
    }

    std::unique_ptr<engine::Scene> scene;
    engine::InjectedInputSource input;
    std::unique_ptr<engine::InputSystem> inputSystem;
};

}  // namespace ui_test
