#pragma once

#include "scene/Behaviour.h"

class PlayerTurret;

// An ink shot of the player turret: leaves the turret along its aim and ends on solids
// and on the triggers it reacts to, leaving a splash.
class PlayerBullet : public Behaviour {
    LUMORA_OBJECT(PlayerBullet, "PlayerBullet")

public:
    PlayerBullet() = default;
    PlayerBullet(const PlayerBullet&) = default;
    ~PlayerBullet() override = default;

    void Start() override;
    void OnGhostCollisionEnter(Collider& other) override;

    PlayerTurret* turret = nullptr;
};
