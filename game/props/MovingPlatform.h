#pragma once

#include "scene/Behaviour.h"

class GameObject;
#include "scene/Vector.h"

#include <vector>

// A platform that travels through its positions and carries the player.
class MovingPlatform : public Behaviour {
    LUMORA_OBJECT(MovingPlatform, "MovingPlatform")

public:
    MovingPlatform() = default;
    MovingPlatform(const MovingPlatform&) = default;
    ~MovingPlatform() override = default;

    // Lets go of a rider: it goes back among the page's children, right before the
    // page's "Render Last" child (at the front without one).
    void ReleasePlayer(GameObject* player);

    // Persistent fields.
    bool isActivated{false};
    float speed{0.0f};
    std::vector<Vector3> positions{};

    // The page that holds the platform (its parent's parent) and whether a rider is on it.
    GameObject* pageRoot = nullptr;
    bool carrying = false;
};
