#include "projectiles/TurretProjectile.h"

#include "reflection/Serialiser.h"

LUMORA_OBJECT_IMPL(TurretProjectile)

void TurretProjectile::Serialise(Serialisation::Serialiser& serialiser)
{
    Behaviour::Serialise(serialiser);
}

void TurretProjectile::InitReflection(Reflection::Type& type)
{
    (void)type;
}
