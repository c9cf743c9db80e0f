#include "hazards/FallingProps.h"

#include "reflection/Serialiser.h"

LUMORA_OBJECT_IMPL(FallingProps)

void FallingProps::Serialise(Serialisation::Serialiser& serialiser)
{
    Activator::Serialise(serialiser);
    serialiser.Element("Self Activate", selfActivate);
    serialiser.Element("Feedback", feedback);
    serialiser.Element("Feedback Prefab", feedbackPrefab);
}

void FallingProps::InitReflection(Reflection::Type& type)
{
    type.AddMember<bool>("Self Activate", LUMORA_OFFSET(FallingProps, selfActivate));
    type.AddMember<bool>("Feedback", LUMORA_OFFSET(FallingProps, feedback));
    type.AddMember<std::string>("Feedback Prefab", LUMORA_OFFSET(FallingProps, feedbackPrefab));
}
