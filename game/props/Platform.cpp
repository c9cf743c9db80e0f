#include "props/Platform.h"

#include "reflection/Serialiser.h"

LUMORA_OBJECT_IMPL(Platform)

void Platform::Serialise(Serialisation::Serialiser& serialiser)
{
    Activator::Serialise(serialiser);
    serialiser.Element("Delay", delay);
    serialiser.Element("Duration", duration);
    serialiser.Element("Hazard Prefab", hazardPrefab);
}

void Platform::InitReflection(Reflection::Type& type)
{
    type.AddMember<float>("Delay", LUMORA_OFFSET(Platform, delay));
    type.AddMember<float>("Duration", LUMORA_OFFSET(Platform, duration));
    type.AddMember<std::string>("Hazard Prefab", LUMORA_OFFSET(Platform, hazardPrefab));
}
