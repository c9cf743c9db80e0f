#pragma once

#include "scene/Behaviour.h"

#include <atomic>

// Base of the things other objects arm: platforms, falling props and turrets. Others
// set or clear `activated`; Start clears it.
class Activator : public Behaviour {
    LUMORA_OBJECT(Activator, "Activator")

public:
    Activator() = default;
    Activator(const Activator& other) : Behaviour(other) {}
    ~Activator() override = default;

    void Start() override { activated = false; }

    // The object's first Activator-derived component, or null (also for a null object).
    static Activator* Of(GameObject* object);

    std::atomic<bool> activated{false};
};
