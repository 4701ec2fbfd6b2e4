/*
 * Finds which level definition governs a level index by walking the progression's list and summing
 * the level counts.
 */
#include "game/core/CoreDef.h"

#include "engine/core/Arithmetic.h"
#include "engine/core/Log.h"

const LevelDef* CoreDef::GetLevel(std::int64_t index) const {
    const ProgressionDef* p = progression.Get();
    if (!p || p->levels.empty()) {
        engine::Log::Error("The progression of {} lists no level", AssetPath().empty() ? "the game definition" : AssetPath());
        return nullptr;
    }
    const LevelDef* candidate = nullptr;
    std::int32_t start = 0;
    for (const LevelDef& level : p->levels) {
        // With counts 3 and 5 the ranges start at 0 and 3: index 2 stops here at the second entry,
        // index 3 goes on to take it.
        if (index < start) break;
        candidate = &level;
        start = engine::WrappingAdd(start, level.levelCount);  // a 32-bit total: past 2^31 it wraps
    }
    return candidate ? candidate : &p->levels.front();
}
