#include "menus/EndGameMenu.h"

#include "books/BookManager.h"
#include "common/GameCommon.h"
#include "graphics/UIButton.h"
#include "menus/PauseMenu.h"
#include "reflection/Serialiser.h"
#include "scene/GameObject.h"
#include "scene/Transform.h"

#include <string>

LUMORA_OBJECT_IMPL(EndGameMenu)

void EndGameMenu::Serialise(Serialisation::Serialiser& serialiser)
{
    MenuButtonSystem::Serialise(serialiser);
    // The next book comes from the book last started; the stored value is read and
    // dropped, and the book after the current one is written.
    unsigned int nextBook = BookManager::currentBook + 1;
    serialiser.Element("Next Book", nextBook);
}

void EndGameMenu::InitReflection(Reflection::Type& type)
{
    // The same members as every menu.
    type.AddMember<bool>("Circular Row", LUMORA_OFFSET(EndGameMenu, circularRow));
    type.AddMember<bool>("Circular Col", LUMORA_OFFSET(EndGameMenu, circularCol));
}

void EndGameMenu::Start()
{
    GameObject* self = GetGameObject();
    GameObject* yes = self->FindInChildren("Yes Button", true);
    GameObject* no = self->FindInChildren("No Button", true);
    const bool firstBook = BookManager::currentBook == 1;
    if (yes) AddButton(yes->GetComponent<UIButton>(), [this]() { Answer(true); });
    if (firstBook) {
        if (no) AddButton(no->GetComponent<UIButton>(), [this]() { Answer(false); });
    } else if (yes && yes->GetParent() && yes->GetParent()->transform) {
        Transform* container = yes->GetParent()->transform;
        Vector3 at = container->GetLocalPosition();
        at.x = 0.0f;
        container->SetLocalPosition(at);
    }
    if (no && no->GetParent()) no->GetParent()->SetActive(firstBook);
}

void EndGameMenu::ShowEnd()
{
    // A pause menu closed in the middle of its fade must not keep Escape waiting for it.
    if (GameObject* pause = GameObject::Find("Pause Menu")) {
        if (PauseMenu* menu = pause->GetComponent<PauseMenu>()) menu->Hide();
        else pause->SetActive(false);
    }
    Open(true, Title(BookManager::currentBook));
}

std::string EndGameMenu::Title(unsigned int book)
{
    // The page under the menu already says the book has ended.
    if (book == 1) return "Open Book " + std::to_string(book + 1) + "?";
    return "Back to the main menu?";
}

void EndGameMenu::Answer(bool yes)
{
    // The next book is started as the menu starts books, so that its own end menu knows
    // which book it closes.
    if (yes && BookManager::currentBook == 1) BookManager::LoadBook(BookManager::currentBook + 1);
    else Game::LoadLevel("Assets/Levels/Main Menu.lumora");
}
