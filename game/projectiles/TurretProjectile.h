#pragma once

#include "scene/Behaviour.h"

class GameObject;

// A shot of an enemy turret: hurts the player, ends on boundaries and platforms.
class TurretProjectile : public Behaviour {
    LUMORA_OBJECT(TurretProjectile, "TurretProjectile")

public:
    TurretProjectile() = default;
    TurretProjectile(const TurretProjectile&) = default;
    ~TurretProjectile() override = default;

    void Start() override {}
    void Update() override {}
    void OnGhostCollisionEnter(Collider& other) override;

    // Places the splash of a shot that ends: a "ProjectileFeedback" prefab under the
    // shot's parent, half a unit ahead of the shot along its flight (on the shot when it
    // does not move). A missing prefab is logged once and skipped.
    static void PlaceSplash(GameObject* shot);
};
