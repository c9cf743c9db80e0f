/*
 * Declares the falling hazard. It holds the parts Start fetches, the trigger and touch flags set
 * by the collision hooks, the shake origin and countdown used by Update, and two values kept in
 * the level data.
 */
#pragma once

#include "scene/Behaviour.h"
#include "scene/Vector.h"

class AudioSource;
class Collider;
class Rigidbody;
class SpriteCollider;
class Transform;

// A hazard that falls when the player passes under it.
class FallingObjects : public Behaviour {
    LUMORA_OBJECT(FallingObjects, "FallingObjects")

public:
    FallingObjects() = default;
    FallingObjects(const FallingObjects&) = default;
    ~FallingObjects() override = default;

    void Start() override;
    void Update() override;
    void OnGhostCollisionEnter(Collider& other) override;
    void OnGhostCollisionPersist(Collider& other) override;
    void OnGhostCollisionExit(Collider& other) override;

    Rigidbody* rigidbody = nullptr;
    SpriteCollider* collider = nullptr;
    Transform* transform = nullptr;
    AudioSource* audioSource = nullptr;
    // Set on the first player contact; only Start clears it.
    bool triggered = false;
    bool playerTouching = false;
    // The world position the shake centres on, taken again when the fall is triggered.
    Vector3 origin{0.0f, 0.0f, 0.0f};
    float shakeTimer = 0.0f;

    // Persistent fields.
    float landedPositionY{0.0f};
    float shakeDuration{0.0f};
};
