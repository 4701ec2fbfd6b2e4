#pragma once
// The score of the level being played. Reset at every warm-up; it decides the coins offered at
// victory and the best score kept in the saved data. Every increase is announced on onScore.
#include <cstdint>

#include "engine/core/EventList.h"
#include "engine/core/Transform.h"
#include "game/core/CoreBehaviour.h"

class ScoreController : public CoreBehaviour {
public:
    enum class ScoreType : std::int32_t { DEFAULT_SCORE = 0 };
    /// (increase narrowed to 32 bits, the object the points are shown to come from, kind)
    using ScoreEvent = engine::EventList<std::int32_t, engine::Transform*, ScoreType>;

    ScoreEvent onScore;

    ScoreController() = default;
    /// A copy starts at 0 with no subscriber.
    ScoreController(const ScoreController& other) : CoreBehaviour(other) {}

    std::int64_t Score() const { return score; }

    /// Adds `inc` to the score, then raises onScore.
    void IncScore(std::int64_t inc, engine::Transform* obj, ScoreType type = ScoreType::DEFAULT_SCORE);
    /// Score = 0 (the warm-up's clean-up).
    void Reset() { score = 0; }
    /// The same as Reset.
    void Setup() { score = 0; }

    template <class V> void Visit(V&) {}

private:
    std::int64_t score = 0;
};
