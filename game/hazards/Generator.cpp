#include "hazards/Generator.h"

#include "reflection/Serialiser.h"

LUMORA_OBJECT_IMPL(Generator)

void Generator::Serialise(Serialisation::Serialiser& serialiser)
{
    Behaviour::Serialise(serialiser);
}

void Generator::InitReflection(Reflection::Type& type)
{
    (void)type;
}
