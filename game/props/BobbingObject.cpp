#include "props/BobbingObject.h"

#include "reflection/Serialiser.h"

LUMORA_OBJECT_IMPL(BobbingObject)

void BobbingObject::Serialise(Serialisation::Serialiser& serialiser)
{
    Behaviour::Serialise(serialiser);
}

void BobbingObject::InitReflection(Reflection::Type& type)
{
    (void)type;
}
