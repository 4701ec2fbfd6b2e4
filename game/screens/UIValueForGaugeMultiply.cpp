/*
 * Runs one multiplier offer from set-up to the stop event. Setup must come before StartGauge,
 * since only Setup clears the mark left by the previous tap. While the component gets frames, both
 * counters are given the gauge's current value again each time.
 */
#include "game/screens/UIValueForGaugeMultiply.h"

#include <cmath>

using ORV::UvelToolkit::UI::UIIncrementableCounter;

void UIValueForGaugeMultiply::OnCreate() {
    click.Bind(button.Get(), [this] { ButtonTapped(); });
}

void UIValueForGaugeMultiply::SetInteractable(bool on) {
    if (engine::ui::Button* b = button.Get()) b->interactable = on;
}

void UIValueForGaugeMultiply::Setup(std::int64_t value) {
    initialValue = value;
    // Drops a RaiseStopLater still waiting from the previous offer, which would otherwise raise
    // OnStop during the new one.
    StopAllRoutines();
    stopping = false;
    if (UIGaugeMultiply* g = gaugeMultiply.Get()) g->Setup();
    if (UIIncrementableCounter* m = multiplier.Get()) m->SetTargetValue(WholeMultiplier());
    SetInteractable(true);
}

void UIValueForGaugeMultiply::StartGauge() {
    if (UIGaugeMultiply* g = gaugeMultiply.Get()) g->StartGauge();
    SetInteractable(true);
}

void UIValueForGaugeMultiply::ButtonTapped() {
    if (stopping) return;
    stopping = true;
    if (UIGaugeMultiply* g = gaugeMultiply.Get()) g->StopGauge();
    SetInteractable(false);
    // The event is raised from a routine, so the tap returns at once and the gauge stands still
    // during the delay.
    StartRoutine(RaiseStopLater());
}

engine::Routine UIValueForGaugeMultiply::RaiseStopLater() {
    co_await engine::WaitRealSeconds(delayStayMultiply);
    OnStop.Invoke(this);
}

std::int64_t UIValueForGaugeMultiply::WholeMultiplier() const {
    const UIGaugeMultiply* g = gaugeMultiply.Get();
    return g ? static_cast<std::int64_t>(std::trunc(g->MultiplierValue())) : 0;
}

// The fraction is dropped before multiplying, so the coins agree with the multiplier shown: 150 at
// 2.9 gives 150 x 2 = 300, not 435. Without a gauge the result is 0.
std::int64_t UIValueForGaugeMultiply::GetCurrentValue() const { return initialValue * WholeMultiplier(); }

void UIValueForGaugeMultiply::OnFrame() {
    if (UIIncrementableCounter* c = counter.Get()) c->SetTargetValue(GetCurrentValue());
    if (UIIncrementableCounter* m = multiplier.Get()) m->SetTargetValue(WholeMultiplier());
}
