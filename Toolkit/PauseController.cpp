/*
 * Tracks whether the game is started, paused and resuming, and announces the changes. Resume
 * either ends the pause at once or starts a countdown on real time, which OnFrame finishes through
 * ResumeNow; paused keeps its value until then.
 */
#include "Toolkit/PauseController.h"

#include "engine/core/Time.h"

namespace ORV::UvelToolkit {

bool& PauseController::RunningInEditor() {
    static bool inEditor = false;
    return inEditor;
}

void PauseController::StartGame() {
    started = true;
    paused = false;
    resuming = false;
}

// Resets the flags without invoking an event, which also drops a running countdown.
void PauseController::StopGame() {
    started = false;
    paused = false;
    resuming = false;
}

void PauseController::Pause() {
    if (!IsEnabled() || !started) return;
    // A direct call during the countdown cancels it.
    resuming = false;
    onGamePaused.Invoke();
    paused = true;
}

void PauseController::Resume() {
    if (resumingCountdown >= 1) {
        resuming = true;
        onGameResuming.Invoke();
        resumingTime = engine::Time::RealTime();
    } else {
        ResumeNow();
    }
}

void PauseController::ResumeNow() {
    resuming = false;
    onGameResumed.Invoke();
    paused = false;
}

float PauseController::ResumingRemainingTime() const {
    // With a countdown of 3 and 1.25 seconds gone, 1.75 is left.
    float left = static_cast<float>(resumingCountdown - (engine::Time::RealTime() - resumingTime));
    return left > 0.f ? left : 0.f;
}

void PauseController::OnPauseChanged(bool pausedNow) {
    if (RunningInEditor() && !pauseInEditor) return;
    if (pausedNow) {
        if (!paused && started) Pause();
    } else if (paused && started && autoResume) {
        Resume();
    }
}

void PauseController::OnFrame() {
    if (resuming && engine::Time::RealTime() - resumingTime > resumingCountdown) ResumeNow();
}

}  // namespace ORV::UvelToolkit
