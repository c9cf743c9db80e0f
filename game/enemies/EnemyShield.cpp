#include "enemies/EnemyShield.h"

#include "reflection/Serialiser.h"

LUMORA_OBJECT_IMPL(EnemyShield)

void EnemyShield::Serialise(Serialisation::Serialiser& serialiser)
{
    Behaviour::Serialise(serialiser);
    serialiser.Element("Shield Max Health", shieldMaxHealth);
    serialiser.Element("Shield Health", shieldHealth);
    serialiser.Element("Max Frames", maxFrames);
    serialiser.Element("Prefab Shield Explosion", prefabShieldExplosion);
}

void EnemyShield::InitReflection(Reflection::Type& type)
{
    type.AddMember<int>("Shield Max Health", LUMORA_OFFSET(EnemyShield, shieldMaxHealth));
    type.AddMember<int>("Shield Health", LUMORA_OFFSET(EnemyShield, shieldHealth));
    type.AddMember<int>("Max Frames", LUMORA_OFFSET(EnemyShield, maxFrames));
    type.AddMember<std::string>("Prefab Shield Explosion", LUMORA_OFFSET(EnemyShield, prefabShieldExplosion));
}
