#pragma once

#include "menus/MenuButtonSystem.h"

// The menu shown when the player has died ("Respawn Menu"): respawn at the current page
// with the health the player earned, or go back to the main menu.
class RespawnMenu : public MenuButtonSystem {
    LUMORA_OBJECT(RespawnMenu, "RespawnMenu")

public:
    RespawnMenu() = default;
    RespawnMenu(const RespawnMenu& other) : MenuButtonSystem(other) {}
    ~RespawnMenu() override = default;

    // The menu's title.
    static constexpr const char* Title = "Game Over!";

    void Start() override;
    // Opens the menu; `amount` is the health a respawn gives back.
    void Show(int amount);
    // 0 "Respawn Button", 1 "Menu Button".
    void Click(unsigned int index);

    float respawnAmount = 0.0f;
};
