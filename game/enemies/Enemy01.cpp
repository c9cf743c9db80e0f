#include "enemies/Enemy01.h"

#include "reflection/Serialiser.h"

LUMORA_OBJECT_IMPL(Enemy01)

void Enemy01::Serialise(Serialisation::Serialiser& serialiser)
{
    Enemy::Serialise(serialiser);
    serialiser.Element("Can Idle", canIdle);
    serialiser.Element("Can Move", canMove);
    serialiser.Element("Look Right", lookRight);
    serialiser.Element("Left Boundary", leftBoundary);
    serialiser.Element("Right Boundary", rightBoundary);
}

void Enemy01::InitReflection(Reflection::Type& type)
{
    type.AddMember<bool>("Can Idle", LUMORA_OFFSET(Enemy01, canIdle));
    type.AddMember<bool>("Can Move", LUMORA_OFFSET(Enemy01, canMove));
    type.AddMember<bool>("Look Right", LUMORA_OFFSET(Enemy01, lookRight));
    type.AddMember<float>("Left Boundary", LUMORA_OFFSET(Enemy01, leftBoundary));
    type.AddMember<float>("Right Boundary", LUMORA_OFFSET(Enemy01, rightBoundary));
}
