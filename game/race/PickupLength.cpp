/*
 * Keeps a pickup's shown state, cool-down and colour name. WasTaken hides the part and starts the
 * cool-down, but nothing here ends the absence by itself: the owner has to poll IsCooldownFinished
 * and call Activate.
 */
#include "game/race/PickupLength.h"

#include "engine/core/Time.h"
#include "engine/render/ParticleSystem.h"

// The cool-down end is copied too, so a copy of a pickup still cooling down waits until the same
// moment.
PickupLength::PickupLength(const PickupLength& other)
    : engine::Component(other),
      lengthToAdd(other.lengthToAdd),
      timeCanBeTakenAfterCooldown(other.timeCanBeTakenAfterCooldown),
      objectToActivate(other.objectToActivate),
      fx(other.fx),
      colorName(other.colorName),
      color(other.color) {}

bool PickupLength::IsCooldownFinished() const { return timeCanBeTakenAfterCooldown < engine::Time::GameTime(); }

bool PickupLength::CanBeTaken() const {
    const engine::SceneObject* part = objectToActivate.Get();
    return part && part->IsSelfActive();
}

void PickupLength::WasTaken(float delay) {
    if (engine::SceneObject* part = objectToActivate.Get()) part->SetActive(false);
    timeCanBeTakenAfterCooldown = engine::Time::GameTime() + static_cast<double>(delay);
    // Called last, so a listener already sees the pickup absent and its new cool-down end.
    didPickup.Invoke(this);
}

void PickupLength::Activate(bool value) {
    if (engine::SceneObject* part = objectToActivate.Get()) part->SetActive(value);
    // Hiding stops here and leaves the effect's particles untouched.
    if (!value) return;
    // The effect sits on the pickup itself; its particle systems play in place (no pooled copy).
    if (ORV::UvelToolkit::FX* effect = fx.Get()) {
        if (engine::ParticleSystem* p = effect->particles.Get()) p->Play();
        for (const auto& p : effect->particlesArray)
            if (p) p->Play();
    }
}

const RopeColors* PickupLength::ColorDef() const {
    if (colorName.empty()) return nullptr;
    const CoreDefProvider* provider = FindInAncestors<CoreDefProvider>(true);
    return provider ? RopeColors::GetDef(provider->coreDef.Get(), colorName) : nullptr;
}
