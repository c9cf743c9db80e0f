#pragma once

#include "scene/Behaviour.h"

class Collider;

// Kills the player on touch.
class KillZone : public Behaviour {
    LUMORA_OBJECT(KillZone, "KillZone")

public:
    KillZone() = default;
    KillZone(const KillZone&) = default;
    ~KillZone() override = default;

    void OnGhostCollisionPersist(Collider& other) override;
};
