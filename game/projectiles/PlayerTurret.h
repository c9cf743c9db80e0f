#pragma once

#include "scene/Behaviour.h"

// The turret that follows the player and fires ink shots.
class PlayerTurret : public Behaviour {
    LUMORA_OBJECT(PlayerTurret, "PlayerTurret")

public:
    PlayerTurret() = default;
    PlayerTurret(const PlayerTurret&) = default;
    ~PlayerTurret() override = default;

    // Adds (or with a negative amount takes) charges, kept within [0, maxCharges]; the
    // first child's frame shows how many are missing.
    void AddCharges(int amount);

    float maxCharges = 7.0f;
    float charges = 6.0f;
};
