#pragma once

#include "scene/Behaviour.h"
#include "scene/Vector.h"

class GameObject;
class UIManager;

#include <string>

// A ghost volume that moves the camera to a fixed place and shows a hint while the player is inside.
class CameraZone : public Behaviour {
    LUMORA_OBJECT(CameraZone, "CameraZone")

public:
    CameraZone() = default;
    CameraZone(const CameraZone&) = default;
    ~CameraZone() override = default;

    void Start() override;
    void OnGhostCollisionEnter(Collider& other) override;
    void OnGhostCollisionExit(Collider& other) override;

    UIManager* uiManager = nullptr;
    GameObject* mainCamera = nullptr;

    // Persistent fields.
    Vector3 cameraTranslation{};
    bool hasInstruction{false};
    std::string instruction{};
    std::string audioType{};
    bool dontCloseOnExit{false};
    bool displayOnce{false};

    // The instruction has been shown once.
    bool shown = false;
};
