#pragma once
// Pauses the game when the application is sent to the background and resumes it, optionally
// after a countdown of real time, when it comes back.
#include "engine/core/Component.h"
#include "engine/core/EventList.h"

namespace ORV::UvelToolkit {

class PauseController : public engine::Component {
public:
    bool pauseInEditor = false;
    int resumingCountdown = 0;  // seconds; below 1 resumes at once
    bool autoResume = false;
    engine::EventList<> onGamePaused;
    engine::EventList<> onGameResuming;
    engine::EventList<> onGameResumed;

    bool Started() const { return started; }
    bool Paused() const { return paused; }
    bool Resuming() const { return resuming; }

    void StartGame();
    void StopGame();
    void Pause();
    void Resume();
    /// Seconds of the countdown left, 0 once it is over.
    float ResumingRemainingTime() const;

    /// Whether the program counts as running inside the authoring tools (--dev).
    static bool& RunningInEditor();

    template <class V> void Visit(V& v) {
        v("pauseInEditor", pauseInEditor);
        v("resumingCountdown", resumingCountdown);
        v("autoResume", autoResume);
    }

protected:
    void OnPauseChanged(bool pausedNow) override;
    void OnFrame() override;

private:
    void ResumeNow();
    bool started = false;
    bool paused = false;
    bool resuming = false;
    double resumingTime = 0.0;  // real time when the countdown began
};

}  // namespace ORV::UvelToolkit
