#include "game/race/Walker.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

void Walker::OnFirstFrame() {
    moveSpeed = engine::Vector3(0.f);
    if (engine::RigidBody* rb = body.Get()) bodyLumo = rb->GetSceneObject().Find<lumo::RigidBodyWrapper>();
}

void Walker::SetAnimFloat(const char* name, float value) {
    if (engine::Animator* a = anim.Get()) a->SetFloat(name, value);
}

void Walker::InputMove(engine::Vector3 moveDir, float ratio, float maxMoveSpeed) {
    if (ratio <= 0.01f) {
        moveSpeed = engine::Vector3(0.f);
        SetAnimFloat("MoveSpeed", 0.f);
        return;
    }
    const engine::Vector3 dir = engine::math::Normalized(moveDir);
    const engine::AnimationCurve& curve = GetCoreDef()->player.moveSpeedCurve;
    if (curve.keys.empty() && !warnedFlatCurve) {
        // A curve without keys reads 0 everywhere: every racer would stand still.
        engine::Log::Warning("The game definition's player.moveSpeedCurve has no key: {} cannot move", Name());
        warnedFlatCurve = true;
    }
    const float c = curve.Evaluate(ratio);
    const float s = speedRatio * maxMoveSpeed;
    moveSpeed = engine::Vector3(dir.x * s * c, 0.f, dir.y * s * c);
    SetAnimFloat("MoveSpeed", engine::math::Magnitude(moveSpeed));
    if (engine::Animator* a = anim.Get()) {
        const engine::Transform& t = a->GetTransform();
        a->SetFloat("MoveSpeedForward", glm::dot(t.Forward(), moveSpeed) / maxMoveSpeed);
        a->SetFloat("MoveSpeedLateral", glm::dot(t.Right(), moveSpeed) / maxMoveSpeed);
    }
}

void Walker::StopMove() {
    moveSpeed = engine::Vector3(0.f);
    SetAnimFloat("MoveSpeed", 0.f);
}

void Walker::OnPhysicsStep() {
    engine::RigidBody* rb = body.Get();
    if (!rb) return;
    // Through the rope layer's wrapper when there is one, so the cable's coupling sees the change.
    auto addVelocity = [&](const engine::Vector3& delta) {
        if (lumo::RigidBodyWrapper* w = bodyLumo.Get()) w->AddVelocityChange(delta, engine::Vector3(0.f));
        else rb->AddVelocity(delta);
    };
    const engine::Vector3 v = rb->Velocity();
    const bool moving = moveSpeed != engine::Vector3(0.f) && !isStoppedTemp;
    if (!moving) {
        addVelocity(-v);
        rb->SetVelocity(engine::Vector3(0.f));
    } else {
        addVelocity(moveSpeed - v);
        engine::Transform& t = rb->GetTransform();
        const engine::Quaternion towards = engine::math::LookRotation(moveSpeed);
        const float f = engine::math::Clamp01(rotationSpeed * engine::Time::PhysicsStepTime());
        t.SetRotation(glm::slerp(t.Rotation(), towards, f));
    }
    // The transform, not the body: a placement made by code this frame (a racer put on its
    // marker, the winner carried into its socket) reaches the body only at the world's step,
    // and clamping to the body's older x and z would undo it.
    const engine::Vector3 p = rb->GetTransform().Position();
    if (p.y != 0.f) rb->MoveTo(engine::Vector3(p.x, 0.f, p.z));
}
