/*
 * Lays out and draws a Text component's string. LayOut makes two passes over the bytes: it
 * measures each line into Line records, then walks the bytes again and gives a visitor each
 * character's centre and size. GetLayout collects those placements. RendererUpdate turns each
 * placement into either a record queued on the engine's character batch, cut from the font atlas,
 * or a draw of its own with the glyph's texture. RendererAwake supplies the quad, the program and
 * the font; until a font is set, LayOut yields no lines and nothing is drawn.
 */
#include "graphics/Text.h"

#include "core/SystemEngine.h"
#include "graphics/Font.h"
#include "graphics/GraphicEngine.h"
#include "graphics/GraphicsBackendInternal.h"
#include "reflection/Serialiser.h"
#include "scene/GameObject.h"
#include "scene/Transform.h"

#include "GLInternal.h"
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>

LUMORA_OBJECT_IMPL(Text)

namespace {

// Every use goes through the running engine; when there is none the call throws rather than
// dereferencing a null pointer.
GraphicEngine& Graphics()
{
    SystemEngine* engine = SystemEngine::system;
    if (!engine) throw std::runtime_error("Text: the engine is not running");
    return engine->graphics;
}

// The byte value that ends a line; both layout passes test each character against it.
constexpr char kLineFeed = 10;

} // namespace

Text::Text() = default;

Text::Text(const Text& other)
    : Renderer(other), visibility(other.visibility), text(other.text), fontSize(other.fontSize),
      fontPath(other.fontPath), font(other.font), color(other.color), hAlignment(other.hAlignment),
      vAlignment(other.vAlignment)
{
}

Text::~Text() = default;

void Text::Serialise(Serialisation::Serialiser& serialiser)
{
    Component::Serialise(serialiser);
    serialiser.Element("Text", text);
    serialiser.Element("Font Path", fontPath);
    serialiser.Element("Size", fontSize);
    serialiser.Element("Visibility", visibility);
    serialiser.Element("Color", color);
    serialiser.Element("H. Alignment", hAlignment);
    // Stored documents carry this element with a lower-case "v".
    serialiser.Element("v. Alignment", vAlignment);
}

void Text::InitReflection(Reflection::Type& type)
{
    type.AddMember<std::string>("Text", LUMORA_OFFSET(Text, text));
    // Reflection registers the loaded Font pointer while Serialise stores fontPath; EditorUpdate
    // keeps the two in step.
    type.AddMember<Font*>("Font", LUMORA_OFFSET(Text, font));
    type.AddMember<int>("Size", LUMORA_OFFSET(Text, fontSize));
    type.AddMember<bool>("Visibility", LUMORA_OFFSET(Text, visibility));
    type.AddMember<Color>("Color", LUMORA_OFFSET(Text, color));
    type.AddMember<H_Alignment>("H. Alignment", LUMORA_OFFSET(Text, hAlignment));
    type.AddMember<V_Alignment>("V. Alignment", LUMORA_OFFSET(Text, vAlignment));
}

void Text::RendererAwake()
{
    GraphicEngine& engine = Graphics();
    // at(0) throws when the engine has no meshes; program 1 is taken only when the engine holds at
    // least two, otherwise the shader stays null.
    mesh = engine.meshes.at(0);
    shader = engine.shaders.size() > 1 ? engine.shaders[1] : nullptr;
    // A path the font cache cannot load gives null, and the engine's default font is used instead.
    font = engine.LoadFont(fontPath);
    if (!font) font = engine.defaultFont;
}

void Text::EditorUpdate()
{
    // After a font is picked through the reflected Font member, the path that Serialise writes
    // follows it.
    if (font) fontPath = font->GetFilePath();
}

