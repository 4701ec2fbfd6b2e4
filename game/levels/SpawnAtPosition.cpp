/*
 * Places one drawn template copy per generator position, in a single pass over the indices. The
 * checks at the top return before the first draw, so a refused spawner leaves the shared random
 * sequence untouched for whatever draws next.
 */
#include "game/levels/SpawnAtPosition.h"

#include "engine/core/Instantiate.h"
#include "engine/core/Log.h"

using ORV::UvelToolkit::RandomPoolUtils;

void SpawnAtPosition::Spawn(ORV::UvelToolkit::RandomGenerator& random) {
    PositionsDef* generator = positions.Get();
    if (!generator) {
        engine::Log::Error("SpawnAtPosition on {} has no position generator", Name());
        return;
    }
    const int count = generator->GetMaxCount();
    if (count <= 0) return;
    if (count > PositionsDef::MAX_SPAWN_POSITIONS) {
        engine::Log::Error("SpawnAtPosition on {} places nothing: its generator has {} positions, more than the {} a spawner places",
                           Name(), count, PositionsDef::MAX_SPAWN_POSITIONS);
        return;
    }

    engine::Transform& self = GetTransform();
    const engine::Vector3 origin = self.Position();
    const engine::Quaternion rotation = self.Rotation();
    // Every copy faces the spawner's backward direction.
    const engine::Quaternion facing = engine::math::LookRotation(rotation * engine::Vector3(0.f, 0.f, -1.f));
    int missing = 0;
    for (int i = 0; i < count; ++i) {
        // Only the spawner's rotation and position are applied, not its scale: a local offset of 2
        // along x lands 2 units away however the spawner is scaled.
        const engine::Vector3 position = origin + rotation * generator->GetLocalPositionIndex(i);

        // Drawn before the null test, so a position without a template still uses its draw.
        engine::Ref<engine::Transform> drawn = RandomPoolUtils::DrawElementFromPool(random, prefabsPool);
        const engine::Transform* templateRoot = drawn.Get();
        if (!templateRoot) {
            ++missing;
            continue;
        }

        engine::InstantiateParams params;
        params.parent = &self;
        engine::SceneObject* copy = engine::Instantiate(templateRoot->GetSceneObject(), params);
        if (!copy) continue;  // Instantiate has logged why
        engine::Transform& t = copy->GetTransform();
        t.SetRotation(facing);
        if (t.Parent() != &self) t.SetParent(&self, true);
        // Set last, so that neither the turn nor a change of parent can shift the final place.
        t.SetPosition(position);
        copy->SetActive(true);
    }
    // Counts empty draws only, not failed copies.
    if (missing > 0)
        engine::Log::Error("SpawnAtPosition on {} drew no template for {} of its {} positions (empty pool or weights all 0)",
                           Name(), missing, count);
}
