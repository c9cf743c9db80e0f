/*
 * Fades the menu's descendant sprites and lettering in or out, then lets the arrow keys move a
 * selection over a grid of buttons and Enter run the selected button's click listeners. Open sets
 * the fade level and direction, and Update steps the fade by 1/32 each frame while it lies in
 * 0..1. Input is read only once the fade has passed 1, and the object deactivates once the fade
 * drops below 0. Hover callbacks set by AddButton move the selection and set mouseHover, which
 * stops the arrow keys moving it.
 */
#include "menus/MenuButtonSystem.h"

#include "core/Input.h"
#include "graphics/SpriteRenderer.h"
#include "graphics/Text.h"
#include "graphics/UIButton.h"
#include "reflection/Serialiser.h"
#include "scene/GameObject.h"

LUMORA_OBJECT_IMPL(MenuButtonSystem)

void MenuButtonSystem::Serialise(Serialisation::Serialiser& serialiser)
{
    Behaviour::Serialise(serialiser);
    serialiser.Element("Circular Row", circularRow);
    serialiser.Element("Circular Col", circularCol);
}

void MenuButtonSystem::InitReflection(Reflection::Type& type)
{
    type.AddMember<bool>("Circular Row", LUMORA_OFFSET(MenuButtonSystem, circularRow));
    type.AddMember<bool>("Circular Col", LUMORA_OFFSET(MenuButtonSystem, circularCol));
}

void MenuButtonSystem::AddButton(UIButton* button, std::function<void()> action)
{
    if (!button) return;
    // The first row is created on demand; AddButton only ever fills row 0, so a button's column is
    // its place in that row (the third button added hovers to selection (2, 0)).
    if (buttonRows.empty()) buttonRows.emplace_back();
    const unsigned int column = static_cast<unsigned int>(buttonRows[0].size());
    buttonRows[0].push_back(button);
    button->clickListeners.push_back(std::move(action));
    // The hover callbacks are assigned, replacing any the button had, while the click action is
    // appended to its listeners.
    button->hoverEnter = [this, column]() { OnHoverEnter(column, 0); };
    button->hoverExit = [this]() { OnHoverExit(); };
}

void MenuButtonSystem::OnHoverEnter(unsigned int column, unsigned int row)
{
    // mouseHover stays set until the pointer leaves, and Update ignores the arrow keys meanwhile.
    mouseHover = true;
    selection = Vector2(static_cast<float>(column), static_cast<float>(row));
}

void MenuButtonSystem::OnHoverExit() { mouseHover = false; }

namespace {

// The menu's sprites and its lettering (the title) fade together.
void FadeTree(GameObject* object, unsigned char alpha)
{
    // Only descendants are faded; the menu object's own components keep their alpha.
    for (GameObject* child : object->GetChildrens()) {
        for (Component* component : child->GetAllComponents()) {
            if (SpriteRenderer* sprite = dynamic_cast<SpriteRenderer*>(component)) sprite->color.a = alpha;
            else if (Text* text = dynamic_cast<Text*>(component)) text->color.a = alpha;
        }
        FadeTree(child, alpha);
    }
}

} // namespace

void MenuButtonSystem::ApplyFade()
{
    float level = fade;
    // Clamping keeps the byte in 0..255; a level of 0.5 gives 127, since 127.5 is truncated.
    if (level < 0.0f) level = 0.0f;
    if (level > 1.0f) level = 1.0f;
    FadeTree(GetGameObject(), static_cast<unsigned char>(static_cast<int>(level * 255.0f)));
}

void MenuButtonSystem::Open(bool show, const std::string& title)
{
    // Stays set until Update sees the fade leave 0..1 in either direction.
    transitioning = true;
    if (show) {
        fade = 0.0f;
        fadeDirection = 1;
        // The title is only changed when showing; without that child or its Text the old title
        // stays.
        if (GameObject* titleObject = GetGameObject()->FindInChildren("Title Text", true))
            if (Text* text = titleObject->GetComponent<Text>()) text->text = title;
    } else {
        fade = 1.0f;
        fadeDirection = -1;
    }
    // The starting alpha is applied before activation so the first frame shown is already at it.
    ApplyFade();
    GetGameObject()->SetActive(true);
}

void MenuButtonSystem::Hide()
{
    GetGameObject()->SetActive(false);
    transitioning = false;
    fade = 0.0f;
    fadeDirection = 0;
}

UIButton* MenuButtonSystem::Selected() const
{
    const int row = static_cast<int>(selection.y), column = static_cast<int>(selection.x);
    if (row < 0 || row >= static_cast<int>(buttonRows.size())) return nullptr;
    const std::vector<UIButton*>& buttons = buttonRows[static_cast<std::size_t>(row)];
    if (column < 0 || column >= static_cast<int>(buttons.size())) return nullptr;
    return buttons[static_cast<std::size_t>(column)];
}

void MenuButtonSystem::Update()
{
    // A fade-out has run past 0: the menu is hidden and no input is read.
    if (fade < 0.0f) {
        GetGameObject()->SetActive(false);
        transitioning = false;
        return;
    }
    // Fade in from 0 takes 33 frames (0, 1/32, ..., 1) before the level exceeds 1; fade out from 1
    // likewise ends after 0 is applied.
    if (fade <= 1.0f) {
        ApplyFade();
        fade += static_cast<float>(fadeDirection) * 0.03125f;
        return;
    }
    transitioning = false;
    if (buttonRows.empty()) return;

    // Selection is stored as floats, x the column and y the row; both axes may move in one frame.
    int column = static_cast<int>(selection.x), row = static_cast<int>(selection.y);
    if (!mouseHover) {
        if (Input::IsKeyDown(Input::Left)) --column;
        if (Input::IsKeyDown(Input::Right)) ++column;
        if (Input::IsKeyDown(Input::Up)) --row;
        if (Input::IsKeyDown(Input::Down)) ++row;
    }
    const int rows = static_cast<int>(buttonRows.size());
    // Out of range rows wrap or stick: with 3 rows, row -1 becomes 2 when circularRow is set and 0
    // otherwise.
    if (row < 0) row = circularRow ? rows - 1 : 0;
    else if (row >= rows) row = circularRow ? 0 : rows - 1;
    // The column is bounded by the new row's length, so moving to a shorter row pulls the column
    // in.
    const int columns = static_cast<int>(buttonRows[static_cast<std::size_t>(row)].size());
    if (columns > 0) {
        if (column < 0) column = circularCol ? columns - 1 : 0;
        else if (column >= columns) column = circularCol ? 0 : columns - 1;
    } else {
        // An empty row leaves column 0, for which Selected returns null, so nothing is highlighted
        // or pressed.
        column = 0;
    }
    selection = Vector2(static_cast<float>(column), static_cast<float>(row));

    UIButton* selected = Selected();
    // Every frame each button is reset to white except the selected one, which takes its hover
    // colour.
    for (const std::vector<UIButton*>& buttons : buttonRows)
        for (UIButton* button : buttons) {
            if (button == selected) button->color = button->hoverColor;
            else button->color = Color(0xFFFFFFFFu);
        }

    if (selected && Input::IsKeyDown(Input::Return)) {
        // A copy: a listener may change the menu (and its buttons) while it runs.
        const std::list<std::function<void()>> listeners = selected->clickListeners;
        for (const std::function<void()>& listener : listeners)
            if (listener) listener();
    }
}
