/*
 * Connects the settings popup's widgets to the stored settings and to the publisher bridge. Set-up
 * copies the stored values into the toggles and wires the widgets; after that a toggle's change
 * goes straight to AppSettings. Each showing also asks the bridge whether the privacy button
 * belongs on screen.
 */
#include "game/screens/UISettings.h"

#include "ORV/IPelk.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "game/core/AppSettings.h"

void UISettings::OnSetup() {
    // The toggles are set before they are wired, so setting them stores nothing.
    InitVibrate();
    InitSounds();
    vibrationChange.Bind(vibrationToggle.Get(), [this](bool on) { ToggleVibrate(on); });
    soundsChange.Bind(soundsToggle.Get(), [this](bool on) { ToggleAudio(on); });
    engine::SceneObject* gdpr = gdprButton.Get();
    // Bind returns false on a null button, so one test covers both an empty slot and an object
    // with no button inside.
    if (!gdprClick.Bind(gdpr ? gdpr->FindInDescendants<engine::ui::Button>(true) : nullptr, [this] { ShowGdpr(); }))
        WarnMissing("gdprButton with a button", "the privacy settings cannot be opened");
    closeClick.Bind(closeButton.Get(), [this] { Hide(); });
}

void UISettings::InitVibrate() {
    AppSettings* settings = AppSettings::Instance();
    // Without stored settings the toggle keeps the state the scene gave it.
    if (engine::ui::Toggle* t = vibrationToggle.Get(); t && settings) t->SetIsOn(settings->VibrationsEnabled());
}

void UISettings::InitSounds() {
    AppSettings* settings = AppSettings::Instance();
    if (engine::ui::Toggle* t = soundsToggle.Get(); t && settings) t->SetIsOn(settings->AudioEnabled());
}

void UISettings::ToggleVibrate(bool on) {
    if (AppSettings* settings = AppSettings::Instance()) settings->SetVibrationsEnabled(on);
    else engine::Log::Warning("No AppSettings in the scene: the vibration setting is not stored");
}

void UISettings::ToggleAudio(bool on) {
    if (AppSettings* settings = AppSettings::Instance()) settings->SetAudioEnabled(on);
    else engine::Log::Warning("No AppSettings in the scene: the sound setting is not stored");
}

void UISettings::ShowGdpr() {
    if (ORV::IPelk* bridge = Bridge()) bridge->ShowGDPRSettings();
}

void UISettings::Show() {
    UIMenu::Show();
    if (TextWrapper* v = version.Get()) v->SetText(VersionLongName());
    // Hidden before the request, because the answer may come at once or much later and an earlier
    // showing may have left the button visible.
    if (engine::SceneObject* gdpr = gdprButton.Get()) gdpr->SetActive(false);
    ORV::IPelk* bridge = Bridge();
    if (!bridge) return;
    // Numbers the requests so that late answers can be told apart: if showing 1 is answered after
    // showing 2 has asked, 1 no longer equals gdprRequest and the answer is dropped.
    const std::uint32_t request = ++gdprRequest;
    const engine::Ref<UISettings> self = this;
    bridge->RequestGdprApplicability([self, request](bool applies) {
        UISettings* s = self.Get();
        if (!s || s->gdprRequest != request) return;
        if (engine::SceneObject* gdpr = s->gdprButton.Get()) gdpr->SetActive(applies);
    });
}
