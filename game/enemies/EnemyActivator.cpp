#include "enemies/EnemyActivator.h"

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
