#pragma once
// Turns the core game's start, win and game over into the publisher bridge's progression calls,
// each with the level's label: "level_" and the level's number (index + 1), e.g. "level_1" for
// the first level. A finished game also carries the level's score, as a 32-bit integer.
//
// The label names the level being played (the core controller's current index), not the saved
// index: the application controller records a won level, moving the saved index on, before this
// controller hears of the win.
#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/EventList.h"
#include "engine/core/Object.h"

class AppController;
class CoreController;

class AnalyticsController : public engine::Component {
public:
    engine::Ref<AppController> app;

    AnalyticsController() = default;
    /// A copy keeps the scene's settings only: no subscription.
    AnalyticsController(const AnalyticsController& other) : engine::Component(other), app(other.app) {}
    ~AnalyticsController() override;

    /// "level_" followed by `levelIdx` + 1.
    static std::string LevelLabel(std::int64_t levelIdx);

    template <class V> void Visit(V& v) { v("app", app); }

protected:
    /// Subscribes to the core controller of `app`.
    void OnFirstFrame() override;
    void OnDestroyed() override { Unsubscribe(); }

private:
    void OnGameStarted();
    void OnGameWon() { Finished(true); }
    void OnGameOver() { Finished(false); }
    void Finished(bool levelComplete);
    std::string CurrentLabel() const;
    void Unsubscribe();

    engine::Ref<CoreController> subscribed;  // the core controller the tokens below belong to
    engine::EventToken startedToken = 0, wonToken = 0, overToken = 0;
};
