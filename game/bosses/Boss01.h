#pragma once

#include "enemies/Enemy.h"

// The first boss.
class Boss01 : public Enemy {
    LUMORA_OBJECT(Boss01, "Boss01")

public:
    Boss01() = default;
    Boss01(const Boss01&) = default;
    ~Boss01() override = default;
};
