#pragma once

#include "scene/Behaviour.h"

// The first boss's shot.
class Boss1Projectile : public Behaviour {
    LUMORA_OBJECT(Boss1Projectile, "Boss1Projectile")

public:
    Boss1Projectile() = default;
    Boss1Projectile(const Boss1Projectile&) = default;
    ~Boss1Projectile() override = default;
};
