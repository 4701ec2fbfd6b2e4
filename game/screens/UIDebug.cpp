/*
 * Connects the debug panel's widgets to short operations that hand the work to the application
 * controller. Creation finds that controller and subscribes the widgets, recording each
 * subscription so that Unwire can end it. The section and cohort lists share one container and one
 * menu: opening either clears the container, shows the menu and adds entries, and a tapped entry
 * ends in PlayNext or SetCohort. The entries' own subscriptions are not recorded; they belong to
 * buttons that ClearList destroys.
 */
#include "game/screens/UIDebug.h"

#include <algorithm>
#include <vector>

#include "ORV/MetaPelk.h"
#include "Toolkit/ABTests/ABFeaturesController.h"
#include "Toolkit/VersionData.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"
#include "game/core/AppController.h"

// Subscription records and the entry count are left at their defaults, so a copy's Unwire cannot
// end the subscriptions of the panel it was copied from.
UIDebug::UIDebug(const UIDebug& o)
    : engine::Component(o), infos(o.infos), ui(o.ui), app(o.app), searchResultList(o.searchResultList),
      searchResultMenu(o.searchResultMenu), searchResultButtonPrefab(o.searchResultButtonPrefab),
      searchResultSpacing(o.searchResultSpacing), resetDataButton(o.resetDataButton), restartButton(o.restartButton),
      quitButton(o.quitButton), richButton(o.richButton), poorButton(o.poorButton), levelUpButton(o.levelUpButton),
      uiToggle(o.uiToggle), levelsButton(o.levelsButton), cohortsButton(o.cohortsButton),
      closeListButton(o.closeListButton) {}

// Usually a second call after OnDestroyed, which finds the records already emptied.
UIDebug::~UIDebug() { Unwire(); }

void UIDebug::OnCreate() {
    if (!app.Get())
        if (engine::Scene* scene = GetScene()) app = scene->Find<AppController>(true);
    if (!app.Get()) engine::Log::Warning("UIDebug {} found no AppController in the scene: its buttons do nothing", Name());

    Wire(resetDataButton.Get(), &UIDebug::ResetData);
    Wire(restartButton.Get(), &UIDebug::RestartLevel);
    Wire(quitButton.Get(), &UIDebug::QuitLevel);
    Wire(richButton.Get(), &UIDebug::Rich);
    Wire(poorButton.Get(), &UIDebug::Poor);
    Wire(levelUpButton.Get(), &UIDebug::LevelUp);
    Wire(levelsButton.Get(), &UIDebug::OpenLevels);
    Wire(cohortsButton.Get(), &UIDebug::OpenAbCohorts);
    // Wired by hand because closing the list is not a member operation, but recorded like the
    // others so that Unwire covers it.
    if (engine::ui::Button* close = closeListButton.Get()) {
        engine::Ref<UIDebug> self = this;
        wired.push_back({close, close->onClick.Subscribe([self] {
                             if (UIDebug* d = self.Get())
                                 if (UIMenu* menu = d->searchResultMenu.Get()) menu->Hide();
                         })});
    }
    if (engine::ui::Toggle* toggle = uiToggle.Get()) {
        // Unwire uses this reference rather than uiToggle, which is public and may have been set
        // to another toggle since.
        wiredToggle = toggle;
        toggleToken = toggle->onValueChanged.Subscribe([this](bool on) { ToggleUI(on); });
    }
}

// The handler captures a bare this, so it has to be unsubscribed before the panel is gone; the
// record added here is what lets Unwire do that.
void UIDebug::Wire(engine::ui::Button* button, void (UIDebug::*operation)()) {
    if (!button) return;
    wired.push_back({button, button->onClick.Subscribe([this, operation] { (this->*operation)(); })});
}

void UIDebug::Unwire() {
    for (Wired& w : wired)
        if (engine::ui::Button* b = w.button.Get()) b->onClick.Unsubscribe(w.token);
    wired.clear();
    if (engine::ui::Toggle* t = wiredToggle.Get()) t->onValueChanged.Unsubscribe(toggleToken);
    wiredToggle = nullptr;
}

// ---- the operations ----------------------------------------------------------------------------

void UIDebug::ResetData() {
    if (AppController* a = app.Get()) a->ResetData();
    UpdateInfo();
}

void UIDebug::RestartLevel() {
    if (AppController* a = app.Get()) a->Restart();
}

void UIDebug::QuitLevel() {
    if (AppController* a = app.Get()) a->Quit();
}

void UIDebug::Rich() {
    if (AppController* a = app.Get()) a->DebugRich();
}

void UIDebug::Poor() {
    if (AppController* a = app.Get()) a->DebugPoor();
}

void UIDebug::LevelUp() {
    if (AppController* a = app.Get()) a->DebugNextLevel();
}

void UIDebug::ToggleUI(bool value) {
    // Changes the alpha alone: the objects under the group stay active and keep running while
    // unseen.
    if (engine::ui::CanvasGroup* group = ui.Get()) group->alpha = value ? 1.f : 0.f;
}

void UIDebug::UpdateInfo() {
    TextWrapper* line = infos.Get();
    if (!line) return;
    const ORV::UvelToolkit::VersionData* version = ORV::UvelToolkit::VersionUtils::GetVersionData();
    ORV::MetaPelk* bridge = ORV::MetaPelk::Instance();
    // Missing sources still give a full line: without version data the version reads "?", and
    // without a bridge the cohort is blank.
    line->SetText("Version : " + (version ? version->GetFullDebugVersion() : std::string("?")) +
                  "\n A/B Cohort : " + (bridge ? bridge->GetPlayerCohort() : std::string()));
}

