/*
 * Drives the title menu, its sub-screens (books, instructions, settings, credits) and the quit
 * prompt, by mouse or by keys. Start finds scene objects by name, wires each button's click
 * listeners and builds the button lists. Each frame Update decides whether the pointer or the keys
 * lead, applies Escape and mouse hover, and steers the title list, book covers and quit prompt
 * with the keys; it then hands sub-screens to UpdateScreen. The flags onMainScreen, navReady,
 * mainActive, quitPromptOpen and consumed carry state between these steps and across frames.
 */
#include "menus/MainMenu_New.h"

#include "audio/AudioSource.h"
#include "books/BookManager.h"
#include "camera/CameraController.h"
#include "common/GameCommon.h"
#include "core/Input.h"
#include "core/SystemEngine.h"
#include "graphics/SpriteRenderer.h"
#include "graphics/UIButton.h"
#include "menus/PlayerSettings.h"
#include "reflection/Serialiser.h"
#include "scene/GameObject.h"

#include <algorithm>
#include <functional>
#include <list>
#include <string>

LUMORA_OBJECT_IMPL(MainMenu_New)

void MainMenu_New::Serialise(Serialisation::Serialiser& serialiser) { Behaviour::Serialise(serialiser); }

void MainMenu_New::InitReflection(Reflection::Type& type) { (void)type; }

namespace {

// Looks a button up by object name; a missing object or one without a UIButton gives null, which
// OnClick ignores.
UIButton* Button(const char* name)
{
    GameObject* object = GameObject::Find(name);
    return object ? object->GetComponent<UIButton>() : nullptr;
}

void OnClick(UIButton* button, std::function<void()> action)
{
    if (button) button->clickListeners.push_back(std::move(action));
}

// Steps an index through `count` entries with wrap-around.
int Wrap(int index, int count) { return count <= 0 ? 0 : (index % count + count) % count; }

} // namespace

void MainMenu_New::Start()
{
    if (GameObject* protagonist = GameObject::Find("Protagonist"))
        protagonistSprite = protagonist->GetComponent<SpriteRenderer>();
    quitPrompt = GameObject::Find("prompt_Quit");
    if (quitPrompt) quitPrompt->SetActive(false);
    instructionsScreen = GameObject::Find("UI Layout");
    levelSelectScreen = GameObject::Find("SelectLevel");
    creditsScreen = GameObject::Find("CreditsScreen");
    settingsScreen = GameObject::Find("SettingsScreen");
    fullScreenTick = GameObject::Find("fs_tick");
    selectBox = GameObject::Find("Button_selectBox");
    selectBoxLevel = GameObject::Find("Button_selectBoxLevel");
    selectBoxQuit = GameObject::Find("Button_selectBoxQuit");
    camera = Game::FindComponent<CameraController>("Main Camera");
    Game::FindComponent<AudioSource>("Background_new");
    clickSound = Game::FindComponent<AudioSource>("ClickAudio");
    volumeSprite = GameObject::Find("volume_sprite");

    OnClick(Button("yes_Sprite"), [this]() { QuitGame(); });
    OnClick(Button("no_sprite"), [this]() { OnQuitNo(); });
    OnClick(Button("newGame_button"), [this]() { OnNewGame(); });
    OnClick(Button("instruction_button"), [this]() { OnInstructions(); });
    // All four back buttons share OnBack.
    for (const char* back : {"back_button", "back_buttonLS", "back_buttonCS", "back_buttonSS"})
        OnClick(Button(back), [this]() { OnBack(); });
    OnClick(Button("settingGame_button"), [this]() { OnSettings(); });
    OnClick(Button("credits_button"), [this]() { OnCredits(); });
    OnClick(Button("quit_button"), [this]() { OnQuit(); });
    // The book buttons load their book directly, without touching the screen flags.
    OnClick(Button("book01_button"), []() { BookManager::LoadBook(1); });
    OnClick(Button("book02_button"), []() { BookManager::LoadBook(2); });
    OnClick(Button("minus_button"), [this]() { OnVolumeDown(); });
    OnClick(Button("plus_button"), [this]() { OnVolumeUp(); });
    OnClick(Button("fs_button"), [this]() { OnFullScreen(); });

    masterVolume = AudioSource::GetMasterVolume();
    // Maps a master volume from 0 to 1 onto levels 0 to 5 by truncation: 1.0 gives 5, 0.5 gives 2.
    volumeLevel = static_cast<int>(masterVolume * 10.0f * 0.5f);
    fullScreen = IsFullScreen();
    // The tick shows the state the game runs in (full screen may have been kept from
    // an earlier run).
    ShowFullScreenTick();

    // These lists can hold null entries for buttons missing from the scene; the loops that read
    // them skip nulls.
    backFromBooks = Button("back_buttonLS");
    backFromInstructions = Button("back_button");
    backFromSettings = Button("back_buttonSS");
    backFromCredits = Button("back_buttonCS");
    volumeDown = Button("minus_button");
    volumeUp = Button("plus_button");
    fullScreenButton = Button("fs_button");

    mainButtons.clear();
    for (const char* name :
         {"newGame_button", "instruction_button", "settingGame_button", "credits_button", "quit_button"})
        mainButtons.push_back(Button(name));
    levelButtons = {Button("book01_button"), Button("book02_button")};
    quitButtons = {Button("yes_Sprite"), Button("no_sprite")};
}

