#pragma once

#include "scene/Behaviour.h"
#include "scene/Vector.h"

class AudioSource;
class CameraController;
class GameObject;

// A page exit: when the player touches it, it turns the page ("Move to next page?") or
// moves the player to "Translation" within the page and walks it in.
class Portal : public Behaviour {
    LUMORA_OBJECT(Portal, "Portal")

public:
    Portal() = default;
    Portal(const Portal&) = default;
    ~Portal() override = default;

    void Start() override;
    void OnGhostCollisionEnter(Collider& other) override;

    AudioSource* audioSource = nullptr;
    GameObject* player = nullptr;

    // Persistent fields.
    Vector3 translation{};
    bool moveToNextPage{false};
    bool requiresFlip{false};
    GameObject* nextPageObject{nullptr};

    CameraController* camera = nullptr;
    Vector3 arrivalOffset{-1.5f, 0.0f, 0.0f};
};
