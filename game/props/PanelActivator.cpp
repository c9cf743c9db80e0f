/*
 * Arms the Activators on this object's direct children while the player is inside its ghost
 * collider, and disarms them when the player leaves. Start disarms them first, so they begin off.
 */
#include "props/PanelActivator.h"

#include "reflection/Serialiser.h"
#include "physics/Collider.h"
#include "props/Activator.h"
#include "scene/GameObject.h"

LUMORA_OBJECT_IMPL(PanelActivator)

void PanelActivator::Serialise(Serialisation::Serialiser& serialiser) { Behaviour::Serialise(serialiser); }

void PanelActivator::InitReflection(Reflection::Type& type) { (void)type; }

void PanelActivator::SetChildren(bool armed)
{
    for (GameObject* child : GetGameObject()->GetChildrens())
        for (Component* component : child->GetAllComponents())
            if (Activator* activator = dynamic_cast<Activator*>(component)) {
                activator->activated = armed;
                // Only the first Activator found on each child is set; any others on that child
                // keep their state.
                break;
            }
}

void PanelActivator::Start() { SetChildren(false); }

void PanelActivator::OnGhostCollisionEnter(Collider& other)
{
    if (other.GetGameObject() && other.GetGameObject()->GetName() == "Player") SetChildren(true);
}

void PanelActivator::OnGhostCollisionExit(Collider& other)
{
    if (other.GetGameObject() && other.GetGameObject()->GetName() == "Player") SetChildren(false);
}
