#pragma once

// The text, particle and button tests run on the shared scene fixture, with levels
// written from UiScene descriptions (fonts come with the copied LumoraLib).

#include "UiScene.h"

#include "support/SceneFixture.h"

namespace UiTesting {

using namespace UiScene;
using SceneTesting::CountLogged;
using UiTest = SceneTesting::SceneTest;
using WindowedUiTest = SceneTesting::WindowedSceneTest;

} // namespace UiTesting
