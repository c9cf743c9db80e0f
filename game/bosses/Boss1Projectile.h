#pragma once

#include "scene/Behaviour.h"

class Collider;

// The first boss's shot. It flies for two seconds; when it hits the player, a wall or
// a platform it bursts and a new small ink monster drops there (at most three live
// under "Inkblobs").
class Boss1Projectile : public Behaviour {
    LUMORA_OBJECT(Boss1Projectile, "Boss1Projectile")

public:
    Boss1Projectile() = default;
    Boss1Projectile(const Boss1Projectile&) = default;
    ~Boss1Projectile() override = default;

    void Start() override;
    void Update() override;
    void OnGhostCollisionEnter(Collider& other) override;

    float timer = 0.0f;
    float lifetime = 0.0f;
    // The world height at which a new monster is placed.
    float spawnY = 0.0f;

private:
    // Set once the shot has burst: further contacts in the same step do nothing.
    bool burst = false;

    // A new monster under "Inkblobs" below the shot, `shift` to the left of it; false
    // when none was made (three already live, or no group or prefab).
    bool SpawnMonster(float shift);
};
