#pragma once

#include "scene/Behaviour.h"

// Function-key shortcuts for testers: F1 invulnerability, F2 next page, F3 respawn,
// F4 refill health, ink and turret charges, F5 restart the level, F6 free flight.
class Cheats : public Behaviour {
    LUMORA_OBJECT(Cheats, "Cheats")

public:
    Cheats() = default;
    Cheats(const Cheats&) = default;
    ~Cheats() override = default;

    void Update() override;

    // The player flies through walls, steered by the arrow keys.
    bool freeFly = false;
};
