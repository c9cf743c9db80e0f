#pragma once

#include "menus/MenuButtonSystem.h"
#include "menus/PausedObjectState.h"

#include <list>

class GameObject;

// The pause menu ("Pause Menu"), opened and closed with Escape by the HUD: stops time,
// freezes the book's pages (their behaviours and sounds) and offers how-to-play,
// resume and quit to the main menu. Its freeze and thaw also serve the book manager.
class PauseMenu : public MenuButtonSystem {
    LUMORA_OBJECT(PauseMenu, "PauseMenu")

public:
    PauseMenu() = default;
    PauseMenu(const PauseMenu& other) : MenuButtonSystem(other) {}
    ~PauseMenu() override = default;

    // The menu's title.
    static constexpr const char* Title = "Pause Menu";

    void Start() override;
    // While the How to Play card is open over the menu: Enter (or the card's own "Back
    // Button") closes it and the menu's buttons wait; otherwise the menu's own update.
    void Update() override;

    // 0 "How Button", 1 "Resume Button", 2 "Quit Button".
    void Click(unsigned int index);
    void SetPaused(bool paused);
    // Whether the How to Play card is open over the menu.
    bool InstructionsOpen() const;
    // Closes the card and gives the menu its buttons back (Escape does it through the
    // HUD, which otherwise resumes the game).
    void CloseInstructions();

    // Records each object (recursively) and pauses its sounds and disables its
    // behaviours; `records` becomes as long as `objects` (existing records are
    // overwritten in place).
    static void FreezeObjects(std::list<PausedObjectState>& records, const std::list<GameObject*>& objects);
    // Restores what FreezeObjects recorded; an object whose name does not match its
    // record is logged and skipped.
    static void ThawObjects(std::list<PausedObjectState>& records, const std::list<GameObject*>& objects);

    GameObject* instructionMenu = nullptr;
    // The card's Back (its "Back Button"), when it has one.
    UIButton* instructionBack = nullptr;
    std::list<PausedObjectState> snapshot;
};
