/*
 * Runs a state machine over a compiled controller and writes tweened values to transforms and
 * colours. Rebind loads the parameter defaults into values and enters the default state; after
 * that the frame callback calls Advance, which tests the transitions, moves stateTime on and lets
 * Apply write the clip. Enter resolves the clip's tracks into bindings and reads their start
 * values, so it has to run before Apply. Indices stored in the controller are used here without
 * range checks, which is why bound is only set to a controller that has compiled.
 */
#include "engine/render/anim/Animator.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/render/Drawable.h"

namespace engine {

// The runtime members keep their in-class initialisers, because the other animator's bindings
// refer to transforms of its own object. The copy animates nothing until Rebind has run.
Animator::Animator(const Animator& other)
    : Component(other), controller(other.controller), unscaledTime(other.unscaledTime), speed(other.speed) {}

void Animator::OnCreate() { Rebind(); }

void Animator::OnFrame() { Advance(unscaledTime ? Time::RealFrameTime() : Time::FrameTime()); }

void Animator::Rebind() {
    const AnimatorController* c = controller.Get();
    bound = c && c->IsCompiled() ? c : nullptr;
    values.clear();
    bindings.clear();
    state = -1;
    stateTime = 0.f;
    if (!bound) {
        if (c) Log::Warning("Animator on {}: its controller did not load, nothing animates", Name());
        return;
    }
    // Bools and triggers are stored as exactly 0 or 1, so a default of 5 becomes 1; floats keep
    // their value. The order matches bound->parameters, which lets a condition's parameterIndex
    // address values directly.
    for (const AnimatorParameterDef& p : bound->parameters)
        values.push_back(p.kind == AnimatorParameterType::FLOAT ? p.defaultValue : (p.defaultValue != 0.f ? 1.f : 0.f));
    bindings.reserve(bound->MaxTracks());
    if (bound->DefaultStateIndex() >= 0) Enter(bound->DefaultStateIndex());
}

// Looks in bound, not in controller, so a newly assigned controller's parameters are found only
// after a rebind. Without a bound controller it returns -1 and logs nothing.
int Animator::Parameter(std::string_view name, AnimatorParameterType type) const {
    if (!bound) return -1;
    int i = bound->FindParameter(name);
    if (i < 0 || bound->parameters[static_cast<size_t>(i)].kind != type) {
        Log::Warning("Animator on {}: no {} parameter \"{}\"", Name(),
                     type == AnimatorParameterType::BOOL ? "bool" : type == AnimatorParameterType::FLOAT ? "float" : "trigger",
                     name);
        return -1;
    }
    return i;
}

void Animator::SetBool(std::string_view name, bool value) {
    if (int i = Parameter(name, AnimatorParameterType::BOOL); i >= 0) values[static_cast<size_t>(i)] = value ? 1.f : 0.f;
}
bool Animator::GetBool(std::string_view name) const {
    int i = Parameter(name, AnimatorParameterType::BOOL);
    return i >= 0 && values[static_cast<size_t>(i)] != 0.f;
}
void Animator::SetFloat(std::string_view name, float value) {
    if (int i = Parameter(name, AnimatorParameterType::FLOAT); i >= 0) values[static_cast<size_t>(i)] = value;
}
float Animator::GetFloat(std::string_view name) const {
    int i = Parameter(name, AnimatorParameterType::FLOAT);
    return i >= 0 ? values[static_cast<size_t>(i)] : 0.f;
}
// The trigger stays at 1 over later frames until a transition that tests it is taken, ResetTrigger
// clears it or Rebind restores the defaults.
void Animator::SetTrigger(std::string_view name) {
    if (int i = Parameter(name, AnimatorParameterType::TRIGGER); i >= 0) values[static_cast<size_t>(i)] = 1.f;
}
void Animator::ResetTrigger(std::string_view name) {
    if (int i = Parameter(name, AnimatorParameterType::TRIGGER); i >= 0) values[static_cast<size_t>(i)] = 0.f;
}

// Rebinds first so that the name is looked up in the controller now assigned. Applying at once
// shows the new pose without waiting for the next Advance. Playing the current state restarts it,
// and its tracks without "from" then start from the values shown now.
bool Animator::Play(std::string_view stateName) {
    if (bound != controller.Get()) Rebind();
    if (!bound) return false;
    int i = bound->FindState(stateName);
    if (i < 0) {
        Log::Warning("Animator on {}: no state \"{}\"", Name(), stateName);
        return false;
    }
    Enter(i);
    Apply();
    return true;
}

// The view points into the controller's own string, so it must not be kept longer than that string
// lives.
std::string_view Animator::CurrentState() const {
    if (!bound || state < 0) return {};
    return bound->states[static_cast<size_t>(state)].name;
}

// Dividing is possible because OnLoaded rejects durations that are not above 0. The result is not
// capped: 1 second into a 0.4 second clip gives 2.5, looping or not. A state without a clip
// reports 0.
float Animator::NormalizedTime() const {
    if (!bound || state < 0) return 0.f;
    int clip = bound->states[static_cast<size_t>(state)].clipIndex;
    if (clip < 0) return 0.f;
    return stateTime / bound->clips[static_cast<size_t>(clip)].duration;
}

void Animator::Enter(int stateIndex) {
    state = stateIndex;
    stateTime = 0.f;
    bindings.clear();
    const AnimatorState& st = bound->states[static_cast<size_t>(state)];
    if (st.clipIndex < 0) return;
    const AnimationClip& clip = bound->clips[static_cast<size_t>(st.clipIndex)];
    for (const AnimationTrack& track : clip.tracks) {
        Binding b;
        Transform* t = track.target.empty() ? &GetTransform() : GetTransform().Find(track.target);
        if (!t) {
            Log::Warning("Animator on {}: clip \"{}\" animates \"{}\", which is not below it", Name(), clip.name,
                         track.target);
        } else {
            b.transform = t;
            if (track.kind == AnimatedProperty::COLOR || track.kind == AnimatedProperty::ALPHA) {
                SceneObject& o = t->GetSceneObject();
                for (size_t i = 0; i < o.ComponentCount(); ++i)
                    if (dynamic_cast<ColorAnimatable*>(&o.ComponentAt(i))) {
                        b.colorTarget = &o.ComponentAt(i);
                        break;
                    }
                if (!b.colorTarget)
                    Log::Warning("Animator on {}: \"{}\" has nothing whose colour can be animated", Name(), track.target);
            }
            // Read before the new clip writes anything, so a track without "from" continues from
            // whatever the interrupted state left behind.
            b.start = Read(b, track.kind);
        }
        // Pushed even when the target was not found, since Apply pairs bindings[i] with tracks[i];
        // leaving one out would shift the later tracks onto wrong targets.
        bindings.push_back(b);
    }
}

// An empty condition list holds, so such a transition depends on its exitTime alone, or fires at
// once if that is negative.
bool Animator::ConditionsHold(const AnimatorTransition& t) const {
    for (const AnimatorCondition& c : t.conditions) {
        float v = values[static_cast<size_t>(c.parameterIndex)];
        switch (c.kind) {
            case ConditionMode::IS_TRUE: if (v == 0.f) return false; break;
            case ConditionMode::IS_FALSE: if (v != 0.f) return false; break;
            case ConditionMode::GREATER: if (!(v > c.threshold)) return false; break;
            case ConditionMode::LESS: if (!(v < c.threshold)) return false; break;
        }
    }
    return true;
}

void Animator::Advance(float dt) {
    if (bound != controller.Get()) Rebind();
    if (!bound || state < 0) return;
    // 1. At most one transition per frame, the first listed that applies.
    for (const AnimatorTransition& t : bound->transitions) {
        // A transition from any state is skipped when it leads to the current one; otherwise it
        // would restart that state on each frame its conditions hold. One that names its own state
        // in both "from" and "to" is allowed and restarts it.
        if (t.fromIndex >= 0 ? t.fromIndex != state : t.toIndex == state) continue;
        if (t.exitTime >= 0.f && NormalizedTime() < t.exitTime) continue;
        if (!ConditionsHold(t)) continue;
        // Only the transition being taken uses up its triggers. Those tested by transitions that
        // failed stay set for later frames.
        for (const AnimatorCondition& c : t.conditions)
            if (bound->parameters[static_cast<size_t>(c.parameterIndex)].kind == AnimatorParameterType::TRIGGER)
                values[static_cast<size_t>(c.parameterIndex)] = 0.f;
        // The new state also receives this frame's whole dt below, at its own speed, so its first
        // visible pose is already slightly past the start.
        Enter(t.toIndex);
        break;
    }
    // 2. Play the clip.
    stateTime += std::max(0.f, dt) * speed * bound->states[static_cast<size_t>(state)].speed;
    Apply();
}

void Animator::Apply() {
    const AnimatorState& st = bound->states[static_cast<size_t>(state)];
    if (st.clipIndex < 0) return;
    const AnimationClip& clip = bound->clips[static_cast<size_t>(st.clipIndex)];
    float t = stateTime / clip.duration;
    // With a duration of 2 and stateTime at 5 the ratio is 2.5: a looping clip shows 0.5, another
    // one holds at 1.
    t = clip.loop ? t - std::floor(t) : std::min(t, 1.f);
    for (size_t i = 0; i < clip.tracks.size() && i < bindings.size(); ++i) {
        const AnimationTrack& track = clip.tracks[i];
        Binding& b = bindings[i];
        if (!b.transform) continue;
        float u = t;
        if (track.cycles > 1) {
            // Each cycle runs the whole tween; the end of one shows its last value, not the
            // next one's first (a clip that stops holds where its tracks end).
            const float scaled = t * static_cast<float>(track.cycles);
            // With 4 cycles, t = 0.3 gives 1.2 and so 0.2 into the second cycle; t = 0.5 gives
            // exactly 2, which shows as 1.
            u = scaled - std::floor(scaled);
            if (u == 0.f && scaled > 0.f) u = 1.f;
        }
        const size_t n = track.to.size();
        Vector4 from = b.start, to = b.start;
        for (size_t k = 0; k < n; ++k) {
            to[static_cast<int>(k)] = track.to[k];
            if (!track.from.empty()) from[static_cast<int>(k)] = track.from[k];
        }
        float e = Ease(track.ease, u);
        // Nothing limits e to 0..1 here, so easings can overshoot: from 0 to 30 with e = -1 writes
        // -30.
        Write(b, track.kind, from + (to - from) * e, n);
    }
}

Vector4 Animator::Read(const Binding& b, AnimatedProperty p) const {
    Transform* t = b.transform.Get();
    if (!t) return Vector4(0.f);
    switch (p) {
        case AnimatedProperty::LOCAL_POSITION: return Vector4(t->LocalPosition(), 0.f);
        case AnimatedProperty::LOCAL_ROTATION: {
            // Euler angles in (-180, 180] so a tween to small angles takes the short way.
            Vector3 e = t->LocalEulerAngles();
            // For example 350 becomes -10, so a tween to 0 turns by 10 degrees and not by 350.
            for (int k = 0; k < 3; ++k)
                if (e[k] > 180.f) e[k] -= 360.f;
            return Vector4(e, 0.f);
        }
        case AnimatedProperty::LOCAL_SCALE: return Vector4(t->LocalScale(), 0.f);
        case AnimatedProperty::COLOR:
        case AnimatedProperty::ALPHA: {
            auto* c = dynamic_cast<ColorAnimatable*>(b.colorTarget.Get());
            if (!c) return Vector4(1.f);
            Color col = c->AnimatedColor();
            // Alpha travels in x, the same slot Write takes it from.
            return p == AnimatedProperty::ALPHA ? Vector4(col.a, 0.f, 0.f, 0.f) : Vector4(col.r, col.g, col.b, col.a);
        }
    }
    return Vector4(0.f);
}

void Animator::Write(Binding& b, AnimatedProperty p, const Vector4& v, size_t valueCount) {
    Transform* t = b.transform.Get();
    if (!t) return;
    switch (p) {
        case AnimatedProperty::LOCAL_POSITION: t->SetLocalPosition(Vector3(v)); break;
        case AnimatedProperty::LOCAL_ROTATION: t->SetLocalRotation(math::Euler(Vector3(v))); break;
        case AnimatedProperty::LOCAL_SCALE: t->SetLocalScale(Vector3(v)); break;
        case AnimatedProperty::COLOR:
        case AnimatedProperty::ALPHA: {
            auto* c = dynamic_cast<ColorAnimatable*>(b.colorTarget.Get());
            if (!c) return;
            // Starts from the current colour so that a track changes only its own channels. An
            // alpha track and a three-number colour track can therefore share one target.
            Color col = c->AnimatedColor();
            if (p == AnimatedProperty::ALPHA) {
                col.a = v.x;
            } else {
                col.r = v.x;
                col.g = v.y;
                col.b = v.z;
                if (valueCount == 4) col.a = v.w;
            }
            c->SetAnimatedColor(col);
            break;
        }
    }
}

}  // namespace engine
