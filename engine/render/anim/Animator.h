#pragma once
// Plays an animator controller on its object: keeps the parameter values, follows transitions
// when their conditions hold (a trigger is used up by the transition that reads it) and applies
// the current state's clip each frame. Runs on game time, or on real time for menus that must
// animate while the game is paused.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/render/anim/AnimatorController.h"

namespace engine {

class Animator : public Component {
public:
    Ref<AnimatorController> controller;
    bool unscaledTime = false;  // advance on real time
    float speed = 1.f;

    Animator() = default;
    /// The copy keeps the controller and settings; it starts over in the default state.
    Animator(const Animator& other);

    template <class V> void Visit(V& v) {
        v("controller", controller);
        v("unscaledTime", unscaledTime);
        v("speed", speed);
    }

    // Parameters. An unknown name (or one of another type) logs a warning and changes nothing.
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);

    /// Switches to a state at once (its clip from the start); false when there is none.
    bool Play(std::string_view stateName);
    /// The current state's name, or empty without a controller.
    std::string_view CurrentState() const;
    bool IsInState(std::string_view stateName) const { return CurrentState() == stateName; }
    /// Progress of the current clip: 0 at entry, 1 at its end (keeps counting while looping).
    float NormalizedTime() const;

    /// Advances `dt` seconds: transitions, then the clip. The frame calls this; tests may too.
    void Advance(float dt);
    /// Starts over with `controller` (after changing it): default values, default state.
    void Rebind();

protected:
    void OnCreate() override;
    void OnFrame() override;

private:
    struct Binding {
        Ref<Transform> transform;
        Ref<Component> colorTarget;  // a ColorAnimatable
        Vector4 start{0.f};          // value at state entry
    };
    int Parameter(std::string_view name, AnimatorParameterType type) const;
    void Enter(int stateIndex);
    void Apply();
    bool ConditionsHold(const AnimatorTransition& t) const;
    Vector4 Read(const Binding& b, AnimatedProperty p) const;
    void Write(Binding& b, AnimatedProperty p, const Vector4& value, size_t valueCount);

    const AnimatorController* bound = nullptr;  // the controller the values belong to
    std::vector<float> values;                  // per parameter; bools and triggers 0 / 1
    std::vector<Binding> bindings;              // per track of the current clip
    int state = -1;
    float stateTime = 0.f;                      // seconds in the state, scaled by speeds
};

}  // namespace engine
