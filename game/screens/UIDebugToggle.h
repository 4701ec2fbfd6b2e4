#pragma once
// The guard of the hidden debug panel. Its toggle (a button under a canvas group) is invisible
// while the panel is closed and locked, but still takes taps: a quick series of
// tryOpenTapCount taps, each within maxTryOpenDt seconds of real time of the one before, opens
// the panel on its password entry. The right password unlocks the panel's main part for the
// rest of the run (nothing is stored); a wrong one changes nothing. In development mode (--dev,
// which counts as running inside the editor) the panel starts unlocked unless lockInEditor is
// set. Holding holdUnlockButton opens the panel too, without clearing the lock.
//
//   open, locked     nonLockedPanel + passwordPanel   toggle shown
//   open, unlocked   nonLockedPanel + lockedPanel     toggle shown
//   closed, locked   nothing                          toggle transparent
//   closed, unlocked nothing                          toggle shown, unless forceUnlockHideToggle
//
// The password is a setting of the scene. It is compared and never logged or reported: no
// message of this component carries what was typed.
#include <string>

#include "Toolkit/UI/UIHoldButton.h"
#include "engine/core/Component.h"
#include "engine/core/EventList.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"

class UIDebugToggle : public engine::Component {
public:
    engine::Ref<engine::ui::CanvasGroup> debugToggle;  // its object carries the toggle's button
    engine::Ref<engine::SceneObject> nonLockedPanel;    // shown whenever the panel is open
    engine::Ref<engine::SceneObject> lockedPanel;       // shown when open and unlocked
    bool lockInEditor = false;                          // locked in development mode too
    int tryOpenTapCount = 4;                            // taps that open a closed, locked panel
    float maxTryOpenDt = 0.25f;                         // seconds of real time between two taps
    engine::Ref<engine::SceneObject> passwordPanel;     // shown when open and locked
    bool passwordLocked = true;                         // set at creation
    std::string password = "kiwi";
    engine::Ref<ORV::UvelToolkit::UI::UIHoldButton> holdUnlockButton;  // may be empty
    engine::Ref<engine::ui::InputField> passInput;
    engine::Ref<engine::ui::Button> passSumbitButton;   // may be empty
    bool forceUnlockHideToggle = false;
    double lastTryOpenTime = 0.0;                       // real time of the series' last tap
    int tryOpenCount = 0;                               // taps in the current series
    bool isVisible = false;                             // the panel is open

    UIDebugToggle() = default;
    /// A copy keeps the scene's settings; it locks and wires itself at its own creation.
    UIDebugToggle(const UIDebugToggle& o);
    ~UIDebugToggle() override;

    template <class V> void Visit(V& v) {
        v("debugToggle", debugToggle);
        v("nonLockedPanel", nonLockedPanel);
        v("lockedPanel", lockedPanel);
        v("lockInEditor", lockInEditor);
        v("tryOpenTapCount", tryOpenTapCount);
        v("maxTryOpenDt", maxTryOpenDt);
        v("passwordPanel", passwordPanel);
        v("password", password);
        v("holdUnlockButton", holdUnlockButton);
        v("passInput", passInput);
        v("passSumbitButton", passSumbitButton);
        v("forceUnlockHideToggle", forceUnlockHideToggle);
    }

    /// Opens (or closes) the panel: which parts show follows the lock (see the table above).
    void SetEnabled(bool enabled);
    /// A tap on the toggle: closes an open panel, opens an unlocked one, and counts a locked
    /// one's series of taps (opening on the last).
    void ToggleClicked();
    /// Unlocks and opens the panel when passInput holds exactly the password; else nothing.
    void SubmitPassword();

protected:
    /// Locks (unless in development mode without lockInEditor), closes, and wires the toggle's
    /// button, the submit button, the hold button and the end of editing of the password field.
    void OnCreate() override;
    void OnDestroyed() override { Unwire(); }

private:
    void Unwire();

    engine::Ref<engine::ui::Button> wiredToggle;
    engine::Ref<engine::ui::Button> wiredSubmit;
    engine::Ref<ORV::UvelToolkit::UI::UIHoldButton> wiredHold;
    engine::Ref<engine::ui::InputField> wiredInput;
    engine::EventToken toggleToken = 0, submitToken = 0, holdToken = 0, inputToken = 0;
};

/// Opens the debug panel found below `root` (inclusive) as a tester would: the scene's password
/// typed into its field and submitted, then the panel shown. For pictures of the panel (the
/// screen gallery). False when `root` holds no debug toggle.
bool OpenDebugPanelForPicture(engine::SceneObject& root);
