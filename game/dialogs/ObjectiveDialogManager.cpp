#include "dialogs/ObjectiveDialogManager.h"

#include "reflection/Serialiser.h"
#include "scene/GameObject.h"

LUMORA_OBJECT_IMPL(ObjectiveDialogManager)

void ObjectiveDialogManager::Serialise(Serialisation::Serialiser& serialiser)
{
    Behaviour::Serialise(serialiser);
    serialiser.Element("Quest Type", questType);
    serialiser.Element("Objective Group", objectiveGroup);
}

void ObjectiveDialogManager::InitReflection(Reflection::Type& type)
{
    type.AddMember<QuestType>("Quest Type", LUMORA_OFFSET(ObjectiveDialogManager, questType));
    type.AddMember<GameObject*>("Objective Group", LUMORA_OFFSET(ObjectiveDialogManager, objectiveGroup));
}
