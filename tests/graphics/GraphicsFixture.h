#pragma once

// Shared fixture of the graphics tests: a SystemEngine on a virtual clock in a fresh
// working folder holding a copy of the engine's LumoraLib, levels written from
// SceneText descriptions, and log inspection. WindowedGraphicsTest adds a 160 x 120
// game window with its OpenGL context for the suite.

#include "core/Debug.h"
#include "core/SystemEngine.h"
#include "graphics/SceneText.h"
#include "scene/GameObject.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace GraphicsTesting {

using namespace SceneText;

// Messages logged since `mark` (a Debug::GetRecordCount() reading) that hold `fragment`.
std::size_t CountLogged(std::size_t mark, const std::string& fragment);

class GraphicsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the level and runs the frame that loads it (the clock does not move).
    void LoadLevel(const std::vector<ObjectSpec>& objects);
    // Moves the virtual clock by `seconds`, then runs one frame.
    void Frame(float seconds = 0.05f);
    GameObject* Find(const std::string& name) const { return GameObject::Find(name); }

    GraphicEngine& Graphics() const { return SystemEngine::system->graphics; }

    std::filesystem::path root, previous;
    std::size_t baseline = 0;
    std::size_t logMark = 0;
    Vector2 clientSize{160.0f, 120.0f};
};

class WindowedGraphicsTest : public GraphicsTest {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    // The back buffer as RGBA, top row first.
    Image ReadBackBuffer() const;
};

} // namespace GraphicsTesting
