/*
 * Registers the types of the engine, rope, toolkit and game libraries, so that content files
 * naming them can be loaded.
 */
#include "tools/Registration.h"

#include "Rope/RopeTypes.h"
#include "Toolkit/Registration.h"
#include "engine/assets/Registration.h"
#include "engine/audio/AudioTypes.h"
#include "engine/core/TypeRegistry.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/Physics.h"
#include "engine/render/RenderTypes.h"
#include "engine/rope/LumoTypes.h"
#include "engine/ui/UiTypes.h"
#include "game/Registration.h"

namespace tools {

void RegisterContentTypes() {
    // The initializer of a local static runs on the first call, and C++ makes other threads wait
    // for it, so repeated calls register nothing twice.
    static const bool done = [] {
        engine::RegisterCoreTypes();
        engine::RegisterAssetTypes();
        engine::RegisterPhysicsTypes();
        engine::RegisterNavTypes();
        engine::RegisterRenderTypes();
        engine::ui::RegisterUiTypes();
        engine::RegisterAudioTypes();
        lumo::RegisterLumoTypes();
        Rope::RegisterRopeTypes();
        ORV::UvelToolkit::RegisterToolkitTypes();
        RegisterGameTypes();
        return true;
    }();
    (void)done;
}

}  // namespace tools
