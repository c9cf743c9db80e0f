#pragma once

#include "scene/Behaviour.h"
#include "reflection/Enum.h"

// A collectable: health, ink, the player turret or a generator charge.
class Pickup : public Behaviour {
    LUMORA_OBJECT(Pickup, "Pickup")

public:
    LUMORA_ENUM(Type, "HEALTH, INK, TURRET, GENERATOR");

    Pickup() = default;
    Pickup(const Pickup&) = default;
    ~Pickup() override = default;

    // Persistent fields.
    Type type{};
    float value{0.0f};
};
