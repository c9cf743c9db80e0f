#include "projectiles/ProjectileFeedback.h"

#include "reflection/Serialiser.h"

LUMORA_OBJECT_IMPL(ProjectileFeedback)

void ProjectileFeedback::Serialise(Serialisation::Serialiser& serialiser)
{
    Behaviour::Serialise(serialiser);
}

void ProjectileFeedback::InitReflection(Reflection::Type& type)
{
    (void)type;
}
