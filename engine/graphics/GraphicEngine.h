#pragma once

#include "core/Export.h"
#include "graphics/Mesh.h"

#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

class Camera;
class Font;
class InputEngine;
class ParticleEffect;
class Shader;
class Sprite;
class SpriteRenderer;
class Renderer;
class Text;
class UIButton;

namespace GraphicsInternal {
class Backend;
struct SpriteInstance;
}

// The rendering system owned by the SystemEngine: the unit meshes, the default
// texture, the three shader programs and the default font every renderer shares, the
// caches of loaded textures, shaders and fonts (keyed by the FNV-1a hash of the path,
// SystemEngine::Hash), the camera registry, and the frame's drawing of the loaded
// levels through every camera.
//
// Drawing is immediate and in scene order: for each camera, each loaded level is
// walked depth first in hierarchy order and every renderer in view draws itself, so
// the hierarchy order is the layering. Consecutive sprite draws that share a program,
// a texture and a camera are gathered into one instanced draw call; the picture, the
// order, drawCount (one per renderer draw) and the RendererUpdate calls are the same as
// with one call per sprite (set `batching` to false for that). Consecutive characters
// of a text are gathered the same way, from their font's atlas texture.
//
// Without a current OpenGL context (a SystemEngine made without a window) the engine
// creates no OpenGL objects: textures come back as Sprite objects with texture 0 (size
// read from the image header), shaders as Shader objects with program 0, fonts with
// their glyph metrics and texture 0, and Render runs the camera passes and
// RendererUpdate calls (so animations advance as they would on screen) without drawing
// anything.
class LUMORA_API GraphicEngine {
public:
    GraphicEngine();
    ~GraphicEngine();
    GraphicEngine(const GraphicEngine&) = delete;
    GraphicEngine& operator=(const GraphicEngine&) = delete;

    // The rendering frame (Render).
    void Update();
    // Hit-tests the input system's UI buttons against the mouse for every camera.
    void UpdateButtons(InputEngine& input);
    // One frame of drawing: clear, then every registered camera in order.
    void Render();

    // The texture at path, loaded once and shared. "" gives the default white texture;
    // a missing or unreadable image is logged ("Texture File not found: " + path) and
    // gives the default texture, without being cached.
    Sprite* LoadSprite(const std::string& path);
    // The program built from the two files, built once and shared. Throws "Shader File
    // Not Found: ", "Compile Vertex Fail: ", "Compile Fragment Fail: " or "Link Shader
    // Fail: " with the path.
    Shader* LoadShader(const std::string& vertexPath, const std::string& fragmentPath);
    // The font at path with its glyph textures (codes 0 to 127 rasterised at a pixel
    // height of 100), loaded once and shared. A missing or unreadable font file gives
    // null (and is not cached).
    Font* LoadFont(const std::string& path);

    // True when the engine draws with OpenGL (a context was current at construction).
    bool HasContext() const { return backend != nullptr; }
    // Draws the sprites gathered so far. Renderers that issue OpenGL draws of their own
    // outside Renderer::Start call this first, to keep the layering.
    void FlushBatch();
    // OpenGL draw calls issued by the last Render (drawCount counts renderer draws).
    int GetDrawCallCount() const { return drawCallCount; }

    // The built-in meshes: a QuadMesh, a CubeMesh, a SpriteMesh.
    std::vector<Mesh> meshes;
    // Built-in textures: [0] the default white texture.
    std::vector<Sprite*> textures;
    // Built-in programs: [0] sprite, [1] font, [2] particle.
    std::vector<Shader*> shaders;
    std::list<Camera*> cameras;
    std::map<unsigned int, Shader*> shaderCache;
    std::map<unsigned int, Sprite*> textureCache;
    std::map<unsigned int, Font*> fontCache;
    Font* defaultFont = nullptr;
    // Renderer draws of the current frame.
    int drawCount = 0;
    // Gather consecutive sprite draws into instanced calls.
    bool batching = true;

    // The engine's own data files.
    static constexpr const char* DefaultTexturePath = "LumoraLib/DefaultWhite.png";
    static constexpr const char* DefaultVertexPath = "LumoraLib/Default.vs";
    static constexpr const char* SpriteFragmentPath = "LumoraLib/Sprite.fs";
    static constexpr const char* FontFragmentPath = "LumoraLib/Font.fs";
    static constexpr const char* ParticleVertexPath = "LumoraLib/Particle.vs";
    static constexpr const char* DefaultFontPath = "LumoraLib/arial.ttf";
    static constexpr const char* LetteringFontPath = "LumoraLib/VTC Letterer Pro Regular.ttf";

private:
    void Release();
    void DrawCamera(Camera& camera);
    // A sprite renderer's draw gathered into the current batch; false when it has to
    // be drawn on its own.
    bool QueueSprite(SpriteRenderer& renderer);
    Sprite* MakeDefaultTexture();
    // The instance of one quad gathered into the pending batch of (shader's program,
    // texture), or null when such draws are not gathered (no context, batching off, a
    // shader kind of the game's, or a program without the instanced inputs).
    GraphicsInternal::SpriteInstance* QueueQuad(Shader* shader, unsigned int texture);

    std::unique_ptr<GraphicsInternal::Backend> backend;
    // The default texture when it is not a cached file.
    Sprite* builtInDefault = nullptr;
    int drawCallCount = 0;

    friend class Renderer;
    friend class SpriteRenderer;
    friend class Text;
    friend class ParticleEffect;
    friend class UIButton;
};
