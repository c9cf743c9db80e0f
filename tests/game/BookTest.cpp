#include "GameFixture.h"

#include "books/BookManager.h"
#include "books/Portal.h"
#include "camera/CameraController.h"
#include "common/GameCommon.h"
#include "core/Debug.h"
#include "core/Time.h"
#include "enemies/Enemy01.h"
#include "enemies/EnemyActivator.h"
#include "graphics/Text.h"
#include "menus/EndGameMenu.h"
#include "menus/PauseMenu.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "player/Player.h"
#include "scene/LevelManager.h"
#include "scene/Transform.h"

#include <cmath>

namespace GameTesting {
namespace {

// A book of five entries (cover, 1, 2, 3, end) on the real page geometry: leaves of
// 24 units side by side on a spine, backs turned away at load.
class BookTest : public GameTest {
protected:
    // `dress` adds more to each page (its index and object).
    void LoadBook(bool withPortal = false,
                  const std::function<void(Content::LevelBuilder&, int, GameObject*)>& dress = {})
    {
        Write("Assets/Levels/UICanvas.lumora", [](Content::LevelBuilder& b) { Scenes::Hud(b); });
        Load([withPortal, &dress](Content::LevelBuilder& b) {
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
                if (dress) dress(b, i, page);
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
    // Opens the pause menu at the start of the first frame in which `when` holds, on the
    // main thread and ahead of what the turn's task hands to it in that frame: an Escape
    // that the frame takes just after the task has looked at the pause.
    bool PauseWhen(const std::function<bool()>& when, int limit)
    {
        bool paused = false;
        for (int i = 0; i < limit && !paused; ++i) {
            SystemEngine::system->RunOnMainThread([&] {
                if (paused || !when()) return;
                Get<PauseMenu>("Pause Menu")->SetPaused(true);
                paused = true;
            });
            Step();
        }
        return paused;
    }
    void Resume()
    {
        Get<PauseMenu>("Pause Menu")->SetPaused(false);
        ASSERT_TRUE(StepUntil([&] { return !Find("Pause Menu")->GetIsActive(); }, 60));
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
    const std::size_t mark = Debug::GetRecordCount();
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
    // The turns moved the camera from the main thread only.
    EXPECT_EQ(SceneTesting::CountLogged(mark, "camera move asked from a task"), 0u);
    BookManager::currentBook = 0;
}

TEST_F(BookTest, SleepingEnemyStaysAsleepThroughTheBooksFreezeTheTurnAndAPause)
{
    // Page 1 (the back of the cover, reached by the first turn) holds an ink blob that
    // an activator far from the player's way in puts to sleep.
    LoadBook(false, [](Content::LevelBuilder& b, int index, GameObject* page) {
        if (index != 1) return;
        GameObject* blob = b.Object("Enemy", page, Vector3(-6.0f, -0.5f, 0.0f));
        b.Sprite(blob, Sheet, 0xFFFFFFFFu, true);
        b.Box(blob, Vector2(1.0f, 1.0f), {}, true);
        b.Body(blob, Rigidbody::Kinematic, false);
        b.Audio(blob, "");
        Enemy01* enemy = b.Add<Enemy01>(blob);
        enemy->canMove = true;
        enemy->leftBoundary = -3.0f;
        enemy->rightBoundary = 3.0f;
        GameObject* zone = b.Object("Wake Zone", page, Vector3(-4.0f, 0.0f, 0.0f));
        b.Box(zone, Vector2(1.0f, 3.0f), {}, true);
        b.Add<EnemyActivator>(zone)->enemies = {blob};
    });
    ASSERT_TRUE(WaitForTurn());
    ASSERT_EQ(book->currentPage.load(), 1u);
    Enemy01* blob = Get<Enemy01>("Enemy");
    ASSERT_NE(blob, nullptr);
    EnemyActivator* activator = Get<EnemyActivator>("Wake Zone");
    // The page is open and running (its activator is awake), its blob is not.
    EXPECT_TRUE(activator->GetIsEnabled());
    EXPECT_FALSE(blob->GetIsEnabled());
    Player* hero = Get<Player>("Player");
    ASSERT_TRUE(StepUntil([&] { return hero->canControl.load(); }, 600));
    const Vector3 at = Game::WorldPosition(blob->GetGameObject());
    Step(120);
    EXPECT_FALSE(blob->GetIsEnabled());
    EXPECT_EQ(Game::WorldPosition(blob->GetGameObject()), at);
    // A pause and its resume keep it asleep.
    Get<PauseMenu>("Pause Menu")->SetPaused(true);
    Step(40);
    Resume();
    EXPECT_FALSE(blob->GetIsEnabled());

    // The player comes: it wakes and patrols.
    activator->OnGhostCollisionEnter(*Game::FirstBox(Find("Player")));
    EXPECT_TRUE(blob->GetIsEnabled());
    ASSERT_TRUE(StepUntil([&] { return Game::WorldPosition(blob->GetGameObject()).x != at.x; }, 300));
}

TEST_F(BookTest, PauseOpenedAsThePageArrivesHoldsItUntilTheResumeThenThawsIt)
{
    LoadBook(true);
    Portal* portal = Get<Portal>("Portal");
    ASSERT_NE(portal, nullptr);
    ASSERT_TRUE(PauseWhen([&] { return book->currentPage == 1; }, 600));
    // Paused: the page does not arrive, nor does the player.
    Step(60);
    EXPECT_TRUE(book->turning);
    EXPECT_FALSE(portal->GetIsEnabled());
    EXPECT_NE(Find("Player")->GetParent(), Find("Page 1"));
    EXPECT_EQ(Time::GetTime().timeScale, 0.0f);

    Resume();
    ASSERT_TRUE(WaitForTurn());
    EXPECT_EQ(Find("Player")->GetParent(), Find("Page 1"));
    // The page runs: its portal is awake and its physics on.
    EXPECT_TRUE(portal->GetIsEnabled());
    EXPECT_TRUE(Game::FirstBox(Find("Portal"))->GetIsEnabled());
    Player* hero = Get<Player>("Player");
    ASSERT_TRUE(StepUntil([&] { return hero->canControl.load(); }, 600));
    EXPECT_EQ(Time::GetTime().timeScale, 1.0f);
}

TEST_F(BookTest, PauseOpenedAsTheBookEndsHoldsTheEndMenuAndTheMainMenuStartsWithTimeRunning)
{
    Write("Assets/Levels/Main Menu.lumora", [](Content::LevelBuilder& b) { Scenes::Camera(b); });
    BookManager::currentBook = 1;
    LoadBook();
    ASSERT_TRUE(WaitForTurn());
    for (unsigned page = 2; page <= 3; ++page) {
        book->TurnPage();
        ASSERT_TRUE(WaitForTurn());
        ASSERT_EQ(book->currentPage.load(), page);
    }
    book->TurnPage(); // onto the last entry
    ASSERT_TRUE(PauseWhen([&] { return book->currentPage == 4; }, 600));
    Step(60);
    EXPECT_FALSE(Find("End Menu")->GetIsActive());
    EXPECT_TRUE(Find("Pause Menu")->GetIsActive());

    Resume();
    ASSERT_TRUE(WaitForTurn());
    ASSERT_TRUE(StepUntil([&] { return !Get<EndGameMenu>("End Menu")->transitioning; }, 60));
    EXPECT_TRUE(Find("End Menu")->GetIsActive());
    EXPECT_EQ(Time::GetTime().timeScale, 1.0f);
    Get<EndGameMenu>("End Menu")->Answer(false);
    Step(2);
    ASSERT_EQ(Find("Game Logic"), nullptr);
    EXPECT_NE(Find("Main Camera"), nullptr);
    EXPECT_EQ(Time::GetTime().timeScale, 1.0f);
    BookManager::currentBook = 0;
}

// A pause while the leaf turns: the leaf stops where it is and the pages under it stay
// until the resume; then the turn ends as it would have, and the resume finds every page
// it froze. A pause while the camera glides across the open book stops the camera.
TEST_F(BookTest, PauseStopsTheLeafTurnAndTheCamerasGlide)
{
    const std::size_t mark = Debug::GetRecordCount();
    LoadBook();
    GameObject* cover = Find("Page 0");
    auto turned = [&] {
        return GameObject::IsAlive(cover) ? cover->transform->GetWorldRotation().y : 180.0f; // gone: turned over
    };
    ASSERT_TRUE(PauseWhen([&] { return std::fabs(turned()) > 30.0f; }, 600)) << "the leaf never turned";
    const float angle = turned();
    const Vector3 camera = Game::WorldPosition(Find("Main Camera"));
    Step(150); // longer than the whole turn
    EXPECT_EQ(turned(), angle) << "the leaf turned under the pause menu";
    EXPECT_TRUE(GameObject::IsAlive(cover));
    EXPECT_EQ(book->currentPage.load(), 0u);
    EXPECT_EQ(Game::WorldPosition(Find("Main Camera")), camera);
    Resume();
    ASSERT_TRUE(WaitForTurn());
    EXPECT_EQ(book->currentPage.load(), 1u);
    EXPECT_FALSE(GameObject::IsAlive(cover));
    Player* hero = Get<Player>("Player");
    ASSERT_TRUE(StepUntil([&] { return hero->canControl.load(); }, 600));

    // From the left-hand page the camera glides across the open book to the right one.
    book->TurnPage();
    CameraController* glide = Get<CameraController>("Main Camera");
    ASSERT_TRUE(PauseWhen([&] { return glide->GetMoveMode() == CameraController::Linear; }, 600));
    const Vector3 stopped = Game::WorldPosition(Find("Main Camera"));
    Step(90);
    EXPECT_EQ(Game::WorldPosition(Find("Main Camera")), stopped) << "the camera glided under the pause menu";
    Resume();
    ASSERT_TRUE(WaitForTurn());
    ASSERT_TRUE(StepUntil([&] { return glide->GetMoveMode() == CameraController::None; }, 120));
    EXPECT_NEAR(Game::WorldPosition(Find("Main Camera")).x, 12.0f, 0.01f);
    EXPECT_EQ(SceneTesting::CountLogged(mark, "Missing GameObject"), 0u);
}

TEST_F(BookTest, ABossesBarsGoWithItsPage)
{
    // A page skipped in the middle of a fight (the next-page cheat) leaves no bars over
    // the pages after it.
    LoadBook();
    ASSERT_TRUE(WaitForTurn());
    GameObject* bars = GameObject::InstantiateEmpty("Boss UI");
    for (const char* bar : {"Boss 01 HealthBar Frame", "Boss 01 HealthBar"})
        GameObject::InstantiateEmpty(bar)->SetParent(bars);
    book->TurnPage();
    ASSERT_TRUE(WaitForTurn());
    for (const char* bar : {"Boss 01 HealthBar Frame", "Boss 01 HealthBar"})
        EXPECT_FALSE(Find(bar)->GetIsActive()) << bar;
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
