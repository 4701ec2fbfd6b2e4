#pragma once
// The music follows the screens: the menu's music between races, the race's music from the start
// of a race (and again after a revive) until it is left for the menu, cross-faded over
// crossFadeDuration seconds of game time by the audio manager. It sits beside the root
// controller and listens to the same events; the first return to the menu at start-up plays
// the menu's music at once.
#include "Toolkit/Audio/AudioManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/EventList.h"

class AppController;
class CoreController;

class UIScreenMusic : public engine::Component {
public:
    engine::Ref<AppController> appController;
    engine::Ref<ORV::UvelToolkit::AudioManager> audioManager;
    engine::Ref<engine::AudioSource> menuMusic;  // may be empty: silence on the menu
    engine::Ref<engine::AudioSource> raceMusic;  // may be empty: silence in a race
    float crossFadeDuration = 0.8f;              // seconds of game time

    UIScreenMusic() = default;
    /// A copy keeps the scene's settings; it subscribes at its own creation.
    UIScreenMusic(const UIScreenMusic& o)
        : engine::Component(o), appController(o.appController), audioManager(o.audioManager), menuMusic(o.menuMusic),
          raceMusic(o.raceMusic), crossFadeDuration(o.crossFadeDuration) {}

    template <class V> void Visit(V& v) {
        v("appController", appController);
        v("audioManager", audioManager);
        v("menuMusic", menuMusic);
        v("raceMusic", raceMusic);
        v("crossFadeDuration", crossFadeDuration);
    }

protected:
    void OnCreate() override;
    void OnDestroyed() override { Unsubscribe(); }

private:
    void Play(engine::AudioSource* music);
    void Unsubscribe();

    engine::Ref<AppController> subscribedApp;
    engine::Ref<CoreController> subscribedCore;
    engine::EventToken exitedToken = 0, startedToken = 0, reviveToken = 0;
    bool playedOnce = false;  // the first music starts at once, later ones fade in
};
