#pragma once

#include "scene/Behaviour.h"

// A shot of an enemy turret.
class TurretProjectile : public Behaviour {
    LUMORA_OBJECT(TurretProjectile, "TurretProjectile")

public:
    TurretProjectile() = default;
    TurretProjectile(const TurretProjectile&) = default;
    ~TurretProjectile() override = default;
};
