#include "GameFixture.h"

#include "books/BookManager.h"
#include "books/Portal.h"
#include "camera/CameraController.h"
#include "common/GameCommon.h"
#include "graphics/Text.h"
#include "player/Player.h"
#include "scene/LevelManager.h"
#include "scene/Transform.h"

namespace GameTesting {
namespace {

// A book of five entries (cover, 1, 2, 3, end) on the real page geometry: leaves of
// 24 units side by side on a spine, backs turned away at load.
class BookTest : public GameTest {
protected:
    void LoadBook(bool withPortal = false)
    {
        Write("Assets/Levels/UICanvas.lumora", [](Content::LevelBuilder& b) { Scenes::Hud(b); });
        Load([withPortal](Content::LevelBuilder& b) {
            GameObject* logic = b.Object("Game Logic", nullptr, Vector3(0.0f, 0.0f, -36.0f));
            BookManager* book = b.Add<BookManager>(logic);
            b.Audio(logic, "");
            Scenes::Camera(b, true);
            Game::SetWorldPosition(GameObject::Find("Main Camera"), Vector3(12.0f, 0.0f, -16.3f));
            GameObject* player = Scenes::Player(b, Vector3(0.0f, -40.0f, 0.0f));
            player->SetActive(false);
            GameObject* spine = b.Object("Spine");
            for (int i = 0; i < 5; ++i) {
                const bool back = i % 2 == 1;
                GameObject* page = b.Object("Page " + std::to_string(i), spine,
                                            Vector3(12.0f, 0.0f, 0.05f * static_cast<float>(i / 2)));
                if (back) page->transform->SetLocalRotation(Vector3(0.0f, 180.0f, 0.0f));
                const bool play = i > 0 && i < 4;
                if (play) {
                    GameObject* ground = b.Object("Platform", page);
                    ground->transform->SetLocalRotation(Vector3());
                    ground->transform->SetLocalPosition(Vector3(0.0f, -1.5f, 0.0f));
                    b.Box(ground, Vector2(20.0f, 1.0f));
                    if (withPortal && i == 1) {
                        GameObject* portal = b.Object("Portal", page);
                        portal->transform->SetLocalRotation(Vector3());
                        portal->transform->SetLocalPosition(Vector3(-3.0f, -0.2f, 0.0f)); // (3, -0.2) once turned
                        b.Box(portal, Vector2(0.8f, 1.8f), Vector3(), true);
                        b.Audio(portal, "");
                        b.Add<Portal>(portal)->moveToNextPage = true;
                    }
                }
                page->SetActive(i == 0);
                Page entry;
                entry.page = page;
                entry.playerPosition = play ? Vector3(-4.0f, -0.45f, 0.0f) : Vector3();
                entry.cameraPosition = Vector3(back ? -12.0f : 12.0f, 0.0f, -16.3f);
                book->pages.push_back(entry);
            }
        });
        book = Get<BookManager>("Game Logic");
        ASSERT_NE(book, nullptr);
    }
    bool WaitForTurn()
    {
        return StepUntil([&] { return !book->turning; }, 1500);
    }
    BookManager* book = nullptr;
};

TEST_F(BookTest, FirstTurnFlipsTheCoverAndWalksThePlayerIn)
{
    LoadBook();
    EXPECT_NE(Find("Canvas"), nullptr); // the HUD level was added
    GameObject* front = Find("Page 0");
    GameObject* back = Find("Page 1");
    ASSERT_TRUE(WaitForTurn());
    EXPECT_EQ(book->currentPage.load(), 1u);
    EXPECT_EQ(book->pages[0].page, nullptr);
    EXPECT_FALSE(GameObject::IsAlive(front));
    // The back of the cover has come round over the spine, facing the camera.
    EXPECT_EQ(back->transform->GetWorldRotation(), Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_NEAR(back->transform->GetWorldPosition().x, -12.0f, 0.01f);
    GameObject* player = Find("Player");
    EXPECT_EQ(player->GetParent(), back);
    EXPECT_EQ(back->GetChildrens().front(), player);
    // The player appears once the camera has settled and walks 1.5 units in.
    Player* hero = player->GetComponent<Player>();
    ASSERT_TRUE(StepUntil([&] { return hero->canControl.load(); }, 600));
    EXPECT_TRUE(player->GetIsActive());
    EXPECT_NEAR(Game::WorldPosition(player).x, -12.0f - 4.0f, 0.2f);
    EXPECT_NEAR(Game::WorldPosition(Find("Main Camera")).x, -12.0f, 0.1f);
}

TEST_F(BookTest, TurnsWalkTheWholeBookToTheEndMenu)
{
    BookManager::currentBook = 1;
    LoadBook();
    ASSERT_TRUE(WaitForTurn());
    // A turn while one runs is ignored.
    book->TurnPage();
    book->TurnPage();
    ASSERT_TRUE(WaitForTurn());
    EXPECT_EQ(book->currentPage.load(), 2u);
    EXPECT_EQ(Find("Player")->GetParent(), Find("Page 2"));
    ASSERT_TRUE(StepUntil([&] { return Get<Player>("Player")->canControl.load(); }, 600));
    EXPECT_NEAR(Game::WorldPosition(Find("Main Camera")).x, 12.0f, 0.01f);

    book->TurnPage(); // from a right-hand page: flips pages 2 and 3
    ASSERT_TRUE(WaitForTurn());
    EXPECT_EQ(book->currentPage.load(), 3u);
    EXPECT_EQ(book->pages[1].page, nullptr);
    EXPECT_EQ(book->pages[2].page, nullptr);
    EXPECT_EQ(Find("Player")->GetParent(), Find("Page 3"));
    EXPECT_TRUE(Find("Page 4")->GetIsActive());

    book->TurnPage(); // onto the last entry: the end menu
    ASSERT_TRUE(WaitForTurn());
    EXPECT_EQ(book->currentPage.load(), 4u);
    EXPECT_TRUE(Find("End Menu")->GetIsActive());
    EXPECT_EQ(Find("End Menu")->FindInChildren("Title Text", true)->GetComponent<Text>()->text, "Open Book 2?");
    // Nothing past the end.
    book->TurnPage();
    EXPECT_FALSE(book->turning);
    EXPECT_EQ(book->currentPage.load(), 4u);
    BookManager::currentBook = 0;
}

TEST_F(BookTest, PortalTurnsThePageAndRespawnReturnsToIt)
{
    LoadBook(true);
    ASSERT_TRUE(WaitForTurn());
    Player* hero = Get<Player>("Player");
    ASSERT_TRUE(StepUntil([&] { return hero->canControl.load(); }, 600));
    Press(Input::Right);
    ASSERT_TRUE(StepUntil([&] { return book->turning.load(); }, 600));
    Release(Input::Right);
    ASSERT_TRUE(WaitForTurn());
    EXPECT_EQ(book->currentPage.load(), 2u);
    ASSERT_TRUE(StepUntil([&] { return hero->canControl.load(); }, 600));

    // A death and a respawn put the player back at the page's start.
    Press(Input::Right);
    Step(30);
    Release(Input::Right);
    book->Respawn();
    EXPECT_TRUE(Find("Player")->GetIsActive());
    ASSERT_TRUE(StepUntil([&] { return hero->canControl.load(); }, 600));
    EXPECT_NEAR(Game::WorldPosition(Find("Player")).x, 12.0f - 4.0f, 0.2f);
}

TEST_F(BookTest, LeavingTheLevelDuringAFlipEndsTheTurn)
{
    LoadBook();
    Step(40); // the camera is on its way to the overview, or the leaf is turning
    ASSERT_TRUE(book->turning);
    LevelManager::LoadLevel("Assets/Levels/UICanvas.lumora");
    Step(2);
    EXPECT_EQ(SystemEngine::gameState, Running);
    EXPECT_EQ(Find("Game Logic"), nullptr);
}

} // namespace
} // namespace GameTesting
