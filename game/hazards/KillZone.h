#pragma once

#include "scene/Behaviour.h"

// Kills the player on touch.
class KillZone : public Behaviour {
    LUMORA_OBJECT(KillZone, "KillZone")

public:
    KillZone() = default;
    KillZone(const KillZone&) = default;
    ~KillZone() override = default;
};
