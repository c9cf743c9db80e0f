#include "props/PushBox.h"

#include "reflection/Serialiser.h"

LUMORA_OBJECT_IMPL(PushBox)

void PushBox::Serialise(Serialisation::Serialiser& serialiser)
{
    // Nothing is written or read, not even the enabled flag.
    (void)serialiser;
}

void PushBox::InitReflection(Reflection::Type& type)
{
    (void)type;
}
