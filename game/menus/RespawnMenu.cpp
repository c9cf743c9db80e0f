/*
 * Runs the game-over menu. Start binds the two buttons found by name under the menu to Click with
 * indexes 0 and 1. Show moves the pause menu and the player out of the way and opens the menu.
 * Click then either respawns the player with the stored health or loads the main menu level.
 */
#include "menus/RespawnMenu.h"

#include "books/BookManager.h"
#include "common/GameCommon.h"
#include "graphics/UIButton.h"
#include "menus/PauseMenu.h"
#include "player/Player.h"
#include "reflection/Serialiser.h"
#include "scene/GameObject.h"

LUMORA_OBJECT_IMPL(RespawnMenu)

void RespawnMenu::Serialise(Serialisation::Serialiser& serialiser) { MenuButtonSystem::Serialise(serialiser); }

void RespawnMenu::InitReflection(Reflection::Type& type)
{
    // The same members as every menu.
    type.AddMember<bool>("Circular Row", LUMORA_OFFSET(RespawnMenu, circularRow));
    type.AddMember<bool>("Circular Col", LUMORA_OFFSET(RespawnMenu, circularCol));
}

namespace {
// Gives null when no child has that name or it has no UIButton, and that null is what AddButton
// then receives.
UIButton* FindButton(GameObject* root, const char* name)
{
    GameObject* object = root->FindInChildren(name, true);
    return object ? object->GetComponent<UIButton>() : nullptr;
}
} // namespace

void RespawnMenu::Start()
{
    GameObject* self = GetGameObject();
    AddButton(FindButton(self, "Respawn Button"), [this]() { Click(0); });
    AddButton(FindButton(self, "Menu Button"), [this]() { Click(1); });
}

void RespawnMenu::Show(int amount)
{
    // A pause menu closed in the middle of its fade must not keep Escape waiting for it.
    if (GameObject* pause = GameObject::Find("Pause Menu")) {
        if (PauseMenu* menu = pause->GetComponent<PauseMenu>()) menu->Hide();
        else pause->SetActive(false);
    }
    if (GameObject* player = GameObject::Find("Player")) player->SetActive(false);
    // Kept as a float and truncated back to int in Click, so an amount of 12 gives back 12 health.
    respawnAmount = static_cast<float>(amount);
    Open(true, Title);
}

void RespawnMenu::Click(unsigned int index)
{
    if (index == 0) {
        // The book respawn comes first. ChangeHealth then adds to the dead player's health of 0,
        // so the stored amount becomes the new health, capped at maxHealth.
        if (BookManager* book = Game::FindComponent<BookManager>("Game Logic")) book->Respawn();
        if (Player* player = Game::FindComponent<Player>("Player"))
            player->ChangeHealth(static_cast<int>(respawnAmount));
        GetGameObject()->SetActive(false);
    } else if (index == 1) {
        Game::LoadLevel("Assets/Levels/Main Menu.lumora");
    }
}
