#pragma once

// Fixture of the tests that load and render levels: a SystemEngine on a virtual clock
// in a fresh working folder holding a copy of the engine's LumoraLib, levels written
// from SceneText descriptions, and log inspection. WindowedSceneTest adds a 160 x 120
// game window with its OpenGL context for the suite.

#include "core/Debug.h"
#include "core/SystemEngine.h"
#include "support/SceneText.h"
#include "support/TestSupport.h"
#include "scene/GameObject.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace SceneTesting {

using namespace SceneText;

using TestSupport::CountLogged;

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the level and runs the frame that loads it (the clock does not move).
    void LoadLevel(const std::vector<ObjectDesc>& objects);
    // Moves the virtual clock by `seconds`, then runs one frame.
    void Frame(float seconds = 0.05f);
    GameObject* Find(const std::string& name) const { return GameObject::Find(name); }
    template <class T> T* Get(const std::string& name) const
    {
        GameObject* object = Find(name);
        return object ? object->GetComponent<T>() : nullptr;
    }

    GraphicEngine& Graphics() const { return SystemEngine::system->graphics; }
    InputEngine& Input() const { return SystemEngine::system->input; }

    std::filesystem::path root, previous;
    std::size_t baseline = 0;
    std::size_t logMark = 0;
    // Debug::GetRecordCount() before the engine was made (what it logs while made).
    std::size_t engineLogMark = 0;
    Vector2 clientSize{160.0f, 120.0f};
};

class WindowedSceneTest : public SceneTest {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    // The back buffer as RGBA, top row first.
    Image ReadBackBuffer() const;
};

} // namespace SceneTesting
