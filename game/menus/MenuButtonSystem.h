#pragma once

#include "scene/Behaviour.h"
#include "scene/Vector.h"

#include <functional>
#include <list>
#include <string>
#include <vector>

class UIButton;

// Base of the in-game menus: a grid of buttons worked with the mouse (the buttons' own
// hover and click handling) or with the arrow keys and Enter, and a fade of all the
// menu's sprites in and out (33 frames each way). While it fades the menu is
// "transitioning" and takes no input.
class MenuButtonSystem : public Behaviour {
    LUMORA_OBJECT(MenuButtonSystem, "MenuButtonSystem")

public:
    MenuButtonSystem() = default;
    MenuButtonSystem(const MenuButtonSystem& other)
        : Behaviour(other), circularRow(other.circularRow), circularCol(other.circularCol)
    {
    }
    ~MenuButtonSystem() override = default;

    void Update() override;

    // Appends a button to row 0 with its click action; hovering it selects it.
    void AddButton(UIButton* button, std::function<void()> action);
    void OnHoverEnter(unsigned int column, unsigned int row);
    void OnHoverExit();
    // Starts fading in (with `title` on the "Title Text" descendant) or out.
    void Open(bool show, const std::string& title);
    // Hides the menu at once, ending any fade (so that it can be opened again).
    void Hide();
    // Sets every descendant sprite's alpha from the fade level.
    void ApplyFade();
    // The selected button, or null.
    UIButton* Selected() const;

    // Persistent fields.
    bool circularRow = false;
    bool circularCol = false;

    float fade = 0.0f;
    int fadeDirection = 0;
    Vector2 selection{};
    bool transitioning = false;
    bool mouseHover = false;
    std::vector<std::vector<UIButton*>> buttonRows;
};
