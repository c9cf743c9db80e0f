#include "props/Pickup.h"

#include "reflection/Serialiser.h"

LUMORA_OBJECT_IMPL(Pickup)

void Pickup::Serialise(Serialisation::Serialiser& serialiser)
{
    Behaviour::Serialise(serialiser);
    serialiser.Element("Type", type);
    serialiser.Element("Value", value);
}

void Pickup::InitReflection(Reflection::Type& type)
{
    type.AddMember<Type>("Type", LUMORA_OFFSET(Pickup, type));
    type.AddMember<float>("Value", LUMORA_OFFSET(Pickup, value));
}
