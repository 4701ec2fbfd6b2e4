/*
 * Holds what the menu screens share: the link to the app controller, access to the publisher
 * bridge, and helpers for warnings and the version text.
 */
#include "game/screens/UIMenu.h"

#include "ORV/MetaPelk.h"
#include "Toolkit/VersionData.h"
#include "engine/core/Log.h"
#include "game/core/AppController.h"

namespace {
// One pointer for all menus, not owned here: the object must outlive its use, and passing null to
// UseBridge brings back the MetaPelk instance.
ORV::IPelk* bridgeStandIn = nullptr;
}  // namespace

ORV::IPelk* UIMenu::Bridge() {
    if (bridgeStandIn) return bridgeStandIn;
    return ORV::MetaPelk::Instance();
}

void UIMenu::UseBridge(ORV::IPelk* standIn) { bridgeStandIn = standIn; }

void UIMenu::Setup(AppController* controller) {
    // Stored before OnSetup so that overrides can already reach the controller and Core().
    appController = controller;
    OnSetup();
}

CoreController* UIMenu::Core() const {
    const AppController* app = appController.Get();
    return app ? app->coreGame.Get() : nullptr;
}

void UIMenu::WarnMissing(const char* field, const char* consequence) const {
    engine::Log::Warning("{} on {}: no {} set in the scene; {}", TypeName(), Name(), field, consequence);
}

std::string UIMenu::VersionLongName() {
    const ORV::UvelToolkit::VersionData* version = ORV::UvelToolkit::VersionUtils::GetVersionData();
    return version ? version->GetVersionLongName() : std::string("?");
}
