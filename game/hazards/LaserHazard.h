#pragma once

#include "scene/Behaviour.h"

// A laser that switches on and off on its timers.
class LaserHazard : public Behaviour {
    LUMORA_OBJECT(LaserHazard, "LaserHazard")

public:
    LaserHazard() = default;
    LaserHazard(const LaserHazard&) = default;
    ~LaserHazard() override = default;

    // Persistent fields.
    float delay{0.0f};
    float interval{0.0f};
    float duration{0.0f};
    unsigned int damage{0};
};
