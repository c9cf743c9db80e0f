#pragma once

#include "reflection/Reflection.h"
#include "scene/Vector.h"

#include <string>
#include <vector>

class GameObject;
class Text;

// One entry of a dialog file: who speaks ("Player" for the player, otherwise the name of
// an object of the level) and what. An entry whose Trans has a z other than 0 is a
// camera move: the camera glides to Trans and the entry has no text.
class Dialog {
    LUMORA_OBJECT(Dialog, "Dialog")

public:
    Dialog() = default;
    Dialog(const Dialog&) = default;
    Dialog& operator=(const Dialog&) = default;
    virtual ~Dialog() = default;

    bool IsCameraMove() const { return trans.z != 0.0f; }

    // Persistent fields.
    std::string name{};
    std::string text{};
    Vector3 trans{};
};

namespace Dialogs {

// Characters typed per frame: one character every four frames.
constexpr float TypingSpeed = 0.25f;

// Reads the entries of a dialog file (a "Serialiser" element holding the list). A file
// that is missing, or that cannot be read whole (damaged or cut short), is logged with
// its path and gives no entries: the dialog is skipped. False in both cases.
bool ReadLines(const std::string& path, std::vector<Dialog>& lines);

// The speech bubble under `root`: the first object below it with a sprite (the
// background, stretched to the number of text lines) and the first with a Text.
struct Bubble {
    GameObject* root = nullptr;
    GameObject* background = nullptr;
    GameObject* textObject = nullptr;
    Text* text = nullptr;
};
Bubble FindBubble(GameObject* root);

// The height the bubble's background is given (its world Y scale) for a line with
// `breaks` line breaks in text of size `fontSize`: half its height for one or two lines,
// more from the third.
float BubbleHeight(int fontSize, long breaks);

// One frame of the typewriter for `line` in `bubble`: shows the bubble, fits the
// background to the line count, and while `counter` is below the text's length shows
// the first ⌈counter⌉ characters and adds the typing speed. True once the line is fully
// typed (the caller finishes the line once).
bool TypeStep(const std::string& line, float& counter, const Bubble& bubble);

} // namespace Dialogs
