#pragma once

#include "scene/Behaviour.h"

// Base of the things a panel activator can switch on.
class Activator : public Behaviour {
    LUMORA_OBJECT(Activator, "Activator")

public:
    Activator() = default;
    Activator(const Activator&) = default;
    ~Activator() override = default;
};
