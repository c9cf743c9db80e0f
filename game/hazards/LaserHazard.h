#pragma once

#include "scene/Behaviour.h"

class Collider;
class SpriteCollider;
class SpriteRenderer;

// A laser column that switches on and off on a timer and hurts the player while lit.
// One cycle, as the timer runs down from duration + 1: a 0.5 s fade-in, `duration`
// seconds lit, a 0.5 s fade-out, then `interval` seconds off. `delay` shifts the first
// cycle. The collider follows the sprite's alpha (on above 50). An interval of 0 makes
// the laser inert: it stays exactly as placed.
class LaserHazard : public Behaviour {
    LUMORA_OBJECT(LaserHazard, "LaserHazard")

public:
    LaserHazard() = default;
    // A copy keeps its settings and starts with its parts unset.
    LaserHazard(const LaserHazard& other)
        : Behaviour(other), delay(other.delay), interval(other.interval), duration(other.duration),
          damage(other.damage)
    {
    }
    ~LaserHazard() override = default;

    void Start() override;
    void Update() override;
    void OnGhostCollisionPersist(Collider& other) override;

    // Persistent fields.
    float delay{0.0f};
    float interval{0.0f};
    float duration{0.0f};
    unsigned int damage{0};

    SpriteCollider* collider = nullptr;
    SpriteRenderer* spriteRenderer = nullptr;
    // The cycle clock, counting down; -delay at Start.
    float timer = 0.0f;
};
