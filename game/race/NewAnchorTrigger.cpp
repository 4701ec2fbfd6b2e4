/*
 * Decides whether a socket may be taken and, while shouldRetract is set, shortens its cable frame
 * by frame. The state they share is currentRope: SetCurrentRope fills it, which makes CanBeTaken
 * refuse, and OnFrame empties it when it destroys the cable.
 */
#include "game/race/NewAnchorTrigger.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"

bool NewAnchorTrigger::CanBeTaken() const {
    const ColorRopeString* piece = color.Get();
    return !currentRope && piece && !piece->color.empty();
}

bool NewAnchorTrigger::CanBeTakenFrom(const NewAnchorTrigger* held) const {
    if (!CanBeTaken()) return false;
    if (!held) return true;
    return held->lumoCollider != lumoCollider && eliminationStep > held->eliminationStep;
}

void NewAnchorTrigger::SetCurrentRope(OrvLumoRope* rope) {
    currentRope = rope;
    if (engine::SceneObject* plug = fakePlug.Get()) plug->SetActive(false);
}

void NewAnchorTrigger::OnFrame() {
    OrvLumoRope* cable = currentRope.Get();
    if (!shouldRetract || !cable) return;
    float backSpeed = PlayerDef{}.ropeBackSpeed;
    if (const CoreDef* def = GetCoreDef()) {
        backSpeed = def->player.ropeBackSpeed;
    } else if (!warnedNoDef) {
        // The provider has no definition: keep reeling at the default speed rather than leave
        // the cable hanging for ever.
        engine::Log::Warning("Socket {}: its CoreDefProvider has no CoreDef; reeling in at {} per second", Name(),
                             backSpeed);
        // Without this flag the warning would repeat on every frame of the reel-in.
        warnedNoDef = true;
    }
    const float rest = cable->RestLength();
    const float next = rest - backSpeed * engine::Time::FrameTime();
    // At 10 per second and a 0.02 s frame, a rest length of 0.15 gives next = -0.05, so the cable
    // is destroyed instead of getting a negative length.
    if (next > 0.f && rest >= 0.1f) {
        cable->ChangeLength(next);
        return;
    }
    engine::SceneObject::Destroy(&cable->GetSceneObject());
    currentRope = nullptr;
    if (engine::SceneObject* plug = fakePlug.Get()) plug->SetActive(true);
}
