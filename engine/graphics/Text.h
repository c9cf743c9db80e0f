#pragma once

#include "graphics/Renderer.h"
#include "reflection/Enum.h"
#include "scene/Color.h"

#include <string>
#include <vector>

class Font;
struct Glyph;

// Draws a string in the world, one textured quad per character with the font program.
// Lines are separated by line feeds; each line advances a pen by the glyph advances,
// lines step down by one line height (fontSize / 100 world units), and the horizontal
// and vertical alignments shift the block relative to the object's origin. fontSize
// scales every glyph metric (100: one raster pixel is 0.01 units); the transform scales
// and turns the result further. Layout is worked out afresh on every draw.
class LUMORA_API Text : public Renderer {
    LUMORA_OBJECT(Text, "Text")

public:
    LUMORA_ENUM(H_Alignment, "LEFT, CENTER, RIGHT");
    LUMORA_ENUM(V_Alignment, "TOP, MIDDLE, BOTTOM");
    enum : unsigned int { LEFT = 0, CENTER = 1, RIGHT = 2 };
    enum : unsigned int { TOP = 0, MIDDLE = 1, BOTTOM = 2 };

    // Where the draw puts one character (line feeds have none): the centre of its quad
    // in the object's own space and the quad's size, in world units before the
    // transform, with the glyph it shows.
    struct Placement {
        char code = 0;
        float x = 0.0f;
        float y = 0.0f;
        float width = 0.0f;
        float height = 0.0f;
        const Glyph* glyph = nullptr;
    };

    Text();
    Text(const Text& other);
    Text& operator=(const Text& other) = default;
    ~Text() override;

    // The characters as the next draw places them (empty without a font).
    std::vector<Placement> GetLayout() const;
    Font* GetFont() const { return font; }
    const std::string& GetFontPath() const { return fontPath; }

    // When false nothing is drawn.
    bool visibility = true;
    // One byte per character; a line feed starts a new line.
    std::string text;
    // Glyph metrics are multiplied by fontSize / 100.
    int fontSize = 100;
    // The font file, loaded when the text awakes.
    std::string fontPath = "LumoraLib/VTC Letterer Pro Regular.ttf";
    // The loaded font (shared, from the engine's font cache).
    Font* font = nullptr;
    Color color{0xFFFFFFFFu};
    H_Alignment hAlignment;
    V_Alignment vAlignment;

protected:
    // Quad, font program and font (the engine's default font when fontPath gives none).
    void RendererAwake() override;
    // Lays out and draws the string.
    void RendererUpdate() override;
    // An estimate of the drawn extent from the character count and the size.
    Vector3 GetBoundingBoxSize() override;

private:
    // Keeps fontPath the path of the font chosen in the editor.
    void EditorUpdate() override;

    struct Line {
        float measure = 0.0f;
        int index = 0;
    };
    // The two layout passes: measures the lines into `lines`, then calls
    // visit(code, glyph, x, y, width, height) for every character in order, line
    // feeds included (with zero placement).
    template <class Visit> void LayOut(std::vector<Line>& lines, Visit&& visit) const;

    // Every glyph metric is in pixels of this raster height.
    static constexpr float loadSize = 100.0f;
};
