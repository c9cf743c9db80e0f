#pragma once

#include "core/AssetLoader.h"
#include "core/Export.h"
#include "graphics/Mesh.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <list>
#include <map>
#include <set>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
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
struct SpriteRecord;
} // namespace GraphicsInternal

// The rendering system owned by the SystemEngine: the unit meshes, the default
// texture, the three shader programs and the default font every renderer shares, the
// caches of loaded textures, shaders and fonts (keyed by the FNV-1a hash of the path,
// SystemEngine::Hash), the camera registry, and the frame's drawing of the loaded
// levels through every camera.
//
// Drawing is immediate and in scene order: for each camera, each loaded level is
// walked depth first in hierarchy order and every renderer in view draws itself, so
// the hierarchy order is the layering. Sprite draws of the sprite program and the
// characters of texts (from their font's atlas texture, with the font program) are
// gathered while a camera pass runs: their values go to the GPU in one upload, and one
// draw call covers each run of consecutive quads with the same program and texture.
// Anything else that draws (or the end of the pass) draws what was gathered first. The
// order, drawCount (one per renderer draw, one per character of a text) and the
// RendererUpdate calls are those of one draw call per sprite or character (set
// `batching` to false for that); gathered sprites give the same picture to the bit,
// gathered characters within two levels of a channel (the atlas is sampled at other
// coordinates than the glyph's own texture).
//
// Threads: the loading functions may be called from tasks (an asynchronous additive
// load awakens its renderers on a worker thread). The caches are locked, and OpenGL
// objects are only ever made on the thread that owns the context: a load on another
// thread decodes the file there and leaves the upload (texture, font atlas, shader
// program) for the context's thread, which runs it before it draws the next camera
// pass; the asset object (its size, grid, glyph metrics) is complete at once, its
// OpenGL name follows with the upload.
//
// Images and fonts are decoded by the engine's asset loader (SystemEngine::assets),
// mostly on its worker threads, ahead of the loads that ask for them; the textures of
// images a level change frees are deleted, their Sprite objects stay in the cache (so
// every pointer to them stays valid) and are filled again by the next load of the
// path.
//
// Without a current OpenGL context (a SystemEngine made without a window) the engine
// creates no OpenGL objects: textures come back as Sprite objects with texture 0 (size
// read from the image header), shaders as Shader objects with program 0, fonts with
// their glyph metrics and texture 0, and Render runs the camera passes and
// RendererUpdate calls (so animations advance as they would on screen) without drawing
// anything.
class LUMORA_API GraphicEngine : public AssetCache {
public:
    explicit GraphicEngine(AssetLoader& loader);
    ~GraphicEngine() override;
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
    // A shader object of its own that uses a cached program (a material's): it gets
    // the program's name now, or, when the program is still to be built for a task,
    // as soon as the context's thread has built it. Any thread.
    void ShareProgram(Shader& user, const Shader& program);
    // The same for a copy of such an object: it uses the program the original uses.
    void ShareProgramOf(Shader& copy, const Shader& original);
    // Forgets a shader object that is going away. Any thread.
    void StopSharingProgram(const Shader* user);
    // The font at path with its glyph textures (codes 0 to 127 rasterised at a pixel
    // height of 100), loaded once and shared. A missing or unreadable font file gives
    // null (and is not cached).
    Font* LoadFont(const std::string& path);

    // The asset loader's side (AssetCache): images and fonts decoded on any thread,
    // adopted into the caches, image textures freed.
    std::unique_ptr<DecodedAsset> Decode(AssetKind kind, const std::string& path) override;
    bool Adopt(AssetKind kind, const std::string& path, DecodedAsset& decoded,
               const std::chrono::steady_clock::time_point* deadline) override;
    void Release(AssetKind kind, const std::string& path) override;

    // True when the engine draws with OpenGL (a context was current at construction).
    bool HasContext() const { return backend != nullptr; }
    // True on the thread that owns the OpenGL context (on any thread without one).
    bool OnContextThread() const { return !backend || std::this_thread::get_id() == contextThread; }
    // Context thread: runs the uploads that loads on other threads left (the frame runs
    // them before it draws).
    void RunPendingUploads();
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
    // Files (fonts, images) whose failure to decode was reported: each is reported once,
    // though a later load tries the file again.
    bool FirstFailure(const std::string& path) const;
    mutable std::mutex failuresMutex;
    mutable std::set<unsigned int> failuresReported;
    Font* defaultFont = nullptr;
    // Renderer draws of the current frame.
    int drawCount = 0;
    // Gather sprite and character draws (one draw call per run of one program and
    // texture).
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
    struct DecodedImage;
    struct DecodedFont;
    std::unique_ptr<DecodedImage> DecodeImage(const std::string& path) const;
    std::unique_ptr<DecodedFont> DecodeFont(const std::string& path) const;
    // Uploads the image (within the deadline, when there is one; false until done) and
    // enters its sprite in the cache.
    bool AdoptImage(const std::string& path, DecodedImage& image,
                    const std::chrono::steady_clock::time_point* deadline);
    void AdoptFont(const std::string& path, DecodedFont& font);
    // Enters a decoded sprite in the texture cache with its texture; a sprite already
    // there for the path (freed earlier) takes the new one's values and stays the one.
    Sprite* InstallSprite(const std::string& path, Sprite* sprite, unsigned int texture);
    void ReleaseAll();
    void DrawCamera(Camera& camera);
    // A sprite renderer's draw gathered into the current batch; false when it has to
    // be drawn on its own.
    bool QueueSprite(SpriteRenderer& renderer);
    Sprite* MakeDefaultTexture();
    // Builds the batched twins of the sprite and font programs (Default.vs with
    // LUMORA_BATCHED defined, with Sprite.fs and Font.fs).
    void MakeBatchPrograms();
    // The record of one character gathered into the pending batch, drawn with the
    // batched twin of the font program and the texture (the font's atlas), or null when
    // characters are not gathered (no context, batching off, a shader other than the
    // font program or of a kind of the game's, or no batched twin).
    GraphicsInternal::SpriteRecord* QueueCharacter(Shader* shader, unsigned int texture);

    // OpenGL work for the context's thread (runs at once when called on it).
    void OnContext(std::function<void()> work);

    AssetLoader& loader;
    std::unique_ptr<GraphicsInternal::Backend> backend;
    std::thread::id contextThread;
    // Guards the three caches (held for a whole load, so one file is loaded once).
    std::mutex cacheMutex;
    std::mutex pendingMutex;
    std::vector<std::function<void()>> pendingUploads;
    std::atomic<bool> uploadsPending{false};
    // Shader objects waiting for the program they use to be built (guarded by
    // cacheMutex): user -> program.
    std::map<Shader*, const Shader*> programUsers;
    // The default texture when it is not a cached file.
    Sprite* builtInDefault = nullptr;
    int drawCallCount = 0;

    friend class Renderer;
    friend class SpriteRenderer;
    friend class Text;
    friend class ParticleEffect;
    friend class UIButton;
};
