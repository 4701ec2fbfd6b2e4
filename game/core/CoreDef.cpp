#include "game/core/CoreDef.h"

#include "engine/core/Arithmetic.h"
#include "engine/core/Errors.h"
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
        if (index < start) break;
        candidate = &level;
        start = engine::WrappingAdd(start, level.levelCount);  // a 32-bit total: past 2^31 it wraps
    }
    return candidate ? candidate : &p->levels.front();
}

CoreDef* CoreBehaviour::GetCoreDef() {
    if (CoreDef* cached = coreDef.Get()) return cached;
    CoreDefProvider* provider = FindInAncestors<CoreDefProvider>(true);
    if (!provider)
        throw engine::CallbackError("Object " + Name() +
                                    " is a CoreBehaviour but not a child of a CoreDefProvider and cannot get a CoreDef reference");
    coreDef = provider->coreDef;
    return coreDef.Get();
}
