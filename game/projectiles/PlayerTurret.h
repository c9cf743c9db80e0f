#pragma once

#include "scene/Behaviour.h"

class AudioSource;
class Player;
class SpriteRenderer;
class Transform;

// The turret that follows the player and fires ink shots: it floats behind the player's
// back, aims with Up/Down, fires with Z, holds at most maxCharges charges and regains
// one every 4 seconds.
class PlayerTurret : public Behaviour {
    LUMORA_OBJECT(PlayerTurret, "PlayerTurret")

public:
    PlayerTurret() = default;
    PlayerTurret(const PlayerTurret&) = default;
    ~PlayerTurret() override = default;

    void Start() override;
    void Update() override;

    // Adds (or with a negative amount takes) charges, kept within [0, maxCharges]; the
    // first child's frame shows how many are missing.
    void AddCharges(int amount);
    // Plays the shot sound, spawns a bullet, takes a charge (free in god mode) and
    // starts the cooldown.
    void Shoot();

    AudioSource* shotSource = nullptr;
    AudioSource* hitSource = nullptr;
    SpriteRenderer* spriteRenderer = nullptr;
    Transform* transform = nullptr;
    Player* player = nullptr;
    float maxCharges = 7.0f;
    float charges = 6.0f;
    float regenTimer = 4.0f;
    bool wasFacingRight = true;
    float cooldown = 0.0f;
    float cooldownTime = 0.6f;
    // A missing bullet prefab has been reported.
    bool bulletMissingReported = false;
};
