#include "props/Breakables.h"

#include "reflection/Serialiser.h"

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
