/*
 * Ties the rope layer's classes to fixed name strings in the type registry.
 */
#include "engine/rope/LumoTypes.h"

#include "engine/core/TypeRegistry.h"
#include "engine/rope/ColliderWrapper.h"
#include "engine/rope/RigidBodyWrapper.h"
#include "engine/rope/Rope.h"
#include "engine/rope/RopeBlueprint.h"
#include "engine/rope/RopeCursor.h"
#include "engine/rope/RopeTube.h"
#include "engine/rope/Solver.h"

namespace lumo {

void RegisterLumoTypes() {
    auto& r = engine::TypeRegistry::Instance();
    r.Register<Solver>("lumo.Solver");
    r.Register<Rope>("lumo.Rope");
    r.Register<RopeCursor>("lumo.RopeCursor");
    r.Register<ColliderWrapper>("lumo.ColliderWrapper");
    r.Register<RigidBodyWrapper>("lumo.RigidBodyWrapper");
    r.Register<RopeTube>("lumo.RopeTube");
    // The blueprint goes through RegisterAsset because it is shared data that ropes refer to,
    // while the types above are registered with plain Register.
    r.RegisterAsset<RopeBlueprint>("lumo.RopeBlueprint");
}

}  // namespace lumo