// Measuring pass, then drawing pass. Glyph metrics are whole pixels: the halved width
// and rows are integer halves (truncated), summed with the bearings in integers, and
// only then scaled to world units.
template <class Visit> void Text::LayOut(std::vector<Line>& lines, Visit&& visit) const
{
    // Clearing first lets the caller reuse its vector; with no font the visitor is never called.
    lines.clear();
    if (!font) return;
    // Scale from raster pixels to world units: fontSize 50 gives s = 0.5, so a 10-pixel glyph
    // spans 0.05 units.
    const float s = static_cast<float>(fontSize) / loadSize;
    // By the end of the first pass vShift is (line count - 1) * s - 0.5 * s: one line gives -0.5s,
    // three give 1.5s, and every y adds vFactor times it.
    float vShift = -0.5f * s;
    Line current;
    for (char c : text) {
        if (c == kLineFeed) {
            lines.push_back(current);
            // index numbers lines from 0, and each new line starts its measure again at zero.
            current.index += 1;
            vShift += s;
            current.measure = 0.0f;
            continue;
        }
        const Glyph& g = font->GetGlyph(c);
        // The measure sums bearings plus truncated half widths, not advances: bearingLeft 2 and
        // width 7 add (2 + 3) / 100 * s, which is 0.05 at s = 1.
        current.measure += static_cast<float>(g.bearingLeft + g.width / 2) / loadSize * s;
    }
    lines.push_back(current);

    // LEFT shifts by nothing, CENTER by one measure and RIGHT by two; TOP adds nothing, MIDDLE
    // half of vShift and BOTTOM all of it.
    const float hFactor = hAlignment.index == CENTER ? 1.0f : (hAlignment.index == RIGHT ? 2.0f : 0.0f);
    const float vFactor = vAlignment.index == MIDDLE ? 0.5f : (vAlignment.index == BOTTOM ? 1.0f : 0.0f);
    std::size_t line = 0;
    float penX = 0.0f;
    for (char c : text) {
        const Glyph& g = font->GetGlyph(c);
        if (c == kLineFeed) {
            // lines holds one entry more than there are line feeds in the same text, so the guard
            // keeps line on a valid entry.
            if (line + 1 < lines.size()) ++line;
            penX = 0.0f;
            // Line feeds still reach the visitor, with zero placement and size, so each visitor
            // filters them itself.
            visit(c, g, 0.0f, 0.0f, 0.0f, 0.0f);
            continue;
        }
        const Line& at = lines[line];
        // x is the quad's centre: the pen position plus the bearing plus half the truncated width,
        // moved left by the line's measure times hFactor.
        const float x = static_cast<float>(g.width / 2 + g.bearingLeft) / loadSize * s + penX - at.measure * hFactor;
        // y raises the centre by bearingTop less half the rows, steps down one s per line index,
        // then adds the vertical alignment shift.
        const float y = static_cast<float>(g.bearingTop - g.rows / 2) / loadSize * s -
                        static_cast<float>(at.index) * s + vFactor * vShift;
        // The advance is shifted right by 6 before it is scaled: an advance of 640 moves the pen
        // 10 pixels, which is 0.1 units at s = 1.
        penX += static_cast<float>(g.advance >> 6) / loadSize * s;
        visit(c, g, x, y, static_cast<float>(g.width) / loadSize * s, static_cast<float>(g.rows) / loadSize * s);
    }
}

std::vector<Text::Placement> Text::GetLayout() const
{
    std::vector<Placement> placements;
    std::vector<Line> lines;
    LayOut(lines, [&](char c, const Glyph& g, float x, float y, float width, float height) {
        // Line feeds are dropped; each placement keeps the address of the glyph that GetGlyph
        // returned.
        if (c != kLineFeed) placements.push_back({c, x, y, width, height, &g});
    });
    return placements;
}

