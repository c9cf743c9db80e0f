/*
 * Tests the in-game menus over the HUD scene: the pause menu's fade, its column navigation and
 * hover handling, the how-to-play card opened over it, freezing and thawing object trees, the
 * respawn and end menus, and that each way of leaving a level restarts time. Each test loads the
 * same small level through LoadMenus, which keeps the pause menu component, then drives input with
 * Tap or calls menu methods directly. OpenPause waits for the fade to end before any key is sent.
 */
#include "GameFixture.h"

#include "audio/AudioSource.h"
#include "core/Time.h"
#include "books/BookManager.h"
#include "graphics/Text.h"
#include "graphics/UIButton.h"
#include "menus/EndGameMenu.h"
#include "menus/PauseMenu.h"
#include "menus/RespawnMenu.h"
#include "player/Player.h"
#include "scene/Transform.h"
#include "ui/UIManager.h"

namespace GameTesting {
namespace {

class MenuTest : public GameTest {
protected:
    void LoadMenus()
    {
        Load([](Content::LevelBuilder& b) {
            Scenes::Camera(b);
            Scenes::Hud(b);
            Scenes::Ground(b, -20.0f, 20.0f, -1.0f);
            Scenes::Player(b, Vector3(0.0f, -0.45f, 0.0f));
        });
        pause = Get<PauseMenu>("Pause Menu");
        ASSERT_NE(pause, nullptr);
        // Runs five frames so the loaded level is live before the test acts.
        Step(5);
    }
    void OpenPause()
    {
        pause->SetPaused(true);
        // The fade must be over before keys are sent; the assert fails the test if it takes more
        // than 60 frames.
        ASSERT_TRUE(StepUntil([&] { return !pause->transitioning; }, 60));
    }
    // The selection's x holds the column; the cast truncates the float to an int.
    int SelectedColumn() const { return static_cast<int>(pause->selection.x); }
    PauseMenu* pause = nullptr;
};

TEST_F(MenuTest, FadeTakesThirtyThreeFramesAndSetsEverySpriteAndTheTitlesAlpha)
{
    LoadMenus();
    pause->SetPaused(true);
    Text* title = Find("Pause Menu")->FindInChildren("Title Text", true)->GetComponent<Text>();
    EXPECT_EQ(title->text, "Pause Menu");
    // The title comes in with its panel, not at full strength over nothing.
    EXPECT_EQ(title->color.a, 0);
    int frames = 0;
    // Counts frames until the fade ends, capped at 100 so a fade that never ends fails instead of
    // hanging.
    while (pause->transitioning && frames < 100) {
        Step();
        ++frames;
        // Frame 16 is about halfway: the title's alpha must match the panel's and sit near half of
        // 255, between 100 and 160.
        if (frames == 16) {
            EXPECT_EQ(title->color.a, Find("Panel")->GetComponent<SpriteRenderer>()->color.a);
            EXPECT_GT(title->color.a, 100);
            EXPECT_LT(title->color.a, 160);
        }
    }
    EXPECT_EQ(frames, 34); // 33 fading frames, then the first interactive one
    EXPECT_EQ(Find("Panel")->GetComponent<SpriteRenderer>()->color.a, 255);
    EXPECT_EQ(title->color.a, 255);
    // And it goes out with it.
    pause->SetPaused(false);
    // Sixteen frames into the fade-out, the title has dropped back below 160 along with the panel.
    Step(16);
    EXPECT_LT(title->color.a, 160);
}

TEST_F(MenuTest, HowToPlayOverThePauseMenuHasABackAndEscapeReturnsToTheMenu)
{
    LoadMenus();
    OpenPause();
    GameObject* card = Find("Instruction Menu");
    UIButton* how = Find("How Button")->GetComponent<UIButton>();
    auto open = [&] {
        // Column 0, row 0 is pressed by Enter to open the card; the ASSERT inside the lambda
        // returns only from the lambda, not from the test.
        pause->selection = Vector2(0.0f, 0.0f);
        Tap(Input::Return);
        ASSERT_TRUE(card->GetIsActive());
        EXPECT_FALSE(how->GetIsEnabled()) << "the menu's buttons under the card take clicks";
    };
    // Enter closes the card (and does not open it again), back on the pause menu.
    open();
    Tap(Input::Return);
    EXPECT_FALSE(card->GetIsActive());
    EXPECT_TRUE(how->GetIsEnabled());
    Step(3);
    EXPECT_FALSE(card->GetIsActive());
    EXPECT_TRUE(Find("Pause Menu")->GetIsActive());
    // Escape closes the card, not the pause: the game stays paused.
    open();
    Tap(Input::Escape);
    EXPECT_FALSE(card->GetIsActive());
    EXPECT_TRUE(Find("Pause Menu")->GetIsActive());
    EXPECT_FALSE(pause->transitioning);
    EXPECT_EQ(Time::GetTime().timeScale, 0.0f);
    // The card's own Back, clicked.
    open();
    UIButton* back = Find("Back Button")->GetComponent<UIButton>();
    EXPECT_EQ(back->color.value, back->hoverColor.value) << "the card's Back is not shown selected";
    // Iterates over a copy of the listener list, so a listener that changes clickListeners cannot
    // break the loop.
    for (const auto& listener : std::list<std::function<void()>>(back->clickListeners)) listener();
    EXPECT_FALSE(card->GetIsActive());
    // A second Escape, with the card closed, resumes the game.
    Tap(Input::Escape);
    ASSERT_TRUE(StepUntil([&] { return !Find("Pause Menu")->GetIsActive(); }, 60));
    EXPECT_EQ(Time::GetTime().timeScale, 1.0f);
}

TEST_F(MenuTest, ColumnsStopOrWrapAtTheEnds)
{
    LoadMenus();
    struct Case {
        bool circular;
        int from;
        Input::Key key;
        int expected;
    };
    // Without wrapping the column stops at 2 and 0; with circularCol, 2 goes to 0 and 0 goes to 2;
    // the last case is an ordinary inner move from 1 to 2.
    const Case cases[] = {{false, 2, Input::Right, 2},
                          {true, 2, Input::Right, 0},
                          {false, 0, Input::Left, 0},
                          {true, 0, Input::Left, 2},
                          {false, 1, Input::Right, 2}};
    OpenPause();
    for (const Case& c : cases) {
        pause->circularCol = c.circular;
        pause->selection = Vector2(static_cast<float>(c.from), 0.0f);
        Tap(c.key);
        EXPECT_EQ(SelectedColumn(), c.expected) << (c.circular ? "circular " : "") << c.from;
    }
    // The selected button shows its hover colour, the others plain white.
    UIButton* resume = Find("Resume Button")->GetComponent<UIButton>();
    pause->selection = Vector2(1.0f, 0.0f);
    // One frame lets the menu recolour its buttons for the new selection.
    Step();
    EXPECT_EQ(resume->color.value, resume->hoverColor.value);
    // 0xFFFFFFFF is opaque white, the colour of a button that is not selected.
    EXPECT_EQ(Find("How Button")->GetComponent<UIButton>()->color.value, 0xFFFFFFFFu);
}

TEST_F(MenuTest, HoverBlocksArrowsButEnterClicksTheHoveredButton)
{
    LoadMenus();
    OpenPause();
    // Column 1 is hovered: Right leaves the selection there, and Enter clicks that button, which
    // resumes time.
    pause->OnHoverEnter(1, 0);
    Tap(Input::Right);
    EXPECT_EQ(SelectedColumn(), 1);
    Tap(Input::Return); // Resume
    EXPECT_EQ(Time::GetTime().timeScale, 1.0f);
    ASSERT_TRUE(StepUntil([&] { return !Find("Pause Menu")->GetIsActive(); }, 60));
}

TEST_F(MenuTest, FreezeRecordsAndThawRestoresOnlyWhatWasRunning)
{
    LoadMenus();
    GameObject* page = Find("Player"); // any tree will do: the player and its children
    Player* player = page->GetComponent<Player>();
    std::list<PausedObjectState> records;
    player->SetEnabled(false); // disabled before the pause: stays disabled
    // Records the tree with the Player behaviour already disabled; one record holds that single
    // flag as false.
    PauseMenu::FreezeObjects(records, {page});
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records.front().name, "Player");
    EXPECT_EQ(records.front().behaviourEnabled, std::vector<bool>{false});
    EXPECT_EQ(records.front().children.size(), page->GetChildrens().size());
    // The thaw must not switch on a behaviour that was off at the freeze.
    PauseMenu::ThawObjects(records, {page});
    EXPECT_FALSE(player->GetIsEnabled());

