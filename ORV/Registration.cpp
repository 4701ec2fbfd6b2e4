/*
 * Registers MetaPelk with the engine's type registry under its name.
 */
#include "ORV/Registration.h"

#include "ORV/MetaPelk.h"
#include "engine/core/TypeRegistry.h"

namespace ORV {

void RegisterOrvTypes() { engine::TypeRegistry::Instance().Register<MetaPelk>("MetaPelk"); }

}  // namespace ORV
