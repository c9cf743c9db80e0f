#pragma once

#include "enemies/Enemy.h"

// The charging enemy with its back platform.
class Enemy02 : public Enemy {
    LUMORA_OBJECT(Enemy02, "Enemy02")

public:
    Enemy02() = default;
    Enemy02(const Enemy02&) = default;
    ~Enemy02() override = default;
};
