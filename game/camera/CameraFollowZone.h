#pragma once

#include "scene/Behaviour.h"

class CameraController;
class GameObject;
class Transform;

// A ghost volume inside which the camera follows the player (except while a
// conversation holds the camera).
class CameraFollowZone : public Behaviour {
    LUMORA_OBJECT(CameraFollowZone, "CameraFollowZone")

public:
    CameraFollowZone() = default;
    CameraFollowZone(const CameraFollowZone&) = default;
    ~CameraFollowZone() override = default;

    void Start() override;
    void OnGhostCollisionEnter(Collider& other) override;
    void OnGhostCollisionPersist(Collider& other) override;
    void OnGhostCollisionExit(Collider&) override {}

    GameObject* mainCamera = nullptr;
    GameObject* player = nullptr;
    Transform* playerTransform = nullptr;
    CameraController* controller = nullptr;

    // Persistent fields.
    float distanceFromCam{0.0f};
    float zDistance{0.0f};
};
