#include "props/GateSwitch.h"

#include "reflection/Serialiser.h"
#include "scene/GameObject.h"

LUMORA_OBJECT_IMPL(GateSwitch)

void GateSwitch::Serialise(Serialisation::Serialiser& serialiser)
{
    Behaviour::Serialise(serialiser);
    serialiser.Element("Gate Object", gateObject);
    serialiser.Element("Enemy Object", enemyObject);
}

void GateSwitch::InitReflection(Reflection::Type& type)
{
    type.AddMember<GameObject*>("Gate Object", LUMORA_OFFSET(GateSwitch, gateObject));
    type.AddMember<GameObject*>("Enemy Object", LUMORA_OFFSET(GateSwitch, enemyObject));
}
