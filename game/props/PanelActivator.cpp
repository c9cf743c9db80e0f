#include "props/PanelActivator.h"

#include "reflection/Serialiser.h"

LUMORA_OBJECT_IMPL(PanelActivator)

void PanelActivator::Serialise(Serialisation::Serialiser& serialiser)
{
    Behaviour::Serialise(serialiser);
}

void PanelActivator::InitReflection(Reflection::Type& type)
{
    (void)type;
}
