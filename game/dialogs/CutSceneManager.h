#pragma once

#include "scene/Behaviour.h"
#include "dialogs/CutScenePanel.h"

#include <vector>

// Plays a cut-scene page panel by panel.
class CutSceneManager : public Behaviour {
    LUMORA_OBJECT(CutSceneManager, "CutSceneManager")

public:
    CutSceneManager() = default;
    CutSceneManager(const CutSceneManager&) = default;
    ~CutSceneManager() override = default;

    // Persistent fields.
    std::vector<CutScenePanel> panels{};
};
