#pragma once

#include "enemies/Enemy.h"

// The patrolling ink monster.
class Enemy01 : public Enemy {
    LUMORA_OBJECT(Enemy01, "Enemy01")

public:
    Enemy01() = default;
    Enemy01(const Enemy01&) = default;
    ~Enemy01() override = default;

    // Persistent fields.
    bool canIdle{false};
    bool canMove{false};
    bool lookRight{false};
    float leftBoundary{0.0f};
    float rightBoundary{0.0f};
};
