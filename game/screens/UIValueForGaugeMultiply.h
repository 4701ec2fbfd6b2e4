#pragma once
// The victory screen's multiplier offer: the swinging gauge, the whole multiplier it points at,
// the coins that multiplier would give (both counters follow the gauge every frame) and the
// button that stops it. A tap stops the gauge where it is, disables the button, and after
// delayStayMultiply seconds of real time (the player sees where it stopped) raises OnStop.
// One tap per offer: taps after the first, before the next Setup, do nothing.
#include <cstdint>

#include "Toolkit/UI/UIIncrementableCounter.h"
#include "engine/core/Component.h"
#include "engine/core/EventList.h"
#include "engine/core/Routine.h"
#include "engine/ui/Selectable.h"
#include "game/screens/UIGaugeMultiply.h"
#include "game/screens/UIWidgetBinding.h"

class UIValueForGaugeMultiply : public engine::Component {
public:
    using UIValueForGaugeMultiplyEvent = engine::EventList<UIValueForGaugeMultiply*>;

    UIValueForGaugeMultiplyEvent OnStop;
    float delayStayMultiply = 0.4f;  // seconds of real time between the stop and OnStop
    engine::Ref<UIGaugeMultiply> gaugeMultiply;
    engine::Ref<ORV::UvelToolkit::UI::UIIncrementableCounter> multiplier;  // the whole multiplier
    engine::Ref<ORV::UvelToolkit::UI::UIIncrementableCounter> counter;     // the coins it would give
    engine::Ref<engine::ui::Button> button;                                // may be empty
    std::int64_t initialValue = 0;  // the amount multiplied (the race score)

    UIValueForGaugeMultiply() = default;
    UIValueForGaugeMultiply(const UIValueForGaugeMultiply& o)
        : engine::Component(o), delayStayMultiply(o.delayStayMultiply), gaugeMultiply(o.gaugeMultiply),
          multiplier(o.multiplier), counter(o.counter), button(o.button) {}

    template <class V> void Visit(V& v) {
        v("delayStayMultiply", delayStayMultiply);
        v("gaugeMultiply", gaugeMultiply);
        v("multiplier", multiplier);
        v("counter", counter);
        v("button", button);
    }

    /// Stores the amount, sets the gauge up, shows its multiplier and arms the button.
    void Setup(std::int64_t value);
    /// Starts the gauge and arms the button.
    void StartGauge();
    /// Stops the gauge and, after delayStayMultiply, raises OnStop with this component.
    void ButtonTapped();
    /// initialValue x the multiplier truncated toward zero.
    std::int64_t GetCurrentValue() const;
    /// The multiplier truncated toward zero.
    std::int64_t WholeMultiplier() const;

protected:
    /// Wires the button.
    void OnCreate() override;
    void OnFrame() override;

private:
    engine::Routine RaiseStopLater();
    void SetInteractable(bool on);

    UIClickBinding click;
    bool stopping = false;  // tapped; OnStop is on its way
};
