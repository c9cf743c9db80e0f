#pragma once

#include "scene/Behaviour.h"

// An ink shot of the player turret.
class PlayerBullet : public Behaviour {
    LUMORA_OBJECT(PlayerBullet, "PlayerBullet")

public:
    PlayerBullet() = default;
    PlayerBullet(const PlayerBullet&) = default;
    ~PlayerBullet() override = default;
};
