#include "props/MovingPlatform.h"

#include "reflection/Serialiser.h"
#include "scene/GameObject.h"

LUMORA_OBJECT_IMPL(MovingPlatform)

void MovingPlatform::Serialise(Serialisation::Serialiser& serialiser)
{
    Behaviour::Serialise(serialiser);
    serialiser.Element("IsActivated", isActivated);
    serialiser.Element("Speed", speed);
    serialiser.Element("Positions", positions);
}

void MovingPlatform::InitReflection(Reflection::Type& type)
{
    type.AddMember<bool>("IsActivated", LUMORA_OFFSET(MovingPlatform, isActivated));
    type.AddMember<float>("Speed", LUMORA_OFFSET(MovingPlatform, speed));
    type.AddMember<std::vector<Vector3>>("Positions", LUMORA_OFFSET(MovingPlatform, positions));
}

void MovingPlatform::ReleasePlayer(GameObject* player)
{
    carrying = false;
    if (!pageRoot || !player) return;
    GameObject* last = pageRoot->FindInChildren("Render Last", false);
    if (last) {
        pageRoot->InsertInChildrenBefore(last, player);
    } else if (!pageRoot->GetChildrens().empty()) {
        pageRoot->InsertInChildrenBefore(pageRoot->GetChildrens().front(), player);
    } else {
        pageRoot->AddChildren(player);
    }
}