bool MainMenu_New::CameraMoving() const { return camera && camera->GetMoveMode() != CameraController::None; }

void MainMenu_New::PlayClick()
{
    if (clickSound) {
        clickSound->Stop();
        clickSound->Play();
    }
}

void MainMenu_New::TrackDevices()
{
    const Vector2 pointer = SystemEngine::system ? SystemEngine::system->input.mousePosition : Vector2();
    // No movement is reported on the first frame, since there is no earlier position to compare
    // with.
    const bool moved = pointerKnown && (pointer.x != lastPointer.x || pointer.y != lastPointer.y);
    lastPointer = pointer;
    pointerKnown = true;
    if (moved || Input::IsKeyDown(Input::MouseLeft)) pointerLeads = true;
    // Checked after the mouse, so a navigation key pressed in the same frame as a click gives the
    // lead to the keys.
    for (Input::Key key : {Input::Up, Input::Down, Input::Left, Input::Right, Input::Return, Input::Escape})
        if (Input::IsKeyDown(key)) pointerLeads = false;
}

void MainMenu_New::Update()
{
    // Cleared each frame and set when the title list uses a key, so the quit prompt and
    // UpdateScreen do not act on that key again.
    consumed = false;
    TrackDevices();
    // Once navigation is ready, all input waits while the camera travels.
    if (navReady && CameraMoving()) return;

    // A finished (paused) protagonist animation is put back on its first frame and stopped.
    if (protagonistSprite && protagonistSprite->animation.IsPaused()) {
        protagonistSprite->animation.SetIndex(0);
        protagonistSprite->animation.Stop();
    }

    if (Input::IsKeyDown(Input::Escape)) {
        PlayClick();
        if (quitPrompt && quitPrompt->GetIsActive()) {
            navReady = true;
            quitPromptOpen = false;
            mainActive = true;
            quitPrompt->SetActive(false);
        }
        // On the title, Escape only moves the highlight to Quit (index 4); elsewhere it goes back
        // once the camera rests.
        if (onMainScreen) mainIndex = 4;
        else if (!CameraMoving()) OnBack();
    }

    // The mouse: a button showing its hover colour is under the pointer.
    struct List {
        std::vector<UIButton*>& buttons;
        bool& over;
        int& index;
        GameObject* box;
        float offset;
    };
    for (List list : {List{mainButtons, mouseOverMain, mainIndex, selectBox, 0.051f},
                      List{levelButtons, mouseOverLevel, levelIndex, selectBoxLevel, 0.0f},
                      List{quitButtons, mouseOverQuit, quitIndex, selectBoxQuit, 0.017f}}) {
        list.over = false;
        for (std::size_t i = 0; i < list.buttons.size(); ++i) {
            UIButton* button = list.buttons[i];
            // A button counts as under the pointer only while its colour equals its hover colour.
            if (!button || button->color.value != button->hoverColor.value) continue;
            if (!pointerLeads) {
                // The keys lead: the button under the resting pointer is not lit.
                button->color = Color(0xFFFFFFFFu);
                continue;
            }
            list.over = true;
            list.index = static_cast<int>(i);
            const Vector3 at = Game::WorldPosition(button->GetGameObject());
            // The frame jumps to the hovered button, shifted right by the list's offset.
            Game::SetWorldPosition(list.box, Vector3(at.x + list.offset, at.y, 0.0f));
            break;
        }
    }

    // Picks the sheet state Level0 to Level5 from the volume level.
    if (volumeSprite && volumeLevel >= 0 && volumeLevel <= 5)
        Game::ChangeState(volumeSprite->GetComponent<SpriteRenderer>(), "Level" + std::to_string(volumeLevel));

    if (!mouseOverLevel && !onMainScreen && screen == Books && screenRow == 0) {
        if (Input::IsKeyDown(Input::Left)) levelIndex = Wrap(levelIndex - 1, 2);
        if (Input::IsKeyDown(Input::Right)) levelIndex = Wrap(levelIndex + 1, 2);
        if (Input::IsKeyDown(Input::Return) && levelScreen) {
            PlayClick();
            // Indices 0 and 1 map to books 1 and 2.
            if (levelIndex == 0 || levelIndex == 1) BookManager::LoadBook(static_cast<unsigned int>(levelIndex) + 1);
        }
        // Cover 0 puts the frame at x 16.82 and cover 1 at x 21.77 (16.82 + 4.95).
        Game::SetWorldPosition(selectBoxLevel, Vector3(static_cast<float>(levelIndex) * 4.95f + 16.82f, -0.6f, 0.0f));
    }
    // The book whose cover is chosen loads while the player looks at it.
    if (levelScreen && (levelIndex == 0 || levelIndex == 1))
        BookManager::PrefetchBook(static_cast<unsigned int>(levelIndex) + 1);

    if (!mouseOverMain && onMainScreen && !quitPromptOpen) {
        if (Input::IsKeyDown(Input::Up)) {
            // Up and Down wrap over the five entries: Up from 0 gives 4.
            mainIndex = Wrap(mainIndex - 1, 5);
            consumed = true;
        }
        if (Input::IsKeyDown(Input::Down)) {
            mainIndex = Wrap(mainIndex + 1, 5);
            consumed = true;
        }
        // Return acts only while navReady is set; opening a sub-screen or the quit prompt clears
        // it.
        if (Input::IsKeyDown(Input::Return) && navReady) {
            PlayClick();
            consumed = true;
            switch (mainIndex) {
            case 0:
                OnNewGame();
                break;
            case 1:
                OnInstructions();
                break;
            case 2:
                OnSettings();
                break;
            case 3:
                OnCredits();
                break;
            case 4:
                OnQuit();
                break;
            default:
                break;
            }
        }
        // Entry 0 puts the frame at y −0.5, entry 4 at y −4.5.
        Game::SetWorldPosition(selectBox, Vector3(-2.65f, -0.5f - static_cast<float>(mainIndex), 0.0f));
    }

    // Skipped in a frame whose keys the title list consumed, so the Return that opened the prompt
    // does not also answer it.
    if (!consumed && !mouseOverQuit && quitPrompt && quitPrompt->GetIsActive()) {
        if (Input::IsKeyDown(Input::Left)) quitIndex = Wrap(quitIndex - 1, 2);
        if (Input::IsKeyDown(Input::Right)) quitIndex = Wrap(quitIndex + 1, 2);
        // Quit index 0 is Yes and 1 is No; Return here needs the prompt marked open, not navReady.
        if (Input::IsKeyDown(Input::Return) && quitPromptOpen) {
            PlayClick();
            if (quitIndex == 0) QuitGame();
            else if (quitIndex == 1) OnQuitNo();
        }
        // Yes puts the frame at x −1, No at x 1.024.
        Game::SetWorldPosition(selectBoxQuit, Vector3(static_cast<float>(quitIndex) * 2.024f - 1.0f, 0.0f, 0.0f));
    }

    UpdateScreen();
}

