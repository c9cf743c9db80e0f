#pragma once

#include "scene/Behaviour.h"

// A box the player pushes while holding E.
class PushBox : public Behaviour {
    LUMORA_OBJECT(PushBox, "PushBox")

public:
    PushBox() = default;
    PushBox(const PushBox&) = default;
    ~PushBox() override = default;
};
