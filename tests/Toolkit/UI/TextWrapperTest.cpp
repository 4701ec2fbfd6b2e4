// One text fed to several labels; localised texts following the language; the frame-rate label.
#include <gtest/gtest.h>

#include "Toolkit/FpsCounter.h"
#include "Toolkit/Localization/LocalizationManager.h"
#include "Toolkit/Localization/LocalizedText.h"
#include "Toolkit/UI/TextWrapper.h"
#include "engine/core/Scene.h"

using namespace engine;
using namespace ORV::UvelToolkit;
using namespace ORV::UvelToolkit::Localization;

TEST(TextWrapper, FindsLabelsOnActiveDescendantsOnceAndFeedsThemAll) {
    Scene scene;
    SceneObject* root = scene.CreateObject("Title");
    // Kept inactive until the labels are in place, because the wrapper looks for them when it is
    // activated and does not look again.
    root->SetActive(false);
    auto* own = root->AddComponent<ui::TextLabel>();
    auto* child = scene.CreateObject("Shadow", &root->GetTransform())->AddComponent<ui::Label>();
    SceneObject* hidden = scene.CreateObject("Hidden", &root->GetTransform());
    // Inactive by its own flag, so it stays out of the search even after the root is switched on,
    // and its text remains empty.
    hidden->SetActive(false);
    auto* hiddenLabel = hidden->AddComponent<ui::Label>();
    auto* wrapper = root->AddComponent<TextWrapper>();
    root->SetActive(true);
    wrapper->SetText("LEVEL 3");
    EXPECT_EQ(wrapper->text(), "LEVEL 3");
    EXPECT_EQ(own->Text(), "LEVEL 3");
    EXPECT_EQ(child->Text(), "LEVEL 3");
    EXPECT_EQ(hiddenLabel->Text(), "");
    // The search ran once: a label added later is not fed.
    auto* late = scene.CreateObject("Late", &root->GetTransform())->AddComponent<ui::Label>();
    wrapper->SetText("LEVEL 4");
    EXPECT_EQ(late->Text(), "");
    EXPECT_EQ(child->Text(), "LEVEL 4");
}

TEST(TextWrapper, WithoutAutoFindUsesTheListsAsSet) {
    Scene scene;
    SceneObject* root = scene.CreateObject("Title");
    root->SetActive(false);
    auto* own = root->AddComponent<ui::Label>();
    // Lies outside the wrapper's tree, so no search from the wrapper's object downwards could find
    // it.
    auto* other = scene.CreateObject("Elsewhere")->AddComponent<ui::Label>();
    auto* wrapper = root->AddComponent<TextWrapper>();
    // Has to be cleared before activation, when the search would run. The label on the wrapper's
    // own object then stays empty, as it is not in the list.
    wrapper->autoFind = false;
    wrapper->uiTexts = {other};
    root->SetActive(true);
    wrapper->SetText("x");
    EXPECT_EQ(other->Text(), "x");
    EXPECT_EQ(own->Text(), "");
}

TEST(LocalizedText, FollowsLanguageChangesAndAnEmptyKeyStaysEmpty) {
    Scene scene;
    LocaleDef en, fr;
    en.language = Language::ENGLISH;
    en.keys.Add("play", "PLAY");
    fr.language = Language::FRENCH;
    fr.keys.Add("play", "JOUER");
    LocalesList list;
    list.locales = {&en, &fr};
    SceneObject* services = scene.CreateObject("Localization");
    // Inactive while localesList is assigned, so the manager has its languages by the time it is
    // activated.
    services->SetActive(false);
    auto* manager = services->AddComponent<LocalizationManager>();
    manager->localesList = &list;
    services->SetActive(true);
    manager->SetLanguage(Language::ENGLISH);

    SceneObject* button = scene.CreateObject("Play");
    auto* label = button->AddComponent<ui::TextLabel>();
    button->AddComponent<TextWrapper>();
    auto* localized = button->AddComponent<LocalizedText>();
    // The button is active from the start, so the key arrives after the component was added. The
    // text is checked after the next frame for that reason.
    localized->key = "play";
    SceneObject* blank = scene.CreateObject("Blank");
    auto* blankLabel = blank->AddComponent<ui::TextLabel>();
    // Gives the label something to lose: without it, the check for an empty text would pass even
    // if the component did nothing.
    blankLabel->SetText("placeholder");
    blank->AddComponent<TextWrapper>();
    blank->AddComponent<LocalizedText>();

    scene.Frame(1.f / 60.f);
    EXPECT_EQ(label->Text(), "PLAY");
    EXPECT_EQ(blankLabel->Text(), "");
    // No frame runs between the change and the checks, so the labels have to be refreshed within
    // this call.
    manager->SetLanguage(Language::FRENCH);
    EXPECT_EQ(label->Text(), "JOUER");
    EXPECT_EQ(blankLabel->Text(), "");
    // A key the current language lacks is shown between hash signs, so "missing" becomes
    // "#missing#" and the gap is visible on screen.
    localized->ChangeKey("missing");
    EXPECT_EQ(label->Text(), "#missing#");
}

TEST(FpsCounter, ShowsWholeFramesPerSecondOfRealTime) {
    Scene scene;
    SceneObject* o = scene.CreateObject("Fps");
    auto* label = o->AddComponent<ui::Label>();
    auto* wrapper = o->AddComponent<TextWrapper>();
    auto* fps = o->AddComponent<FpsCounter>();
    // Without this the counter would switch its own object off in the first frame and have nothing
    // to show.
    fps->startVisible = true;
    fps->targetText = wrapper;
    scene.GetClock().timeScale = 0.f;  // real time counts, not game time
    // 70 frames of a 60th make about 1.17 seconds, enough for a reading over a full second, with
    // some frames to spare.
    for (int i = 0; i < 70; ++i) scene.Frame(1.f / 60.f);
    EXPECT_EQ(fps->lastFpsValueStr, "60");
    EXPECT_EQ(label->Text(), "60");
    // Visibility is the activity of the counter's whole object, not just of its label.
    fps->ToggleVisibility();
    EXPECT_FALSE(o->IsSelfActive());
}

TEST(FpsCounter, HidesItselfUnlessStartVisible) {
    Scene scene;
    SceneObject* o = scene.CreateObject("Fps");
    // Neither startVisible nor targetText is set, so the counter also has to cope with having no
    // wrapper to write to.
    o->AddComponent<FpsCounter>();
    scene.Frame(1.f / 60.f);
    EXPECT_FALSE(o->IsSelfActive());
}
