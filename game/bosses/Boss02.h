#pragma once

#include "enemies/Enemy.h"

// The second boss.
class Boss02 : public Enemy {
    LUMORA_OBJECT(Boss02, "Boss02")

public:
    Boss02() = default;
    Boss02(const Boss02&) = default;
    ~Boss02() override = default;

    // Persistent fields.
    float leftPositionX{0.0f};
    float middlePositionX{0.0f};
    float rightPositionX{0.0f};
    float aboveBorderPositionY{0.0f};
    float topPositionY{0.0f};
    float bottomPositionY{0.0f};
    float belowBorderPositionY{0.0f};
};
