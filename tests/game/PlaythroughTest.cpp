// The books played through: a scripted player walks, jumps and drops its way from the
// main menu through every page of Book 01 to the end menu and back to the main menu.
// The key presses it makes are the game program's input script for the same run
// (tests/game/book01.input): the test fails when they differ, and with
// LUMORA_UPDATE_PLAYTHROUGH=1 it writes them.
#include "Playthrough.h"

namespace GameTesting {
namespace {

TEST_F(PlaythroughTest, BookOneFromTheMainMenuToTheEndAndBack)
{
    script << "# Book 01 from the main menu to its end menu and back: written by tests/game/PlaythroughTest.cpp\n";
    script << "1 mouse 4 4\n";
    LevelManager::LoadLevel("Assets/Levels/Main Menu.lumora");
    SystemEngine::system->Update();
    ASSERT_EQ(SystemEngine::gameState, Running);
    Step(30);
    Push(Input::Return); // New Game
    CameraController* camera = Get<CameraController>("Main Camera");
    ASSERT_TRUE(StepUntil([&] { return camera->GetMoveMode() == CameraController::None; }, 120));
    Step(10);
    Push(Input::Return); // Book 01 (the first in the list)
    ASSERT_TRUE(StepUntil([&] { return Find("Game Logic") != nullptr; }, 10));
    ASSERT_EQ(BookManager::currentBook, 1u);
    ASSERT_TRUE(StepUntil([&] { return Book()->currentPage == 1 && !Book()->turning; }, 600));
    ASSERT_TRUE(StepUntil([&] { return Hero()->canControl.load(); }, 600));

    // Page 1: over the log, up on the stones, into the portal.
    JumpAt(-4.3f);
    JumpAt(1.9f);
    Portal();
    // Page 2: up the ledges to the pillar.
    Leap(-5.5f, -5.5f);
    Leap(-3.5f, -1.0f);
    Leap(1.6f, 4.0f);
    Leap(6.6f, 9.0f);
    Portal();
    // Page 3: along the shelf and the bridge, then down through it.
    RunTo(7.5f);
    DropDown();
    Portal();
    // Page 4: up the stones and the two ledges.
    Leap(-6.8f, -5.0f);
    Leap(-4.2f, -2.0f);
    Leap(-1.2f, 1.0f);
    Leap(1.6f, 4.5f);
    RunTo(6.6f); // and jump from the ledge's end into the portal
    Push(Input::Space);
    Portal();
    // Page 5: up the ledges, over the stump, down the other side.
    Leap(-6.0f, -6.0f);
    Leap(-4.5f, -4.5f);
    Leap(-2.2f, 0.0f);
    Portal();
    // Page 6: the last bumps.
    JumpAt(-7.0f);
    JumpAt(-3.4f);
    JumpAt(3.0f);
    Portal();

    // The end menu: No (back to the main menu).
    ASSERT_TRUE(StepUntil([&] { return Find("End Menu")->GetIsActive(); }, 60));
    Step(40);
    Push(Input::Right);
    Push(Input::Return);
    ASSERT_TRUE(StepUntil([&] { return Find("Main Menu Logic") != nullptr; }, 30));
    Step(60);
    script << "# last frame " << SystemEngine::system->frameCount << "\n";

    const auto path = TestSupport::SourceDir() / "tests/game/book01.input";
    if (std::getenv("LUMORA_UPDATE_PLAYTHROUGH")) TestSupport::WriteFile(path, script.str());
    EXPECT_EQ(script.str(), TestSupport::ReadFile(path))
        << "the playthrough changed: regenerate tests/game/book01.input";
}

} // namespace
} // namespace GameTesting
