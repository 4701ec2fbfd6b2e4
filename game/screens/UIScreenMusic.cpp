/*
 * Turns the controllers' events into music requests: leaving a game asks for the menu's music, a
 * start or a revive for the race's. Each request goes through Play, which decides between nothing,
 * an immediate start and a cross-fade.
 */
#include "game/screens/UIScreenMusic.h"

#include "game/core/AppController.h"
#include "game/core/CoreController.h"

void UIScreenMusic::OnCreate() {
    AppController* app = appController.Get();
    if (!app) return;
    subscribedApp = app;
    exitedToken = app->onGameExited.Subscribe([this] { Play(menuMusic.Get()); });
    if (CoreController* core = app->coreGame.Get()) {
        subscribedCore = core;
        startedToken = core->onGameStarted.Subscribe([this] { Play(raceMusic.Get()); });
        reviveToken = core->onRevive.Subscribe([this] { Play(raceMusic.Get()); });
    }
}

void UIScreenMusic::Unsubscribe() {
    if (AppController* app = subscribedApp.Get()) app->onGameExited.Unsubscribe(exitedToken);
    if (CoreController* core = subscribedCore.Get()) {
        core->onGameStarted.Unsubscribe(startedToken);
        core->onRevive.Unsubscribe(reviveToken);
    }
    subscribedApp = nullptr;
    subscribedCore = nullptr;
}

void UIScreenMusic::Play(engine::AudioSource* music) {
    ORV::UvelToolkit::AudioManager* audio = audioManager.Get();
    if (!audio || !music) return;
    if (audio->currentMusicSource.Get() == music) return;  // already playing: a revive keeps the race's music
    // Only the first request that gets this far plays at once. For example, the menu's music
    // starts directly, and the race's music after it fades in over crossFadeDuration.
    if (!playedOnce) {
        playedOnce = true;
        audio->PlayMusic(music);
        return;
    }
    audio->CrossFadeMusic(music, crossFadeDuration);
}
