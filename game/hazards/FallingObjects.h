#pragma once

#include "scene/Behaviour.h"

// A hazard that falls when the player passes under it.
class FallingObjects : public Behaviour {
    LUMORA_OBJECT(FallingObjects, "FallingObjects")

public:
    FallingObjects() = default;
    FallingObjects(const FallingObjects&) = default;
    ~FallingObjects() override = default;

    // Persistent fields.
    float landedPositionY{0.0f};
    float shakeDuration{0.0f};
};
