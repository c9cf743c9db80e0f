#pragma once

#include "scene/Behaviour.h"

// Base of the enemies and bosses.
class Enemy : public Behaviour {
    LUMORA_OBJECT(Enemy, "Enemy")

public:
    Enemy() = default;
    Enemy(const Enemy&) = default;
    ~Enemy() override = default;

    // Set while the enemy rams forward (breakable walls give way only to a charge).
    bool charging = false;
};
