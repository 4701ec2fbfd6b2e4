// Registers the toolkit's types (and the tests' own components) before any test runs: copying a
// template needs every component type in the registry.
#include <gtest/gtest.h>

#include "Toolkit/Core/ToolkitTestKit.h"
#include "Toolkit/Registration.h"
#include "engine/core/TypeRegistry.h"

namespace {
class ToolkitTypes : public ::testing::Environment {
public:
    void SetUp() override {
        ORV::UvelToolkit::RegisterToolkitTypes();
        engine::TypeRegistry::Instance().Register<toolkittest::RecordingListener>("RecordingListener");
    }
};
const auto* const ENVIRONMENT = ::testing::AddGlobalTestEnvironment(new ToolkitTypes);
}  // namespace
