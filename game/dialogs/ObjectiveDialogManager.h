#pragma once

#include "scene/Behaviour.h"
#include "reflection/Enum.h"

class GameObject;

// Kill-all and activate-switch objectives.
class ObjectiveDialogManager : public Behaviour {
    LUMORA_OBJECT(ObjectiveDialogManager, "ObjectiveDialogManager")

public:
    LUMORA_ENUM(QuestType, "None, KillAll, ActivateSwitch");

    ObjectiveDialogManager() = default;
    ObjectiveDialogManager(const ObjectiveDialogManager&) = default;
    ~ObjectiveDialogManager() override = default;

    // Persistent fields.
    QuestType questType{};
    GameObject* objectiveGroup{nullptr};
};
