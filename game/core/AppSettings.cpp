/*
 * Applies the saved vibration and sound settings when the instance awakes, and later changes the
 * live switch and the record together. One sound flag drives both effects and music. Without a
 * record the setters still switch, but nothing is stored.
 */
#include "game/core/AppSettings.h"

#include "Toolkit/Vibration/VibrationManager.h"
#include "engine/core/Log.h"

using ORV::UvelToolkit::Vibration::VibrationManager;

SavedData* AppSettings::Record() {
    SavedDataController* c = savedDataController.Get();
    if (!c) {
        engine::Log::Error("AppSettings on {} has no saved-data controller", Name());
        return nullptr;
    }
    return &c->SavedData();
}

void AppSettings::AwakeInstance() {
    VibrationManager::Enabled = VibrationsEnabled();
    if (auto* audio = audioManager.Get()) {
        const bool on = AudioEnabled();
        audio->SetSFXEnabled(on);
        audio->SetMusicEnabled(on);
    }
}

bool AppSettings::VibrationsEnabled() {
    SavedData* r = Record();
    // Without a record vibrations count as on, whereas AudioEnabled answers off.
    return r ? r->vibrationEnabled : true;
}

void AppSettings::SetVibrationsEnabled(bool value) {
    VibrationManager::Enabled = value;
    if (SavedData* r = Record()) {
        r->vibrationEnabled = value;
        // The controller is present here, since Record() gave a record.
        savedDataController->SaveData();
    }
}

bool AppSettings::AudioEnabled() {
    SavedData* r = Record();
    return r ? r->audioEnabled : false;
}

void AppSettings::SetAudioEnabled(bool value) {
    if (auto* audio = audioManager.Get()) {
        audio->SetSFXEnabled(value);
        audio->SetMusicEnabled(value);
    }
    if (SavedData* r = Record()) {
        r->audioEnabled = value;
        savedDataController->SaveData();
    }
}
