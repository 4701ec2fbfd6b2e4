/*
 * Runs the tools' type registration once per process, however often it is called.
 */
#include "ToolsTestSupport.h"

#include "tools/Registration.h"

namespace toolstest {

void RegisterAll() {
    static const bool done = [] {
        tools::RegisterContentTypes();
        return true;
    }();
    (void)done;
}

}  // namespace toolstest
