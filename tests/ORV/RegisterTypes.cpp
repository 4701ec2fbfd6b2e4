// Registers the types the bridge's tests build (the bridge's, the toolkit's and the UI's) before
// any test runs.
#include <gtest/gtest.h>

#include "ORV/Registration.h"
#include "Toolkit/Registration.h"
#include "engine/assets/Registration.h"
#include "engine/ui/UiTypes.h"

namespace {
class OrvTypes : public ::testing::Environment {
public:
    void SetUp() override {
        engine::RegisterAssetTypes();
        engine::ui::RegisterUiTypes();
        ORV::UvelToolkit::RegisterToolkitTypes();
        ORV::RegisterOrvTypes();
    }
};
const auto* const ENVIRONMENT = ::testing::AddGlobalTestEnvironment(new OrvTypes);
}  // namespace
