#pragma once

#include "enemies/Enemy.h"

#include <string>

class Collider;
class UIManager;

// The charging beast: idles or patrols; once it sees the player it raises the platform
// on its back, waits for it to fade and charges until it hits a wall, shaking buckets
// down from the hazard spawn points. Only a charge into the gate kills it.
class Enemy02 : public Enemy {
    LUMORA_OBJECT(Enemy02, "Enemy02")

public:
    Enemy02() = default;
    // A copy starts with its look-ups unset, like a fresh enemy.
    Enemy02(const Enemy02& other) : Enemy(other) {}
    ~Enemy02() override = default;

    void Start() override;
    void Update() override;
    void OnGhostCollisionEnter(Collider& other) override;
    void OnGhostCollisionPersist(Collider& other) override;
    void OnGhostCollisionExit(Collider& other) override;

    UIManager* uiManager = nullptr;
    GameObject* leftHazardSpawns = nullptr;
    GameObject* rightHazardSpawns = nullptr;
    GameObject* gate = nullptr;
    std::string bucketPrefab{};
    bool hintShown = false;
    // The hint shown once it has charged into the gate: the way is clear.
    static constexpr const char* ClearHint = "The gate held: proceed\nto the right";
    // The hint shown while it winds up a charge.
    static constexpr const char* ChargeHint = "It lowers its horns:\nhere it comes!";
    // Set once the bucket prefab could not be made: no more attempts.
    bool bucketMissing = false;

private:
    // Hangs a new bucket on every empty spawn point of the group.
    void Restock(GameObject* group);
    // Drops the buckets of two different spawn points of the group (of its only one
    // when it has a single spawn point).
    void DropBuckets(GameObject* group);
};
