#pragma once

#include "scene/Behaviour.h"

#include <list>

class Collider;
class GameObject;

// Wakes a list of enemies when the player enters: their first behaviours sleep from
// the start until then. It fires once and then disables itself.
class EnemyActivator : public Behaviour {
    LUMORA_OBJECT(EnemyActivator, "EnemyActivator")

public:
    EnemyActivator() = default;
    EnemyActivator(const EnemyActivator& other) : Behaviour(other), enemies(other.enemies) {}
    ~EnemyActivator() override = default;

    void Start() override;
    void OnGhostCollisionEnter(Collider& other) override;

    // Persistent fields.
    std::list<GameObject*> enemies{};

    bool fired = false;

private:
    // Enables or disables the first behaviour of every listed object that still exists.
    void SetEnemiesEnabled(bool enabled);
};
