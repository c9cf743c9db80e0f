#pragma once

#include "scene/Behaviour.h"

// Debris that rains in boss fights.
class FallingSpammables : public Behaviour {
    LUMORA_OBJECT(FallingSpammables, "FallingSpammables")

public:
    FallingSpammables() = default;
    FallingSpammables(const FallingSpammables&) = default;
    ~FallingSpammables() override = default;
};
