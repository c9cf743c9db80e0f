#pragma once

// Lettering measured as the engine draws it, and fitted into the panels it is written
// on: the content builder wraps every text it places so that it stays inside its
// panel's writing area, and the game's tests check every shipped text the same way.

#include "scene/Vector.h"

#include <functional>
#include <string>

class GameObject;
class Text;

namespace Content {

// An upright rectangle in world units.
struct Rect {
    float left = 0.0f, right = 0.0f, bottom = 0.0f, top = 0.0f;
    bool empty = true;

    float Width() const { return right - left; }
    float Height() const { return top - bottom; }
    // Whether this rectangle lies inside `outer` (an empty one lies anywhere).
    bool Inside(const Rect& outer) const;
    std::string ToString() const;
};

// The rectangle the characters of `text` are drawn in, in world space (its object's
// transform applied): the union of the glyph quads the engine's layout places. Empty
// for a text without characters or without a font.
Rect DrawnRect(const Text& text);
// The same for `words` drawn by `text` (its font, size, alignment and transform); the
// text itself is left as it was.
Rect DrawnRect(Text& text, const std::string& words);
// A writing area on `object`'s image, given in the image's own units (its centre's
// offset from the image's centre, and its size), in world space.
Rect AreaRect(const GameObject* object, Vector2 centre, Vector2 size);

// Gives `text` its font from the font files under `dataFolder` (the content builder's
// lettering is measured before the level is ever loaded from the game's data).
void UseFont(Text& text, const std::string& dataFolder);

// `words` broken into lines at its spaces (line breaks already in it are kept) so that
// no line drawn by `text` is wider than `width` world units; throws std::runtime_error
// naming the word when a single word is wider.
std::string Wrap(Text& text, const std::string& words, float width);

// How a text is lettered on its panel: its font, size and alignment, and the place and
// scale of the text's object in the panel's own space.
struct Lettering {
    std::string font;
    int size = 100;
    unsigned hAlign = 1, vAlign = 1; // Text::CENTER, Text::MIDDLE
    Vector2 at{0.0f, 0.0f};
    Vector2 scale{1.0f, 1.0f};
};

// `words` lettered as `lettering` says, fitted into the writing area that `area` gives
// for a number of lines (in the panel's own space; a panel may grow with its lines):
// broken into lines as wide as the area allows, narrower where the engine's centring
// would push a line past an edge. Throws std::runtime_error when the words do not fit
// however they are broken. The font is read from `dataFolder`.
std::string Fit(const Lettering& lettering, const std::string& words, const std::function<Rect(int lines)>& area,
                const std::string& dataFolder);
// Where `words` lettered as `lettering` are drawn, in the panel's own space.
Rect LetteredRect(const Lettering& lettering, const std::string& words, const std::string& dataFolder);

} // namespace Content
