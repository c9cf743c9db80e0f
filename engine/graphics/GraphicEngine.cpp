#include "graphics/GraphicEngine.h"

GraphicEngine::GraphicEngine() = default;
GraphicEngine::~GraphicEngine() = default;
void GraphicEngine::Update() { drawCount = 0; }
void GraphicEngine::UpdateButtons(InputEngine&) {}
