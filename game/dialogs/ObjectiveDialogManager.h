#pragma once

#include "scene/Behaviour.h"
#include "reflection/Enum.h"

class GameObject;

// Swaps a quest display once its objective is met: every enemy of the objective group
// killed (the group has no children left), or the group's gate switch used. The first
// child (the objective) is hidden and the last child (its completion) shown, once.
class ObjectiveDialogManager : public Behaviour {
    LUMORA_OBJECT(ObjectiveDialogManager, "ObjectiveDialogManager")

public:
    LUMORA_ENUM(QuestType, "None, KillAll, ActivateSwitch");
    enum : unsigned int { None = 0, KillAll = 1, ActivateSwitch = 2 };

    ObjectiveDialogManager() = default;
    ObjectiveDialogManager(const ObjectiveDialogManager&) = default;
    ~ObjectiveDialogManager() override = default;

    void Start() override;
    void Update() override;

    // Persistent fields.
    QuestType questType{};
    GameObject* objectiveGroup{nullptr};

    // The check of each quest type (none for None).
    bool (ObjectiveDialogManager::*checks[3])() const = {nullptr, nullptr, nullptr};

private:
    bool AllKilled() const;
    bool SwitchUsed() const;
};
