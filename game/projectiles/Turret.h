#pragma once

#include "props/Activator.h"
#include "reflection/Enum.h"
#include "scene/Vector.h"

// An enemy turret: static, rotating or patrolling.
class Turret : public Activator {
    LUMORA_OBJECT(Turret, "Turret")

public:
    LUMORA_ENUM(TurretType, "Static, Rotate, Patrol");
    LUMORA_ENUM(MovingDirection, "Horizontal, Vertical");
    LUMORA_ENUM(ShootingDirection, "Up, Down, Left, Right, Rotating");

    Turret() = default;
    Turret(const Turret&) = default;
    ~Turret() override = default;

    // Persistent fields.
    TurretType turretType{};
    MovingDirection movingDirection{};
    ShootingDirection shootingDirection{};
    Vector2 pointA{};
    Vector2 pointB{};
};
