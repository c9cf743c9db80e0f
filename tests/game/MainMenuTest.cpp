// The shipped main menu worked by keys alone: every screen's buttons are reached with the
// arrows and pressed with Enter, Escape goes back, the quit prompt opens and closes, and
// the volume and full screen chosen in Settings are kept in the player's settings file.
#include "GameFixture.h"

#include "audio/AudioSource.h"
#include "camera/CameraController.h"
#include "graphics/Camera.h"
#include "graphics/SpriteRenderer.h"
#include "graphics/UIButton.h"
#include "menus/MainMenu_New.h"
#include "menus/PlayerSettings.h"
#include "platform/Platform.h"
#include "scene/LevelManager.h"
#include "scene/Transform.h"
#include "support/TestSupport.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace GameTesting {
namespace {

namespace fs = std::filesystem;

class MainMenuTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        TestSupport::SetSettingsFolder(root / "config");
        TestSupport::CopyTree(TestSupport::SourceDir() / "data/Assets", "Assets");
        LevelManager::LoadLevel("Assets/Levels/Main Menu.lumora");
        SystemEngine::system->Update();
        ASSERT_EQ(SystemEngine::gameState, Running);
        menu = Get<MainMenu_New>("Main Menu Logic");
        camera = Get<CameraController>("Main Camera");
        ASSERT_NE(menu, nullptr);
        ASSERT_NE(camera, nullptr);
        Step(5);
    }
    void TearDown() override
    {
        TestSupport::SetSettingsFolder(TestSupport::ScratchSettingsFolder());
        GameTest::TearDown();
    }
    // Presses a key and lets the camera finish the move it starts.
    void Key(Input::Key key)
    {
        Tap(key);
        ASSERT_TRUE(StepUntil([&] { return camera->GetMoveMode() == CameraController::None; }, 120));
        Step();
    }
    bool OnTitle() const
    {
        const Vector3 at = Find("Main Camera")->transform->GetWorldPosition();
        return menu->onMainScreen && menu->screen == MainMenu_New::Title && at.x == 0.0f && at.y == 0.0f;
    }
    // From the title, down the main list to its entry `index`, opened with Enter.
    void Open(int index)
    {
        for (int guard = 0; guard < 5 && menu->mainIndex != index; ++guard) Key(Input::Down);
        ASSERT_EQ(menu->mainIndex, index);
        Key(Input::Return);
    }
    bool Lit(const char* button) const
    {
        const UIButton* b = Get<UIButton>(button);
        return b && b->color.value == b->hoverColor.value;
    }
    MainMenu_New* menu = nullptr;
    CameraController* camera = nullptr;
};

