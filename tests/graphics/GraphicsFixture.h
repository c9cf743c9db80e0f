#pragma once

// The graphics tests run on the shared scene fixture.

#include "support/SceneFixture.h"

namespace GraphicsTesting {

using namespace SceneText;
using SceneTesting::CountLogged;
using GraphicsTest = SceneTesting::SceneTest;
using WindowedGraphicsTest = SceneTesting::WindowedSceneTest;

} // namespace GraphicsTesting
