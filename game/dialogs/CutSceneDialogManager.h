#pragma once

#include "scene/Behaviour.h"

#include <string>

// Conversations with camera moves and cinematic bars.
class CutSceneDialogManager : public Behaviour {
    LUMORA_OBJECT(CutSceneDialogManager, "CutSceneDialogManager")

public:
    CutSceneDialogManager() = default;
    CutSceneDialogManager(const CutSceneDialogManager&) = default;
    ~CutSceneDialogManager() override = default;

    // Persistent fields.
    std::string filePath{};
    bool isOneTime{false};
};
