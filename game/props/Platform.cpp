/*
 * Drives a platform that is either always there or timed. Start gathers its sprite, every
 * SpriteCollider (the first is the one toggled between solid and ghost), its audio source and its
 * "SfxProp" child; with a delay, the platform starts invisible and ghost. Each Update refills
 * empty spawn points with hazards, then runs the timed cycle. It counts to the delay, then either
 * rises and fades in and out over the duration or drops a hazard. The ghost collision handlers
 * keep the collider passable while the player overlaps it.
 */
#include "props/Platform.h"

#include "audio/AudioSource.h"
#include "common/GameCommon.h"
#include "core/Debug.h"
#include "core/Time.h"
#include "graphics/SpriteRenderer.h"
#include "physics/Collider.h"
#include "reflection/Serialiser.h"
#include "scene/Prefab.h"
#include "scene/Transform.h"
#include "core/Random.h"

#include <cstdlib>
#include <vector>

LUMORA_OBJECT_IMPL(Platform)

void Platform::Serialise(Serialisation::Serialiser& serialiser)
{
    Activator::Serialise(serialiser);
    serialiser.Element("Delay", delay);
    serialiser.Element("Duration", duration);
    serialiser.Element("Hazard Prefab", hazardPrefab);
}

void Platform::InitReflection(Reflection::Type& type)
{
    type.AddMember<float>("Delay", LUMORA_OFFSET(Platform, delay));
    type.AddMember<float>("Duration", LUMORA_OFFSET(Platform, duration));
    type.AddMember<std::string>("Hazard Prefab", LUMORA_OFFSET(Platform, hazardPrefab));
}

namespace {

bool IsPlayer(Collider& other) { return other.GetGameObject() && other.GetGameObject()->GetName() == "Player"; }

} // namespace

void Platform::Start()
{
    Activator::Start();
    fadeTime = 0.5f;
    timer = 0.0f;
    raised = false;
    playerInside = false;
    hazardMissing = false;
    GameObject* self = GetGameObject();
    spriteRenderer = self->GetComponent<SpriteRenderer>();
    colliders.clear();
    for (Component* component : self->GetAllComponents())
        if (SpriteCollider* box = dynamic_cast<SpriteCollider*>(component)) colliders.push_back(box);
    collider = colliders.empty() ? nullptr : colliders.front();
    audioSource = self->GetComponent<AudioSource>();
    sfxProp = self->FindInChildren("SfxProp", false);
    if (delay != 0.0f && spriteRenderer) {
        if (collider) collider->isGhost = true;
        spriteRenderer->color.a = 0;
    }
}

void Platform::SetAlpha(float fraction)
{
    if (!spriteRenderer) return;
    // Clamped to 0–255; for example, 0.5 gives alpha 127.
    if (fraction >= 1.0f) spriteRenderer->color.a = 255;
    else if (fraction <= 0.0f) spriteRenderer->color.a = 0;
    else spriteRenderer->color.a = static_cast<unsigned char>(static_cast<int>(fraction * 255.0f));
}

void Platform::Restock()
{
    // The spawn points are copied first: instantiating edits the level.
    std::vector<GameObject*> spawns;
    // Only spawn points with no child are refilled, so this adds at most one hazard to each.
    for (GameObject* child : GetGameObject()->GetChildrens())
        if (child->GetName() == "SpawnPosition" && child->GetChildrens().empty()) spawns.push_back(child);
    for (GameObject* spawn : spawns) {
        if (hazardPrefab.empty() || hazardMissing) return;
        GameObject* hazard = Prefab::Instantiate(hazardPrefab);
        if (!hazard) {
            // Reported (by the loader) once: the file will not appear during the game.
            hazardMissing = true;
            Debug::LogWarning("Platform: the hazard prefab \"" + hazardPrefab + "\" could not be instantiated");
            return;
        }
        // The hazard is placed disarmed; Update arms it when its spawn point is picked.
        if (Activator* activator = Activator::Of(hazard)) activator->activated = false;
        hazard->SetParent(spawn);
        if (hazard->transform && spawn->transform) {
            hazard->transform->SetWorldPosition(spawn->transform->GetWorldPosition());
            hazard->transform->SetWorldRotation(spawn->transform->GetWorldRotation());
        }
        Game::PlayState(spawn, "Idle");
    }
}

