#pragma once
// Walks a Walker to a target transform through the same input path as the player's joystick,
// at the player's top speed, and stops within 0.1 units (horizontally) of it.
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "game/core/CoreBehaviour.h"
#include "game/race/Walker.h"

class WalkerToPosition : public CoreBehaviour {
public:
    engine::Ref<Walker> walker;
    engine::Ref<engine::Transform> target;  // empty while idle
    float moveSpeed = 1.f;  // scales the direction handed to the walker (which normalises it)

    /// Stores `newTarget` and gives the walker its first input at once.
    void FollowTarget(engine::Transform* newTarget);

    template <class V> void Visit(V& v) {
        v("walker", walker);
        v("target", target);
        v("moveSpeed", moveSpeed);
    }

protected:
    /// Steers towards the target; on arrival stops the walker and forgets the target.
    void OnFrame() override;

private:
    /// The horizontal offset to the target as a walker input, or false when the walker or the
    /// target is missing.
    bool Offset(engine::Vector3& offset) const;
    void Steer(const engine::Vector3& offset);
};
