#pragma once

#include "scene/Behaviour.h"

#include <string>

class Collider;
class SpriteRenderer;

// A shield that protects an enemy until shot apart: each of the player's shots costs
// it one point and shows a more cracked frame; at 0 it explodes and is destroyed.
// Touching it hurts the player.
class EnemyShield : public Behaviour {
    LUMORA_OBJECT(EnemyShield, "EnemyShield")

public:
    EnemyShield() = default;
    // A copy starts unbroken with its sprite unset.
    EnemyShield(const EnemyShield& other)
        : Behaviour(other), shieldMaxHealth(other.shieldMaxHealth), shieldHealth(other.shieldHealth),
          maxFrames(other.maxFrames), prefabShieldExplosion(other.prefabShieldExplosion)
    {
    }
    ~EnemyShield() override = default;

    void Start() override;
    void OnGhostCollisionEnter(Collider& other) override;
    void OnGhostCollisionPersist(Collider& other) override;

    // The cracked frame for the current health: floor((max - health) / max * frames),
    // kept within the sheet's frames (0 when there is no maximum).
    unsigned int FrameIndex() const;

    // Persistent fields.
    int shieldMaxHealth{0};
    int shieldHealth{0};
    int maxFrames{0};
    std::string prefabShieldExplosion{};

    SpriteRenderer* spriteRenderer = nullptr;
    // Set when it has exploded: later shots of the same physics step do nothing.
    bool broken = false;
};