    // Enabled this time: the freeze turns it off and the thaw turns it back on.
    player->SetEnabled(true);
    PauseMenu::FreezeObjects(records, {page});
    EXPECT_FALSE(player->GetIsEnabled());
    PauseMenu::ThawObjects(records, {page});
    EXPECT_TRUE(player->GetIsEnabled());
}

TEST_F(MenuTest, ThawLogsAMissingObjectAndRestoresTheRest)
{
    LoadMenus();
    GameObject* canvas = Find("Canvas");
    std::list<PausedObjectState> records;
    std::list<GameObject*> objects = {Find("Player"), Find("Main Camera"), canvas};
    // Enabled first, so the freeze has a running behaviour to switch off.
    Get<UIManager>("Canvas")->SetEnabled(true);
    PauseMenu::FreezeObjects(records, objects);
    EXPECT_FALSE(Get<UIManager>("Canvas")->GetIsEnabled());
    // The camera has gone: its record is skipped and the canvas still matches its own.
    PauseMenu::ThawObjects(records, {Find("Player"), canvas});
    EXPECT_TRUE(Get<UIManager>("Canvas")->GetIsEnabled());
    EXPECT_EQ(SceneTesting::CountLogged(logMark, "Missing GameObject : Main Camera"), 1u);
}

TEST_F(MenuTest, APauseMenuClosedMidFadeByADeathLetsEscapeWorkAgain)
{
    LoadMenus();
    Tap(Input::Escape);
    // Escape starts the fade-in, so the respawn arrives mid-fade.
    ASSERT_TRUE(pause->transitioning);
    // The player dies while the pause menu fades in; the respawn closes it at once.
    Get<RespawnMenu>("Respawn Menu")->Show(10);
    EXPECT_FALSE(Find("Pause Menu")->GetIsActive());
    EXPECT_FALSE(pause->transitioning);
    // Respawning and then pressing Escape shows that the pause menu no longer counts itself as
    // fading.
    Get<RespawnMenu>("Respawn Menu")->Click(0);
    Tap(Input::Escape);
    EXPECT_TRUE(Find("Pause Menu")->GetIsActive());
}

TEST_F(MenuTest, RespawnGivesTheTruncatedAmountCappedByThePlayer)
{
    LoadMenus();
    Player* player = Get<Player>("Player");
    RespawnMenu* menu = Get<RespawnMenu>("Respawn Menu");
    player->health = 0;
    menu->Show(12);
    EXPECT_TRUE(Find("Respawn Menu")->GetIsActive());
    EXPECT_FALSE(Find("Player")->GetIsActive());
    EXPECT_EQ(Find("Respawn Menu")->FindInChildren("Title Text", true)->GetComponent<Text>()->text, "Game Over!");
    // Set directly: 12.5 truncates to 12, then the player's cap of 10 gives health 10.
    menu->respawnAmount = 12.5f;
    menu->Click(0);
    EXPECT_EQ(player->health, 10);
    EXPECT_FALSE(Find("Respawn Menu")->GetIsActive());
}

TEST_F(MenuTest, EveryLevelChangeOfTheMenusStartsTheNextLevelWithTimeRunning)
{
    // The level each one leaves for: the main menu, or a book.
    Write("Assets/Levels/Main Menu.lumora", [](Content::LevelBuilder& b) { Scenes::Camera(b); });
    // Both target levels are written with only a camera, so each leave can load its destination.
    Write("Assets/Levels/Book 09.lumora", [](Content::LevelBuilder& b) { Scenes::Camera(b); });
    struct Case {
        const char* label;
        std::function<void()> leave;
    };
    const Case cases[] = {
        {"end menu, back to the main menu", [&] { Get<EndGameMenu>("End Menu")->Answer(false); }},
        {"respawn menu, to the main menu", [&] { Get<RespawnMenu>("Respawn Menu")->Click(1); }},
        {"pause menu, quit", [&] { Get<PauseMenu>("Pause Menu")->Click(2); }},
        {"a book", [] { BookManager::LoadBook(9); }},
    };
    for (const Case& c : cases) {
        // Each case reloads the menus from book 2, so the case order does not matter.
        BookManager::currentBook = 2;
        LoadMenus();
        // Left while the time stands still (a pause menu open under the others).
        pause->SetPaused(true);
        // Two frames let the pause take hold, with time stopped.
        Step(2);
        ASSERT_EQ(Time::GetTime().timeScale, 0.0f);
        c.leave();
        Step(2);
        // The menus' level was replaced, so its pause menu is gone.
        ASSERT_EQ(Find("Pause Menu"), nullptr) << c.label;
        EXPECT_EQ(Time::GetTime().timeScale, 1.0f) << c.label;
    }
    // Resets the shared book number so later tests start from book 0.
    BookManager::currentBook = 0;
}

TEST_F(MenuTest, EndMenuAsksForTheNextBookOnlyAfterTheFirst)
{
    struct Case {
        unsigned book;
        const char* title;
        bool noShown;
    };
    // After book 1 the menu offers book 2 with Yes and No; after books 2 and 0 it offers only
    // going back, with Yes alone.
    for (const Case& c : {Case{1, "Open Book 2?", true}, Case{2, "Back to the main menu?", false},
                          Case{0, "Back to the main menu?", false}}) {
        BookManager::currentBook = c.book;
        LoadMenus();
        EndGameMenu* menu = Get<EndGameMenu>("End Menu");
        menu->ShowEnd();
        EXPECT_EQ(Find("End Menu")->FindInChildren("Title Text", true)->GetComponent<Text>()->text, c.title);
        EXPECT_EQ(Find("No")->GetIsActive(), c.noShown) << c.book;
        // The first row holds two buttons when No shows, otherwise one.
        EXPECT_EQ(menu->buttonRows[0].size(), c.noShown ? 2u : 1u);
        if (!c.noShown) {
            // With No hidden, Yes is centred at x 0.
            EXPECT_EQ(Find("Yes")->transform->GetLocalPosition().x, 0.0f);
        }
    }
    BookManager::currentBook = 0;
}

} // namespace
} // namespace GameTesting
