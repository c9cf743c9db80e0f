#pragma once

#include "scene/Behaviour.h"

class Collider;

// A trigger that activates each of its Activator children.
class PanelActivator : public Behaviour {
    LUMORA_OBJECT(PanelActivator, "PanelActivator")

public:
    PanelActivator() = default;
    PanelActivator(const PanelActivator&) = default;
    ~PanelActivator() override = default;

    void Start() override;
    void OnGhostCollisionEnter(Collider& other) override;
    void OnGhostCollisionExit(Collider& other) override;

private:
    // Arms or disarms every direct child that carries an Activator (others are skipped).
    void SetChildren(bool armed);
};
