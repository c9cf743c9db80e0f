#pragma once

#include "scene/Behaviour.h"

// Destroys its object once its particle effect has run out.
class ClickParticle : public Behaviour {
    LUMORA_OBJECT(ClickParticle, "ClickParticle")

public:
    ClickParticle() = default;
    ClickParticle(const ClickParticle&) = default;
    ~ClickParticle() override = default;

    void Start() override;
    void Update() override;

    // Seconds of life left.
    float remaining = 0.0f;
};
