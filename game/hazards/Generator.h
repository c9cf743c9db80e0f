#pragma once

#include "scene/Behaviour.h"

// The arrow-sequence puzzle with its timer bar.
class Generator : public Behaviour {
    LUMORA_OBJECT(Generator, "Generator")

public:
    Generator() = default;
    Generator(const Generator&) = default;
    ~Generator() override = default;
};
