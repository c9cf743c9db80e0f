#include "enemies/Enemy.h"

#include "reflection/Serialiser.h"

LUMORA_OBJECT_IMPL(Enemy)

void Enemy::Serialise(Serialisation::Serialiser& serialiser) { Behaviour::Serialise(serialiser); }

void Enemy::InitReflection(Reflection::Type& type) { (void)type; }
