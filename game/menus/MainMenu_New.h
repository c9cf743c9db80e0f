#pragma once

#include "scene/Behaviour.h"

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

private:
    void MoveToScreen(GameObject* screen);
    void ShowUnhovered();
    void PlayClick();
    bool CameraMoving() const;
};
