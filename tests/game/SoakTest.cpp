// Soak: turning every page of the real first book and restarting it, again and again,
// leaves no object behind.
#include "GameFixture.h"

#include "books/BookManager.h"
#include "scene/LevelManager.h"
#include "support/TestSupport.h"

#include <filesystem>

namespace GameTesting {
namespace {

using SoakTest = GameTest;

TEST_F(SoakTest, FlippingBookOneToTheEndAndRestartingLeavesNoObjects)
{
    TestSupport::CopyTree(TestSupport::SourceDir() / "data/Assets", "Assets");
    LevelManager::LoadLevel("Assets/Levels/Book 01.lumora");
    Step(1);
    ASSERT_EQ(SystemEngine::gameState, Running);
    std::size_t steady = 0;
    for (int cycle = 0; cycle < 50; ++cycle) {
        BookManager* book = Get<BookManager>("Game Logic");
        ASSERT_NE(book, nullptr);
        const std::size_t pages = book->pages.size();
        while (book->currentPage + 1 < pages) {
            ASSERT_TRUE(StepUntil([&] { return !book->turning; }, 2000)) << "cycle " << cycle;
            book->TurnPage();
            Step(1);
        }
        ASSERT_TRUE(StepUntil([&] { return !book->turning; }, 2000));
        ASSERT_TRUE(Find("End Menu")->GetIsActive()) << "cycle " << cycle;
        LevelManager::Restart();
        Step(1);
        ASSERT_EQ(SystemEngine::gameState, Running);
        // Every restart starts from the same objects: the live book, its HUD level and
        // the kept document of the book for the next restart.
        if (cycle == 0) steady = Reflection::LiveObjectCount();
        else ASSERT_EQ(Reflection::LiveObjectCount(), steady) << "cycle " << cycle;
    }
    // The fixture's tear-down checks that nothing at all is left once the engine goes.
}

} // namespace
} // namespace GameTesting
