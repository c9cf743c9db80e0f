#pragma once

#include "scene/Behaviour.h"
#include "scene/Vector.h"

#include <atomic>
#include <string>

class AudioSource;
class CameraController;
class GameObject;
class Rigidbody;
class SpriteCollider;
class SpriteRenderer;
class UIManager;

// The player character ("Player"): turns keys and the gamepad into forces (walk, jump,
// drop through platforms), picks the animation state, keeps health and reacts to hits
// with knockback, a blinking hit effect and a spell of invulnerability. At health 0 it
// plays "Die" and opens the respawn menu. Others hurt it only through TakeHit and
// Knockback and heal it through ChangeHealth; page changes walk it into view through
// MoveIntoFrame.
//
// Its tasks ("Player::HitEffect", "MoveIntoFrame") end as soon as the player is
// destroyed or the level is left.
class Player : public Behaviour {
    LUMORA_OBJECT(Player, "Player")

public:
    Player() = default;
    // A copy keeps the jump power; everything else starts as for a new player.
    Player(const Player& other) : Behaviour(other), jumpPower(other.jumpPower) {}
    ~Player() override = default;

    void Start() override;
    void Update() override;
    void OnCollisionEnter(const Collision& collision) override;
    void OnCollisionPersist(const Collision& collision) override;
    void OnCollisionExit(Collider& other) override;
    void OnGhostCollisionEnter(Collider& other) override;
    void OnGhostCollisionPersist(Collider&) override {}
    void OnGhostCollisionExit(Collider& other) override { OnCollisionExit(other); }
    void OnDestroy() override { destroyed = true; }

    // Adds `delta` to health, capped at maxHealth; below 1 becomes 0, which starts
    // the death. Nothing in god mode.
    void ChangeHealth(int delta);
    // A hit from a source in `direction` (from the source to the player): ignored while
    // invulnerable; otherwise blink, lose `damage` and get knocked back.
    void TakeHit(float knockbackX, float knockbackY, int damage, Vector3 direction);
    // A push without damage; false (and nothing) while a previous knockback lasts.
    bool Knockback(float forceX, float forceY, Vector3 direction, bool useFacing);
    // Takes the player out of play and walks it 1.5 units into view once the camera has
    // arrived.
    void MoveIntoFrame(CameraController* camera);
    // The player has fallen out of the world (below its page): that costs its life. The
    // game-over menu opens at once (the death would not be seen, off the page), and its
    // Respawn brings the player back at the page's start. In god mode the player is
    // brought back at the page's start straight away. Nothing while the player is
    // already dying or walking in.
    void FallOut();

    // The persistent field.
    float jumpPower = 0.0f;

    UIManager* uiManager = nullptr;
    // "Pause Menu", looked up in Start (the walk-in task reads it).
    GameObject* pauseMenu = nullptr;
    std::atomic<bool> godMode{false};
    std::atomic<bool> destroyed{false};
    std::atomic<bool> frozen{false};
    std::atomic<bool> canControl{true};
    // The number of the walk-in started last (MoveIntoFrame); an earlier walk-in still
    // running stops instead of moving the player as well.
    std::atomic<unsigned> walkIn{0};
    int health = 0;
    int maxHealth = 10;
    unsigned int deathCount = 0;
    unsigned int respawnBase = 10;
    bool dying = false;
    // Seconds since the death began.
    float dyingTime = 0.0f;
    Rigidbody* rigidbody = nullptr;
    SpriteRenderer* spriteRenderer = nullptr;
    SpriteCollider* collider = nullptr;
    AudioSource* mainSource = nullptr;
    AudioSource* landSource = nullptr;
    std::string footstepsClip;
    std::string jumpClip;
    std::string landClip;
    bool facingRight = true;
    std::atomic<bool> invulnerable{false};
    bool knockedBack = false;
    float maxSpeed = 3.0f;
    float walkForce = 0.3f;
    float groundFriction = 0.75f;
    float knockbackForce = 125.0f;
    float hitTimer = 0.0f;
    float hitStunTime = 0.25f;
    float invulnerableTime = 1.0f;
    float knockbackTimer = 0.0f;
    float knockbackTime = 0.5f;
    float idleTime = 0.0f;
    Vector3 spawnPosition{};
    bool grounded = true;
    Vector3 cameraOffset{};

    // A jump is still rising: letting go of Space before its top cuts it short.
    bool jumpRising = false;
    // The death came from a fall out of the world (FallOut).
    bool fellOut = false;

    // The frame index of "Die" that ends the death.
    static constexpr unsigned int DeathFrame = 41;
    // The upward speed a jump keeps when Space is let go while it still rises faster:
    // a tap gives a hop about a player's height, a hold the whole jump.
    static constexpr float JumpCutSpeed = 4.0f;

    // Internal steps of Update.
    void Jump();
    void Move();

private:
    void HitEffect(GameObject* effect);
    // `turn` is the walk-in's number: a later MoveIntoFrame supersedes it, and it stops.
    void WalkIn(CameraController* camera, unsigned turn);
    void PlayAnimation();
};
