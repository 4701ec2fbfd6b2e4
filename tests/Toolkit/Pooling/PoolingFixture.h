#pragma once
// A running scene with a level container and, on demand, a pool manager whose parked copies go
// under "World/Pools/Parked". Frames are 0.25 s (exact in binary), so time boundaries are exact.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Toolkit/Core/ToolkitTestKit.h"
#include "Toolkit/Pooling/PoolsManager.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace toolkittest {

using ORV::UvelToolkit::Pooling::PooledObject;
using ORV::UvelToolkit::Pooling::PoolsManager;

class PoolingTest : public ::testing::Test {
public:  // public so that tables of lambdas can build objects in the fixture
    PoolingTest() {
        world = scene.CreateObject("World");
        level = scene.CreateObject("Level", &world->GetTransform());
    }

    PoolsManager* StartManager(std::vector<PoolsManager::PreloadPrefab> preload = {}) {
        auto root = std::make_unique<engine::SceneObject>("Pools");
        auto* manager = root->AddComponent<PoolsManager>();
        engine::SceneObject* parkedObject = AddChild(*root, "Parked");
        manager->poolsContainer = &parkedObject->GetTransform();
        manager->preloadPrefabs = std::move(preload);
        parked = &parkedObject->GetTransform();
        scene.Adopt(std::move(root), &world->GetTransform());
        return manager;
    }

    /// A copy of `tpl` handed out under the level at `position`.
    engine::SceneObject* Request(const engine::SceneObject& tpl, bool startActive = true,
                                 engine::Vector3 position = engine::Vector3(0.f)) {
        engine::Transform* t =
            PoolsManager::InstantiatePrefab(&tpl.GetTransform(), &level->GetTransform(), position,
                                            engine::Quaternion(1.f, 0.f, 0.f, 0.f), startActive);
        return t ? &t->GetSceneObject() : nullptr;
    }

    static PooledObject& Pooled(engine::SceneObject* o) { return *o->Find<PooledObject>(); }

    const PoolsManager::Pool& PoolOf(PoolsManager& manager, const engine::SceneObject& tpl) {
        const PoolsManager::Pool* pool = manager.FindPool(*tpl.Find<PooledObject>());
        EXPECT_NE(pool, nullptr);
        static const PoolsManager::Pool none;
        return pool ? *pool : none;
    }

    static std::vector<std::string> FreeNames(const PoolsManager::Pool& pool) {
        std::vector<std::string> out;
        for (size_t i = 0; i < pool.freeObjects.Count(); ++i)
            out.push_back(pool.freeObjects.At(i) ? pool.freeObjects.At(i)->Name() : "(destroyed)");
        return out;
    }

    bool IsParked(engine::SceneObject* o) const {
        return o && !o->IsSelfActive() && o->GetTransform().Parent() == parked && !Pooled(o).Used();
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) scene.Frame(0.25f);
    }

    // Declared before the scene: the scene's teardown still runs hooks that write to them.
    Trace trace;
    std::unique_ptr<engine::SceneObject> spark = MakeTemplate("Spark");
    engine::Scene scene;
    engine::SceneObject* world = nullptr;
    engine::SceneObject* level = nullptr;
    engine::Transform* parked = nullptr;
};

using Names = std::vector<std::string>;

}  // namespace toolkittest
