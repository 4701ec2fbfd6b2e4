/*
 * Makes a C++ runtime type name readable, falling back to the raw name when demangling fails.
 */
#include "Toolkit/UniqueInstance.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace ORV::UvelToolkit {

std::string QualifiedTypeName(const std::type_info& info) {
    int status = 0;
    // __cxa_demangle allocates with malloc, hence std::free.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(info.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(info.name());
}

}  // namespace ORV::UvelToolkit
