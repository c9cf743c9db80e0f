#include "scene/Transform.h"

#include "core/SystemEngine.h"
#include "reflection/Serialiser.h"
#include "scene/GameObject.h"

#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <mutex>
#include <stdexcept>

LUMORA_OBJECT_IMPL(Transform)

namespace {
constexpr float kDegreesToRadians = 0.017453292f;

Vector3 Remainder360(const Vector3& v)
{
    return {std::fmod(v.x, 360.0f), std::fmod(v.y, 360.0f), std::fmod(v.z, 360.0f)};
}

Vector3 NonZero(const Vector3& v)
{
    return {v.x == 0.0f ? 0.001f : v.x, v.y == 0.0f ? 0.001f : v.y, v.z == 0.0f ? 0.001f : v.z};
}

const Vector3 kOrigin(0.0f, 0.0f, 0.0f);
const Vector3 kUnit(1.0f, 1.0f, 1.0f);
} // namespace

Transform::Transform() = default;

void Transform::Serialise(Serialisation::Serialiser& serialiser)
{
    Component::Serialise(serialiser);
    serialiser.Element("LocalPosition", localPosition);
    serialiser.Element("WorldPosition", worldPosition);
    serialiser.Element("LocalRotation", localRotation);
    serialiser.Element("WorldRotation", worldRotation);
    serialiser.Element("LocalScale", localScale);
    serialiser.Element("WorldScale", worldScale);
}

void Transform::InitReflection(Reflection::Type& type)
{
    type.AddMember<Vector3>("Position", LUMORA_OFFSET(Transform, localPosition));
    type.AddMember<Vector3>("Rotation", LUMORA_OFFSET(Transform, localRotation));
    type.AddMember<Vector3>("Scale", LUMORA_OFFSET(Transform, localScale));
}

// ----------------------------------------------------------------------------- hooks

void Transform::ComponentAwake()
{
    if (gameObject->transform) throw std::runtime_error("No Multiple transform");
    gameObject->transform = this;
    ComputeMatrix();
}

void Transform::ComponentDestroy()
{
    if (gameObject && gameObject->transform == this) gameObject->transform = nullptr;
}

void Transform::EditorUpdate()
{
    const Transform* parent = ParentTransform();
    SetWorldScale(parent ? parent->worldScale * localScale : localScale);
    SetWorldRotation(parent ? parent->worldRotation + localRotation : localRotation);
    SetWorldPosition(parent ? parent->worldPosition + localPosition : localPosition);
}

// ----------------------------------------------------------------------------- setters

const Transform* Transform::ParentTransform() const
{
    if (!gameObject) return nullptr;
    GameObject* parent = gameObject->parent;
    // A level's root object (and an object not placed anywhere) is its own parent; it
    // is placed against the origin.
    if (!parent || parent == gameObject) return nullptr;
    return parent->transform;
}

void Transform::SetWorldPosition(const Vector3& position)
{
    const Vector3 value(position);
    std::lock_guard<std::mutex> lock(SystemEngine::mutex);
    SetWorldPositionHeld(value);
}

void Transform::SetWorldPositionHeld(const Vector3& position)
{
    const Transform* parent = ParentTransform();
    ApplyWorldPosition(position, parent ? parent->worldPosition : kOrigin);
}

void Transform::SetLocalPosition(const Vector3& position)
{
    const Vector3 value(position);
    std::lock_guard<std::mutex> lock(SystemEngine::mutex);
    const Transform* parent = ParentTransform();
    const Vector3 parentPosition = parent ? parent->worldPosition : kOrigin;
    ApplyWorldPosition(parentPosition + value, parentPosition);
}

void Transform::SetWorldRotation(const Vector3& rotation)
{
    const Vector3 value(rotation);
    std::lock_guard<std::mutex> lock(SystemEngine::mutex);
    const Transform* parent = ParentTransform();
    ApplyWorldRotation(value, parent ? parent->worldRotation : kOrigin);
}

void Transform::SetLocalRotation(const Vector3& rotation)
{
    const Vector3 value(rotation);
    std::lock_guard<std::mutex> lock(SystemEngine::mutex);
    const Transform* parent = ParentTransform();
    const Vector3 parentRotation = parent ? parent->worldRotation : kOrigin;
    ApplyWorldRotation(parentRotation + value, parentRotation);
}

void Transform::SetWorldScale(const Vector3& scale)
{
    const Vector3 value(scale);
    std::lock_guard<std::mutex> lock(SystemEngine::mutex);
    const Transform* parent = ParentTransform();
    ApplyWorldScale(value, parent ? parent->worldScale : kUnit);
}

void Transform::SetLocalScale(const Vector3& scale)
{
    const Vector3 value(scale);
    std::lock_guard<std::mutex> lock(SystemEngine::mutex);
    const Transform* parent = ParentTransform();
    const Vector3 parentScale = parent ? parent->worldScale : kUnit;
    ApplyWorldScale(parentScale * value, parentScale);
}

