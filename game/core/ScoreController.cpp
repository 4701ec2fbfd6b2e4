/*
 * Adds points to the level's score, then announces them, so subscribers already read the new
 * total.
 */
#include "game/core/ScoreController.h"

void ScoreController::IncScore(std::int64_t inc, engine::Transform* obj, ScoreType type) {
    score += inc;
    onScore.Invoke(static_cast<std::int32_t>(inc), obj, type);
}
