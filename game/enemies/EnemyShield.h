#pragma once

#include "scene/Behaviour.h"

#include <string>

// A shield that protects an enemy until shot apart.
class EnemyShield : public Behaviour {
    LUMORA_OBJECT(EnemyShield, "EnemyShield")

public:
    EnemyShield() = default;
    EnemyShield(const EnemyShield&) = default;
    ~EnemyShield() override = default;

    // Persistent fields.
    int shieldMaxHealth{0};
    int shieldHealth{0};
    int maxFrames{0};
    std::string prefabShieldExplosion{};
};