// The Apply functions set this transform's world value, derive the local one from the
// parent's value and move the descendants along; the caller holds SystemEngine::mutex.

void Transform::ApplyWorldPosition(const Vector3& position, const Vector3& parentPosition)
{
    worldPosition = position;
    localPosition = position - parentPosition;
    ComputeMatrix();
    if (gameObject)
        for (GameObject* child : gameObject->childrens)
            if (child != gameObject && child->transform) child->transform->FollowPosition();
}

void Transform::ApplyWorldRotation(const Vector3& rotation, const Vector3& parentRotation)
{
    worldRotation = Remainder360(rotation);
    localRotation = Remainder360(worldRotation - parentRotation);
    ComputeMatrix();
    if (gameObject)
        for (GameObject* child : gameObject->childrens)
            if (child != gameObject && child->transform) child->transform->FollowRotation();
}

void Transform::ApplyWorldScale(const Vector3& scale, const Vector3& parentScale)
{
    worldScale = NonZero(scale);
    localScale = worldScale / parentScale;
    ComputeMatrix();
    if (gameObject)
        for (GameObject* child : gameObject->childrens)
            if (child != gameObject && child->transform) child->transform->FollowScale();
}

// A descendant takes the world value that follows from its parent's new one and its
// local value, and its own descendants follow in turn. Rotation and scale then derive
// the local value again from the world value kept, as setting the world value does: a
// child at 20 degrees under a parent turned to 350 is at 10 in the world and -340
// locally. A local offset is kept as it is, so descendants move by exactly the
// parent's offset.

void Transform::FollowPosition()
{
    const Transform* parent = ParentTransform();
    worldPosition = (parent ? parent->worldPosition : kOrigin) + localPosition;
    ComputeMatrix();
    for (GameObject* child : gameObject->childrens)
        if (child != gameObject && child->transform) child->transform->FollowPosition();
}

void Transform::FollowRotation()
{
    const Transform* parent = ParentTransform();
    const Vector3 parentRotation = parent ? parent->worldRotation : kOrigin;
    worldRotation = Remainder360(parentRotation + localRotation);
    localRotation = Remainder360(worldRotation - parentRotation);
    ComputeMatrix();
    for (GameObject* child : gameObject->childrens)
        if (child != gameObject && child->transform) child->transform->FollowRotation();
}

void Transform::FollowScale()
{
    const Transform* parent = ParentTransform();
    const Vector3 parentScale = parent ? parent->worldScale : kUnit;
    worldScale = NonZero(parentScale * localScale);
    localScale = worldScale / parentScale;
    ComputeMatrix();
    for (GameObject* child : gameObject->childrens)
        if (child != gameObject && child->transform) child->transform->FollowScale();
}

namespace {

// The components of two vectors, bit for bit; the rest of their bytes (the table
// pointer, padding never written) is not theirs to compare.
bool SameComponents(const Vector3& a, const Vector3& b)
{
    return std::memcmp(&a.x, &b.x, sizeof(float)) == 0 && std::memcmp(&a.y, &b.y, sizeof(float)) == 0 &&
           std::memcmp(&a.z, &b.z, sizeof(float)) == 0;
}

} // namespace

void Transform::ComputeMatrix()
{
    const glm::mat4 moved =
        glm::translate(glm::mat4(1.0f), glm::vec3(worldPosition.x, worldPosition.y, worldPosition.z));
    // Turning and scaling leave the translation column as it is, and the other
    // columns do not depend on the position: while rotation and scale are those the
    // matrix was made with (their components bit for bit), a move only writes the
    // translation.
    if (matrixMade && SameComponents(matrixRotation, worldRotation) && SameComponents(matrixScale, worldScale)) {
        modelMatrix[3] = Vector4(moved[3]);
        return;
    }
    glm::mat4 m = moved;
    m = glm::rotate(m, worldRotation.x * kDegreesToRadians, glm::vec3(1.0f, 0.0f, 0.0f));
    m = glm::rotate(m, worldRotation.y * kDegreesToRadians, glm::vec3(0.0f, 1.0f, 0.0f));
    m = glm::rotate(m, worldRotation.z * kDegreesToRadians, glm::vec3(0.0f, 0.0f, 1.0f));
    m = glm::scale(m, glm::vec3(worldScale.x, worldScale.y, worldScale.z));
    modelMatrix = Matrix4(m);
    axisX = Vector3(m[0][0], m[0][1], m[0][2]);
    axisY = Vector3(m[1][0], m[1][1], m[1][2]);
    axisZ = Vector3(m[2][0], m[2][1], m[2][2]);
    matrixRotation = worldRotation;
    matrixScale = worldScale;
    matrixMade = true;
}
