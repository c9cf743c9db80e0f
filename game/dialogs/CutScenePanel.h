/*
 * Declares one cut-scene panel: the camera's world target, optional music and sound paths, and
 * whether passing it turns the page.
 */
#pragma once

#include "reflection/Reflection.h"
#include "scene/Vector.h"

#include <string>

// One picture of a cut-scene.
class CutScenePanel {
    LUMORA_OBJECT(CutScenePanel, "CutScenePanel")

public:
    CutScenePanel() = default;
    CutScenePanel(const CutScenePanel&) = default;
    virtual ~CutScenePanel() = default;

    // Persistent fields.
    Vector3 camWPos{};
    std::string bgmPath{};
    std::string sfxPath{};
    bool triggerNextPage{false};
};
