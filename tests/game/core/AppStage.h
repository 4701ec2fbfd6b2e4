#pragma once
// The application controller on a core stage with the services the main scene gives it: the
// saved record (in whatever data folder the test set), the A/B cohort provider and features
// controller on definitions written here, and the publisher bridge. Every object is made with
// its fields set before its creation hook runs, as the scene does.
#include <memory>

#include "CoreStage.h"
#include "ORV/MetaPelk.h"
#include "Toolkit/ABTests/ABFeaturesController.h"
#include "Toolkit/ABTests/ABTestsDefs.h"
#include "Toolkit/ABTests/ToolkitABCohortProvider.h"
#include "game/core/AppController.h"
#include "game/core/SavedData.h"

namespace coretest {

class AppStage {
public:
    AppStage() {
        cohortsDef.cohortPercentageChance = 0.5f;
        cohortsDef.cohorts = {"b"};
        featuresDef.features = {{"OnlyB", false, {{"b", true}}}};

        engine::Scene& scene = stage->content.scene;
        engine::SceneObject* services = scene.CreateObject("Services");
        services->SetActive(false);
        cohorts = services->AddComponent<ORV::UvelToolkit::ABTests::ToolkitABCohortProvider>();
        cohorts->cohortsDef = &cohortsDef;
        features = services->AddComponent<ORV::UvelToolkit::ABTests::ABFeaturesController>();
        features->cohortProvider = cohorts;
        features->def = &featuresDef;
        bridge = services->AddComponent<ORV::MetaPelk>();
        bridge->cohortProvider = cohorts;
        services->SetActive(true);

        engine::SceneObject* o = scene.CreateObject("App", &stage->content.game->GetTransform());
        o->SetActive(false);
        saved = o->AddComponent<SavedDataController>();
        saved->SetDataPath("save.json");
        app = o->AddComponent<AppController>();
        app->coreGame = stage->core;
        app->savedDataController = saved;
        o->SetActive(true);
    }

    CoreController& Core() { return *stage->core; }

    // Declared before the stage whose scene refers to them, so they outlive it.
    ORV::UvelToolkit::ABTests::ABCohortsDef cohortsDef;
    ORV::UvelToolkit::ABTests::ABFeaturesDef featuresDef;
    std::unique_ptr<CoreStage> stage = std::make_unique<CoreStage>();
    ORV::UvelToolkit::ABTests::ToolkitABCohortProvider* cohorts = nullptr;
    ORV::UvelToolkit::ABTests::ABFeaturesController* features = nullptr;
    ORV::MetaPelk* bridge = nullptr;
    SavedDataController* saved = nullptr;
    AppController* app = nullptr;
};

}  // namespace coretest
