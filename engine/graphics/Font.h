#pragma once

#include "graphics/Asset.h"

#include <array>
#include <map>
#include <string>

// One character of a font as GraphicEngine::LoadFont rasterises it at a pixel height
// of 100: the bitmap's texture (coverage in the red channel) and its metrics in pixels.
struct LUMORA_API Glyph {
    // OpenGL texture holding the bitmap in the red channel.
    unsigned int textureID = 0;
    // Bitmap width and height in pixels.
    int width = 0;
    int rows = 0;
    // From the pen position to the bitmap's left edge, and from the baseline up to its
    // top edge, in pixels.
    int bearingLeft = 0;
    int bearingTop = 0;
    // Horizontal pen advance in 1/64 pixel (26.6 fixed point).
    unsigned int advance = 0;
};

// The glyphs of one font file, for the character codes 0 to 127. Fonts come only from
// GraphicEngine::LoadFont, which caches them by path; copies share the glyph textures.
//
// Besides one texture per glyph the engine packs every glyph of the font into one
// atlas texture, so that consecutive characters of a text can be drawn together; each
// glyph's cell repeats the bitmap's edge texels around it, so sampling inside the cell
// gives what the glyph's own clamped texture gives.
class LUMORA_API Font : public Asset {
    LUMORA_OBJECT(Font, "Font")

public:
    // Where one glyph lies in the atlas (texture coordinates of the bitmap's corners),
    // and the glyph texture it was copied from.
    struct AtlasCell {
        float u0 = 0.0f, v0 = 0.0f, u1 = 0.0f, v1 = 0.0f;
        unsigned int textureID = 0;
    };

    Font() = default;
    explicit Font(std::string filePath) : Asset(std::move(filePath)) {}
    Font(const Font&) = default;
    Font(Font&&) noexcept = default;
    Font& operator=(const Font&) = default;
    Font& operator=(Font&&) noexcept = default;
    // Releases the glyph records; the textures belong to the graphic engine.
    virtual ~Font() = default;

    // The glyph of a character code. A code the font holds no glyph for (a byte above
    // 127, read as a negative char) gives an all-zero glyph, which draws nothing and
    // advances nothing; the font itself is left unchanged, so it can be shared and read
    // by any number of texts.
    const Glyph& GetGlyph(char code) const;

    // The atlas texture (0 when the font has none: no OpenGL context, or the atlas
    // could not be made).
    unsigned int GetAtlasTexture() const { return atlasTexture; }
    // The atlas cell of a character code, or null when the code has none, or when its
    // glyph is no longer the one the atlas was made from.
    const AtlasCell* GetAtlasCell(char code) const;

    // The glyphs by character code.
    std::map<char, Glyph> characters;

private:
    unsigned int atlasTexture = 0;
    std::array<AtlasCell, 128> atlas{};

    friend class GraphicEngine;
};
