/*
 * Declares the debris behaviour with the body and audio source it looks up in Start; it stores no
 * level data.
 */
#pragma once

#include "scene/Behaviour.h"

class AudioSource;
class Collider;
class Rigidbody;

// Debris that rains in boss fights.
class FallingSpammables : public Behaviour {
    LUMORA_OBJECT(FallingSpammables, "FallingSpammables")

public:
    FallingSpammables() = default;
    FallingSpammables(const FallingSpammables&) = default;
    ~FallingSpammables() override = default;

    void Start() override;
    void OnGhostCollisionEnter(Collider& other) override;

    Rigidbody* rigidbody = nullptr;
    AudioSource* audioSource = nullptr;
};
