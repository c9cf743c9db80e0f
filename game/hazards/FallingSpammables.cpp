#include "hazards/FallingSpammables.h"

#include "reflection/Serialiser.h"

LUMORA_OBJECT_IMPL(FallingSpammables)

void FallingSpammables::Serialise(Serialisation::Serialiser& serialiser)
{
    Behaviour::Serialise(serialiser);
}

void FallingSpammables::InitReflection(Reflection::Type& type)
{
    (void)type;
}
