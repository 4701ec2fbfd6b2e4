// Test entry point: quiet logging (tests read messages through LogCapture) and a registry of
// every type the linked libraries declare.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"


int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    engine::Log::SetLevel("off");
    engine::RegisterCoreTypes();
    return RUN_ALL_TESTS();
}
