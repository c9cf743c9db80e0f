#pragma once

#include "scene/Behaviour.h"

class GameObject;

// A switch that opens its gate.
class GateSwitch : public Behaviour {
    LUMORA_OBJECT(GateSwitch, "GateSwitch")

public:
    GateSwitch() = default;
    GateSwitch(const GateSwitch&) = default;
    ~GateSwitch() override = default;

    // Persistent fields.
    GameObject* gateObject{nullptr};
    GameObject* enemyObject{nullptr};
};
