/*
 * Declares the collectable behaviour: its reflected Type enum and the Value amount that are saved,
 * and the caps that stop health and ink from being given.
 */
#pragma once

#include "scene/Behaviour.h"
#include "reflection/Enum.h"

class AudioSource;
class Collider;

// A collectable: health, ink, the player turret or a generator charge.
class Pickup : public Behaviour {
    LUMORA_OBJECT(Pickup, "Pickup")

public:
    LUMORA_ENUM(Type, "HEALTH, INK, TURRET, GENERATOR");

    Pickup() = default;
    Pickup(const Pickup&) = default;
    ~Pickup() override = default;

    void Start() override;
    void OnGhostCollisionEnter(Collider& other) override;
    void OnGhostCollisionPersist(Collider& other) override;
    void OnGhostCollisionExit(Collider& other) override;

    // Found by name in Start; it may stay null, and then no sound plays.
    AudioSource* uiSource = nullptr;
    int healthCap = 10;
    int inkCap = 7;

    // Persistent fields.
    Type type{};
    float value{3.0f};
};
