#include "enemies/Enemy02.h"

#include "reflection/Serialiser.h"

LUMORA_OBJECT_IMPL(Enemy02)

void Enemy02::Serialise(Serialisation::Serialiser& serialiser) { Enemy::Serialise(serialiser); }

void Enemy02::InitReflection(Reflection::Type& type) { (void)type; }
