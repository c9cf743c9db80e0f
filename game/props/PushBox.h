/*
 * Declares the push box; Start caches its Rigidbody, which both handlers need and without which
 * they do nothing.
 */
#pragma once

#include "scene/Behaviour.h"

class Collider;
class Rigidbody;

// A box the player pushes while holding E.
class PushBox : public Behaviour {
    LUMORA_OBJECT(PushBox, "PushBox")

public:
    PushBox() = default;
    PushBox(const PushBox&) = default;
    ~PushBox() override = default;

    void Start() override;
    void OnGhostCollisionPersist(Collider& other) override;
    void OnGhostCollisionExit(Collider& other) override;

    Rigidbody* rigidbody = nullptr;
};
