#pragma once

#include "scene/Behaviour.h"

#include <string>

// NPC speech with its bubble and prompt.
class DialogManager : public Behaviour {
    LUMORA_OBJECT(DialogManager, "DialogManager")

public:
    DialogManager() = default;
    DialogManager(const DialogManager&) = default;
    ~DialogManager() override = default;

    // Persistent fields.
    bool isLoop{false};
    std::string filePath{};
};
