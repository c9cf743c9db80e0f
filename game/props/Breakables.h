#pragma once

#include "scene/Behaviour.h"

class AudioSource;
class Collider;
class SpriteRenderer;

// A wall that breaks after a number of hits.
class Breakables : public Behaviour {
    LUMORA_OBJECT(Breakables, "Breakables")

public:
    Breakables() = default;
    Breakables(const Breakables&) = default;
    ~Breakables() override = default;

    void Start() override;
    void Update() override;
    void OnGhostCollisionEnter(Collider& other) override;

    int breakCount = 0;
    SpriteRenderer* spriteRenderer = nullptr;
    AudioSource* audioSource = nullptr;
    // A ram enters through every pair of colliders at once: it counts once per frame.
    bool rammedThisFrame = false;

    // Persistent fields.
    int maxBreakCount{0};
};
