#pragma once
// A ready-made panel that shows a score at a point of the world (nothing in the game places one
// yet; the scene may).
#include <cstdint>

#include "Toolkit/UI/UIIncrementableCounter.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"

class UIBestScorePanel : public engine::Component {
public:
    engine::Ref<ORV::UvelToolkit::UI::UIIncrementableCounter> scoreCounter;

    template <class V> void Visit(V& v) { v("scoreCounter", scoreCounter); }

    /// Moves the panel to the world `position` and shows `score` at once.
    void Setup(const engine::Vector3& position, std::int32_t score) {
        GetTransform().SetPosition(position);
        if (auto* counter = scoreCounter.Get()) counter->Init(score);
    }
};
