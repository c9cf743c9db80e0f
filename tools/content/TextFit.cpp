/*
 * Measures lettering the way the engine lays it out, and wraps words so they fit a panel's writing
 * area. DrawnRect merges the glyph quads of a Text's layout into one rectangle, carrying each
 * corner into world space through Add. Wrap breaks words greedily, testing each candidate line
 * with DrawnRect. Fit retries Wrap with a width that shrinks 3% each time until the drawn text
 * lies inside the area for its line count, then Balanced searches for the narrowest width that
 * keeps that line count. Measure owns a free-standing Text whose font is loaded by UseFont, and
 * maps its rectangles into the panel's space.
 */
#include "TextFit.h"

#include "core/SystemEngine.h"
#include "graphics/Font.h"
#include "graphics/GraphicEngine.h"
#include "graphics/Text.h"
#include "scene/GameObject.h"
#include "scene/Matrix.h"
#include "scene/Transform.h"

#include <algorithm>
#include <exception>
#include <cstdio>
#include <stdexcept>
#include <utility>
#include <vector>

namespace Content {

namespace {

// Grows `rect` by the point (x, y) of `object`'s own space, carried into world space.
void Add(Rect& rect, const GameObject* object, float x, float y)
{
    // The w of 1 lets the model matrix's translation apply to the point.
    Vector4 point(x, y, 0.0f, 1.0f);
    if (object && object->transform) point = object->transform->GetModelMatrix() * point;
    // The first point seeds the rectangle; otherwise its zeroed fields would wrongly pull the
    // origin into the bounds.
    if (rect.empty) {
        rect = {point.x, point.x, point.y, point.y, false};
        return;
    }
    rect.left = std::min(rect.left, point.x);
    rect.right = std::max(rect.right, point.x);
    rect.bottom = std::min(rect.bottom, point.y);
    rect.top = std::max(rect.top, point.y);
}

} // namespace

bool Rect::Inside(const Rect& outer) const
{
    // An empty rectangle counts as inside anything, even another empty one.
    if (empty) return true;
    if (outer.empty) return false;
    return left >= outer.left && right <= outer.right && bottom >= outer.bottom && top <= outer.top;
}

std::string Rect::ToString() const
{
    if (empty) return "(nothing)";
    char text[128];
    std::snprintf(text, sizeof text, "x %.3f..%.3f, y %.3f..%.3f", left, right, bottom, top);
    return text;
}

Rect DrawnRect(const Text& text)
{
    Rect rect;
    const GameObject* object = text.GetGameObject();
    for (const Text::Placement& place : text.GetLayout()) {
        // A space draws nothing.
        if (place.width <= 0.0f || place.height <= 0.0f) continue;
        // All four corners are added, not just two opposite ones, because a rotated transform can
        // move any corner to the extreme.
        Add(rect, object, place.x - place.width / 2.0f, place.y - place.height / 2.0f);
        Add(rect, object, place.x + place.width / 2.0f, place.y + place.height / 2.0f);
        Add(rect, object, place.x - place.width / 2.0f, place.y + place.height / 2.0f);
        Add(rect, object, place.x + place.width / 2.0f, place.y - place.height / 2.0f);
    }
    return rect;
}

Rect DrawnRect(Text& text, const std::string& words)
{
    // The text's own words are swapped out for `words` and restored afterwards, so the caller's
    // Text is left unchanged.
    std::string kept = std::exchange(text.text, words);
    const Rect rect = DrawnRect(text);
    text.text = std::move(kept);
    return rect;
}

Rect AreaRect(const GameObject* object, Vector2 centre, Vector2 size)
{
    Rect rect;
    for (float dx : {-0.5f, 0.5f})
        for (float dy : {-0.5f, 0.5f}) Add(rect, object, centre.x + dx * size.x, centre.y + dy * size.y);
    return rect;
}

void UseFont(Text& text, const std::string& dataFolder)
{
    // A null font throws, so callers never measure with an unset font.
    Font* face = SystemEngine::system->graphics.LoadFont(dataFolder + "/" + text.fontPath);
    if (!face) throw std::runtime_error("cannot measure lettering with " + text.fontPath);
    text.font = face;
}

std::string Wrap(Text& text, const std::string& words, float width)
{
    // Widths are compared in world units, after the Text's transform.
    auto fits = [&](const std::string& line) { return DrawnRect(text, line).Width() <= width; };
    std::string wrapped;
    std::size_t start = 0;
    // The `<=` lets an empty input, or one ending in '\n', still produce its last empty paragraph;
    // for "a\n" the result is "a\n". The break further down ends the loop.
    while (start <= words.size()) {
        std::size_t end = words.find('\n', start);
        if (end == std::string::npos) end = words.size();
        const std::string paragraph = words.substr(start, end - start);
        std::string line;
        std::size_t at = 0;
        while (at < paragraph.size()) {
            std::size_t next = paragraph.find(' ', at);
            if (next == std::string::npos) next = paragraph.size();
            const std::string word = paragraph.substr(at, next - at);
            // Skipping past the space means that runs of spaces yield empty words, which are
            // dropped, so they collapse to one space.
            at = next + 1;
            if (word.empty()) continue;
            // A word cannot be split, so a word wider than the limit throws; Fit and Balanced
            // catch this.
            if (!fits(word))
                throw std::runtime_error("the word \"" + word + "\" of \"" + words + "\" is wider than its panel");
            if (line.empty()) line = word;
            else if (fits(line + " " + word)) line += " " + word;
            else {
                wrapped += line + "\n";
                line = word;
            }
        }
        wrapped += line;
        if (end == words.size()) break;
        wrapped += "\n";
        start = end + 1;
    }
    return wrapped;
}

namespace {

// A free-standing text lettered as `lettering`, measured in the panel's own space.
class Measure {
public:
    Measure(const Lettering& lettering, const std::string& dataFolder) : lettering(lettering)
    {
        text.fontPath = lettering.font;
        text.fontSize = lettering.size;
        text.hAlignment = lettering.hAlign;
        text.vAlignment = lettering.vAlign;
        UseFont(text, dataFolder);
    }
    Rect Local(const std::string& words)
    {
        Rect rect = DrawnRect(text, words);
        // An empty result stays empty; otherwise its zeroed fields would be moved to `at`.
        if (rect.empty) return rect;
        const Vector2 s = lettering.scale, at = lettering.at;
        // Scales first, then offsets, turning the text's own units into panel units.
        return {rect.left * s.x + at.x, rect.right * s.x + at.x, rect.bottom * s.y + at.y, rect.top * s.y + at.y,
                false};
    }
    // The width of `words` in the panel's space for a wrap in the text's own units.
    float Scale() const { return lettering.scale.x; }
    Text text;

private:
    Lettering lettering;
};

// Text with no '\n' counts as one line, including "".
int Lines(const std::string& words) { return 1 + static_cast<int>(std::count(words.begin(), words.end(), '\n')); }

// `fitted` (the words wrapped at `width`) wrapped again at the narrowest width that
// keeps as many lines and still fits: lines of even length rather than a long one and a
// lone word.
std::string Balanced(Measure& measure, const std::string& words, const std::function<Rect(int lines)>& area,
                     float width, const std::string& fitted)
{
    const int lines = Lines(fitted);
    if (lines == 1) return fitted;
    std::string best = fitted;
    // Binary search on width; after 16 halvings the range is width/65536 wide.
    float low = 0.0f, high = width;
    for (int step = 0; step < 16; ++step) {
        const float middle = (low + high) / 2.0f;
        std::string wrapped;
        try {
            wrapped = Wrap(measure.text, words, middle);
        } catch (const std::exception&) {
            low = middle;
            continue;
        }
        // A narrower width may add lines or move centred lines past an edge, so both checks are
        // needed before a width is accepted.
        if (Lines(wrapped) == lines && measure.Local(wrapped).Inside(area(lines))) {
            best = wrapped;
            high = middle;
        } else {
            low = middle;
        }
    }
    return best;
}

} // namespace

Rect LetteredRect(const Lettering& lettering, const std::string& words, const std::string& dataFolder)
{
    Measure measure(lettering, dataFolder);
    return measure.Local(words);
}

std::string Fit(const Lettering& lettering, const std::string& words, const std::function<Rect(int lines)>& area,
                const std::string& dataFolder)
{
    Measure measure(lettering, dataFolder);
    // The widest area a line may take, in the text's own units.
    float width = area(1).Width() / measure.Scale();
    std::string last;
    for (int attempt = 0; attempt < 40; ++attempt) {
        std::string wrapped;
        try {
            wrapped = Wrap(measure.text, words, width);
        } catch (const std::exception&) {
            // Width only shrinks, so once a word is too wide, every later try would fail too.
            break;
        }
        const Rect drawn = measure.Local(wrapped);
        // The area is asked for by line count, since a panel may grow with its lines.
        const Rect room = area(Lines(wrapped));
        if (drawn.Inside(room)) return Balanced(measure, words, area, width, wrapped);
        last = wrapped + " drawn at " + drawn.ToString() + " in " + room.ToString();
        // The 40th try wraps at 0.97^39, about 0.30 of the first width.
        width *= 0.97f;
    }
    // `last` describes the final failed try; it is empty when the first Wrap threw.
    throw std::runtime_error("\"" + words + "\" does not fit its panel" + (last.empty() ? "" : ": " + last));
}

} // namespace Content
