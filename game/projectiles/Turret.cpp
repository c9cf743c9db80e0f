#include "projectiles/Turret.h"

#include "reflection/Serialiser.h"

LUMORA_OBJECT_IMPL(Turret)

void Turret::Serialise(Serialisation::Serialiser& serialiser)
{
    Activator::Serialise(serialiser);
    serialiser.Element("Turret Type", turretType);
    serialiser.Element("Moving Direction", movingDirection);
    serialiser.Element("Shooting Direction", shootingDirection);
    serialiser.Element("Point A", pointA);
    serialiser.Element("Point B", pointB);
}

void Turret::InitReflection(Reflection::Type& type)
{
    type.AddMember<TurretType>("Turret Type", LUMORA_OFFSET(Turret, turretType));
    type.AddMember<MovingDirection>("Moving Direction", LUMORA_OFFSET(Turret, movingDirection));
    type.AddMember<ShootingDirection>("Shooting Direction", LUMORA_OFFSET(Turret, shootingDirection));
    type.AddMember<Vector2>("Point A", LUMORA_OFFSET(Turret, pointA));
    type.AddMember<Vector2>("Point B", LUMORA_OFFSET(Turret, pointB));
}
