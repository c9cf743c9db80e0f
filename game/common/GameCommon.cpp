/*
 * Implements the shared helpers declared in the header: two random draws on one [0, 1] scale,
 * animation-state queries on a sprite renderer, transform access that tolerates null, a level load
 * that restarts the clock, and the cancellation and frame-wait tests of the game's tasks. Each
 * helper checks its own pointer arguments, so a null object, renderer or transform gives an empty
 * or default result instead of a dereference.
 */
#include "common/GameCommon.h"

#include "core/LumoraEngine.h"
#include "core/SystemEngine.h"
#include "core/Time.h"
#include "graphics/SpriteRenderer.h"
#include "physics/Collider.h"
#include "scene/LevelManager.h"
#include "scene/Transform.h"
#include "core/Random.h"

#include <cstdlib>

namespace Game {

// Keeping 15 bits and dividing by 32767 maps 0 to 0.0 and 0x7FFF to exactly 1.0, so both ends of
// the range can occur.
float Rand01() { return static_cast<float>(Random::Next() & 0x7FFF) / 32767.0f; }

float Jitter01(unsigned step)
{
    // A 32-bit integer hash (Wang's).
    unsigned h = (step ^ 61u) ^ (step >> 16);
    h *= 9u;
    h ^= h >> 4;
    h *= 0x27D4EB2Du;
    h ^= h >> 15;
    // Scaled like Rand01, so jitter and random draws share one range.
    return static_cast<float>(h & 0x7FFF) / 32767.0f;
}

std::string CurrentState(const SpriteRenderer* renderer)
{
    if (!renderer) return std::string();
    const Animation& animation = renderer->animation;
    const int index = animation.GetCurrentIndex();
    // The index is negative when no state is current, and the bounds test also keeps a stale index
    // from reading past the state list.
    if (index < 0 || static_cast<std::size_t>(index) >= animation.GetStates().size()) return std::string();
    return animation.GetStates()[static_cast<std::size_t>(index)].GetName();
}

bool IsState(const SpriteRenderer* renderer, const std::string& name)
{
    // The empty name is refused first because CurrentState returns "" when no state is current,
    // which would otherwise count as a match.
    return renderer && !name.empty() && CurrentState(renderer) == name;
}

void ChangeState(SpriteRenderer* renderer, const std::string& name)
{
    if (renderer) renderer->animation.ChangeAnimationState(name);
}

bool HasState(const SpriteRenderer* renderer, const std::string& name)
{
    if (!renderer) return false;
    for (const AnimationState& state : renderer->animation.GetStates())
        if (state.GetName() == name) return true;
    return false;
}

void PlayState(GameObject* object, const std::string& name)
{
    // The component look-up is reached only for a non-null object.
    if (SpriteRenderer* sprite = object ? object->GetComponent<SpriteRenderer>() : nullptr) {
        ChangeState(sprite, name);
        sprite->animation.Play();
    }
}

SpriteCollider* FirstBox(const GameObject* object)
{
    if (!object) return nullptr;
    for (Component* component : object->GetAllComponents())
        if (SpriteCollider* box = dynamic_cast<SpriteCollider*>(component)) return box;
    return nullptr;
}

Vector3 WorldPosition(const GameObject* object)
{
    return object && object->transform ? object->transform->GetWorldPosition() : Vector3();
}

void SetWorldPosition(GameObject* object, const Vector3& position)
{
    if (object && object->transform) object->transform->SetWorldPosition(position);
}

Vector3 LocalPosition(const GameObject* object)
{
    return object && object->transform ? object->transform->GetLocalPosition() : Vector3();
}

void SetLocalPosition(GameObject* object, const Vector3& position)
{
    if (object && object->transform) object->transform->SetLocalPosition(position);
}

void LoadLevel(const std::string& path)
{
    // Set before the load so that a timeScale of 0 left by a pause is not carried into the new
    // level.
    Time::GetTime().timeScale = 1.0f;
    LevelManager::LoadLevel(path);
}

bool TaskCancelled(bool destroyed)
{
    // The atomic state is read once, so both comparisons test the same value.
    const GameState state = SystemEngine::gameState.load();
    return destroyed || state == Unloading || state == Stopped;
}

void NextFrame(const std::function<void()>& endOfFrame)
{
    // Waits 0.001 seconds of the clock during loading instead of the caller's end-of-frame wait.
    if (SystemEngine::gameState.load() == Loading) WaitForSeconds(0.001f);
    else endOfFrame();
}

} // namespace Game