void Text::RendererUpdate()
{
    // Hidden text and text without a font draw nothing, and no layout is done.
    if (!visibility || !font) return;
    GraphicEngine& engine = Graphics();
    GraphicsInternal::Backend* backend = engine.backend.get();
    // Without an object or a transform, the glyphs are placed around the world origin.
    const glm::mat4 model = gameObject && gameObject->transform
                                ? static_cast<glm::mat4>(gameObject->transform->GetModelMatrix())
                                : glm::mat4(1.0f);
    const unsigned int atlas = font->GetAtlasTexture();
    // Two channels are packed into each float for the batch record: r 255 and g 128 give 255 * 256
    // + 128 = 65408, a value a float holds exactly.
    const float colorRG = static_cast<float>(color.r * 256 + color.g);
    const float colorBA = static_cast<float>(color.b * 256 + color.a);

    // Drawing runs on the main thread only; the line list is reused from draw to draw.
    static std::vector<Line> lines;
    LayOut(lines, [&](char c, const Glyph& g, float x, float y, float width, float height) {
        if (c == kLineFeed) return;
        // Each glyph's offset is applied in the object's own space, so the transform scales and
        // turns it together with the text.
        const glm::mat4 placed = glm::translate(model, glm::vec3(x, y, 0.0f));

        if (backend && engine.batching && (g.width <= 0 || g.rows <= 0)) {
            // An empty quad (a space, a byte the font has no glyph for) shows nothing;
            // it still counts as the character's draw.
            if (shader) shader->ShaderUpdate();
            ++engine.drawCount;
            return;
        }
        // Gathered with the neighbouring quads, from the font's atlas: the record holds
        // what the character's own draw would set (rows 0-2 of its model matrix, its
        // size, its colour), with the glyph's atlas cell as the quad's coordinates.
        const Font::AtlasCell* cell = atlas != 0 ? font->GetAtlasCell(c) : nullptr;
        // Only a placement whose bottom row is (0, 0, 0, 1) fits, because the record keeps rows 0
        // to 2; any other matrix falls through to the separate draw.
        if (cell && placed[0][3] == 0.0f && placed[1][3] == 0.0f && placed[2][3] == 0.0f && placed[3][3] == 1.0f) {
            // A null record from QueueCharacter also falls back to the separate draw below.
            if (GraphicsInternal::SpriteRecord* record = engine.QueueCharacter(shader, atlas)) {
                shader->ShaderUpdate();
                // glm indexes column first, so rows[row * 4 + k] = placed[k][row] stores the
                // matrix row by row.
                for (int row = 0; row < 3; ++row) {
                    record->rows[row * 4 + 0] = placed[0][row];
                    record->rows[row * 4 + 1] = placed[1][row];
                    record->rows[row * 4 + 2] = placed[2][row];
                    record->rows[row * 4 + 3] = placed[3][row];
                }
                record->edges[0] = cell->u0;
                record->edges[1] = cell->v0;
                record->edges[2] = cell->u1;
                record->edges[3] = cell->v1;
                record->scale[0] = width;
                record->scale[1] = height;
                record->color[0] = colorRG;
                record->color[1] = colorBA;
                ++engine.drawCount;
                return;
            }
        }

        // One draw of its own, with the glyph's texture.
        Start();
        if (backend) {
            GraphicsInternal::ProgramInfo& info = backend->Program(shader ? shader->GetShaderID() : 0);
            glUniformMatrix4fv(info.model, 1, GL_FALSE, &placed[0][0]);
            glUniform3f(info.vertexScale, width, height, 0.0f);
            // The unbatched path passes the channels as integers, not as the packed floats.
            glUniform4i(info.setColor, color.r, color.g, color.b, color.a);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, g.textureID);
            glUniform1i(info.setTexture, 0);
            glUniform2i(info.isFlip, 0, 0);
            glUniform2f(info.texturePos, 0.0f, 0.0f);
        }
        Draw();
    });
}

Vector3 Text::GetBoundingBoxSize()
{
    // With no object or no transform, the extent is zero.
    if (!gameObject || !gameObject->transform) return Vector3(0.0f, 0.0f, 0.0f);
    const Transform& transform = *gameObject->transform;
    // This is an estimate, not a measurement: every byte, line feeds included, counts as half a
    // line height wide.
    const float size = static_cast<float>(fontSize) / 100.0f;
    const Vector3 u = transform.GetAxisX() * (static_cast<float>(text.size()) * 0.5f) * size;
    const Vector3 w = transform.GetAxisY() * size;
    // Taking max(|u - w|, |u + w|) on each axis gives |u| + |w|, the extent of the turned
    // rectangle: 10 bytes at fontSize 100, unturned and unscaled, give (5, 1, |axis Z's z|).
    return Vector3(std::max(std::fabs(u.x - w.x), std::fabs(u.x + w.x)),
                   std::max(std::fabs(u.y - w.y), std::fabs(u.y + w.y)), std::fabs(transform.GetAxisZ().z));
}
