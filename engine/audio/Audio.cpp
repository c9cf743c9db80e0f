/*
 * Registers Audio with reflection; it serialises nothing and reflects no fields.
 */
#include "audio/Audio.h"

#include "reflection/Serialiser.h"

LUMORA_OBJECT_IMPL(Audio)

void Audio::Serialise(Serialisation::Serialiser&) {}

void Audio::InitReflection(Reflection::Type&) {}