// Rows of buttons per screen, top to bottom; on Books the first row is the two covers, and Title
// has none.
std::vector<std::vector<UIButton*>> MainMenu_New::ScreenRows() const
{
    switch (screen) {
    case Books:
        return {levelButtons, {backFromBooks}};
    case Instructions:
        return {{backFromInstructions}};
    case Settings:
        return {{volumeDown, volumeUp}, {fullScreenButton}, {backFromSettings}};
    case Credits:
        return {{backFromCredits}};
    case Title:
        break;
    }
    return {};
}

void MainMenu_New::UpdateScreen()
{
    // Once the camera rests on the screen; not in the frame whose keys the title used.
    if (onMainScreen || screen == Title || consumed || CameraMoving()) return;
    const std::vector<std::vector<UIButton*>> rows = ScreenRows();
    if (rows.empty()) return;
    // The covers are worked by the book list above (their frame, levelIndex); the rows
    // here are chosen among by Up and Down, and every other button is coloured here.
    const bool covers = screen == Books;

    mouseOverScreen = false;
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            UIButton* button = rows[r][c];
            // Here hoverCount above zero, not the colour, marks a hovered button, and only while
            // the pointer leads.
            if (!button || button->hoverCount <= 0 || !pointerLeads) continue;
            if (covers && r == 0) {
                screenRow = 0; // the book list has followed the mouse to this cover
            } else {
                screenRow = static_cast<int>(r);
                screenColumn = static_cast<int>(c);
            }
            mouseOverScreen = true;
        }

    const int rowCount = static_cast<int>(rows.size());
    if (!mouseOverScreen) {
        // Rows clamp rather than wrap: on Settings (three rows) Down from row 2 stays on row 2.
        if (Input::IsKeyDown(Input::Up)) screenRow = std::max(screenRow - 1, 0);
        if (Input::IsKeyDown(Input::Down)) screenRow = std::min(screenRow + 1, rowCount - 1);
    }
    screenRow = std::clamp(screenRow, 0, rowCount - 1);
    const std::vector<UIButton*>& row = rows[static_cast<std::size_t>(screenRow)];
    const int columns = static_cast<int>(row.size());
    const bool onCovers = covers && screenRow == 0;
    if (!onCovers && !mouseOverScreen) {
        // Columns wrap: Left from the volume-down button selects volume-up.
        if (Input::IsKeyDown(Input::Left)) screenColumn = Wrap(screenColumn - 1, columns);
        if (Input::IsKeyDown(Input::Right)) screenColumn = Wrap(screenColumn + 1, columns);
    }
    if (onCovers) screenColumn = levelIndex;
    else screenColumn = columns > 0 ? std::clamp(screenColumn, 0, columns - 1) : 0;
    // An empty row leaves nothing selected.
    UIButton* selected = screenColumn < columns ? row[static_cast<std::size_t>(screenColumn)] : nullptr;

    // The selected button in its hover colour, the others plain; the covers' frame shows
    // only while a cover is selected.
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (covers && r == 0) continue;
        for (UIButton* button : rows[r])
            if (button) button->color = button == selected ? button->hoverColor : Color(0xFFFFFFFFu);
    }
    // Changed only when it differs from the wanted state, so SetActive is not called every frame.
    if (covers && selectBoxLevel && selectBoxLevel->GetIsActive() != onCovers) selectBoxLevel->SetActive(onCovers);

    // Enter on a cover is the book list's; any other button is pressed here.
    if (!onCovers && selected && Input::IsKeyDown(Input::Return)) {
        PlayClick();
        // The listeners run from a copy, so the loop does not depend on the button's own list
        // while they run.
        const std::list<std::function<void()>> listeners = selected->clickListeners;
        for (const std::function<void()>& listener : listeners)
            if (listener) listener();
    }
}

