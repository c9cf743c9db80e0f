#pragma once

#include "scene/Behaviour.h"
#include "scene/Vector.h"

#include <vector>

class AudioSource;
class CameraController;
class GameObject;
class SpriteRenderer;
class UIButton;

// The main menu ("Assets/Levels/Main Menu.lumora"): screens laid out side by side in
// one level (title, book selection, instructions, settings, credits) between which the
// camera glides, a quit prompt over the title, and a keyboard selection shown by frame
// sprites around the selected button. The mouse works through the buttons themselves.
//
// Every button is reachable by keys (and the pad's d-pad and A, which press them): on
// the title the arrows move the frame and Enter presses; on the other screens Up and
// Down choose a row of buttons, Left and Right a button in the row (the book covers,
// the volume's minus and plus), and Enter presses it; the selected button shows its
// hover colour (the covers keep their frame). Escape goes back. The volume and full
// screen chosen here are kept for the next run (PlayerSettings).
class MainMenu_New : public Behaviour {
    LUMORA_OBJECT(MainMenu_New, "MainMenu_New")

public:
    MainMenu_New() = default;
    MainMenu_New(const MainMenu_New& other) : Behaviour(other) {}
    ~MainMenu_New() override = default;

    void Start() override;
    void Update() override;

    void OnNewGame();
    void OnInstructions();
    void OnSettings();
    void OnCredits();
    void OnQuit();
    void OnQuitNo();
    void OnBack();
    void OnVolumeDown();
    void OnVolumeUp();
    void OnFullScreen();

    // The screen the camera shows or glides to.
    enum Screen { Title, Books, Instructions, Settings, Credits };

    static constexpr const char* UnhoveredButton = "Assets/Main Menu/Unhovered Button.png";
    static constexpr const char* TickOn = "Assets/Main Menu/Tick_on.png";
    static constexpr const char* TickOff = "Assets/Main Menu/Tick_off.png";

    SpriteRenderer* protagonistSprite = nullptr;
    AudioSource* clickSound = nullptr;
    GameObject* quitPrompt = nullptr;
    bool navReady = true;
    GameObject* instructionsScreen = nullptr;
    GameObject* levelSelectScreen = nullptr;
    GameObject* creditsScreen = nullptr;
    GameObject* settingsScreen = nullptr;
    GameObject* selectBox = nullptr;
    GameObject* selectBoxLevel = nullptr;
    GameObject* selectBoxQuit = nullptr;
    CameraController* camera = nullptr;
    GameObject* volumeSprite = nullptr;
    GameObject* fullScreenTick = nullptr;
    std::vector<UIButton*> mainButtons;
    std::vector<UIButton*> levelButtons;
    std::vector<UIButton*> quitButtons;
    int mainIndex = 0;
    int levelIndex = 0;
    int quitIndex = 0;
    int volumeLevel = 0;
    float masterVolume = 1.0f;
    bool mainActive = true;
    bool mouseOverMain = true;
    bool mouseOverLevel = true;
    bool mouseOverQuit = true;
    bool fullScreen = false;
    bool levelScreen = false;
    bool onMainScreen = true;
    bool consumed = false;
    bool quitPromptOpen = false;
    Screen screen = Title;
    // The keyboard selection on a screen other than the title: a row of ScreenRows()
    // and a button in it (on the book screen, row 0 is the covers and levelIndex the
    // cover).
    int screenRow = 0;
    int screenColumn = 0;
    bool mouseOverScreen = false;
    // The device last used leads: the mouse once it moves or clicks, the keys once an
    // arrow, Enter or Escape goes down. A button under a resting pointer neither takes
    // the selection nor shows its highlight while the keys lead.
    bool pointerLeads = false;
    UIButton* backFromBooks = nullptr;
    UIButton* backFromInstructions = nullptr;
    UIButton* backFromSettings = nullptr;
    UIButton* backFromCredits = nullptr;
    UIButton* volumeDown = nullptr;
    UIButton* volumeUp = nullptr;
    UIButton* fullScreenButton = nullptr;

    // The buttons of the shown screen other than the title, row by row (top first).
    std::vector<std::vector<UIButton*>> ScreenRows() const;

private:
    // Keys and mouse on the screen the camera rests on (not the title).
    void UpdateScreen();
    void EnterScreen(Screen next);
    void ShowFullScreenTick();
    void MoveToScreen(GameObject* screen);
    void ShowUnhovered();
    void PlayClick();
    bool CameraMoving() const;
    // Updates pointerLeads from this frame's input.
    void TrackDevices();

    Vector2 lastPointer;
    bool pointerKnown = false;
};
