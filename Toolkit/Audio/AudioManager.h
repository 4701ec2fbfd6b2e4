#pragma once
// Switches sound on and off and plays the music. The master switch is the scene's audio
// listener; the effects and the music are two mixer groups whose volumes are exposed under the
// names set in the scene (0 dB on, -100 dB off). Music plays one source at a time; a
// cross-fade runs on game time, so slow motion slows it and a paused game holds it.
#include <string>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace ORV::UvelToolkit {

class AudioManager : public engine::Component {
public:
    static constexpr float ENABLED_DECIBELS = 0.f;
    static constexpr float DISABLED_DECIBELS = -100.f;

    engine::Ref<engine::AudioMixer> mixer;        // set in the scene
    engine::Ref<engine::AudioListener> listener;  // set in the scene; optional
    std::string sfxVolumeParamName;               // exposed volume of the effects group
    std::string musicVolumeParamName;             // exposed volume of the music group
    engine::Ref<engine::AudioSource> currentMusicSource;
    engine::RoutineId crossFadeCoroutine = 0;     // the cross-fade in progress, 0 when none

    AudioManager() = default;
    /// The copy keeps the scene settings; no music is current and no fade runs.
    AudioManager(const AudioManager& other);

    template <class V> void Visit(V& v) {
        v("mixer", mixer);
        v("listener", listener);
        v("sfxVolumeParamName", sfxVolumeParamName);
        v("musicVolumeParamName", musicVolumeParamName);
    }

    /// The master switch, then the music group, then the effects group.
    void Setup(bool masterEnabled, bool sfxEnabled, bool musicEnabled);
    /// Enables or disables the listener, when one is set.
    void SetMasterEnabled(bool enabled);
    void SetMusicEnabled(bool enabled);
    void SetSFXEnabled(bool enabled);

    /// Stops the current music, if any, and forgets it.
    void StopCurrentMusic();
    /// Stops any cross-fade and the current music, then plays `source` at full volume as the
    /// current music.
    void PlayMusic(engine::AudioSource* source);
    /// Fades from the current music to `newSource` over `duration` seconds of game time;
    /// `newSource` is current at once and ends at volume 1, the music left ends at 0 and stops.
    /// Each starts from the volume it has (a source not yet playing from 0), so a fade that cuts
    /// a running one short carries on without a jump; the cut fade stops where it is.
    void CrossFadeMusic(engine::AudioSource* newSource, float duration);

private:
    void SetGroupEnabled(const std::string& paramName, bool enabled);
    void StopCrossFade();
    engine::Routine CrossFadeCoroutine(engine::Ref<engine::AudioSource> prevSource,
                                       engine::Ref<engine::AudioSource> newSource, float duration);
};

}  // namespace ORV::UvelToolkit
