/*
 * Counts rams by charging enemies and deactivates the object once the count reaches maxBreakCount.
 * Each frame it shows the sprite state "Hit<count>".
 */
#include "props/Breakables.h"

#include "reflection/Serialiser.h"
#include "audio/AudioSource.h"
#include "common/GameCommon.h"
#include "core/Debug.h"
#include "enemies/Enemy.h"
#include "graphics/SpriteRenderer.h"
#include "physics/Collider.h"
#include "scene/GameObject.h"
#include <string>

LUMORA_OBJECT_IMPL(Breakables)

void Breakables::Serialise(Serialisation::Serialiser& serialiser)
{
    Behaviour::Serialise(serialiser);
    serialiser.Element("Max Break Count", maxBreakCount);
}

void Breakables::InitReflection(Reflection::Type& type)
{
    type.AddMember<int>("Max Break Count", LUMORA_OFFSET(Breakables, maxBreakCount));
}

void Breakables::Start()
{
    spriteRenderer = GetGameObject()->GetComponent<SpriteRenderer>();
    audioSource = GetGameObject()->GetComponent<AudioSource>();
}

void Breakables::Update()
{
    // Clearing the flag here lets one ram count per frame, however many collider pairs report it.
    rammedThisFrame = false;
    // Example: after two rams the state is "Hit2", so the sprite needs states Hit0 up to one below
    // maxBreakCount.
    Game::ChangeState(spriteRenderer, "Hit" + std::to_string(breakCount));
}

void Breakables::OnGhostCollisionEnter(Collider& other)
{
    GameObject* object = other.GetGameObject();
    if (!Game::NameContains(object, "Enemy")) return;
    // Objects named like enemies without an Enemy (the enemies' shots) never count.
    Enemy* enemy = nullptr;
    for (Component* component : object->GetAllComponents())
        if ((enemy = dynamic_cast<Enemy*>(component))) break;
    // Only an enemy that is charging at this moment counts; touching without a charge does
    // nothing.
    if (!enemy || !enemy->charging || rammedThisFrame) return;
    rammedThisFrame = true;
    Debug::Log("InkCow Charged Into HayBale");
    if (audioSource) audioSource->Play();
    breakCount += 1;
    // With the default maxBreakCount of 0, the first ram already deactivates the object.
    if (breakCount >= maxBreakCount) GetGameObject()->SetActive(false);
}
