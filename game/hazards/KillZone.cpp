#include "hazards/KillZone.h"

#include "reflection/Serialiser.h"

LUMORA_OBJECT_IMPL(KillZone)

void KillZone::Serialise(Serialisation::Serialiser& serialiser)
{
    Behaviour::Serialise(serialiser);
}

void KillZone::InitReflection(Reflection::Type& type)
{
    (void)type;
}