void Platform::Update()
{
    GameObject* self = GetGameObject();
    // A platform turned about Y does no restocking, timing or fading at all.
    if (self->transform && self->transform->GetWorldRotation().y != 0.0f) return;
    Restock();
    const float dt = Time::GetTime().GetDeltaTime();

    if (!raised) {
        if (delay != 0.0f && activated) {
            timer += dt;
            // With a duration, the colliders stay off while counting, so nothing stands on the
            // platform before it rises.
            if (duration != 0.0f)
                for (SpriteCollider* box : colliders) box->SetEnabled(false);
            if (timer >= delay) {
                if (audioSource) audioSource->Play();
                // With duration 0 the platform never rises: after each delay it only drops a
                // hazard and starts counting again.
                if (duration != 0.0f) {
                    for (SpriteCollider* box : colliders) box->SetEnabled(true);
                    raised = true;
                }
                timer = 0.0f;
                const std::list<GameObject*>& children = self->GetChildrens();
                if (!children.empty()) {
                    std::vector<GameObject*> spawns;
                    for (GameObject* child : children)
                        if (child->GetName() == "SpawnPosition") spawns.push_back(child);
                    if (!spawns.empty()) {
                        // A uniform pick among the spawn points (the same draw as picking
                        // children until one is a spawn point).
                        GameObject* spawn = spawns[static_cast<std::size_t>(Random::Next() & 0x7FFF) % spawns.size()];
                        // The spawn point's first child is taken as its hazard; an empty spawn
                        // point still plays "Dropped".
                        if (!spawn->GetChildrens().empty())
                            if (Activator* hazard = Activator::Of(spawn->GetChildrens().front()))
                                hazard->activated = true;
                        Game::PlayState(spawn, "Dropped");
                    }
                    if (sfxProp) Game::PlayState(sfxProp, "Sfx");
                }
            }
        }
        return;
    }

    // The collider turns solid only when the player is not inside it, so it never closes around
    // the player.
    if (delay != 0.0f && !playerInside && collider) collider->isGhost = false;
    if (timer < duration) {
        timer += dt;
        // Example with duration 3: timer 0.25 gives alpha 0.5, and 2.75 gives 0.5 again; between
        // 0.5 and 2.5 the alpha is not touched.
        if (timer <= fadeTime) SetAlpha(timer / fadeTime);
        else if (timer >= duration - fadeTime) SetAlpha(1.0f - (timer - (duration - fadeTime)) / fadeTime);
    } else {
        timer = 0.0f;
        raised = false;
        // Back to counting toward the delay, with the colliders off and ghost.
        for (SpriteCollider* box : colliders) box->SetEnabled(false);
        if (collider) collider->isGhost = true;
        if (sfxProp) Game::PlayState(sfxProp, "Idle");
    }
}

void Platform::OnGhostCollisionEnter(Collider& other)
{
    if (IsPlayer(other) && delay != 0.0f) playerInside = true;
}

void Platform::OnGhostCollisionPersist(Collider& other)
{
    // Each frame of overlap keeps the collider ghost, so the player can move through it from below
    // or drop down through it.
    if (IsPlayer(other) && collider) collider->isGhost = true;
}

void Platform::OnGhostCollisionExit(Collider& other)
{
    if (!IsPlayer(other)) return;
    // A timed platform leaves it to Update to make the collider solid; a plain one turns solid
    // here at once.
    if (delay != 0.0f) playerInside = false;
    else if (collider) collider->isGhost = false;
}