void MainMenu_New::EnterScreen(Screen next)
{
    // The buttons of the screen left go back to their own colour (the covers keep the
    // colours their hover gives them).
    const std::vector<std::vector<UIButton*>> rows = ScreenRows();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (screen == Books && r == 0) continue;
        for (UIButton* button : rows[r])
            if (button) button->color = Color(0xFFFFFFFFu);
    }
    screen = next;
    screenRow = 0;
    screenColumn = 0;
    // Shown again here because UpdateScreen hides it while the cover row is not selected.
    if (selectBoxLevel && !selectBoxLevel->GetIsActive()) selectBoxLevel->SetActive(true);
}

void MainMenu_New::ShowFullScreenTick()
{
    if (SpriteRenderer* tick = fullScreenTick ? fullScreenTick->GetComponent<SpriteRenderer>() : nullptr)
        tick->SetSprite(fullScreen ? TickOn : TickOff);
}

void MainMenu_New::ShowUnhovered()
{
    if (SpriteRenderer* sprite = selectBox ? selectBox->GetComponent<SpriteRenderer>() : nullptr)
        sprite->SetSprite(UnhoveredButton);
}

void MainMenu_New::MoveToScreen(GameObject* screen)
{
    const Vector3 at = Game::WorldPosition(screen);
    // The camera heads for the screen's x and y at z −10, and the title's frame sprite returns to
    // its unhovered look.
    if (camera && screen) camera->MoveLinear(1.0f, Vector3(at.x, at.y, -10.0f));
    ShowUnhovered();
}

