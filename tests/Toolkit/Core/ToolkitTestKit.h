#pragma once
// Shared helpers of the toolkit's tests: a trace that components write their hooks into, a pool
// listener that records OnReset / OnRelease, and small template builders. Templates are object
// trees outside any scene, built inline by each test.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Toolkit/Pooling/PooledObject.h"
#include "Toolkit/Pooling/PooledObjectListener.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace toolkittest {

using Trace = std::vector<std::string>;

/// Writes "<tag>.create", "<tag>.enabled", "<tag>.reset", "<tag>.release", "<tag>.destroyed".
class RecordingListener : public engine::Component, public ORV::UvelToolkit::PooledObjectListener {
public:
    Trace* trace = nullptr;
    std::string tag;

    void OnRelease() override { Add("release"); }
    void OnReset() override { Add("reset"); }

protected:
    void OnCreate() override { Add("create"); }
    void OnEnabled() override { Add("enabled"); }
    void OnDestroyed() override { Add("destroyed"); }

private:
    void Add(const char* what) {
        if (trace) trace->push_back(tag + "." + what);
    }
};

/// A template root (outside any scene) named `name`, carrying a PooledObject when `pooled`.
inline std::unique_ptr<engine::SceneObject> MakeTemplate(const std::string& name, bool pooled = true) {
    auto t = std::make_unique<engine::SceneObject>(name);
    if (pooled) t->AddComponent<ORV::UvelToolkit::Pooling::PooledObject>();
    return t;
}

/// Adds a recording listener to `o`.
inline RecordingListener* Record(engine::SceneObject& o, Trace& trace, std::string tag) {
    auto* l = o.AddComponent<RecordingListener>();
    l->trace = &trace;
    l->tag = std::move(tag);
    return l;
}

/// Adds a child object to a tree outside any scene.
inline engine::SceneObject* AddChild(engine::SceneObject& parent, const std::string& name) {
    return parent.AdoptChild(std::make_unique<engine::SceneObject>(name));
}

/// Names of the direct children of `t`, in order.
inline std::vector<std::string> ChildNames(const engine::Transform& t) {
    std::vector<std::string> out;
    for (size_t i = 0; i < t.ChildCount(); ++i) out.push_back(t.Child(i).GetSceneObject().Name());
    return out;
}

}  // namespace toolkittest
