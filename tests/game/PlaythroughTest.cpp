// The books played through: a scripted player walks, jumps and drops its way from the
// main menu through every page of Book 01 to the end menu and back to the main menu.
// The key presses it makes are the game program's input script for the same run
// (tests/game/book01.input): the test fails when they differ, and with
// LUMORA_UPDATE_PLAYTHROUGH=1 it writes them.
#include "GameFixture.h"

#include "books/BookManager.h"
#include "camera/CameraController.h"
#include "common/GameCommon.h"
#include "physics/Rigidbody.h"
#include "player/Player.h"
#include "scene/LevelManager.h"
#include "support/TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>

namespace GameTesting {
namespace {

class PlaythroughTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        std::filesystem::copy(TestSupport::SourceDir() / "data/Assets", "Assets",
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
    }

    // Keys, recorded with the frame in which they change (the program's frame number).
    void Hold(Input::Key key)
    {
        if (Input().currentKeys[key]) return;
        Press(key);
        script << SystemEngine::system->frameCount + 1 << " key " << static_cast<int>(key) << " down\n";
    }
    void Let(Input::Key key)
    {
        if (!Input().currentKeys[key]) return;
        Release(key);
        script << SystemEngine::system->frameCount + 1 << " key " << static_cast<int>(key) << " up\n";
    }
    void Push(Input::Key key)
    {
        Hold(key);
        Step();
        Let(key);
        Step();
    }

    Player* Hero() const { return Get<Player>("Player"); }
    BookManager* Book() const { return Get<BookManager>("Game Logic"); }
    // The player's position on its page (page-local x, y).
    Vector3 At() const
    {
        GameObject* player = Find("Player");
        return Game::WorldPosition(player) - Game::WorldPosition(player->GetParent());
    }
    bool Grounded() const { return Hero()->grounded && std::fabs(Hero()->rigidbody->velocity.y) < 0.01f; }

    // Holds the direction until the player passes `x`, then jumps and keeps going until it
    // has landed.
    void JumpAt(float x)
    {
        Hold(Input::Right);
        ASSERT_TRUE(StepUntil([&] { return At().x >= x; }, 600)) << Where("reaching " + std::to_string(x));
        Push(Input::Space);
        ASSERT_TRUE(StepUntil([&] { return Grounded(); }, 300)) << Where("landing");
        if (std::getenv("LUMORA_TRACE_PLAYTHROUGH"))
            std::cerr << Where("landed after a jump at " + std::to_string(x)) << "\n";
    }
    void RunTo(float x)
    {
        Hold(Input::Right);
        ASSERT_TRUE(StepUntil([&] { return At().x >= x; }, 600)) << Where("running to " + std::to_string(x));
    }
    // Jumps at `takeoff` (running right) and stops in the air over `stop` (letting go of
    // the key stops the player at once in the air), or straight up when not running.
    void Leap(float takeoff, float stop)
    {
        Hold(Input::Right);
        ASSERT_TRUE(StepUntil([&] { return At().x >= takeoff; }, 600)) << Where("reaching " + std::to_string(takeoff));
        if (stop <= takeoff) {
            Let(Input::Right);
            ASSERT_TRUE(StepUntil([&] { return Grounded() && std::fabs(Hero()->rigidbody->velocity.x) < 0.01f; }, 120));
        }
        Push(Input::Space);
        if (stop > takeoff) {
            ASSERT_TRUE(StepUntil([&] { return At().x >= stop; }, 300)) << Where("flying to " + std::to_string(stop));
            Let(Input::Right);
        }
        ASSERT_TRUE(StepUntil([&] { return Grounded(); }, 300)) << Where("landing");
        if (std::getenv("LUMORA_TRACE_PLAYTHROUGH"))
            std::cerr << Where("landed after a leap at " + std::to_string(takeoff)) << "\n";
    }
    void DropDown()
    {
        Let(Input::Right);
        ASSERT_TRUE(StepUntil([&] { return Grounded(); }, 300)) << Where("settling");
        const float y = At().y;
        Hold(Input::Down);
        Step();
        Push(Input::Space);
        Let(Input::Down);
        ASSERT_TRUE(StepUntil([&] { return Grounded() && At().y < y - 0.5f; }, 300)) << Where("dropping");
    }
    // Runs right into the page's portal and waits for the next page (or the end menu).
    void Portal()
    {
        const unsigned page = Book()->currentPage;
        Hold(Input::Right);
        ASSERT_TRUE(StepUntil([&] { return Book()->turning.load(); }, 900)) << Where("the portal");
        Let(Input::Right);
        ASSERT_TRUE(StepUntil([&] { return !Book()->turning && Book()->currentPage == page + 1; }, 1200));
        if (Book()->currentPage + 1 < Book()->pages.size()) {
            ASSERT_TRUE(StepUntil([&] { return Hero()->canControl.load(); }, 600)) << "walking in";
        }
    }
    std::string Where(const std::string& what) const
    {
        std::ostringstream text;
        const Vector3 at = At();
        text << "page " << Book()->currentPage << ", " << what << ": player at (" << at.x << ", " << at.y << ")";
        return text.str();
    }

    std::ostringstream script;
};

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