void MainMenu_New::OnNewGame()
{
    onMainScreen = false;
    // Nothing opens while mainActive is false, that is while the quit prompt is up. With navReady
    // false, Update keeps running during the camera move, and UpdateScreen waits for the camera on
    // its own.
    if (mainActive) {
        navReady = false;
        EnterScreen(Books);
        MoveToScreen(levelSelectScreen);
        mouseOverMain = false;
    }
    // levelScreen lets Return on a cover load a book and starts prefetching the chosen one.
    levelScreen = true;
}

void MainMenu_New::OnInstructions()
{
    onMainScreen = false;
    if (mainActive) {
        navReady = false;
        EnterScreen(Instructions);
        MoveToScreen(instructionsScreen);
    }
}

void MainMenu_New::OnSettings()
{
    onMainScreen = false;
    if (mainActive) {
        navReady = false;
        EnterScreen(Settings);
        MoveToScreen(settingsScreen);
    }
}

void MainMenu_New::OnCredits()
{
    onMainScreen = false;
    if (mainActive) {
        navReady = false;
        EnterScreen(Credits);
        MoveToScreen(creditsScreen);
    }
}

void MainMenu_New::OnBack()
{
    // EnterScreen runs while screen still names the screen being left, so that screen's buttons
    // lose their highlight.
    EnterScreen(Title);
    onMainScreen = true;
    ShowUnhovered();
    levelScreen = false;
    // The title sits at the origin.
    if (camera) camera->MoveLinear(1.0f, Vector3(0.0f, 0.0f, -10.0f));
    navReady = true;
}

void MainMenu_New::OnQuit()
{
    // The prompt opens on No: Escape, Enter, Enter does not end the game.
    quitIndex = 1;
    navReady = false;
    quitPromptOpen = true;
    // Clearing mainActive stops title buttons from opening screens while the prompt is up.
    mainActive = false;
    if (quitPrompt) quitPrompt->SetActive(true);
}

void MainMenu_New::OnQuitNo()
{
    navReady = true;
    quitPromptOpen = false;
    mainActive = true;
    if (quitPrompt) quitPrompt->SetActive(false);
}

void MainMenu_New::OnVolumeDown()
{
    // The level clamps to 0..5 by itself; the volume drops by 0.2 only while at least 0.2 remains.
    volumeLevel = std::max(volumeLevel - 1, 0);
    if (masterVolume >= 0.2f) {
        masterVolume -= 0.2f;
        AudioSource::SetMasterVolume(masterVolume);
    }
    // Saved on every press.
    PlayerSettings::SaveCurrent();
}

void MainMenu_New::OnVolumeUp()
{
    volumeLevel = std::min(volumeLevel + 1, 5);
    if (masterVolume < 1.0f) {
        masterVolume += 0.2f;
        AudioSource::SetMasterVolume(masterVolume);
    }
    PlayerSettings::SaveCurrent();
}

void MainMenu_New::OnFullScreen()
{
    fullScreen = !fullScreen;
    ShowFullScreenTick();
    // The flag, tick and window change together, then the choice is saved.
    ToggleFullScreen(fullScreen);
    PlayerSettings::SaveCurrent();
}
