#include "bosses/Boss02.h"

#include "reflection/Serialiser.h"

LUMORA_OBJECT_IMPL(Boss02)

void Boss02::Serialise(Serialisation::Serialiser& serialiser)
{
    Enemy::Serialise(serialiser);
    serialiser.Element("Left Position X", leftPositionX);
    serialiser.Element("Middle Position X", middlePositionX);
    serialiser.Element("Right Position X", rightPositionX);
    serialiser.Element("Above Border Position Y", aboveBorderPositionY);
    serialiser.Element("Top Position Y", topPositionY);
    serialiser.Element("Bottom Position Y", bottomPositionY);
    serialiser.Element("Below Border Position Y", belowBorderPositionY);
}

void Boss02::InitReflection(Reflection::Type& type)
{
    type.AddMember<float>("Left Position X", LUMORA_OFFSET(Boss02, leftPositionX));
    type.AddMember<float>("Middle Position X", LUMORA_OFFSET(Boss02, middlePositionX));
    type.AddMember<float>("Right Position X", LUMORA_OFFSET(Boss02, rightPositionX));
    type.AddMember<float>("Above Border Position Y", LUMORA_OFFSET(Boss02, aboveBorderPositionY));
    type.AddMember<float>("Top Position Y", LUMORA_OFFSET(Boss02, topPositionY));
    type.AddMember<float>("Bottom Position Y", LUMORA_OFFSET(Boss02, bottomPositionY));
    type.AddMember<float>("Below Border Position Y", LUMORA_OFFSET(Boss02, belowBorderPositionY));
}
