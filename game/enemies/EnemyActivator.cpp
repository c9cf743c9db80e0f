#include "enemies/EnemyActivator.h"

#include "physics/Collider.h"
#include "reflection/Serialiser.h"
#include "scene/GameObject.h"

LUMORA_OBJECT_IMPL(EnemyActivator)

void EnemyActivator::Serialise(Serialisation::Serialiser& serialiser)
{
    Behaviour::Serialise(serialiser);
    serialiser.Element("Enemies", enemies);
}

void EnemyActivator::InitReflection(Reflection::Type& type)
{
    type.AddMember<std::list<GameObject*>>("Enemies to activate", LUMORA_OFFSET(EnemyActivator, enemies));
}

void EnemyActivator::SetEnemiesEnabled(bool enabled)
{
    for (GameObject* object : enemies) {
        // Entries may be empty, and listed enemies may have been destroyed since.
        if (!GameObject::IsAlive(object)) continue;
        for (Component* component : object->GetAllComponents())
            if (Behaviour* behaviour = dynamic_cast<Behaviour*>(component)) {
                behaviour->SetEnabled(enabled);
                break;
            }
    }
}

void EnemyActivator::Start()
{
    fired = false;
    SetEnemiesEnabled(false);
}

void EnemyActivator::OnGhostCollisionEnter(Collider& other)
{
    GameObject* object = other.GetGameObject();
    if (fired || !object || object->GetName() != "Player") return;
    fired = true;
    SetEnemiesEnabled(true);
    // Removing itself here would free the behaviour whose hook is running: it goes to
    // sleep instead, which stops its collision hooks just the same.
    SetEnabled(false);
}
