#pragma once

#include "scene/Behaviour.h"

// A wall that breaks after a number of hits.
class Breakables : public Behaviour {
    LUMORA_OBJECT(Breakables, "Breakables")

public:
    Breakables() = default;
    Breakables(const Breakables&) = default;
    ~Breakables() override = default;

    // Persistent fields.
    int maxBreakCount{0};
};
