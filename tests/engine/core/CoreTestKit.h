#pragma once
// Test helpers shared by the core's tests: a component that writes every hook it receives into a
// shared trace (and can run an action from any hook), a scene system that does the same, and a
// few comparison helpers for vectors and quaternions.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Scene.h"

namespace coretest {

/// Ordered record of "tag.hook" lines.
struct Trace {
    std::vector<std::string> lines;
    void Add(std::string line) { lines.push_back(std::move(line)); }
    /// Returns what was recorded so far and starts afresh.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(lines);
        return out;
    }
    /// Lines ending in "." + hook, in order.
    std::vector<std::string> Only(std::string_view hook) const {
        std::vector<std::string> out;
        const std::string suffix = "." + std::string(hook);
        for (auto& l : lines)
            if (l.size() >= suffix.size() && l.compare(l.size() - suffix.size(), suffix.size(), suffix) == 0)
                out.push_back(l);
        return out;
    }
};

/// Writes "<tag>.<hook>" for every hook; `action`, when set, runs after the line is written.
class Traced : public engine::Component {
public:
    Traced() = default;
    Traced(Trace* t, std::string tagText) : trace(t), tag(std::move(tagText)) {}

    Trace* trace = nullptr;
    std::string tag;
    std::function<void(Traced& self, std::string_view hook)> action;

protected:
    void OnCreate() override { Hit("create"); }
    void OnEnabled() override { Hit("enabled"); }
    void OnFirstFrame() override { Hit("first"); }
    void OnPhysicsStep() override { Hit("physics"); }
    void OnFrame() override { Hit("frame"); }
    void OnAfterFrame() override { Hit("after"); }
    void OnDisabled() override { Hit("disabled"); }
    void OnDestroyed() override { Hit("destroyed"); }
    void OnFocusChanged(bool focused) override { Hit(focused ? "focus" : "blur"); }
    void OnPauseChanged(bool paused) override { Hit(paused ? "pause" : "resume"); }
    void OnQuit() override { Hit("quit"); }

private:
    void Hit(std::string_view hook) {
        if (trace) trace->Add(tag + "." + std::string(hook));
        if (action) action(*this, hook);
    }
};

/// A scene system that writes "sys.input", "sys.physics", "sys.render", "sys.beforeDestroy".
class TracedSystem : public engine::SceneSystem {
public:
    explicit TracedSystem(Trace& t) : trace(t) {}
    void OnInput() override { trace.Add("sys.input"); }
    void OnPhysicsStep(float) override { trace.Add("sys.physics"); }
    void OnRender() override { trace.Add("sys.render"); }
    void OnBeforeDestroy() override { trace.Add("sys.beforeDestroy"); }

private:
    Trace& trace;
};

inline ::testing::AssertionResult Near(const engine::Vector3& a, const engine::Vector3& b, float eps = 1e-4f) {
    if (glm::length(a - b) <= eps) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not ("
                                         << b.x << ", " << b.y << ", " << b.z << ")";
}

/// Same rotation (q and -q are the same rotation).
inline ::testing::AssertionResult SameRotation(const engine::Quaternion& a, const engine::Quaternion& b,
                                               float eps = 1e-4f) {
    if (std::fabs(std::fabs(glm::dot(a, b)) - 1.f) <= eps) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rotations differ: (" << a.w << ", " << a.x << ", " << a.y << ", "
                                         << a.z << ") vs (" << b.w << ", " << b.x << ", " << b.y << ", " << b.z << ")";
}

}  // namespace coretest
