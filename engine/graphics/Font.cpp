#include "graphics/Font.h"

#include "reflection/Serialiser.h"

LUMORA_OBJECT_IMPL(Font)

// A font is made from its file only: documents store the path, never the glyphs.
void Font::Serialise(Serialisation::Serialiser&) {}

void Font::InitReflection(Reflection::Type&) {}

const Glyph& Font::GetGlyph(char code) const
{
    static const Glyph empty{};
    auto found = characters.find(code);
    return found == characters.end() ? empty : found->second;
}

const Font::AtlasCell* Font::GetAtlasCell(char code) const
{
    if (atlasTexture == 0 || code < 0) return nullptr;
    const AtlasCell& cell = atlas[static_cast<unsigned char>(code)];
    if (cell.textureID == 0) return nullptr;
    auto found = characters.find(code);
    if (found == characters.end() || found->second.textureID != cell.textureID) return nullptr;
    return &cell;
}
