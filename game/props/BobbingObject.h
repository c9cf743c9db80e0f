#pragma once

#include "scene/Behaviour.h"

// Bobs its object up and down.
class BobbingObject : public Behaviour {
    LUMORA_OBJECT(BobbingObject, "BobbingObject")

public:
    BobbingObject() = default;
    BobbingObject(const BobbingObject&) = default;
    ~BobbingObject() override = default;
};
