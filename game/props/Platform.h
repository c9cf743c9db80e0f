#pragma once

#include "props/Activator.h"

#include <list>
#include <string>

class AudioSource;
class GameObject;
class SpriteCollider;
class SpriteRenderer;

// Ground the player stands on. With "Delay" 0 it is a plain platform, one-way when it
// has a second (ghost) collider below its top: the player passes up through it and can
// drop down through it. With a delay it is armed by `activated`: it rises after `delay`
// seconds for `duration` seconds (fading in and out), or, with duration 0, drops one of
// its hazards every `delay` seconds.
class Platform : public Activator {
    LUMORA_OBJECT(Platform, "Platform")

public:
    Platform() = default;
    Platform(const Platform& other)
        : Activator(other), delay(other.delay), duration(other.duration), hazardPrefab(other.hazardPrefab)
    {
    }
    ~Platform() override = default;

    void Start() override;
    void Update() override;
    void OnGhostCollisionEnter(Collider& other) override;
    void OnGhostCollisionPersist(Collider& other) override;
    void OnGhostCollisionExit(Collider& other) override;

    // Persistent fields.
    float delay{0.0f};
    float duration{0.0f};
    std::string hazardPrefab{};

    float timer = 0.0f;
    float fadeTime = 0.5f;
    bool raised = false;
    bool playerInside = false;
    SpriteRenderer* spriteRenderer = nullptr;
    SpriteCollider* collider = nullptr;
    std::list<SpriteCollider*> colliders;
    AudioSource* audioSource = nullptr;
    GameObject* sfxProp = nullptr;
    // The hazard prefab could not be made: said once, and not tried again.
    bool hazardMissing = false;

private:
    void Restock();
    void SetAlpha(float fraction);
};
