#include "bosses/Boss01.h"

#include "reflection/Serialiser.h"

LUMORA_OBJECT_IMPL(Boss01)

void Boss01::Serialise(Serialisation::Serialiser& serialiser) { Enemy::Serialise(serialiser); }

void Boss01::InitReflection(Reflection::Type& type) { (void)type; }
