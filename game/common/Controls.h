#pragma once

// The game's controls as the player is told them, in one table: the How to Play panels
// of the main menu and the pause menu are laid out from it by the content builder, the
// owl on Book 01's first page reads its first rows out, and the README's controls table
// is checked against it by the game's tests.

#include "core/Input.h"

#include <functional>
#include <string>
#include <vector>

namespace Controls {

struct Control {
    // What the player does, as a sentence fragment ("Push a crate").
    const char* action;
    // The keys: key names in brackets, joined by plain words ("hold [Down], press
    // [Space]"). Each bracketed name is a key of KeyCode and has a keycap image.
    const char* keyboard;
    // The pad, in words; empty when the pad has no way to do it.
    const char* gamepad;
    // The owl on the first page of Book 01 tells this one.
    bool told;
};

inline constexpr Control Table[] = {
    {"Walk", "[Left] / [Right] arrows", "left stick or d-pad", true},
    {"Jump (hold it for a higher jump)", "[Space]", "A", true},
    {"Drop through a thin ledge", "hold [Down], press [Space]", "hold d-pad down, press A", true},
    {"Talk, pull a lever, use a generator", "[Up]", "d-pad up", true},
    {"Push a crate", "hold [E] and walk", "", true},
    {"Fire the ink turret", "[Z]", "", true},
    {"Aim the ink turret", "[Up] / [Down]", "d-pad up / down", true},
    {"Pause / resume", "[Esc]", "Start (or B)", true},
    {"Menus", "arrows and [Enter], or the mouse", "d-pad and A; B goes back", false},
};

// One piece of a keyboard text: a key (its name) or the words between keys.
struct Piece {
    bool key = false;
    std::string text;
};
// The keyboard text cut into keys and words, in order (words keep their spaces).
std::vector<Piece> Pieces(const std::string& keyboard);
// The keyboard text as read aloud: the brackets dropped, Esc spelt "Escape".
std::string Spoken(const std::string& keyboard);
// The engine's key of a key name; throws std::invalid_argument for a name that is not
// one of the game's keys.
Input::Key KeyCode(const std::string& name);
// The controls table of the README (Markdown): a header row, then one row per control
// ("—" where the pad has no way).
std::string MarkdownTable();
// What the owl says about the controls it tells: a sentence for each ("Left / Right
// arrows: walk."), in the table's order.
std::vector<std::string> OwlSentences();
// The owl's sentences in bubbles of at most `lines` lines: `breakLines` gives each
// sentence broken into the lines its bubble can hold (line breaks in it), and
// sentences that fit together share a bubble.
std::vector<std::string> OwlBubbles(const std::function<std::string(const std::string&)>& breakLines, int lines = 2);

} // namespace Controls
