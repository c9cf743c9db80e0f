#pragma once

#include "scene/Behaviour.h"

#include <list>

class GameObject;
class AudioSource;
class Collider;

// A switch, shot by the turret, that starts moving platforms.
class PlatformTrigger : public Behaviour {
    LUMORA_OBJECT(PlatformTrigger, "PlatformTrigger")

public:
    PlatformTrigger() = default;
    PlatformTrigger(const PlatformTrigger&) = default;
    ~PlatformTrigger() override = default;

    void Start() override;
    void OnGhostCollisionEnter(Collider& other) override;

    AudioSource* audioSource = nullptr;

    // Persistent fields.
    std::list<GameObject*> platforms{};
};
