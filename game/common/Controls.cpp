/*
 * Turns key descriptions written with bracketed key names into text for the game. Pieces splits a
 * description into text and key pieces. Spoken renames keys for reading, and KeyCode maps a name
 * to its input key. MarkdownTable and OwlSentences walk Table, and OwlBubbles packs the sentences
 * into bubbles. A bracket with no closing bracket, or an unknown key name, throws
 * std::invalid_argument.
 */
#include "common/Controls.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace Controls {

namespace {

// The game's keys by the names the table uses.
struct Named {
    const char* name;
    Input::Key key;
};
constexpr Named Keys[] = {{"Left", Input::Left}, {"Right", Input::Right}, {"Up", Input::Up},
                          {"Down", Input::Down}, {"Space", Input::Space}, {"E", Input::E},
                          {"Z", Input::Z},       {"Esc", Input::Escape},  {"Enter", Input::Return}};

// Only "Esc" is renamed; every other name is spoken as written.
std::string SpokenName(const std::string& name) { return name == "Esc" ? std::string("Escape") : name; }

std::string LowerFirst(std::string text)
{
    // The cast keeps bytes above 127 valid for tolower.
    if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

std::string UpperFirst(std::string text)
{
    if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

} // namespace

std::vector<Piece> Pieces(const std::string& keyboard)
{
    std::vector<Piece> pieces;
    std::size_t at = 0;
    // For example, "Press [E] now" gives text "Press ", key "E" and text " now". An empty string
    // gives no pieces, and a stray "]" outside brackets stays text.
    while (at < keyboard.size()) {
        const std::size_t open = keyboard.find('[', at);
        if (open == std::string::npos) {
            pieces.push_back({false, keyboard.substr(at)});
            break;
        }
        if (open > at) pieces.push_back({false, keyboard.substr(at, open - at)});
        const std::size_t close = keyboard.find(']', open);
        if (close == std::string::npos)
            throw std::invalid_argument("Controls: an unclosed key in \"" + keyboard + "\"");
        // "[]" yields a key piece with empty text.
        pieces.push_back({true, keyboard.substr(open + 1, close - open - 1)});
        at = close + 1;
    }
    return pieces;
}

std::string Spoken(const std::string& keyboard)
{
    std::string text;
    for (const Piece& piece : Pieces(keyboard)) text += piece.key ? SpokenName(piece.text) : piece.text;
    return text;
}

Input::Key KeyCode(const std::string& name)
{
    // The match is exact and case-sensitive.
    for (const Named& named : Keys)
        if (name == named.name) return named.key;
    throw std::invalid_argument("Controls: no key is named \"" + name + "\"");
}

std::string MarkdownTable()
{
    std::string table = "| Action | Keyboard | Gamepad |\n|---|---|---|\n";
    for (const Control& control : Table) {
        // An empty gamepad entry gets the placeholder mark.
        const std::string pad = control.gamepad[0] ? control.gamepad : "\xE2\x80\x94"; // an em dash
        table += "| " + std::string(control.action) + " | " + Spoken(control.keyboard) + " | " + pad + " |\n";
    }
    return table;
}

std::vector<std::string> OwlSentences()
{
    std::vector<std::string> sentences;
    for (const Control& control : Table)
        if (control.told)
            sentences.push_back(UpperFirst(Spoken(control.keyboard)) + ": " + LowerFirst(control.action) + ".");
    return sentences;
}

std::vector<std::string> OwlBubbles(const std::function<std::string(const std::string&)>& breakLines, int lines)
{
    auto count = [](const std::string& text) {
        // The line count is the newline count plus one.
        return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    };
    std::vector<std::string> bubbles;
    std::string bubble;
    for (const std::string& sentence : OwlSentences()) {
        const std::string broken = breakLines(sentence);
        if (!bubble.empty() && count(bubble) + count(broken) <= lines) {
            bubble += "\n" + broken;
            continue;
        }
        if (!bubble.empty()) bubbles.push_back(bubble);
        bubble = broken;
    }
    if (!bubble.empty()) bubbles.push_back(bubble);
    return bubbles;
}

} // namespace Controls
