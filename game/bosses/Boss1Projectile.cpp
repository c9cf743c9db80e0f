#include "bosses/Boss1Projectile.h"

#include "reflection/Serialiser.h"

LUMORA_OBJECT_IMPL(Boss1Projectile)

void Boss1Projectile::Serialise(Serialisation::Serialiser& serialiser)
{
    // Nothing is written or read, not even the enabled flag.
    (void)serialiser;
}

void Boss1Projectile::InitReflection(Reflection::Type& type) { (void)type; }
