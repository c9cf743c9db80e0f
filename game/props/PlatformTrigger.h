#pragma once

#include "scene/Behaviour.h"

#include <list>

class GameObject;

// A switch, shot by the turret, that starts moving platforms.
class PlatformTrigger : public Behaviour {
    LUMORA_OBJECT(PlatformTrigger, "PlatformTrigger")

public:
    PlatformTrigger() = default;
    PlatformTrigger(const PlatformTrigger&) = default;
    ~PlatformTrigger() override = default;

    // Persistent fields.
    std::list<GameObject*> platforms{};
};
