/*
 * Defines the inventory keys of the saved progress, each a category with an empty id.
 */
#include "game/core/SavedData.h"

const SavedDataTUType SavedDataTUType::CURRENCY(SavedDataTUCategory::CURRENCY, "");
const SavedDataTUType SavedDataTUType::BEST_SCORE_DEFAULT(SavedDataTUCategory::BEST_SCORE_DEFAULT, "");
const SavedDataTUType SavedDataTUType::LEVEL_IDX(SavedDataTUCategory::PLAYER_LEVEL, "");
