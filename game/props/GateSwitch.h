#pragma once

#include "scene/Behaviour.h"

class GameObject;
class AudioSource;
class Collider;
class SpriteRenderer;

// A switch that opens its gate.
class GateSwitch : public Behaviour {
    LUMORA_OBJECT(GateSwitch, "GateSwitch")

public:
    GateSwitch() = default;
    GateSwitch(const GateSwitch&) = default;
    ~GateSwitch() override = default;

    void Start() override;
    void OnGhostCollisionPersist(Collider& other) override;
    void OnGhostCollisionExit(Collider& other) override;

    SpriteRenderer* spriteRenderer = nullptr;
    AudioSource* audioSource = nullptr;
    // The switch has been used (the objectives read it).
    bool switched = false;

    // The hint of a lever whose gate comes down before a charging enemy: the way on is
    // clear only once the enemy has charged into it.
    static constexpr const char* TrapHint = "The gate is down:\nlet the beast charge it";

    // Persistent fields.
    GameObject* gateObject{nullptr};
    GameObject* enemyObject{nullptr};
};
