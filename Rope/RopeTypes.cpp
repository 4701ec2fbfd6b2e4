/*
 * Ties each rope component class to the text name the type registry knows it by, through the one
 * registry instance that the whole program shares.
 */
#include "Rope/RopeTypes.h"

#include "Rope/MyRope.h"
#include "Rope/MyRopeGraphics.h"
#include "Rope/Rope.h"
#include "Rope/RopeBunting.h"
#include "Rope/Ruler.h"
#include "engine/core/TypeRegistry.h"

namespace Rope {

void RegisterRopeTypes() {
    auto& r = engine::TypeRegistry::Instance();
    r.Register<Rope>("Rope.Rope");
    r.Register<MyRope>("Rope.MyRope");
    r.Register<MyRopeGraphics>("Rope.MyRopeGraphics");
    r.Register<Ruler>("Rope.Ruler");
    r.Register<RopeBunting>("Rope.RopeBunting");
}

}  // namespace Rope
