#pragma once

#include "scene/Behaviour.h"

class Collider;

// Hurts the player while it is inside (once per spell of invulnerability after each
// hit). A zone "Out Of World", laid under a page, takes the player's life instead (a
// player who falls out of the world comes back through the game-over menu), and an
// enemy that falls into it is gone.
class KillZone : public Behaviour {
    LUMORA_OBJECT(KillZone, "KillZone")

public:
    KillZone() = default;
    KillZone(const KillZone&) = default;
    ~KillZone() override = default;

    void OnGhostCollisionPersist(Collider& other) override;

    // Persistent ("OutOfWorld"): the zone lies below the world.
    bool outOfWorld = false;

private:
    // Below the world: the player falls out (Player::FallOut), an enemy is gone. False
    // for anything else.
    bool FellOut(Collider& other);
};
