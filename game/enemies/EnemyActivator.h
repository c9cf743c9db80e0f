#pragma once

#include "scene/Behaviour.h"

#include <list>

class GameObject;

// Wakes a list of enemies when the player enters.
class EnemyActivator : public Behaviour {
    LUMORA_OBJECT(EnemyActivator, "EnemyActivator")

public:
    EnemyActivator() = default;
    EnemyActivator(const EnemyActivator&) = default;
    ~EnemyActivator() override = default;

    // Persistent fields.
    std::list<GameObject*> enemies{};
};
