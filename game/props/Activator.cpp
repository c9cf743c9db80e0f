/*
 * Finds an object's first component that derives from Activator. It scans all components in order
 * with dynamic_cast, so a Turret or other subclass is returned through its base.
 */
#include "props/Activator.h"

#include "reflection/Serialiser.h"
#include "scene/GameObject.h"

LUMORA_OBJECT_IMPL(Activator)

void Activator::Serialise(Serialisation::Serialiser& serialiser) { Behaviour::Serialise(serialiser); }

void Activator::InitReflection(Reflection::Type& type) { (void)type; }

Activator* Activator::Of(GameObject* object)
{
    if (!object) return nullptr;
    for (Component* component : object->GetAllComponents())
        if (Activator* activator = dynamic_cast<Activator*>(component)) return activator;
    return nullptr;
}
