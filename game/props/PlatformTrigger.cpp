#include "props/PlatformTrigger.h"

#include "reflection/Serialiser.h"
#include "scene/GameObject.h"

LUMORA_OBJECT_IMPL(PlatformTrigger)

void PlatformTrigger::Serialise(Serialisation::Serialiser& serialiser)
{
    Behaviour::Serialise(serialiser);
    serialiser.Element("Platforms", platforms);
}

void PlatformTrigger::InitReflection(Reflection::Type& type)
{
    type.AddMember<std::list<GameObject*>>("Platforms", LUMORA_OFFSET(PlatformTrigger, platforms));
}
