/*
 * Hangs copies of a prefab along a rope and moves them with it. Creation picks the nodes and fills
 * the flag list once; each frame then walks that list and copies node positions onto the flags.
 */
#include "Rope/RopeBunting.h"

#include "engine/core/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"

namespace Rope {

void RopeBunting::OnCreate() {
    const MyRope* garland = rope.Get();
    const engine::SceneObject* prefab = flagPrefab.Get();
    if (!garland || !prefab) {
        engine::Log::Warning("RopeBunting {} needs a rope and a flagPrefab: no flags hung", Name());
        return;
    }
    if (nodesPerFlag < 1) {
        engine::Log::Warning("RopeBunting {}: nodesPerFlag is {}, below 1; a flag on every node", Name(), nodesPerFlag);
        nodesPerFlag = 1;
    }
    // The garland's own creation may not have run yet: its node count is its setting.
    const int count = garland->nbNodes;
    const Vector3 start = garland->origin.Get() ? garland->origin->Position() : garland->GetTransform().Position();
    std::vector<engine::MeshRenderer*> renderers;
    // Starting at nodesPerFlag skips node 0 and stopping before count - 1 skips the last one: 10
    // nodes with a step of 3 give flags on 3 and 6, as 9 is the held end.
    for (int node = nodesPerFlag; node < count - 1; node += nodesPerFlag) {
        engine::InstantiateParams params;
        params.parent = &GetTransform();
        params.setWorldPlacement = true;
        params.position = start;
        params.active = 0;  // tinted before its creation hooks run
        engine::SceneObject* flag = engine::Instantiate(*prefab, params);
        if (!flag) return;
        if (!colors.empty()) {
            renderers.clear();
            flag->FindAllInDescendants(renderers, true);
            // This flag is not in the list yet, so the size is its own index: with two colours the
            // third flag takes colour 0 again.
            for (engine::MeshRenderer* r : renderers) r->tint = colors[flags.size() % colors.size()];
        }
        flags.push_back({flag, node});
        flag->SetActive(true);
    }
}

void RopeBunting::OnFrame() {
    const MyRope* garland = rope.Get();
    if (!garland) return;
    for (const Hung& h : flags) {
        engine::SceneObject* flag = h.object.Get();
        if (flag && h.node < static_cast<int>(garland->nodes.size()))
            flag->GetTransform().SetPosition(garland->nodes[static_cast<size_t>(h.node)].position);
    }
}

}  // namespace Rope
