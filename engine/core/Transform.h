#pragma once
// Placement of a scene object: local position, rotation and scale relative to its parent, with
// world getters and setters. The world matrix is cached and recomputed on demand after a change
// to this transform or any parent. `ChangeVersion()` grows on every change of the world
// placement, which lets systems (physics) pick up moves made by code.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Transform final : public Component {
public:
    Transform();
    Transform(const Transform& other);

    Transform* Parent() const;
    /// Moves this object under `newParent` (null: the scene's top level). keepWorld keeps the
    /// world placement (local values are recomputed); otherwise the local values are kept.
    void SetParent(Transform* newParent, bool keepWorld = true);
    size_t ChildCount() const;
    Transform& Child(size_t index) const;
    /// First direct child with this name, or null. A path "a/b" walks down.
    Transform* Find(std::string_view path) const;
    size_t SiblingIndex() const;
    void SetSiblingIndex(size_t index);
    Transform& Root();

    const Vector3& LocalPosition() const { return localPosition; }
    const Quaternion& LocalRotation() const { return localRotation; }
    const Vector3& LocalScale() const { return localScale; }
    void SetLocalPosition(const Vector3& p);
    void SetLocalRotation(const Quaternion& q);
    void SetLocalScale(const Vector3& s);
    Vector3 LocalEulerAngles() const { return math::EulerAngles(localRotation); }
    void SetLocalEulerAngles(const Vector3& degrees) { SetLocalRotation(math::Euler(degrees)); }

    Vector3 Position() const;
    void SetPosition(const Vector3& world);
    Quaternion Rotation() const;
    void SetRotation(const Quaternion& world);
    Vector3 EulerAngles() const { return math::EulerAngles(Rotation()); }
    void SetEulerAngles(const Vector3& degrees) { SetRotation(math::Euler(degrees)); }
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);
    /// World scale, ignoring shear.
    Vector3 LossyScale() const;

    Vector3 Forward() const { return Rotation() * Vector3(0, 0, 1); }
    Vector3 Right() const { return Rotation() * Vector3(1, 0, 0); }
    Vector3 Up() const { return Rotation() * Vector3(0, 1, 0); }
    /// Turns so that forward points at `target` (world).
    void LookAt(const Vector3& target, const Vector3& up = Vector3(0, 1, 0));
    void Translate(const Vector3& worldDelta) { SetPosition(Position() + worldDelta); }

    const Matrix4& LocalToWorld() const;
    Matrix4 WorldToLocal() const { return glm::inverse(LocalToWorld()); }
    Vector3 TransformPoint(const Vector3& local) const;
    Vector3 InverseTransformPoint(const Vector3& world) const;
    Vector3 TransformDirection(const Vector3& local) const { return Rotation() * local; }
    Vector3 InverseTransformDirection(const Vector3& world) const { return glm::inverse(Rotation()) * world; }

    std::uint64_t ChangeVersion() const { return changeVersion; }

    /// Turns a world placement into the local one under `parent` (null: the top level, where
    /// they are the same), in place. An axis on which the parent's scale is 0 gets scale 0.
    static void WorldToLocalPlacement(const Transform* parent, Vector3& position, Quaternion& rotation, Vector3& scale);

    template <class V> void Visit(V& v) {
        v("localPosition", localPosition);
        v("localRotation", localRotation);
        v("localScale", localScale);
    }
    /// After the fields were written directly (loading), mark the placement changed.
    void MarkChanged() { MarkDirty(); }

private:
    friend class SceneObject;
    void MarkDirty();
    Vector3 localPosition{0.f};
    Quaternion localRotation{1.f, 0.f, 0.f, 0.f};
    Vector3 localScale{1.f};
    mutable Matrix4 world{1.f};
    mutable bool worldDirty = true;
    // The world rotation, kept like the matrix: physics sync, shapes and animation ask for it
    // many times a frame, and each answer used to walk the whole parent chain.
    mutable Quaternion worldRotation{1.f, 0.f, 0.f, 0.f};
    mutable bool rotationDirty = true;
    // The inverse of the world matrix, kept likewise: every world move of a child (a racer
    // under its section, a cable's parts) is made through its parent's inverse, and a parent
    // that stands still would have it inverted afresh for each of them.
    mutable Matrix4 worldInverse{1.f};
    mutable bool inverseDirty = true;
    std::uint64_t changeVersion = 1;
};

}  // namespace engine
