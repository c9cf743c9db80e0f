#include "projectiles/PlayerBullet.h"

#include "reflection/Serialiser.h"

LUMORA_OBJECT_IMPL(PlayerBullet)

void PlayerBullet::Serialise(Serialisation::Serialiser& serialiser)
{
    // Nothing is written or read, not even the enabled flag.
    (void)serialiser;
}

void PlayerBullet::InitReflection(Reflection::Type& type)
{
    (void)type;
}
