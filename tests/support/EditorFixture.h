#pragma once

// The editor in the test process with its interface up: a window of a chosen size with
// its OpenGL context, a SystemEngine on the virtual clock, an Editor started on it
// (Dear ImGui and the views), in a fresh working folder holding a copy of the engine's
// LumoraLib. Frames run as the editor program runs them (events pumped to the input
// system and to Dear ImGui, then the editor's frame), so scripted and window input
// reach the panels the way a user's does. The engine's clock stands still (what the
// views draw does not change from frame to frame); Dear ImGui's frames last 1/60 s.

#include "editor/Editor.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

namespace EditorTesting {

// A panel's rectangle in window pixels (Dear ImGui's window of that name).
struct PanelRect {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    bool found = false;
    bool Overlaps(const PanelRect& other) const
    {
        return x < other.x + other.width && other.x < x + width && y < other.y + other.height && other.y < y + height;
    }
    bool operator==(const PanelRect& other) const
    {
        return found == other.found && x == other.x && y == other.y && width == other.width && height == other.height;
    }
    friend std::ostream& operator<<(std::ostream& out, const PanelRect& rect)
    {
        if (!rect.found) return out << "(not shown)";
        return out << "(" << rect.x << ", " << rect.y << ") " << rect.width << " x " << rect.height;
    }
};

class EditorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void TearDown() override;

    // Opens the window at that size and starts the editor on a new level; the working
    // folder becomes a fresh one named after the test (LumoraLib copied, Assets empty).
    void Open(int width, int height);
    // Runs editor frames: window and scripted events, then the editor's frame.
    void Frames(int count = 1);
    // Gives a scripted input event to the input system and Dear ImGui, as the input
    // script of the program does (delivered by the next frame's hand-over).
    void Send(const Host::Event& event);
    void MouseAt(float x, float y);
    void Click(float x, float y);
    void Key(int virtualKey, bool down);
    PanelRect Panel(const std::string& name) const;

    Editor* editor = nullptr;
    std::filesystem::path root, previous;
    std::size_t baseline = 0;
    std::size_t logMark = 0;
    unsigned frame = 0;
    float mouseX = 0.0f, mouseY = 0.0f;
};

} // namespace EditorTesting
