#include "hazards/LaserHazard.h"

#include "reflection/Serialiser.h"

LUMORA_OBJECT_IMPL(LaserHazard)

void LaserHazard::Serialise(Serialisation::Serialiser& serialiser)
{
    Behaviour::Serialise(serialiser);
    serialiser.Element("Delay", delay);
    serialiser.Element("Interval", interval);
    serialiser.Element("Duration", duration);
    serialiser.Element("Damage", damage);
}

void LaserHazard::InitReflection(Reflection::Type& type)
{
    type.AddMember<float>("Delay", LUMORA_OFFSET(LaserHazard, delay));
    type.AddMember<float>("Interval", LUMORA_OFFSET(LaserHazard, interval));
    type.AddMember<float>("Duration", LUMORA_OFFSET(LaserHazard, duration));
    type.AddMember<unsigned int>("Damage", LUMORA_OFFSET(LaserHazard, damage));
}