TEST_F(MainMenuTest, EveryScreensBackIsReachedByKeysAndPressedWithEnter)
{
    const struct {
        int index;
        MainMenu_New::Screen screen;
        const char* back;
        std::vector<Input::Key> toBack;
    } cases[] = {{0, MainMenu_New::Books, "back_buttonLS", {Input::Down}},
                 {1, MainMenu_New::Instructions, "back_button", {}},
                 {2, MainMenu_New::Settings, "back_buttonSS", {Input::Down, Input::Down}},
                 {3, MainMenu_New::Credits, "back_buttonCS", {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.back);
        ASSERT_TRUE(OnTitle());
        Open(c.index);
        ASSERT_EQ(menu->screen, c.screen);
        ASSERT_FALSE(menu->onMainScreen);
        for (Input::Key key : c.toBack) Key(key);
        EXPECT_TRUE(Lit(c.back)) << "the selected Back does not show it";
        Key(Input::Return);
        EXPECT_TRUE(OnTitle());
        EXPECT_FALSE(Lit(c.back));
        // Escape goes back from the same screen too.
        Open(c.index);
        ASSERT_EQ(menu->screen, c.screen);
        Key(Input::Escape);
        EXPECT_TRUE(OnTitle());
    }
}

TEST_F(MainMenuTest, ThePadWorksTheMenusAsTheKeysDo)
{
    // A pad button held for one frame, then let go (the d-pad presses the arrows, A
    // presses Enter, B Escape).
    auto pad = [&](XINPUT_BUTTONID button) {
        Host::GamepadState state;
        state.connected = true;
        state.buttons = InputEngine::ButtonMasks[button];
        Input().UpdateGamepad(state);
        Step();
        Input().UpdateGamepad(Host::GamepadState{});
        Step();
        ASSERT_TRUE(StepUntil([&] { return camera->GetMoveMode() == CameraController::None; }, 120));
        Step();
    };
    for (int i = 0; i < 3; ++i) pad(XINPUT_DPAD_DOWN);
    ASSERT_EQ(menu->mainIndex, 3);
    pad(XINPUT_A);
    ASSERT_EQ(menu->screen, MainMenu_New::Credits);
    EXPECT_TRUE(Lit("back_buttonCS"));
    pad(XINPUT_A); // Back
    EXPECT_TRUE(OnTitle());
    pad(XINPUT_A);
    ASSERT_EQ(menu->screen, MainMenu_New::Credits);
    pad(XINPUT_B);
    EXPECT_TRUE(OnTitle());
}

TEST_F(MainMenuTest, TheBookCoversAndTheirBackShareTheScreen)
{
    Open(0);
    GameObject* frame = Find("Button_selectBoxLevel");
    Key(Input::Right);
    EXPECT_EQ(menu->levelIndex, 1);
    EXPECT_TRUE(frame->GetIsActive());
    Key(Input::Down); // Back: the covers' frame goes, Back lights
    EXPECT_FALSE(frame->GetIsActive());
    EXPECT_TRUE(Lit("back_buttonLS"));
    Key(Input::Right); // Right on Back's row moves no cover
    EXPECT_EQ(menu->levelIndex, 1);
    Key(Input::Up);
    EXPECT_TRUE(frame->GetIsActive());
    EXPECT_FALSE(Lit("back_buttonLS"));
    Key(Input::Left);
    EXPECT_EQ(menu->levelIndex, 0);
}

TEST_F(MainMenuTest, EscapeSelectsQuitAndThePromptOpensAndCloses)
{
    Key(Input::Escape);
    EXPECT_EQ(menu->mainIndex, 4);
    Key(Input::Escape);
    EXPECT_EQ(menu->mainIndex, 4);
    GameObject* prompt = Find("prompt_Quit");
    Key(Input::Return);
    ASSERT_TRUE(prompt->GetIsActive());
    EXPECT_TRUE(menu->quitPromptOpen);
    EXPECT_EQ(menu->quitIndex, 1) << "the prompt opens on No";
    Key(Input::Down); // the list behind the prompt does not move
    EXPECT_EQ(menu->mainIndex, 4);
    Key(Input::Right); // Yes, and back to No
    EXPECT_EQ(menu->quitIndex, 0);
    Key(Input::Left);
    EXPECT_EQ(menu->quitIndex, 1);
    Key(Input::Return);
    EXPECT_FALSE(prompt->GetIsActive());
    EXPECT_TRUE(menu->mainActive);
    EXPECT_TRUE(OnTitle());
    Key(Input::Return);
    EXPECT_TRUE(prompt->GetIsActive());
    Key(Input::Escape);
    EXPECT_FALSE(prompt->GetIsActive());
    EXPECT_FALSE(menu->quitPromptOpen);
    EXPECT_TRUE(menu->navReady);
    // Escape, Enter, Enter, as a player hurrying back from a screen would press them:
    // the prompt opens and closes again, the game goes on.
    Key(Input::Escape);
    Key(Input::Return);
    Key(Input::Return);
    EXPECT_FALSE(prompt->GetIsActive());
    EXPECT_EQ(SystemEngine::gameState, Running);
    EXPECT_TRUE(OnTitle());
}

TEST_F(MainMenuTest, TheKeysWorkWhateverThePointerRestsOnAndTheLastDeviceUsedLeads)
{
    Camera* view = Find("Main Camera")->GetComponent<Camera>();
    ASSERT_NE(view, nullptr);
    auto pointAt = [&](const char* button) {
        Input().mousePosition = view->WorldToScreenPoint(Find(button)->transform->GetWorldPosition());
        Step(2);
    };
    const float boxX = -2.65f;
    auto boxAt = [&](int index) {
        const Vector3 at = Find("Button_selectBox")->transform->GetWorldPosition();
        return std::fabs(at.y - (-0.5f - static_cast<float>(index))) < 1e-4f && std::fabs(at.x - boxX) < 0.06f;
    };
    // The pointer moved onto Credits: the mouse leads, the frame and the highlight follow it.
    pointAt("credits_button");
    EXPECT_EQ(menu->mainIndex, 3);
    EXPECT_TRUE(Lit("credits_button"));
    EXPECT_TRUE(boxAt(3));
    // It rests there; the keys take over: the frame moves, Credits is not lit.
    Key(Input::Down);
    EXPECT_EQ(menu->mainIndex, 4);
    EXPECT_TRUE(boxAt(4));
    EXPECT_FALSE(Lit("credits_button")) << "the resting pointer still lights its button";
    Key(Input::Down);
    EXPECT_EQ(menu->mainIndex, 0);
    Key(Input::Return);
    EXPECT_EQ(menu->screen, MainMenu_New::Books) << "Enter did not open the entry the keys chose";
    // Back by keys, then the mouse moves again: it leads once more.
    Key(Input::Escape);
    ASSERT_TRUE(OnTitle());
    pointAt("settingGame_button");
    EXPECT_EQ(menu->mainIndex, 2);
    EXPECT_TRUE(Lit("settingGame_button"));
    // On a screen other than the title the same holds: the pointer resting on Back does
    // not keep the keys from the other rows.
    Key(Input::Return);
    ASSERT_EQ(menu->screen, MainMenu_New::Settings);
    pointAt("back_buttonSS");
    EXPECT_TRUE(Lit("back_buttonSS"));
    Key(Input::Up);
    Key(Input::Up);
    EXPECT_EQ(menu->screenRow, 0);
    EXPECT_TRUE(Lit("minus_button"));
    EXPECT_FALSE(Lit("back_buttonSS"));
    Key(Input::Return);
    EXPECT_EQ(menu->volumeLevel, 4) << "Enter did not press the button the keys chose";
}

TEST_F(MainMenuTest, VolumeAndFullScreenChosenByKeysAreKept)
{
    const std::string config = TestSupport::ReadFile("LumoraLib/GameConfig.config");
    Open(2);
    ASSERT_EQ(menu->screen, MainMenu_New::Settings);
    EXPECT_TRUE(Lit("minus_button"));
    Key(Input::Return);
    Key(Input::Return);
    EXPECT_EQ(menu->volumeLevel, 3);
    EXPECT_NEAR(AudioSource::GetMasterVolume(), 0.6f, 1e-5f);
    Key(Input::Right);
    EXPECT_TRUE(Lit("plus_button"));
    EXPECT_FALSE(Lit("minus_button"));
    Key(Input::Return);
    EXPECT_EQ(menu->volumeLevel, 4);
    Key(Input::Down);
    EXPECT_TRUE(Lit("fs_button"));
    Key(Input::Return);
    EXPECT_TRUE(menu->fullScreen);
    EXPECT_TRUE(SystemEngine::system->config.RunInFullScreen);
    EXPECT_EQ(Get<SpriteRenderer>("fs_tick")->spritePath, MainMenu_New::TickOn);

    const std::optional<PlayerSettings> kept = PlayerSettings::Load(PlayerSettings::Path());
    ASSERT_TRUE(kept) << PlayerSettings::Path();
    EXPECT_NEAR(kept->masterVolume, 0.8f, 1e-5f);
    EXPECT_TRUE(kept->fullScreen);
    EXPECT_EQ(TestSupport::ReadFile("LumoraLib/GameConfig.config"), config) << "the game's configuration was written";

    // The next visit to the menu shows what the game runs with.
    LevelManager::LoadLevel("Assets/Levels/Main Menu.lumora");
    Step(2);
    menu = Get<MainMenu_New>("Main Menu Logic");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->volumeLevel, 4);
    EXPECT_TRUE(menu->fullScreen);
    EXPECT_EQ(Get<SpriteRenderer>("fs_tick")->spritePath, MainMenu_New::TickOn);
}

} // namespace
} // namespace GameTesting
