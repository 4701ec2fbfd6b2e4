#pragma once
// The data an animator runs: parameters (bool, float, trigger), states that each play a clip,
// transitions between states on parameter conditions, and clips that tween the local position,
// rotation (Euler degrees), scale, colour or alpha of the animator's object or of objects below
// it over a duration with an easing curve. A looping clip starts over at its end; a track may run
// several cycles within one pass of its clip, and the round-trip easings ("pingPong", "wave") end
// where they start, so limbs can swing and bodies bob without a seam. Designers write it in JSON:
//
//   {"$type": "AnimatorController",
//    "parameters": [{"name": "open", "type": "bool"}],
//    "defaultState": "Closed",
//    "states": [{"name": "Closed", "clip": "close"}, {"name": "Open", "clip": "open"}],
//    "transitions": [{"from": "Closed", "to": "Open", "conditions": [{"parameter": "open", "mode": "true"}]},
//                    {"from": "Open", "to": "Closed", "conditions": [{"parameter": "open", "mode": "false"}]}],
//    "clips": [{"name": "open", "duration": 0.4, "tracks": [
//        {"target": "Leaf", "property": "localRotation", "to": [0, 90, 0], "easing": "easeOut"}]}, ...]}
//
// A track without "from" starts from the value its target has when the state is entered, so
// states can interrupt each other smoothly. OnLoaded checks every name and reports the first bad
// one with its JSON pointer; the compiled indices below are what the animator reads.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Json.h"

namespace engine {

enum class AnimatorParameterType { BOOL, FLOAT, TRIGGER };
enum class AnimatedProperty { LOCAL_POSITION, LOCAL_ROTATION, LOCAL_SCALE, COLOR, ALPHA };
enum class Easing {
    LINEAR, EASE_IN, EASE_OUT, EASE_IN_OUT, OUT_BACK,
    PING_PONG,  // sin(pi t): out to the "to" value and back, fastest at the start (a hop, a bob)
    WAVE,       // sin(2 pi t): out to "to", back through "from" to the mirror side, home (a swing)
};
enum class ConditionMode { IS_TRUE, IS_FALSE, GREATER, LESS };

/// Eased progress for t in [0, 1] (t is clamped). 0 at t = 0; 1 at t = 1 except for the
/// round-trip easings, which return to 0 (WAVE passes through -1 on the way).
float Ease(Easing e, float t);

struct AnimatorParameterDef {
    std::string name;
    std::string type = "bool";  // "bool", "float" or "trigger"
    float defaultValue = 0.f;   // bools: non-zero is true

    AnimatorParameterType kind = AnimatorParameterType::BOOL;  // compiled

    template <class V> void Visit(V& v) {
        v("name", name);
        v("type", type);
        v("defaultValue", defaultValue);
    }
};

struct AnimationTrack {
    std::string target;         // path below the animator's object ("" = the object itself)
    std::string property;       // "localPosition", "localRotation", "localScale", "color", "alpha"
    std::vector<float> from;    // empty: the value at the moment the state is entered
    std::vector<float> to;
    std::string easing = "linear";  // "linear", "easeIn", "easeOut", "easeInOut", "outBack", "pingPong", "wave"
    int cycles = 1;             // times the tween runs within one pass of the clip [Limit: >= 1]

    AnimatedProperty kind = AnimatedProperty::LOCAL_POSITION;  // compiled
    Easing ease = Easing::LINEAR;                              // compiled

    template <class V> void Visit(V& v) {
        v("target", target);
        v("property", property);
        v("from", from);
        v("to", to);
        v("easing", easing);
        v("cycles", cycles);
    }
};

struct AnimationClip {
    std::string name;
    float duration = 1.f;  // seconds
    bool loop = false;
    std::vector<AnimationTrack> tracks;

    template <class V> void Visit(V& v) {
        v("name", name);
        v("duration", duration);
        v("loop", loop);
        v("tracks", tracks);
    }
};

struct AnimatorState {
    std::string name;
    std::string clip;   // "" plays nothing (the state only waits)
    float speed = 1.f;

    int clipIndex = -1;  // compiled

    template <class V> void Visit(V& v) {
        v("name", name);
        v("clip", clip);
        v("speed", speed);
    }
};

struct AnimatorCondition {
    std::string parameter;
    std::string mode = "true";  // "true", "false" (bools, triggers), "greater", "less" (floats)
    float threshold = 0.f;

    int parameterIndex = -1;                 // compiled
    ConditionMode kind = ConditionMode::IS_TRUE;  // compiled

    template <class V> void Visit(V& v) {
        v("parameter", parameter);
        v("mode", mode);
        v("threshold", threshold);
    }
};

struct AnimatorTransition {
    std::string from;        // a state name, or "any"
    std::string to;
    std::vector<AnimatorCondition> conditions;  // all must hold
    float exitTime = -1.f;   // >= 0: only once the clip's progress (0..1, loops count up) reaches it

    int fromIndex = -1, toIndex = -1;  // compiled; fromIndex -1 = any state

    template <class V> void Visit(V& v) {
        v("from", from);
        v("to", to);
        v("conditions", conditions);
        v("exitTime", exitTime);
    }
};

class AnimatorController : public Asset {
public:
    std::vector<AnimatorParameterDef> parameters;
    std::string defaultState;  // "" = the first state
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    std::vector<AnimationClip> clips;

    template <class V> void Visit(V& v) {
        v("parameters", parameters);
        v("defaultState", defaultState);
        v("states", states);
        v("transitions", transitions);
        v("clips", clips);
    }

    /// Resolves every name; false with "<JSON pointer>: <reason>" for the first bad one.
    bool OnLoaded(std::string& error) override;
    bool IsCompiled() const { return compiled; }
    int DefaultStateIndex() const { return defaultIndex; }
    int FindState(std::string_view name) const;
    int FindParameter(std::string_view name) const;
    /// Tracks of the longest clip (animators size their bindings once).
    size_t MaxTracks() const { return maxTracks; }

    /// Reads and compiles a controller from JSON; on failure `error` names the bad field and
    /// `out` is left empty (an animator with it does nothing).
    static bool FromJson(const Json& j, AnimatorController& out, std::string& error);

private:
    bool compiled = false;
    int defaultIndex = -1;
    size_t maxTracks = 0;
};

}  // namespace engine
