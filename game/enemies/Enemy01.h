#pragma once

#include "enemies/Enemy.h"

class Collider;

// The patrolling ink monster: idles or walks between its boundaries, turns to the
// player once it sees it, chases it, hurts it on contact and dies when stomped.
class Enemy01 : public Enemy {
    LUMORA_OBJECT(Enemy01, "Enemy01")

public:
    Enemy01() = default;
    Enemy01(const Enemy01&) = default;
    ~Enemy01() override = default;

    void Start() override;
    void Update() override {}
    void OnGhostCollisionEnter(Collider& other) override;
    void OnGhostCollisionPersist(Collider& other) override;

    // Kills every monster among the children of `group` (a copy of the child list is
    // walked); children without an Enemy01 are left alone.
    static void DefeatAll(GameObject* group);

    // Persistent fields (the record's flags and limits are filled from them in Start).
    bool canIdle{false};
    bool canMove{false};
    bool lookRight{false};
    float leftBoundary{0.0f};
    float rightBoundary{0.0f};

private:
    // The player's landing on top: bounces the player, splashes ink and marks the hit.
    void Stomped();
};
