#include "props/Activator.h"

#include "reflection/Serialiser.h"

LUMORA_OBJECT_IMPL(Activator)

void Activator::Serialise(Serialisation::Serialiser& serialiser) { Behaviour::Serialise(serialiser); }

void Activator::InitReflection(Reflection::Type& type) { (void)type; }
