#pragma once

#include "scene/Behaviour.h"

// A trigger that activates each of its Activator children.
class PanelActivator : public Behaviour {
    LUMORA_OBJECT(PanelActivator, "PanelActivator")

public:
    PanelActivator() = default;
    PanelActivator(const PanelActivator&) = default;
    ~PanelActivator() override = default;
};
