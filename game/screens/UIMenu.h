#pragma once
// The game's screens: a menu that knows the application controller and has a set-up step, which
// the root controller runs once for every screen at its creation (screens subscribe to the
// controllers' events, wire the widgets the scene gave them and fill them there).
#include <string>

#include "ORV/IPelk.h"
#include "Toolkit/UI/UIMenuBase.h"
#include "engine/core/Object.h"

class AppController;
class CoreController;

class UIMenu : public ORV::UvelToolkit::UI::UIMenuBase {
public:
    engine::Ref<AppController> appController;  // given at set-up

    UIMenu() = default;
    UIMenu(const UIMenu& o) : UIMenuBase(o), appController(o.appController) {}

    template <class V> void Visit(V& v) { UIMenuBase::Visit(v); }

    /// Stores `controller`, then runs OnSetup().
    void Setup(AppController* controller);
    /// Counts the showing, then shows the menu.
    void Show() override {
        ++showings;
        UIMenuBase::Show();
    }
    /// How many times the screen has been shown: an answer that arrives late belongs to the
    /// showing it was asked for.
    unsigned Showings() const { return showings; }

    /// The publisher bridge every screen asks for ads, banners and consent: the scene's
    /// MetaPelk, or null without one (the screens then go on as if every ad had completed and
    /// none were available).
    static ORV::IPelk* Bridge();
    /// Puts `standIn` in the scene bridge's place for every screen (tools that need an answer the
    /// bridge would not give, such as a rewarded video being available; tests). Null: back to
    /// the scene's bridge. Not owned: it must outlive its use.
    static void UseBridge(ORV::IPelk* standIn);

protected:
    /// The screen's own set-up; nothing in the base.
    virtual void OnSetup() {}

    /// The application controller's core controller, or null.
    CoreController* Core() const;
    /// Tells the designer that the scene left `field` of this screen empty and what the screen
    /// cannot do without it (one warning, at set-up).
    void WarnMissing(const char* field, const char* consequence) const;
    /// The version record's long name ("0.1.0"), or "?" without a record.
    static std::string VersionLongName();

    /// Asks the bridge for an interstitial and, once it is done, runs `then` on this screen,
    /// unless the screen was shown again or destroyed meanwhile; without a bridge, at once.
    template <class Screen>
    void AfterInterstitial(void (Screen::*then)()) {
        Screen* me = static_cast<Screen*>(this);
        ORV::IPelk* bridge = Bridge();
        if (!bridge) {
            (me->*then)();
            return;
        }
        const engine::Ref<Screen> self = me;
        const unsigned showing = showings;
        bridge->ShowInterstitial([self, showing, then] {
            if (Screen* s = self.Get(); s && s->Showings() == showing) (s->*then)();
        });
    }

private:
    unsigned showings = 0;
};
