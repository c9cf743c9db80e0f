#pragma once

// Fixture of the text, particle and button tests: a SystemEngine on a virtual clock in
// a fresh working folder holding a copy of the engine's LumoraLib (fonts included), with
// levels written from UiScene descriptions. WindowedUiTest adds a 160 x 120 game window
// with its OpenGL context for the suite.

#include "UiScene.h"

#include "core/SystemEngine.h"
#include "scene/GameObject.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace UiTesting {

using namespace UiScene;

// Messages logged since `mark` (a Debug::GetRecordCount() reading) that hold `fragment`.
std::size_t CountLogged(std::size_t mark, const std::string& fragment);

class UiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the level and runs the frame that loads it (the clock does not move).
    void LoadLevel(const std::vector<UiObject>& objects);
    // Sets the frame time to `seconds`, moves the virtual clock by it and runs a frame.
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
    Vector2 clientSize{160.0f, 120.0f};
};

class WindowedUiTest : public UiTest {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    // The back buffer as RGBA, top row first.
    Image ReadBackBuffer() const;
};

} // namespace UiTesting