void UIDebug::SetCohort(const std::optional<std::string>& cohort) {
    if (AppController* a = app.Get()) a->SetPlayerCohort(cohort);
    UpdateInfo();
}

// ---- the lists ---------------------------------------------------------------------------------

void UIDebug::ClearList() {
    // Reset even when there is no container, so the next list's first entry stands at the
    // template's own place.
    listEntries = 0;
    engine::Transform* list = searchResultList.Get();
    if (!list) return;
    // Destroying detaches at once: walk from the end.
    for (size_t i = list->ChildCount(); i-- > 0;) engine::SceneObject::Destroy(&list->Child(i).GetSceneObject());
}

// Adds one button, moved down by the number of entries before it times height plus spacing: with a
// height of 60 and a spacing of 16, the third entry stands 2 * 76 = 152 units below the template's
// place. The action may be empty, which gives a line that does nothing when tapped, such as the
// separator.
void UIDebug::AddListEntry(const std::string& name, std::function<void()> action) {
    engine::Transform* list = searchResultList.Get();
    const engine::ui::Button* prefab = searchResultButtonPrefab.Get();
    if (!list || !prefab) {
        engine::Log::Warning("UIDebug {} has no searchResultList or searchResultButtonPrefab: no list entry {}", Name(), name);
        return;
    }
    engine::InstantiateParams params;
    params.parent = list;
    engine::ui::Button* button = engine::Instantiate(*prefab, params);
    if (!button) return;
    if (action) button->onClick.Subscribe(std::move(action));
    if (auto* label = button->GetSceneObject().FindInDescendants<engine::ui::TextLabel>(true)) label->SetText(name);
    // Entries stack downwards from where the template stands.
    if (auto* rect = engine::ui::RectTransform::Of(button->GetSceneObject()))
        rect->anchoredPosition.y -= static_cast<float>(listEntries) * (rect->sizeDelta.y + searchResultSpacing);
    // Counted only once a button exists, so a failed entry leaves no gap in the stack.
    ++listEntries;
}

void UIDebug::PlayNext(const CoreController::SectionList& sections) {
    AppController* a = app.Get();
    if (!a) return;
    // Stored before Quit, because the next level is prepared on the way back to the menu. An empty
    // list also replaces a section forced earlier, which is how the default entry undoes a choice.
    if (CoreController* core = a->coreGame.Get()) core->debugForcedLevel = sections;
    a->Quit();
}

void UIDebug::OpenLevels() {
    ClearList();
    if (UIMenu* menu = searchResultMenu.Get()) menu->Show();
    engine::Ref<UIDebug> self = this;
    // Makes the handler for one entry. It owns its copy of the sections and checks the panel again
    // when tapped, as the tap comes long after this method has returned.
    auto player = [self](CoreController::SectionList sections) {
        return [self, sections = std::move(sections)] {
            if (UIDebug* d = self.Get()) d->PlayNext(sections);
        };
    };
    // Added before the definition is looked up, so the way back to the usual levels is offered
    // even when no sections can be listed.
    AddListEntry(DEFAULT_LEVELS, player({}));
    const AppController* a = app.Get();
    const CoreController* core = a ? a->coreGame.Get() : nullptr;
    const CoreDef* def = core ? core->def.Get() : nullptr;
    const ProgressionDef* progression = def ? def->GetProgression() : nullptr;
    if (!progression) {
        engine::Log::Warning("UIDebug {}: no game definition with a progression to list sections from", Name());
        return;
    }
    for (const engine::Ref<engine::SceneObject>& section : progression->sections)
        if (const engine::SceneObject* s = section.Get()) AddListEntry(s->Name(), player({section}));
}

void UIDebug::OpenAbCohorts() {
    ClearList();
    if (UIMenu* menu = searchResultMenu.Get()) menu->Show();
    engine::Ref<UIDebug> self = this;
    // The cohort is moved into the handler, which outlives the local lists the names come from. No
    // value, as opposed to an empty name, stands for no cohort.
    auto setter = [self](std::optional<std::string> cohort) {
        return [self, cohort = std::move(cohort)] {
            if (UIDebug* d = self.Get()) d->SetCohort(cohort);
        };
    };
    AddListEntry(NO_COHORT, setter(std::nullopt));
    ORV::MetaPelk* bridge = ORV::MetaPelk::Instance();
    // Without a bridge this is empty, and each cohort the features name is then listed as off.
    const std::vector<std::string> listed = bridge ? bridge->GetAbTests() : std::vector<std::string>{};
    for (const std::string& cohort : listed) AddListEntry(cohort, setter(cohort));
    AddListEntry(SEPARATOR, nullptr);

    // Cohorts the features switch on or off that the publisher cannot hand out (any more).
    auto* features = ORV::UvelToolkit::ABTests::ABFeaturesController::Instance();
    const auto* featuresDef = features ? features->def.Get() : nullptr;
    if (!featuresDef) return;
    // Names already met, so a cohort used by several features gets one entry. If the publisher
    // lists A and B and the features name B, C and C, only C is added here.
    std::vector<std::string> named;
    for (const auto& feature : featuresDef->features)
        for (const auto& modifier : feature.modifierCohort) {
            const std::string& name = modifier.cohort;
            if (std::find(named.begin(), named.end(), name) != named.end()) continue;
            named.push_back(name);
            // The prefix is for the label alone; the handler passes on the bare name.
            if (std::find(listed.begin(), listed.end(), name) == listed.end()) AddListEntry(OFF_PREFIX + name, setter(name));
        }
}
