#pragma once

#include "scene/Behaviour.h"

class GameObject;
#include "scene/Vector.h"

class SpriteRenderer;
class Transform;
struct Collision;
class Collider;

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

    void Start() override;
    void Update() override;
    void OnCollisionEnter(const Collision& collision) override;
    void OnCollisionExit(Collider& other) override;

    // Persistent fields.
    bool isActivated{false};
    float speed{1.0f};
    std::vector<Vector3> positions{};

    // The page that holds the platform (its parent's parent) and whether a rider is on it.
    GameObject* pageRoot = nullptr;
    bool carrying = false;
    Transform* transform = nullptr;
    Transform* playerTransform = nullptr;
    SpriteRenderer* spriteRenderer = nullptr;
    // The position last reached and the direction through the positions (+1 or -1).
    int index = 0;
    int step = 1;
    bool waiting = false;
    float waitTime = 0.5f;
    float waitTimer = 0.5f;
};
