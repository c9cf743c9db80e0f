#pragma once

#include "scene/Component.h"
#include "scene/Matrix.h"
#include "scene/Vector.h"

// Places a game object: position, rotation (Euler degrees) and scale, each both
// relative to the parent ("local") and absolute ("world"), kept consistent whenever
// either is set and pushed down to every descendant. The hierarchy is additive: a
// parent's rotation and scale do not rotate or scale its children's offsets.
//
// Setting a world value recomputes the local one against the parent; setting a local
// value sets the world one to parent + local (scale: parent x local). Descendants
// follow: each takes parent + local as its world value, then its local rotation and
// scale are derived from that world value again (so they can change by a full turn
// or by the rounding of a scale); local positions are kept. World rotations are kept
// in (-360, 360) and world scale components are never 0 (0 becomes 0.001).
class LUMORA_API Transform : public Component {
    LUMORA_OBJECT(Transform, "Transform")

public:
    ~Transform() override = default;

    Vector3 GetWorldPosition() const { return worldPosition; }
    Vector3 GetLocalPosition() const { return localPosition; }
    const Vector3& GetWorldRotation() const { return worldRotation; }
    const Vector3& GetLocalRotation() const { return localRotation; }
    const Vector3& GetWorldScale() const { return worldScale; }
    const Vector3& GetLocalScale() const { return localScale; }
    const Matrix4& GetModelMatrix() const { return modelMatrix; }
    // The object's axes in the world (model matrix applied to the unit directions,
    // scale included, no translation).
    const Vector3& GetAxisX() const { return axisX; }
    const Vector3& GetAxisY() const { return axisY; }
    const Vector3& GetAxisZ() const { return axisZ; }

    void SetWorldPosition(const Vector3& position);
    void SetWorldPosition(float x, float y, float z) { SetWorldPosition(Vector3(x, y, z)); }
    void SetLocalPosition(const Vector3& position);
    void SetLocalPosition(float x, float y, float z) { SetLocalPosition(Vector3(x, y, z)); }
    void SetWorldRotation(const Vector3& rotation);
    void SetWorldRotation(float x, float y, float z) { SetWorldRotation(Vector3(x, y, z)); }
    void SetLocalRotation(const Vector3& rotation);
    void SetLocalRotation(float x, float y, float z) { SetLocalRotation(Vector3(x, y, z)); }
    void SetWorldScale(const Vector3& scale);
    void SetWorldScale(float x, float y, float z) { SetWorldScale(Vector3(x, y, z)); }
    void SetLocalScale(const Vector3& scale);
    void SetLocalScale(float x, float y, float z) { SetLocalScale(Vector3(x, y, z)); }

private:
    Transform();
    Transform(const Transform& other) = default;

    void ComponentAwake() override;
    void ComponentDestroy() override;
    void EditorUpdate() override;

    void ComputeMatrix();
    // The parent's transform, or null for a top object (own parent) or a detached one.
    const Transform* ParentTransform() const;
    // Descendant updates, run with SystemEngine::mutex held.
    void ApplyWorldPosition(const Vector3& position, const Vector3& parentPosition);
    void ApplyWorldRotation(const Vector3& rotation, const Vector3& parentRotation);
    void ApplyWorldScale(const Vector3& scale, const Vector3& parentScale);
    // SetWorldPosition for a caller that already holds SystemEngine::mutex.
    void SetWorldPositionHeld(const Vector3& position);
    void FollowPosition();
    void FollowRotation();
    void FollowScale();

    Vector3 localPosition{0.0f, 0.0f, 0.0f};
    Vector3 worldPosition{0.0f, 0.0f, 0.0f};
    Vector3 localRotation{0.0f, 0.0f, 0.0f};
    Vector3 worldRotation{0.0f, 0.0f, 0.0f};
    Vector3 localScale{1.0f, 1.0f, 1.0f};
    Vector3 worldScale{1.0f, 1.0f, 1.0f};
    Matrix4 modelMatrix;
    Vector3 axisX{0.0f, 0.0f, 0.0f};
    Vector3 axisY{0.0f, 0.0f, 0.0f};
    Vector3 axisZ{0.0f, 0.0f, 0.0f};
    // The rotation and scale the model matrix was last made with.
    Vector3 matrixRotation{0.0f, 0.0f, 0.0f};
    Vector3 matrixScale{1.0f, 1.0f, 1.0f};
    bool matrixMade = false;

    friend class GameObject;
    friend class Level;
    friend class PhysicEngine;
};
