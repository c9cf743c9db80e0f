#pragma once

// Small helpers shared by the game's behaviours: the random draw of the shakes and
// choices, animation-state tests that hold when no state is current, look-ups by
// object name, and the cancellation test of the game's tasks.

#include "scene/GameObject.h"
#include "scene/Vector.h"

#include <functional>
#include <string>

class SpriteCollider;
class SpriteRenderer;
class Behaviour;

namespace Game {

// A random number in [0, 1] from the engine's random sequence (Random::Next), scaled as
// for a generator whose maximum is 32767 (only the low 15 bits are used).
float Rand01();
// A value in [0, 1] that depends only on `step`: for cosmetic jitter in tasks, which run
// beside the frame and must not draw from the game's random sequence (a draw there
// would land between the frame's own draws in an order that varies from run to run).
float Jitter01(unsigned step);

// The name of the animation's current state, or "" when no state is current.
std::string CurrentState(const SpriteRenderer* renderer);
// True when the renderer's animation is in the named state (false when none is).
bool IsState(const SpriteRenderer* renderer, const std::string& name);
// Changes the state when the renderer's animation knows it (unknown names change nothing).
void ChangeState(SpriteRenderer* renderer, const std::string& name);
// The renderer's sheet has a state of that name.
bool HasState(const SpriteRenderer* renderer, const std::string& name);
// Changes the object's sprite to the named state and plays it (nothing without a sprite).
void PlayState(GameObject* object, const std::string& name);

// The component of type T on the object of that name, or null when either is missing.
template <class T> T* FindComponent(const std::string& objectName)
{
    GameObject* object = GameObject::Find(objectName);
    return object ? object->GetComponent<T>() : nullptr;
}

// The object's first box collider, or null.
SpriteCollider* FirstBox(const GameObject* object);

// The object's own world position.
Vector3 WorldPosition(const GameObject* object);
void SetWorldPosition(GameObject* object, const Vector3& position);
Vector3 LocalPosition(const GameObject* object);
void SetLocalPosition(GameObject* object, const Vector3& position);

// True when the name holds the fragment.
inline bool NameContains(const GameObject* object, const char* fragment)
{
    return object && object->GetName().find(fragment) != std::string::npos;
}

// Asks for a level change (LevelManager::LoadLevel) with the clock running: a level
// left paused must not start with its time stopped.
void LoadLevel(const std::string& path);

// True once a game task should stop: its owner was destroyed, or the level is being
// left or the program is ending. (A task started from Start runs while the level is
// still loading, which does not stop it.)
bool TaskCancelled(bool destroyed);

// Waits for the next frame from a task: `endOfFrame` (the behaviour's own wait) while
// the game runs; while the level is still loading, a moment of the clock instead (the
// end-of-frame wait would return at once and the task would spin).
void NextFrame(const std::function<void()>& endOfFrame);

} // namespace Game
