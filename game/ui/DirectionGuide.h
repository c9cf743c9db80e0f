#pragma once

#include "scene/Behaviour.h"
#include "scene/Vector.h"

// An arrow above the player that points at the page exit and blinks.
class DirectionGuide : public Behaviour {
    LUMORA_OBJECT(DirectionGuide, "DirectionGuide")

public:
    DirectionGuide() = default;
    DirectionGuide(const DirectionGuide&) = default;
    ~DirectionGuide() override = default;

    void Update() override;

    // Seconds to the next blink.
    float blinkTimer = 0.0f;
    // The world point the arrow points at (the page's exit portal).
    Vector3 target{};
};
