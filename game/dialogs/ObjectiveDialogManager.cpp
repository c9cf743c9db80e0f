/*
 * Swaps a quest display once its objective is met. Start fills a table with one check per quest
 * type, and Update runs the selected check every frame. On success, Update hides the first child,
 * shows the last, and sets the quest type to None so the swap happens only once.
 */
#include "dialogs/ObjectiveDialogManager.h"

#include "props/GateSwitch.h"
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

void ObjectiveDialogManager::Start()
{
    // The table is filled only here, so Update does nothing until Start has run.
    checks[None] = nullptr;
    checks[KillAll] = &ObjectiveDialogManager::AllKilled;
    checks[ActivateSwitch] = &ObjectiveDialogManager::SwitchUsed;
}

bool ObjectiveDialogManager::AllKilled() const
{
    // A destroyed group counts as not cleared. Only a living group with no children left passes.
    return GameObject::IsAlive(objectiveGroup) && objectiveGroup->GetChildrens().empty();
}

bool ObjectiveDialogManager::SwitchUsed() const
{
    const GateSwitch* gateSwitch =
        GameObject::IsAlive(objectiveGroup) ? objectiveGroup->GetComponent<GateSwitch>() : nullptr;
    return gateSwitch && gateSwitch->switched;
}

void ObjectiveDialogManager::Update()
{
    // A quest type from outside the table (a damaged document) has no check.
    const unsigned int type = questType.index <= ActivateSwitch ? questType.index : None;
    const auto check = checks[type];
    // None has no check, so a finished quest stays idle.
    if (!check || !(this->*check)()) return;
    const auto& children = GetGameObject()->GetChildrens();
    if (!children.empty()) {
        children.front()->SetActive(false);
        children.back()->SetActive(true);
    }
    questType = None;
}
