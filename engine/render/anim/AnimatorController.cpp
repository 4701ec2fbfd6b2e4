/*
 * Turns a controller description full of names into the enums and indices an animator can use
 * without string lookups, and evaluates the easing curves. FromJson reads the fields into a
 * temporary, has OnLoaded resolve and check them, and hands the result over only if both succeed.
 * The compiled flag goes up as the last step of OnLoaded, so a controller that failed halfway is
 * never taken for a usable one. Lookup and its tables map the designers' words to enums, while
 * FindState and FindParameter map names to positions.
 */
#include "engine/render/anim/AnimatorController.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Math.h"

namespace engine {

// The clamp means that progress below 0 or above 1 shows the curve's end value. Halfway, at t =
// 0.5, EASE_IN gives 0.25, EASE_OUT 0.75 and EASE_IN_OUT 0.5.
float Ease(Easing e, float t) {
    t = t < 0.f ? 0.f : (t > 1.f ? 1.f : t);
    switch (e) {
        case Easing::LINEAR: return t;
        case Easing::EASE_IN: return t * t;
        case Easing::EASE_OUT: return 1.f - (1.f - t) * (1.f - t);
        case Easing::EASE_IN_OUT: return t * t * (3.f - 2.f * t);
        case Easing::OUT_BACK: {
            // Overshoots by about 10% and settles: the "pop" of buttons and panels.
            constexpr float C1 = 1.70158f, C3 = C1 + 1.f;
            // u runs from -1 to 0. At -1 the sum is 1 - C3 + C1 = 0 and at 0 it is 1, so the curve
            // meets both ends exactly; the peak of about 1.1 lies near t = 0.58.
            float u = t - 1.f;
            return 1.f + C3 * u * u * u + C1 * u * u;
        }
        case Easing::PING_PONG: return std::sin(math::PI * t);
        case Easing::WAVE: return std::sin(2.f * math::PI * t);
    }
    return t;
}

// The first match wins when two states share a name. The position returned is what gets stored as
// a compiled index, so reordering states afterwards needs another OnLoaded.
int AnimatorController::FindState(std::string_view name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindParameter(std::string_view name) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

namespace {
// The match is exact, including upper and lower case. On a miss out keeps its old value, so
// callers have to check the result before using it.
template <class E, size_t N>
bool Lookup(const std::string& text, const std::pair<const char*, E> (&table)[N], E& out) {
    for (const auto& [name, value] : table)
        if (text == name) {
            out = value;
            return true;
        }
    return false;
}

// The error texts in OnLoaded repeat the accepted words of these tables by hand, so a new entry
// has to be added there too.
constexpr std::pair<const char*, AnimatorParameterType> PARAMETER_TYPES[] = {
    {"bool", AnimatorParameterType::BOOL}, {"float", AnimatorParameterType::FLOAT}, {"trigger", AnimatorParameterType::TRIGGER}};
constexpr std::pair<const char*, AnimatedProperty> PROPERTIES[] = {
    {"localPosition", AnimatedProperty::LOCAL_POSITION}, {"localRotation", AnimatedProperty::LOCAL_ROTATION},
    {"localScale", AnimatedProperty::LOCAL_SCALE}, {"color", AnimatedProperty::COLOR}, {"alpha", AnimatedProperty::ALPHA}};
constexpr std::pair<const char*, Easing> EASINGS[] = {
    {"linear", Easing::LINEAR}, {"easeIn", Easing::EASE_IN}, {"easeOut", Easing::EASE_OUT},
    {"easeInOut", Easing::EASE_IN_OUT}, {"outBack", Easing::OUT_BACK}, {"pingPong", Easing::PING_PONG},
    {"wave", Easing::WAVE}};
constexpr std::pair<const char*, ConditionMode> MODES[] = {
    {"true", ConditionMode::IS_TRUE}, {"false", ConditionMode::IS_FALSE}, {"greater", ConditionMode::GREATER},
    {"less", ConditionMode::LESS}};

// How many numbers a full value of the property takes. Colour may also be given with three; sizeOk
// in OnLoaded handles that exception.
size_t ValuesOf(AnimatedProperty p) { return p == AnimatedProperty::ALPHA ? 1 : p == AnimatedProperty::COLOR ? 4 : 3; }
}  // namespace

// Parameters are handled first because the condition check further down reads their compiled kind.
// Clearing compiled up front keeps an early return from leaving an older success in place, and the
// compiled fields are set anew, so it can run again after the data changes.
bool AnimatorController::OnLoaded(std::string& error) {
    compiled = false;
    maxTracks = 0;
    for (size_t i = 0; i < parameters.size(); ++i) {
        AnimatorParameterDef& p = parameters[i];
        if (p.name.empty()) {
            error = fmt::format("/parameters/{}/name: empty", i);
            return false;
        }
        if (!Lookup(p.type, PARAMETER_TYPES, p.kind)) {
            error = fmt::format("/parameters/{}/type: unknown type \"{}\" (bool, float, trigger)", i, p.type);
            return false;
        }
    }
    for (size_t c = 0; c < clips.size(); ++c) {
        AnimationClip& clip = clips[c];
        // Written as a negated comparison so that NaN is rejected along with 0 and negative
        // numbers. The animator divides by this value.
        if (!(clip.duration > 0.f)) {
            error = fmt::format("/clips/{}/duration: must be greater than 0", c);
            return false;
        }
        maxTracks = std::max(maxTracks, clip.tracks.size());
        for (size_t t = 0; t < clip.tracks.size(); ++t) {
            AnimationTrack& track = clip.tracks[t];
            std::string at = fmt::format("/clips/{}/tracks/{}", c, t);
            if (!Lookup(track.property, PROPERTIES, track.kind)) {
                error = fmt::format("{}/property: unknown property \"{}\" (localPosition, localRotation, localScale, "
                                    "color, alpha)", at, track.property);
                return false;
            }
            if (!Lookup(track.easing, EASINGS, track.ease)) {
                error = fmt::format("{}/easing: unknown easing \"{}\" (linear, easeIn, easeOut, easeInOut, outBack, "
                                    "pingPong, wave)", at, track.easing);
                return false;
            }
            if (track.cycles < 1) {
                error = fmt::format("{}/cycles: must be at least 1", at);
                return false;
            }
            size_t n = ValuesOf(track.kind);
            bool colour = track.kind == AnimatedProperty::COLOR;
            // Three numbers are accepted for a colour and mean red, green and blue; the animator
            // then leaves the target's alpha as it is.
            auto sizeOk = [&](const std::vector<float>& v) { return v.size() == n || (colour && v.size() == 3); };
            if (!sizeOk(track.to)) {
                error = fmt::format("{}/to: expected {} numbers for {}", at, n, track.property);
                return false;
            }
            if (!track.from.empty() && !sizeOk(track.from)) {
                error = fmt::format("{}/from: expected {} numbers for {} (or leave it out)", at, n, track.property);
                return false;
            }
        }
    }
    for (size_t s = 0; s < states.size(); ++s) {
        AnimatorState& st = states[s];
        if (st.name.empty()) {
            error = fmt::format("/states/{}/name: empty", s);
            return false;
        }
        // Stays -1 for a state without a clip, which the animator takes as a state that only
        // waits.
        st.clipIndex = -1;
        if (!st.clip.empty()) {
            // The search does not stop at a match, so the last of several clips with one name is
            // used, whereas FindState returns the first state.
            for (size_t c = 0; c < clips.size(); ++c)
                if (clips[c].name == st.clip) st.clipIndex = static_cast<int>(c);
            if (st.clipIndex < 0) {
                error = fmt::format("/states/{}/clip: no clip named \"{}\"", s, st.clip);
                return false;
            }
        }
    }
    for (size_t t = 0; t < transitions.size(); ++t) {
        AnimatorTransition& tr = transitions[t];
        // "any" is a reserved word here and shares the index -1 with a failed search. That is why
        // the check below looks at the text as well as the index.
        tr.fromIndex = tr.from == "any" ? -1 : FindState(tr.from);
        if (tr.from != "any" && tr.fromIndex < 0) {
            error = fmt::format("/transitions/{}/from: no state named \"{}\"", t, tr.from);
            return false;
        }
        tr.toIndex = FindState(tr.to);
        if (tr.toIndex < 0) {
            error = fmt::format("/transitions/{}/to: no state named \"{}\"", t, tr.to);
            return false;
        }
        for (size_t c = 0; c < tr.conditions.size(); ++c) {
            AnimatorCondition& cond = tr.conditions[c];
            std::string at = fmt::format("/transitions/{}/conditions/{}", t, c);
            cond.parameterIndex = FindParameter(cond.parameter);
            if (cond.parameterIndex < 0) {
                error = fmt::format("{}/parameter: no parameter named \"{}\"", at, cond.parameter);
                return false;
            }
            if (!Lookup(cond.mode, MODES, cond.kind)) {
                error = fmt::format("{}/mode: unknown mode \"{}\" (true, false, greater, less)", at, cond.mode);
                return false;
            }
            // Floats take only "greater" and "less", bools and triggers only "true" and "false".
            // For example "greater" on a bool has isFloat false and compares true, so it is
            // refused.
            bool isFloat = parameters[static_cast<size_t>(cond.parameterIndex)].kind == AnimatorParameterType::FLOAT;
            bool compares = cond.kind == ConditionMode::GREATER || cond.kind == ConditionMode::LESS;
            if (isFloat != compares) {
                error = fmt::format("{}/mode: \"{}\" does not apply to a {} parameter", at, cond.mode,
                                    parameters[static_cast<size_t>(cond.parameterIndex)].type);
                return false;
            }
        }
    }
    // Without states the index stays -1 and the controller still compiles; an animator then enters
    // no state and animates nothing.
    defaultIndex = states.empty() ? -1 : 0;
    if (!defaultState.empty()) {
        defaultIndex = FindState(defaultState);
        if (defaultIndex < 0) {
            error = fmt::format("/defaultState: no state named \"{}\"", defaultState);
            return false;
        }
    }
    compiled = true;
    return true;
}

bool AnimatorController::FromJson(const Json& j, AnimatorController& out, std::string& error) {
    out.parameters.clear();
    out.states.clear();
    out.transitions.clear();
    out.clips.clear();
    out.defaultState.clear();
    out.compiled = false;
    // Reading and checking happen in a separate object, so a failure at either step leaves the
    // lists of out empty, not half filled.
    AnimatorController loaded;
    std::vector<JsonError> errors;
    if (!ReadFields(j, loaded, "", errors)) {
        error = errors.empty() ? "unreadable controller" : errors.front().pointer + ": " + errors.front().message;
        return false;
    }
    if (!loaded.OnLoaded(error)) return false;
    // The compiled indices are positions in these vectors, not pointers, so they remain right
    // after the move.
    out.parameters = std::move(loaded.parameters);
    out.defaultState = std::move(loaded.defaultState);
    out.states = std::move(loaded.states);
    out.transitions = std::move(loaded.transitions);
    out.clips = std::move(loaded.clips);
    out.compiled = true;
    out.defaultIndex = loaded.defaultIndex;
    out.maxTracks = loaded.maxTracks;
    return true;
}

}  // namespace engine
