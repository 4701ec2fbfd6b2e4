#pragma once
// The debug panel's content, behind UIDebugToggle's password: a version and A/B cohort line,
// and buttons that reset the saved data, restart or quit the level, add or clear coins, skip a
// level, hide the game's user interface, play one chosen section as the next level and force
// the player's A/B cohort. The two lists (sections, cohorts) are shown in a menu of their own,
// one button per entry made from searchResultButtonPrefab and stacked top to bottom.
//
// The scene binds the widgets: each *Button field, when set, is wired at creation to its
// operation, and uiToggle to ToggleUI. Every operation goes through the application
// controller (found in the scene at creation when not set), which saves, announces and returns
// to the menu as it does for the screens.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Toolkit/UI/TextWrapper.h"
#include "engine/core/Component.h"
#include "engine/core/EventList.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Selectable.h"
#include "game/core/CoreController.h"
#include "game/screens/UIMenu.h"

class AppController;

class UIDebug : public engine::Component {
public:
    static constexpr const char* DEFAULT_LEVELS = "DEFAULT LEVELS";
    static constexpr const char* NO_COHORT = "NO COHORT";
    static constexpr const char* SEPARATOR = "========================";
    static constexpr const char* OFF_PREFIX = "[OFF]";

    engine::Ref<TextWrapper> infos;                    // the information line
    engine::Ref<engine::ui::CanvasGroup> ui;           // the user interface ToggleUI shows and hides
    engine::Ref<AppController> app;                    // found in the scene at creation when empty
    engine::Ref<engine::Transform> searchResultList;   // holds the list's buttons
    engine::Ref<UIMenu> searchResultMenu;              // shows the list
    engine::Ref<engine::ui::Button> searchResultButtonPrefab;  // a text-package label in its descendants
    float searchResultSpacing = 16.f;                  // canvas units between two list entries

    // The panel's widgets (each may be empty).
    engine::Ref<engine::ui::Button> resetDataButton;
    engine::Ref<engine::ui::Button> restartButton;
    engine::Ref<engine::ui::Button> quitButton;
    engine::Ref<engine::ui::Button> richButton;
    engine::Ref<engine::ui::Button> poorButton;
    engine::Ref<engine::ui::Button> levelUpButton;
    engine::Ref<engine::ui::Toggle> uiToggle;           // on: the user interface shows
    engine::Ref<engine::ui::Button> levelsButton;
    engine::Ref<engine::ui::Button> cohortsButton;
    engine::Ref<engine::ui::Button> closeListButton;    // hides searchResultMenu

    UIDebug() = default;
    /// A copy keeps the scene's settings; it wires its own widgets at its creation.
    UIDebug(const UIDebug& o);
    ~UIDebug() override;

    template <class V> void Visit(V& v) {
        v("infos", infos);
        v("ui", ui);
        v("app", app);
        v("searchResultList", searchResultList);
        v("searchResultMenu", searchResultMenu);
        v("searchResultButtonPrefab", searchResultButtonPrefab);
        v("searchResultSpacing", searchResultSpacing);
        v("resetDataButton", resetDataButton);
        v("restartButton", restartButton);
        v("quitButton", quitButton);
        v("richButton", richButton);
        v("poorButton", poorButton);
        v("levelUpButton", levelUpButton);
        v("uiToggle", uiToggle);
        v("levelsButton", levelsButton);
        v("cohortsButton", cohortsButton);
        v("closeListButton", closeListButton);
    }

    /// Saved data and stored settings cleared, back to the menu; then the line is refreshed.
    void ResetData();
    void RestartLevel();
    void QuitLevel();
    /// 100000 coins more.
    void Rich();
    /// No coins.
    void Poor();
    /// The next level index, back to the menu.
    void LevelUp();
    /// The user interface's alpha: 1 when `value`, else 0.
    void ToggleUI(bool value);
    /// Shows the list: "DEFAULT LEVELS", then one entry per section template of the game
    /// definition's progression, each making that section the next level.
    void OpenLevels();
    /// Shows the list: "NO COHORT", the publisher's cohorts, a separator, then "[OFF]<name>" for
    /// each cohort the A/B features name that the publisher does not list.
    void OpenAbCohorts();
    /// "Version : <full debug version>\n A/B Cohort : <the player's cohort>".
    void UpdateInfo();

protected:
    /// Finds the application controller when it is not set, and wires the widgets.
    void OnCreate() override;
    void OnFirstFrame() override { UpdateInfo(); }
    void OnDestroyed() override { Unwire(); }

private:
    void ClearList();
    void AddListEntry(const std::string& name, std::function<void()> action);
    void SetCohort(const std::optional<std::string>& cohort);
    /// `sections` (none: drawn as usual) become the next level, warmed up behind the menu.
    void PlayNext(const CoreController::SectionList& sections);
    void Wire(engine::ui::Button* button, void (UIDebug::*operation)());
    void Unwire();

    int listEntries = 0;  // entries added since the list was last cleared
    struct Wired {
        engine::Ref<engine::ui::Button> button;
        engine::EventToken token = 0;
    };
    std::vector<Wired> wired;
    engine::Ref<engine::ui::Toggle> wiredToggle;
    engine::EventToken toggleToken = 0;
};
