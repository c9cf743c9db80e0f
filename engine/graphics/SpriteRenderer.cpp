/*
 * Implements a renderer that draws one sprite on the unit quad. It cuts the quad's texture
 * coordinates down to one cell of the sprite's grid and lets an animation choose the cell. Each
 * update advances the animation, then either hands the sprite to the engine's batch or draws it
 * alone, with its size, colour, flip and cell offset as uniforms. The editor keeps its own flip
 * flags and sprite choice, which EditorUpdate copies back into the drawn state.
 */
#include "graphics/SpriteRenderer.h"

#include "core/SystemEngine.h"
#include "graphics/Asset.h"
#include "graphics/GraphicEngine.h"
#include "graphics/GraphicsBackendInternal.h"
#include "reflection/Serialiser.h"
#include "scene/GameObject.h"

#include "GLInternal.h"

#include <stdexcept>

LUMORA_OBJECT_IMPL(SpriteRenderer)

namespace {
GraphicEngine& Graphics()
{
    SystemEngine* engine = SystemEngine::system;
    if (!engine) throw std::runtime_error("SpriteRenderer: the engine is not running");
    return engine->graphics;
}
} // namespace

SpriteRenderer::SpriteRenderer() = default;

SpriteRenderer::SpriteRenderer(const SpriteRenderer& other)
    : Renderer(other), spritePath(other.spritePath), visibility(other.visibility), sprite(other.sprite),
      color(other.color), isFlip{other.isFlip[0], other.isFlip[1]}, animation(other.animation),
      editorFlipX(other.editorFlipX), editorFlipY(other.editorFlipY)
{
}

SpriteRenderer& SpriteRenderer::operator=(const SpriteRenderer& other)
{
    if (this == &other) return *this;
    Renderer::operator=(other);
    spritePath = other.spritePath;
    visibility = other.visibility;
    sprite = other.sprite;
    color = other.color;
    isFlip[0] = other.isFlip[0];
    isFlip[1] = other.isFlip[1];
    animation = other.animation;
    editorFlipX = other.editorFlipX;
    editorFlipY = other.editorFlipY;
    return *this;
}

SpriteRenderer::~SpriteRenderer() = default;

void SpriteRenderer::Serialise(Serialisation::Serialiser& serialiser)
{
    Component::Serialise(serialiser);
    serialiser.Element("Visibility", visibility);
    serialiser.Element("SpritePath", spritePath);
    serialiser.Element("Color", color);
    serialiser.Element("IsFlip", isFlip);
    serialiser.Element("Animation", animation);
    // After a load, the editor's flip flags take the loaded values; otherwise the next
    // EditorUpdate would overwrite isFlip with stale editor flags.
    if (!serialiser.IsSerialising()) {
        editorFlipX = isFlip[0];
        editorFlipY = isFlip[1];
    }
}

void SpriteRenderer::InitReflection(Reflection::Type& type)
{
    type.AddMember<bool>("Visibility", LUMORA_OFFSET(SpriteRenderer, visibility));
    type.AddMember<Sprite*>("Sprite", LUMORA_OFFSET(SpriteRenderer, sprite));
    type.AddMember<Color>("Color", LUMORA_OFFSET(SpriteRenderer, color));
    type.AddMember<bool>("Is Flip X", LUMORA_OFFSET(SpriteRenderer, editorFlipX));
    type.AddMember<bool>("Is Flip Y", LUMORA_OFFSET(SpriteRenderer, editorFlipY));
    type.AddMember<Animation>("Animation", LUMORA_OFFSET(SpriteRenderer, animation));
}

void SpriteRenderer::SetSprite(const std::string& path)
{
    sprite = Graphics().LoadSprite(path);
    spritePath = path;
}

Vector2 SpriteRenderer::GetTexturePosition() const
{
    const Vector2& offset = animation.uvOffset;
    const Vector2& frame = animation.frameSize;
    // A flip mirrors the cell's start across the texture: an offset of 0.25 and a frame width of
    // 0.25, flipped in x, give 1 - 0.25 - 0.25 = 0.5.
    return Vector2(isFlip[0] ? 1.0f - offset.x - frame.x : offset.x, isFlip[1] ? 1.0f - offset.y - frame.y : offset.y);
}

void SpriteRenderer::LinkAnimation()
{
    animation.owner = this;
    // Without a sprite, the grid is a single cell.
    animation.rows = sprite ? sprite->GetRows() : 1u;
    animation.columns = sprite ? sprite->GetColumns() : 1u;
}

void SpriteRenderer::CutCoordinates()
{
    // Zero counts are held to 1 so the divisions stay defined.
    const float columns = static_cast<float>(animation.columns == 0 ? 1u : animation.columns);
    const float rows = static_cast<float>(animation.rows == 0 ? 1u : animation.rows);
    // Divides in place, so it must run on a fresh copy of the quad; both callers copy the mesh
    // first. With 4 columns, a u of 1 becomes 0.25.
    for (std::size_t i = 0; i + 1 < mesh.uvs.size(); i += 2) {
        mesh.uvs[i] /= columns;
        mesh.uvs[i + 1] /= rows;
    }
}

void SpriteRenderer::RendererAwake()
{
    GraphicEngine& engine = Graphics();
    mesh = engine.meshes.at(0);
    sprite = engine.textures.empty() ? nullptr : engine.textures[0];
    shader = engine.shaders.empty() ? nullptr : engine.shaders[0];
    sprite = engine.LoadSprite(spritePath);
    LinkAnimation();
    animation.AnimationAwake();
    CutCoordinates();
    animation.AnimationAwake();
}

void SpriteRenderer::RendererUpdate()
{
    GraphicEngine& engine = Graphics();
    // The animation advances even while the sprite is hidden.
    animation.AnimationUpdate(Time::GetTime().timeScale);
    if (!visibility) return;
    // A sprite the engine accepts into its batch is drawn with the batch, not here.
    if (engine.QueueSprite(*this)) return;

    Start();
    if (GraphicsInternal::Backend* backend = engine.backend.get()) {
        GraphicsInternal::ProgramInfo& info = backend->Program(shader ? shader->GetShaderID() : 0);
        const Vector2 size = sprite ? sprite->GetSize() : Vector2(0.0f, 0.0f);
        // Replaces Start's vertexScale with the sprite's size, so the unit quad takes the sprite's
        // width and height, with z flattened to 0.
        glUniform3f(info.vertexScale, size.x, size.y, 0.0f);
        glUniform4i(info.setColor, color.r, color.g, color.b, color.a);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, sprite ? sprite->GetTextureID() : 0);
        glUniform1i(info.setTexture, 0);
        glUniform2i(info.isFlip, isFlip[0] ? 1 : 0, isFlip[1] ? 1 : 0);
        const Vector2 frame = GetTexturePosition();
        glUniform2f(info.texturePos, frame.x, frame.y);
    }
    Draw();
}

Vector3 SpriteRenderer::GetBoundingBoxSize()
{
    if (!sprite) return Vector3(0.0f, 0.0f, 0.0f);
    const Vector2& size = sprite->GetSize();
    return Vector3(size.x, size.y, 0.0f);
}

void SpriteRenderer::EditorUpdate()
{
    GraphicEngine& engine = Graphics();
    // A fresh copy of the quad is taken before cutting, because CutCoordinates divides the lists
    // in place.
    mesh = engine.meshes.at(0);
    if (sprite) spritePath = sprite->GetFilePath();
    LinkAnimation();
    isFlip[0] = editorFlipX;
    isFlip[1] = editorFlipY;
    CutCoordinates();
}
