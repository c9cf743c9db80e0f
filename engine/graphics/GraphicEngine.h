#pragma once

#include "core/Export.h"

#include <list>

class Camera;
class InputEngine;

// The rendering system owned by the SystemEngine.
class LUMORA_API GraphicEngine {
public:
    GraphicEngine();
    ~GraphicEngine();
    GraphicEngine(const GraphicEngine&) = delete;
    GraphicEngine& operator=(const GraphicEngine&) = delete;

    // The rendering frame: draws the loaded levels through every camera.
    void Update();
    // Hit-tests the input system's UI buttons against the mouse for every camera.
    void UpdateButtons(InputEngine& input);

    std::list<Camera*> cameras;
    int drawCount = 0;
};
