/*
 * Keeps a row of section nodes in step with the core controller. Setup subscribes to its events,
 * InitSections replaces the nodes with one per level prefab, and RefreshSections marks their
 * state. The event handlers only refresh, so a level with a different number of sections needs
 * InitSections again.
 */
#include "game/screens/UILevelSectionsProgression.h"

#include "engine/core/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "game/core/AppController.h"

CoreController* UILevelSectionsProgression::Core() const {
    const AppController* app = appController.Get();
    return app ? app->coreGame.Get() : nullptr;
}

void UILevelSectionsProgression::Setup(AppController* app) {
    // Drops the earlier subscriptions first, so calling Setup again does not make each event
    // refresh the bar twice.
    Unsubscribe();
    appController = app;
    CoreController* core = Core();
    if (!core) return;
    subscribed = core;
    completedToken = core->onSectionCompleted.Subscribe([this] { RefreshSections(true); });
    changedToken = core->onSectionChanged.Subscribe([this] { RefreshSections(false); });
}

void UILevelSectionsProgression::Unsubscribe() {
    // Uses the controller stored at subscription, not Core(), because the tokens belong to that
    // one even if the app now refers to another.
    if (CoreController* core = subscribed.Get()) {
        core->onSectionCompleted.Unsubscribe(completedToken);
        core->onSectionChanged.Unsubscribe(changedToken);
    }
    subscribed = nullptr;
}

void UILevelSectionsProgression::InitSections() {
    AppController* app = appController.Get();
    const std::int64_t level = app ? app->GetPlayerLevel() : 0;
    if (UISection* start = startSection.Get()) {
        // The saved level counts from zero: a saved 4 shows 5 here and 6 on the last section node.
        start->SetLevel(level + 1);
        start->Refresh(false, true);
    }
    // Walking from the last child down keeps the remaining indices valid even if a destroyed child
    // leaves the list at once.
    if (engine::Transform* cont = sectionsCont.Get())
        for (size_t i = cont->ChildCount(); i-- > 0;) engine::SceneObject::Destroy(&cont->Child(i).GetSceneObject());
    sections.clear();
    const CoreController* core = Core();
    const UISection* prefab = sectionPrefab.Get();
    if (core && !prefab && !core->CurrentLevelPrefabs().empty())
        engine::Log::Warning("UILevelSectionsProgression on {}: no sectionPrefab, the bar shows no section", Name());
    if (core && prefab) {
        const size_t count = core->CurrentLevelPrefabs().size();
        for (size_t i = 0; i < count; ++i) {
            engine::SceneObject* node = engine::Instantiate(prefab->GetSceneObject(), sectionsCont.Get());
            UISection* section = node ? node->Find<UISection>() : nullptr;
            if (!section) continue;
            sections.emplace_back(section);
            if (i + 1 == count) section->SetLevel(level + 2);
        }
    }
    RefreshSections(false);
}

void UILevelSectionsProgression::RefreshSections(bool currentComplete) {
    const CoreController* core = Core();
    const std::int32_t c = core ? core->CurrentSectionIndex() : 0;
    for (size_t i = 0; i < sections.size(); ++i) {
        UISection* s = sections[i].Get();
        if (!s) continue;
        const auto index = static_cast<std::int32_t>(i);
        // With c = 2, nodes 0 and 1 are complete, node 2 is current and complete only when
        // currentComplete is set, and node 3 is neither.
        s->Refresh(index == c, index < c || (index == c && currentComplete));
    }
}
