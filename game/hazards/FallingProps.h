/*
 * Declares the hanging prop built on Activator. It holds the parts cached in Start, the fade timer
 * and its length, the starting height it returns to, and the level-data flags for re-arming and
 * for the feedback effect and its prefab path.
 */
#pragma once

#include "props/Activator.h"

#include <string>

class AudioSource;
class Collider;
class Rigidbody;
class SpriteCollider;
class SpriteRenderer;

// A hanging prop that falls when activated.
class FallingProps : public Activator {
    LUMORA_OBJECT(FallingProps, "FallingProps")

public:
    FallingProps() = default;
    FallingProps(const FallingProps&) = default;
    ~FallingProps() override = default;

    void Start() override;
    void Update() override;
    void OnGhostCollisionEnter(Collider& other) override;

    Rigidbody* rigidbody = nullptr;
    SpriteRenderer* spriteRenderer = nullptr;
    SpriteCollider* collider = nullptr;
    AudioSource* audioSource = nullptr;
    float fadeTimer = 0.0f;
    // The fade length in seconds; Start sets it back to 1.5 whatever value was copied.
    float fadeTime = 1.5f;
    float startY = 0.0f;

    // Persistent fields.
    bool selfActivate{false};
    bool feedback{false};
    std::string feedbackPrefab{};
};
