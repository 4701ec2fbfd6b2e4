/*
 * Ties toolkit classes to the text names by which templates and scenes refer to them, in one
 * straight pass over the engine's shared type registry. Components go in through Register and data
 * assets through RegisterAsset, while the audio and effect types are handed to a function of their
 * own. The pass has no branches and returns nothing, so the caller gets no result to check.
 */
#include "Toolkit/Registration.h"

#include "Toolkit/ABTests/ABFeaturesController.h"
#include "Toolkit/ABTests/ABTestsDefs.h"
#include "Toolkit/ABTests/ToolkitABCohortProvider.h"
#include "Toolkit/Ads/AdsController.h"
#include "Toolkit/Ads/FakeAdsProvider.h"
#include "Toolkit/Ads/UIFakeVideoAd.h"
#include "Toolkit/Ads/UvelMonetV3AdsProvider.h"
#include "Toolkit/Audio/AudioTypes.h"
#include "Toolkit/Pooling/DelayedDestroy.h"
#include "Toolkit/Pooling/GenericPrefabSpawner.h"
#include "Toolkit/Pooling/PooledObject.h"
#include "Toolkit/Pooling/PoolsManager.h"
#include "Toolkit/Localization/LocaleDef.h"
#include "Toolkit/Localization/LocalizationManager.h"
#include "Toolkit/Localization/LocalizedText.h"
#include "Toolkit/FpsCounter.h"
#include "Toolkit/UI/TextWrapper.h"
#include "Toolkit/UI/UIAlignToWorld.h"
#include "Toolkit/UI/UIHoldButton.h"
#include "Toolkit/UI/UIIncrementableCounter.h"
#include "Toolkit/UI/UIIncrementableGauge.h"
#include "Toolkit/UI/UIInputBlocker.h"
#include "Toolkit/UI/UIMenuDisableOnHidden.h"
#include "Toolkit/UI/UIMenusController.h"
#include "Toolkit/UI/UIMoveToTarget.h"
#include "Toolkit/UI/UIToggleOffGraphic.h"
#include "Toolkit/UI/UITouchable.h"
#include "Toolkit/PauseController.h"
#include "Toolkit/PlaceBetween.h"
#include "Toolkit/RatingManager.h"
#include "Toolkit/SortingLayer.h"
#include "Toolkit/VersionData.h"
#include "engine/core/TypeRegistry.h"

namespace ORV::UvelToolkit {

// The names are written out by hand and not derived from the classes, so a class can be renamed in
// C++ while its string stays. Changing a string instead breaks the link with templates and scenes
// that already contain the old one.
void RegisterToolkitTypes() {
    // Bound by reference so that the entries land in the shared registry and not in a local copy.
    auto& registry = engine::TypeRegistry::Instance();
    // Pooling
    registry.Register<Pooling::PooledObject>("PooledObject");
    registry.Register<Pooling::PoolsManager>("PoolsManager");
    registry.Register<Pooling::DelayedDestroy>("DelayedDestroy");
    registry.Register<Pooling::PrefabSpawner>("PrefabSpawner");
    // Audio and effects
    RegisterAudioEffectTypes();
    // Localisation
    registry.RegisterAsset<Localization::LocaleDef>("LocaleDef");
    registry.RegisterAsset<Localization::LocalesList>("LocalesList");
    registry.Register<Localization::LocalizationManager>("LocalizationManager");
    registry.Register<Localization::LocalizedText>("LocalizedText");
    // Menus and widgets
    registry.Register<TextWrapper>("TextWrapper");
    registry.Register<UI::UIMenuBase>("UIMenuBase");
    registry.Register<UI::UIMenusController>("UIMenusController");
    registry.Register<UI::UIMenuDisableOnHidden>("UIMenuDisableOnHidden");
    registry.Register<UI::UIIncrementableCounter>("UIIncrementableCounter");
    registry.Register<UI::UIIncrementableGauge>("UIIncrementableGauge");
    registry.Register<UI::UIMoveToTarget>("UIMoveToTarget");
    registry.Register<UI::UIHoldButton>("UIHoldButton");
    registry.Register<UI::UITouchable>("UITouchable");
    // From here the widgets sit directly in the toolkit namespace, not in UI. The registered names
    // carry no namespace either way, so two classes with the same short name in different
    // namespaces would ask for the same string.
    registry.Register<UINonDrawingGraphic>("UINonDrawingGraphic");
    registry.Register<UIAlignToWorldPosition>("UIAlignToWorldPosition");
    registry.Register<UIAlignToWorldTarget>("UIAlignToWorldTarget");
    registry.Register<UIToggleOffGraphic>("UIToggleOffGraphic");
    registry.Register<UIInputBlocker>("UIInputBlocker");
    registry.Register<FpsCounter>("FpsCounter");
    // Small utilities
    registry.RegisterAsset<VersionData>("VersionData");
    registry.Register<PauseController>("PauseController");
    registry.Register<PlaceBetween>("PlaceBetween");
    registry.Register<DisableOnStart>("DisableOnStart");
    // RatingConf derives from engine::Asset and so takes the asset call, while RatingManager just
    // below is a component that points to it through its conf reference.
    registry.RegisterAsset<RatingConf>("RatingConf");
    registry.Register<RatingManager>("RatingManager");
    registry.Register<ScreenAutorotation>("ScreenAutorotation");
    registry.Register<SortingLayer>("SortingLayer");
    // A/B tests
    registry.RegisterAsset<ABTests::ABCohortsDef>("ABCohortsDef");
    registry.RegisterAsset<ABTests::ABFeaturesDef>("ABFeaturesDef");
    registry.Register<ABTests::ToolkitABCohortProvider>("ToolkitABCohortProvider");
    registry.Register<ABTests::ABFeaturesController>("ABFeaturesController");
    // Ads
    registry.Register<Ads::AdsController>("AdsController");
    // Both ads providers are registered unconditionally; nothing here chooses which one is used.
    registry.Register<Ads::FakeAdsProvider>("FakeAdsProvider");
    registry.Register<Ads::UvelMonetV3AdsProvider>("UvelMonetV3AdsProvider");
    registry.Register<Ads::UIFakeVideoAd>("UIFakeVideoAd");
}

}  // namespace ORV::UvelToolkit
