#pragma once

#include "menus/MenuButtonSystem.h"

#include <string>

// The menu shown after the last page of a book ("End Menu"): after Book 01 it offers
// Book 02 (Yes) or the main menu (No); after Book 02 a single Yes goes to the main menu.
class EndGameMenu : public MenuButtonSystem {
    LUMORA_OBJECT(EndGameMenu, "EndGameMenu")

public:
    EndGameMenu() = default;
    EndGameMenu(const EndGameMenu& other) : MenuButtonSystem(other) {}
    ~EndGameMenu() override = default;

    void Start() override;
    void ShowEnd();
    void Answer(bool yes);
    // The menu's title after `book`: the offer of the next book after the first, the
    // way back to the main menu after any other.
    static std::string Title(unsigned int book);
};
