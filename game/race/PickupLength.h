#pragma once
// One cable-length pickup. It shows one racer colour at a time; only the racer of that colour may
// take it, which lengthens that racer's cable by `lengthToAdd`. Its group (PickupsUpdater) gives
// it a colour, hears when it is taken and brings it back after its cool-down.
//
// "Present" means that `objectToActivate` (the visible, takeable part) is active itself; the
// pickup's own object stays active all the time, so the searches for pickups below a section
// always find it.
#include <string>

#include "Toolkit/Audio/FX.h"
#include "engine/core/EventList.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "game/core/CoreDef.h"
#include "game/race/ColorRopeString.h"

class PickupLength : public engine::Component {
public:
    float lengthToAdd = 3.f;  // cable length units added to the taker's maximum cable length

private:
    // Game time is kept in double precision: a float would round 10 + 1.2 below 11.2 and let the
    // pickup back a frame early.
    double timeCanBeTakenAfterCooldown = 0.0;  // game time (s) after which it may be respawned
    engine::Ref<engine::SceneObject> objectToActivate;  // the visible, takeable part
    engine::Ref<ORV::UvelToolkit::FX> fx;               // particles played each time it is shown
    std::string colorName;                              // the assigned colour; see SetColor

public:
    engine::Ref<ColorRopeString> color;  // the coloured piece; its `color` is the pickup's colour
    /// Called with the pickup when it is taken. Subscriptions belong to this instance: a copy
    /// starts with none.
    engine::EventList<PickupLength*> didPickup;

    PickupLength() = default;
    PickupLength(const PickupLength& other);

    /// True once the game time is strictly past the moment set by the last WasTaken.
    bool IsCooldownFinished() const;
    /// Whether the pickup is present (its takeable part is active itself).
    bool CanBeTaken() const;
    /// Hides the pickup, starts its cool-down of `delay` seconds of game time, and calls
    /// `didPickup` with this pickup.
    void WasTaken(float delay);
    /// Shows or hides the takeable part; showing plays the effect's particles.
    void Activate(bool value);

    /// Assigns the colour `colors` by its name: the pickup keeps no pointer into the game
    /// definition, which may be reloaded or replaced while the pickup lives.
    void SetColor(const RopeColors& colors) { colorName = colors.name; }
    /// Name of the assigned colour; empty until the group first gives the pickup a colour.
    const std::string& ColorName() const { return colorName; }
    /// The assigned colour's entry in the game definition in force (the nearest provider's, at
    /// or above the pickup), looked up now; null when no colour is assigned, there is no
    /// definition, or it has no colour of that name.
    const RopeColors* ColorDef() const;

    /// Game time (seconds) after which the pickup may be respawned; 0 until it is first taken.
    double CooldownEndTime() const { return timeCanBeTakenAfterCooldown; }
    engine::SceneObject* ObjectToActivate() const { return objectToActivate.Get(); }

    template <class V> void Visit(V& v) {
        v("lengthToAdd", lengthToAdd);
        v("objectToActivate", objectToActivate);
        v("fx", fx);
        v("color", color);
    }
};
