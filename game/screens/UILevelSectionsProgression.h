#pragma once
// The in-game screen's section bar: a start node with the level being played, one node per
// section of the level (built afresh from the section template at every showing) of which the
// last carries the next level's number, and each node told whether it is the current section
// and whether it is complete. It refreshes when the core controller reports a section completed
// or changed; a level that reports neither keeps the state set when the screen was shown.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/EventList.h"
#include "engine/core/Transform.h"
#include "game/screens/UISection.h"

class AppController;
class CoreController;

class UILevelSectionsProgression : public engine::Component {
public:
    engine::Ref<UISection> startSection;    // in the scene
    engine::Ref<UISection> sectionPrefab;   // template of a section node
    engine::Ref<engine::Transform> sectionsCont;
    std::vector<engine::Ref<UISection>> sections;
    engine::Ref<AppController> appController;

    UILevelSectionsProgression() = default;
    /// A copy keeps the scene's settings; it builds its own nodes and subscribes at its own set-up.
    UILevelSectionsProgression(const UILevelSectionsProgression& o)
        : engine::Component(o), startSection(o.startSection), sectionPrefab(o.sectionPrefab), sectionsCont(o.sectionsCont) {}
    ~UILevelSectionsProgression() override { Unsubscribe(); }

    template <class V> void Visit(V& v) {
        v("startSection", startSection);
        v("sectionPrefab", sectionPrefab);
        v("sectionsCont", sectionsCont);
    }

    /// Stores `app` and follows its core controller's section events.
    void Setup(AppController* app);
    /// Rebuilds the bar for the current level.
    void InitSections();
    /// current = the core's current section; complete = before it, or it when `currentComplete`.
    void RefreshSections(bool currentComplete);

protected:
    void OnDestroyed() override { Unsubscribe(); }

private:
    void Unsubscribe();
    CoreController* Core() const;

    engine::Ref<CoreController> subscribed;
    engine::EventToken completedToken = 0, changedToken = 0;
};
