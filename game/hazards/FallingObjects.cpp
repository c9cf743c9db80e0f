#include "hazards/FallingObjects.h"

#include "reflection/Serialiser.h"

LUMORA_OBJECT_IMPL(FallingObjects)

void FallingObjects::Serialise(Serialisation::Serialiser& serialiser)
{
    Behaviour::Serialise(serialiser);
    serialiser.Element("Landed Position Y", landedPositionY);
    serialiser.Element("Shake Duration", shakeDuration);
}

void FallingObjects::InitReflection(Reflection::Type& type)
{
    type.AddMember<float>("Landed Position Y", LUMORA_OFFSET(FallingObjects, landedPositionY));
    type.AddMember<float>("Shake Duration", LUMORA_OFFSET(FallingObjects, shakeDuration));
}
