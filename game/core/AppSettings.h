#pragma once
// The two player settings (vibrations, sound), read from and stored in the saved record.
#include "Toolkit/Audio/AudioManager.h"
#include "Toolkit/UniqueInstance.h"
#include "game/core/SavedData.h"

class AppSettings : public ORV::UvelToolkit::UniqueInstance<AppSettings> {
public:
    engine::Ref<SavedDataController> savedDataController;

    /// The saved vibration setting (loads the saved record on first use).
    bool VibrationsEnabled();
    /// Switches vibrations at once, stores the value and saves.
    void SetVibrationsEnabled(bool value);
    bool AudioEnabled();
    /// Switches sound effects and music (when there is an audio manager), stores and saves.
    void SetAudioEnabled(bool value);
    /// The audio manager the sound setting switches (normally set in the scene).
    void SetAudioManager(ORV::UvelToolkit::AudioManager* manager) { audioManager = manager; }

    template <class V> void Visit(V& v) {
        v("savedDataController", savedDataController);
        v("audioManager", audioManager);
    }

protected:
    void AwakeInstance() override;

private:
    SavedData* Record();
    engine::Ref<ORV::UvelToolkit::AudioManager> audioManager;  // may be absent
};
