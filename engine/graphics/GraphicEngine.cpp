#include "graphics/GraphicEngine.h"

#include "core/AssetLoader.h"
#include "core/Debug.h"
#include "core/SystemEngine.h"
#include "graphics/Asset.h"
#include "graphics/Camera.h"
#include "graphics/Font.h"
#include "graphics/GraphicsBackendInternal.h"
#include "graphics/Renderer.h"
#include "graphics/SpriteRenderer.h"
#include "graphics/Text.h"
#include "graphics/UIButton.h"
#include "platform/Platform.h"
#include "reflection/Document.h"
#include "scene/GameObject.h"
#include "scene/Level.h"
#include "scene/Transform.h"

#include "GLInternal.h"
#include <ft2build.h>
#include FT_FREETYPE_H
#include <glm/gtc/matrix_transform.hpp>
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <typeinfo>

using GraphicsInternal::Backend;
using GraphicsInternal::SpriteRecord;

namespace {

// A context is current and the entry points the engine draws with are loaded.
bool ContextIsCurrent()
{
    return Host::HasWindow() && Host::GetGLContext() != nullptr && glGenVertexArrays != nullptr &&
           glCreateProgram != nullptr && glDrawArraysInstanced != nullptr && glVertexAttribDivisor != nullptr &&
           glVertexAttribIPointer != nullptr && glGenerateMipmap != nullptr;
}

bool FileExists(const std::string& path)
{
    std::ifstream in(Host::PathFromUtf8(Serialisation::NativePath(path)), std::ios::binary);
    return static_cast<bool>(in);
}

std::string ReadWhole(std::ifstream& in)
{
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The asset object of a loaded file, from its description document: read when the
// document exists, otherwise a default object whose document is written at once. A
// document that names no class of the right kind (unregistered, or not a T) is
// logged and the defaults are used; the document is left as it is.
template <class T> T* DescribedAsset(const std::string& documentPath)
{
    if (!FileExists(documentPath)) {
        T* created = new T();
        Serialisation::WriteDocumentFile(documentPath, created);
        return created;
    }
    // One message for a description that gives no object, saying why.
    const std::string fallback = std::string("; the default ") + T::ReflectedTypeName + " is used";
    T* read = nullptr;
    try {
        const std::string text = Serialisation::ReadDocumentText(documentPath);
        // An empty text would make a writer, not a reader.
        if (text.empty()) throw Serialisation::DamagedDocument(documentPath, "the file is empty");
        Serialisation::Serialiser reader(text);
        reader.Element("Serialiser", read);
        if (reader.IsDamaged()) {
            reader.DiscardObjects();
            read = nullptr;
            throw Serialisation::DamagedDocument(documentPath, reader.GetDamage());
        }
        if (!read)
            Debug::LogError(std::string("Description ") + documentPath + " names no " + T::ReflectedTypeName +
                                " class" + fallback,
                            0);
    } catch (const std::exception& error) {
        delete read;
        read = nullptr;
        const auto* failure = dynamic_cast<const SystemFailure*>(&error);
        Debug::LogError(dynamic_cast<const Serialisation::DamagedDocument*>(&error)
                            ? std::string(error.what()) + fallback
                            : documentPath + ": " + error.what() + fallback,
                        failure ? failure->GetErrorNumber() : 0);
    }
    if (!read) read = new T();
    return read;
}

// The engine's own shader kinds set no uniforms in ShaderUpdate, so their draws can
// be gathered; a game's kind may, and is drawn on its own.
bool IsPlainShaderKind(const Shader& shader)
{
    const std::type_info& kind = typeid(shader);
    return kind == typeid(Shader) || kind == typeid(SpriteShader) || kind == typeid(FontShader);
}

// Compiles and links a program; throws "Compile Vertex Fail: ", "Compile Fragment
// Fail: " or "Link Shader Fail: " with the path.
GLuint BuildProgram(const std::string& vertexSource, const std::string& fragmentSource, const std::string& vertexPath,
                    const std::string& fragmentPath);

GLuint CompileStage(GLenum stage, const std::string& source, const std::string& failure)
{
    GLuint shader = glCreateShader(stage);
    const std::string adapted = Host::AdaptShaderSource(source, stage == GL_FRAGMENT_SHADER);
    const char* text = adapted.c_str();
    const GLint length = static_cast<GLint>(adapted.size());
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled == GL_TRUE) return shader;
    char log[1024] = {0};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    glDeleteShader(shader);
    Debug::LogError(failure + "\n" + log);
    throw std::runtime_error(failure);
}

GLuint BuildProgram(const std::string& vertexSource, const std::string& fragmentSource, const std::string& vertexPath,
                    const std::string& fragmentPath)
{
    GLuint vertex = CompileStage(GL_VERTEX_SHADER, vertexSource, "Compile Vertex Fail: " + vertexPath);
    GLuint fragment = 0;
    try {
        fragment = CompileStage(GL_FRAGMENT_SHADER, fragmentSource, "Compile Fragment Fail: " + fragmentPath);
    } catch (...) {
        glDeleteShader(vertex);
        throw;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        char log[1024] = {0};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        glDeleteProgram(program);
        Debug::LogError("Link Shader Fail: " + fragmentPath + "\n" + log);
        throw std::runtime_error("Link Shader Fail: " + fragmentPath);
    }
    return program;
}

// Pixels with one or two channels (grey, grey + alpha) as RGBA.
std::vector<unsigned char> ExpandToRGBA(const unsigned char* pixels, int width, int height, int channels)
{
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::vector<unsigned char> rgba(count * 4);
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char grey = pixels[i * static_cast<std::size_t>(channels)];
        rgba[i * 4 + 0] = grey;
        rgba[i * 4 + 1] = grey;
        rgba[i * 4 + 2] = grey;
        rgba[i * 4 + 3] = channels == 2 ? pixels[i * 2 + 1] : 255;
    }
    return rgba;
}

// Uploads rows [firstRow, firstRow + rows) of an image (tightly packed RGB or RGBA
// rows, the top row first) into `texture`, making the texture first when it is 0, with
// storage for the whole image. Returns the texture. The textures are sampled with
// GL_NEAREST, which reads only the base level: no mipmaps are made (they would cost a
// third more memory and never be read).
GLuint UploadTexture(GLuint texture, const unsigned char* pixels, int width, int height, GLenum format, int firstRow,
                     int rows)
{
    const bool whole = texture == 0 && firstRow == 0 && rows == height;
    if (texture == 0) {
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    } else {
        glBindTexture(GL_TEXTURE_2D, texture);
    }
    // Rows of three-channel images are not padded to four bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * (format == GL_RGB ? 3u : 4u);
    const GLint sized = format == GL_RGB ? GL_RGB8 : GL_RGBA8;
    if (whole) {
        glTexImage2D(GL_TEXTURE_2D, 0, sized, width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
    } else {
        if (firstRow == 0) glTexImage2D(GL_TEXTURE_2D, 0, sized, width, height, 0, format, GL_UNSIGNED_BYTE, nullptr);
        if (rows > 0)
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, firstRow, width, rows, format, GL_UNSIGNED_BYTE,
                            pixels + rowBytes * static_cast<std::size_t>(firstRow));
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

float Aspect(const Camera& camera)
{
    SystemEngine* engine = SystemEngine::system;
    Vector2 resolution = engine ? engine->config.Resolution : camera.resolution;
    if (!(resolution.x > 0.0f && resolution.y > 0.0f && std::isfinite(resolution.x) && std::isfinite(resolution.y)))
        resolution = camera.resolution;
    if (!(resolution.x > 0.0f && resolution.y > 0.0f)) return 1.0f;
    return resolution.x / resolution.y;
}

// One object of a level in depth-first order; `end` is the index just past its
// subtree.
struct Visit {
    GameObject* object;
    std::size_t end;
};

inline void Prefetch(const void* at);

// Appends the subtree below `parent` in depth-first order (caller holds
// SystemEngine::mutex). Each list of children is read first into `siblings` (a stack
// shared by the levels of the recursion), so that the children can be fetched ahead
// of the descent into each.
void Flatten(const GameObject& parent, std::vector<Visit>& order, std::vector<GameObject*>& siblings)
{
    const std::size_t first = siblings.size();
    for (GameObject* child : parent.GetChildrens())
        if (child && child != &parent) siblings.push_back(child);
    const std::size_t last = siblings.size();
    for (std::size_t k = first; k < last; ++k) {
        if (k + 4 < last) Prefetch(&siblings[k + 4]->GetChildrens());
        GameObject* child = siblings[k];
        const std::size_t at = order.size();
        order.push_back({child, 0});
        Flatten(*child, order, siblings);
        order[at].end = order.size();
    }
    siblings.resize(first);
}

// The walk is bound by memory latency (objects, renderers and transforms lie all over
// the heap): the objects a few steps ahead are fetched while the current one is drawn,
// first the object, then what it points to.
// (GCC drops __builtin_prefetch here as having no effect, so on x86 the instruction is
// written out; a prefetch never faults, whatever the address.)
inline void Prefetch(const void* at)
{
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(at)));
#else
    __builtin_prefetch(at);
#endif
}

template <class T> void PrefetchLines(const T* object, std::size_t bytes)
{
    const char* at = reinterpret_cast<const char*>(object);
    for (std::size_t offset = 0; offset < bytes; offset += 64) Prefetch(at + offset);
}

// The parts of the objects the walk reads: an object's activity and its renderer and
// transform pointers; a transform's world position and model matrix; all of a sprite
// renderer; the mesh lists and the animation states.
void PrefetchAhead(const std::vector<Visit>& order, std::size_t i)
{
    constexpr std::size_t kObjects = 8;
    constexpr std::size_t kParts = 4;
    constexpr std::size_t kLists = 2;
    if (i + kObjects < order.size()) {
        const GameObject* object = order[i + kObjects].object;
        Prefetch(&object->renderer);
        Prefetch(&object->transform);
        Prefetch(reinterpret_cast<const char*>(object) + sizeof(GameObject) - 1);
    }
    if (i + kParts < order.size()) {
        const GameObject* object = order[i + kParts].object;
        if (object->renderer) PrefetchLines(object->renderer, sizeof(SpriteRenderer));
        if (const Transform* transform = object->transform) {
            const char* at = reinterpret_cast<const char*>(transform);
            const char* matrix = reinterpret_cast<const char*>(&transform->GetModelMatrix());
            Prefetch(at + 64);
            for (std::size_t offset = 0; offset < sizeof(Matrix4); offset += 64) Prefetch(matrix + offset);
            Prefetch(matrix + sizeof(Matrix4) - 1);
        }
    }
    if (i + kLists < order.size()) {
        const GameObject* object = order[i + kLists].object;
        if (const Renderer* renderer = object->renderer) {
            Prefetch(renderer->GetMesh().vertices.data());
            Prefetch(renderer->GetMesh().uvs.data());
            if (typeid(*renderer) == typeid(SpriteRenderer))
                Prefetch(static_cast<const SpriteRenderer*>(renderer)->animation.GetStates().data());
        }
    }
}

// The pixel height every font is rasterised at, and the character codes rasterised.
constexpr int kFontPixelHeight = 100;
constexpr int kFontCodes = 128;

// A FreeType library and face, released together.
// Why FreeType refused a font file, in words.
std::string FontError(FT_Error error)
{
    switch (error) {
    case FT_Err_Cannot_Open_Resource:
        return "the file cannot be opened";
    case FT_Err_Unknown_File_Format:
    case FT_Err_Invalid_Stream_Operation: // read from memory: shorter than any font's header
        return "not a font file";
    case FT_Err_Invalid_File_Format:
        return "a damaged font file";
    case FT_Err_Invalid_Pixel_Size:
        return "the font has no size of " + std::to_string(kFontPixelHeight) + " pixels";
    case FT_Err_Out_Of_Memory:
        return "out of memory";
    default:
        break;
    }
    const char* text = FT_Error_String(error);
    return text ? std::string(text) : "FreeType error " + std::to_string(error);
}

struct FontFace {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~FontFace()
    {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

// One rendered glyph bitmap, rows top first, one coverage byte per pixel.
struct GlyphBitmap {
    int width = 0;
    int rows = 0;
    std::vector<unsigned char> coverage;
};

// Copies FreeType's bitmap into tight rows (its pitch may be padded or negative, and
// one-bit bitmaps hold eight pixels per byte).
GlyphBitmap CopyBitmap(const FT_Bitmap& bitmap)
{
    GlyphBitmap copy;
    copy.width = static_cast<int>(bitmap.width);
    copy.rows = static_cast<int>(bitmap.rows);
    copy.coverage.assign(static_cast<std::size_t>(copy.width) * static_cast<std::size_t>(copy.rows), 0);
    if (!bitmap.buffer) return copy;
    const int pitch = bitmap.pitch;
    const unsigned char* first =
        pitch >= 0 ? bitmap.buffer : bitmap.buffer - static_cast<std::ptrdiff_t>(pitch) * (copy.rows - 1);
    for (int y = 0; y < copy.rows; ++y) {
        const unsigned char* row = first + static_cast<std::ptrdiff_t>(pitch) * y;
        unsigned char* out = &copy.coverage[static_cast<std::size_t>(y) * static_cast<std::size_t>(copy.width)];
        for (int x = 0; x < copy.width; ++x) {
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) out[x] = (row[x / 8] & (0x80 >> (x % 8))) ? 255 : 0;
            else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) out[x] = row[x];
        }
    }
    return copy;
}

// Packs the glyph bitmaps into one red-channel texture, rows of cells 1024 texels wide.
// Each bitmap is surrounded by a copy of its edge texels, so that bilinear sampling
// anywhere inside the bitmap's rectangle gives what a texture of the bitmap alone,
// clamped to its edges, gives. Fills the cells; returns the texture (0 when nothing
// has to be packed).
unsigned int BuildAtlas(const std::vector<GlyphBitmap>& bitmaps, const std::vector<unsigned int>& textures,
                        std::array<Font::AtlasCell, 128>& cells)
{
    constexpr int kAtlasWidth = 1024;
    struct Place {
        int x = 0, y = 0;
    };
    std::vector<Place> places(bitmaps.size());
    int penX = 0, penY = 0, shelf = 0;
    bool any = false;
    for (std::size_t i = 0; i < bitmaps.size(); ++i) {
        const GlyphBitmap& glyph = bitmaps[i];
        if (glyph.width <= 0 || glyph.rows <= 0) continue;
        const int cellWidth = std::min(glyph.width + 2, kAtlasWidth);
        if (penX + cellWidth > kAtlasWidth) {
            penX = 0;
            penY += shelf;
            shelf = 0;
        }
        places[i] = {penX, penY};
        penX += cellWidth;
        shelf = std::max(shelf, glyph.rows + 2);
        any = true;
    }
    if (!any) return 0;
    const int height = penY + shelf;
    std::vector<unsigned char> pixels(static_cast<std::size_t>(kAtlasWidth) * static_cast<std::size_t>(height), 0);
    for (std::size_t i = 0; i < bitmaps.size(); ++i) {
        const GlyphBitmap& glyph = bitmaps[i];
        if (glyph.width <= 0 || glyph.rows <= 0 || glyph.width + 2 > kAtlasWidth) continue;
        for (int y = -1; y <= glyph.rows; ++y) {
            const int sy = std::clamp(y, 0, glyph.rows - 1);
            for (int x = -1; x <= glyph.width; ++x) {
                const int sx = std::clamp(x, 0, glyph.width - 1);
                const std::size_t at = static_cast<std::size_t>(places[i].y + 1 + y) * kAtlasWidth +
                                       static_cast<std::size_t>(places[i].x + 1 + x);
                pixels[at] = glyph.coverage[static_cast<std::size_t>(sy) * static_cast<std::size_t>(glyph.width) +
                                            static_cast<std::size_t>(sx)];
            }
        }
        Font::AtlasCell& cell = cells[i];
        cell.u0 = static_cast<float>(places[i].x + 1) / static_cast<float>(kAtlasWidth);
        cell.v0 = static_cast<float>(places[i].y + 1) / static_cast<float>(height);
        cell.u1 = static_cast<float>(places[i].x + 1 + glyph.width) / static_cast<float>(kAtlasWidth);
        cell.v1 = static_cast<float>(places[i].y + 1 + glyph.rows) / static_cast<float>(height);
        cell.textureID = textures[i];
    }
    GLuint atlas = 0;
    glGenTextures(1, &atlas);
    glBindTexture(GL_TEXTURE_2D, atlas);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlasWidth, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
    // The empty glyphs (space, control codes) have no cell but keep their textures.
    for (std::size_t i = 0; i < bitmaps.size(); ++i)
        if (bitmaps[i].width <= 0 || bitmaps[i].rows <= 0)
            cells[i] = Font::AtlasCell{0.0f, 0.0f, 0.0f, 0.0f, textures[i]};
    return atlas;
}

} // namespace

// ----------------------------------------------------------------------------- life

GraphicEngine::GraphicEngine(AssetLoader& assetLoader) : loader(assetLoader)
{
    loader.SetCache(AssetKind::Image, this);
    loader.SetCache(AssetKind::Font, this);
    meshes.push_back(QuadMesh());
    meshes.push_back(CubeMesh());
    meshes.push_back(SpriteMesh());
    if (ContextIsCurrent()) backend = std::make_unique<Backend>();
    contextThread = std::this_thread::get_id();
    try {
        if (backend) {
            for (Mesh& mesh : meshes) {
                glGenBuffers(2, mesh.buffers);
                const std::size_t vertexBytes = mesh.vertices.size() * sizeof(float);
                const std::size_t uvBytes = mesh.uvs.size() * sizeof(float);
                glBindBuffer(mesh.target, mesh.buffers[0]);
                glBufferData(mesh.target, static_cast<GLsizeiptr>(vertexBytes), mesh.vertices.data(), GL_DYNAMIC_DRAW);
                glBindBuffer(mesh.target, mesh.buffers[1]);
                glBufferData(mesh.target, static_cast<GLsizeiptr>(uvBytes), mesh.uvs.data(), GL_DYNAMIC_DRAW);
                backend->RecordBuffer(mesh.buffers[0], vertexBytes);
                backend->RecordBuffer(mesh.buffers[1], uvBytes);
            }
            glBindBuffer(GL_ARRAY_BUFFER, 0);
        }
        // Without a window a missing default image is expected (nothing is drawn); with
        // one it is logged like any missing image.
        Sprite* white = nullptr;
        if (backend || FileExists(DefaultTexturePath)) white = LoadSprite(DefaultTexturePath);
        textures.push_back(white ? white : MakeDefaultTexture());
        loader.Pin(DefaultTexturePath);

        shaders.push_back(LoadShader(DefaultVertexPath, SpriteFragmentPath));
        shaders.push_back(LoadShader(DefaultVertexPath, FontFragmentPath));
        shaders.push_back(LoadShader(ParticleVertexPath, SpriteFragmentPath));
        if (backend) MakeBatchPrograms();

        defaultFont = LoadFont(DefaultFontPath);
        LoadFont(LetteringFontPath);
    } catch (...) {
        ReleaseAll();
        throw;
    }
}

GraphicEngine::~GraphicEngine()
{
    loader.SetCache(AssetKind::Image, nullptr);
    loader.SetCache(AssetKind::Font, nullptr);
    ReleaseAll();
}

Sprite* GraphicEngine::MakeDefaultTexture()
{
    // A single opaque white pixel stands in for a missing default image.
    Sprite* white = new Sprite();
    white->path = DefaultTexturePath;
    white->size = Vector2(0.01f, 0.01f);
    if (backend) {
        const unsigned char pixel[4] = {255, 255, 255, 255};
        white->textureID = UploadTexture(0, pixel, 1, 1, GL_RGBA, 0, 1);
    }
    builtInDefault = white;
    return white;
}

void GraphicEngine::ReleaseAll()
{
    // The context may be gone already (a window closed before the engine): then the
    // OpenGL objects went with it and only the asset objects are freed.
    const bool drawable = backend && ContextIsCurrent();
    if (backend && !drawable) backend->live = false;
    {
        // Uploads still waiting concern the assets freed below.
        std::lock_guard<std::mutex> lock(pendingMutex);
        pendingUploads.clear();
        uploadsPending = false;
    }
    {
        std::lock_guard<std::mutex> lock(cacheMutex);
        programUsers.clear();
    }

    std::set<Sprite*> sprites;
    for (auto& entry : textureCache) sprites.insert(entry.second);
    if (builtInDefault) sprites.insert(builtInDefault);
    for (Sprite* sprite : sprites) {
        if (drawable && sprite->textureID != 0) glDeleteTextures(1, &sprite->textureID);
        delete sprite;
    }
    // No program of ours stays current: a deleted program that is current lives on
    // until it is replaced, and a later engine on the same context would find its stale
    // name as the current program.
    if (drawable) glUseProgram(0);
    std::set<Shader*> programs;
    for (auto& entry : shaderCache) programs.insert(entry.second);
    for (Shader* shader : programs) {
        if (drawable && shader->shaderID != 0) glDeleteProgram(shader->shaderID);
        delete shader;
    }
    std::set<Font*> fonts;
    for (auto& entry : fontCache) fonts.insert(entry.second);
    for (Font* font : fonts) {
        if (drawable) {
            for (auto& entry : font->characters)
                if (entry.second.textureID != 0) glDeleteTextures(1, &entry.second.textureID);
            if (font->atlasTexture != 0) glDeleteTextures(1, &font->atlasTexture);
        }
        delete font;
    }
    if (drawable) {
        for (Mesh& mesh : meshes)
            if (mesh.buffers[0] != 0) glDeleteBuffers(2, mesh.buffers);
    }
    textureCache.clear();
    shaderCache.clear();
    fontCache.clear();
    defaultFont = nullptr;
    builtInDefault = nullptr;
    textures.clear();
    shaders.clear();
    cameras.clear();
    meshes.clear();
    backend.reset();
}

void GraphicEngine::MakeBatchPrograms()
{
    // The vertex file of the sprite and font programs built again with LUMORA_BATCHED
    // defined (just after its #version line): the same arithmetic with the per-quad
    // values read from the sprite records. A vertex file without that variant draws
    // sprites and characters one by one.
    std::ifstream vertexFile(Host::PathFromUtf8(Serialisation::NativePath(DefaultVertexPath)), std::ios::binary);
    std::string vertexSource = ReadWhole(vertexFile);
    if (vertexSource.find("LUMORA_BATCHED") == std::string::npos) return;
    const std::size_t lineEnd = vertexSource.find('\n');
    vertexSource.insert(lineEnd == std::string::npos ? vertexSource.size() : lineEnd + 1, "#define LUMORA_BATCHED 1\n");

    struct Twin {
        Backend::BatchKind kind;
        const char* fragmentPath;
        Shader* shader;
        const char* what;
    };
    const Twin twins[] = {{Backend::SpriteBatch, SpriteFragmentPath, shaders.at(0), "Sprites"},
                          {Backend::CharacterBatch, FontFragmentPath, shaders.at(1), "Characters"}};
    for (const Twin& twin : twins) {
        std::ifstream fragmentFile(Host::PathFromUtf8(Serialisation::NativePath(twin.fragmentPath)), std::ios::binary);
        const std::string fragmentSource = ReadWhole(fragmentFile);
        GLuint program = 0;
        try {
            program = BuildProgram(vertexSource, fragmentSource, std::string(DefaultVertexPath) + " (batched)",
                                   twin.fragmentPath);
        } catch (const std::exception& error) {
            Debug::LogWarning(std::string(twin.what) + " are drawn one by one: " + error.what());
            continue;
        }
        if (!backend->SetBatchProgram(twin.kind, twin.shader->GetShaderID(), program))
            Debug::LogWarning(std::string(twin.what) + " are drawn one by one: the batched program lacks its records");
    }
}

// ----------------------------------------------------------------------------- loading

// An image file decoded off the context's thread: its sprite object (from the
// description document) and its pixels (none without a context), with how far the
// upload has gone when it is spread over frames.
struct GraphicEngine::DecodedImage : DecodedAsset {
    Sprite* sprite = nullptr;
    int width = 0, height = 0;
    unsigned int format = GL_RGBA;
    std::vector<unsigned char> pixels;
    unsigned int texture = 0;
    int rowsUploaded = 0;
    ~DecodedImage() override
    {
        delete sprite;
        // A texture part way through its upload (only ever on the context's thread).
        if (texture != 0 && ContextIsCurrent()) glDeleteTextures(1, &texture);
    }
};

// A font file rasterised off the context's thread: its glyph records and bitmaps.
struct GraphicEngine::DecodedFont : DecodedAsset {
    std::vector<Glyph> glyphs;
    std::shared_ptr<std::vector<GlyphBitmap>> bitmaps;
};

Sprite* GraphicEngine::LoadSprite(const std::string& path)
{
    Sprite* fallback = textures.empty() ? nullptr : textures[0];
    if (path.empty()) return fallback;
    AssetLoader::Claim claim = loader.ClaimAsset(AssetKind::Image, path);
    if (claim.state == AssetLoader::ClaimState::Failed) return fallback;
    if (claim.state == AssetLoader::ClaimState::Adopt) {
        Adopt(AssetKind::Image, path, *claim.decoded, nullptr);
        claim.decoded.reset();
        loader.Adopted(path);
    }
    std::lock_guard<std::mutex> lock(cacheMutex);
    auto cached = textureCache.find(SystemEngine::Hash(path));
    return cached != textureCache.end() ? cached->second : fallback;
}

bool GraphicEngine::FirstFailure(const std::string& path) const
{
    std::lock_guard<std::mutex> lock(failuresMutex);
    return failuresReported.insert(SystemEngine::Hash(path)).second;
}

std::unique_ptr<GraphicEngine::DecodedImage> GraphicEngine::DecodeImage(const std::string& path) const
{
    std::FILE* file = Host::OpenFile(Serialisation::NativePath(path), "rb");
    if (!file) {
        Debug::LogError("Texture File not found: " + path, errno);
        return nullptr;
    }
    int width = 0, height = 0, channels = 0;
    auto image = std::make_unique<DecodedImage>();
    if (!backend) {
        // Nothing is drawn: the header gives the size, the pixels are not decoded.
        if (!stbi_info_from_file(file, &width, &height, &channels)) width = height = 0;
        std::fclose(file);
    } else {
        unsigned char* pixels = stbi_load_from_file(file, &width, &height, &channels, 0);
        std::fclose(file);
        if (!pixels) {
            const char* reason = stbi_failure_reason();
            // A file that is there but does not decode is reported once, with the reason.
            if (FirstFailure(path))
                Debug::LogError("Texture could not be decoded: " + path + " (" + (reason ? reason : "unknown format") +
                                    ")",
                                0);
            return nullptr;
        }
        if (channels == 3 || channels == 4) {
            image->format = channels == 3 ? GL_RGB : GL_RGBA;
            image->pixels.assign(pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                                                      static_cast<std::size_t>(channels));
        } else {
            image->pixels = ExpandToRGBA(pixels, width, height, channels);
        }
        stbi_image_free(pixels);
    }
    image->width = width;
    image->height = height;

    Sprite* sprite = DescribedAsset<Sprite>(path + ".data");
    if (sprite->rows == 0 || sprite->columns == 0 || sprite->pixelPerUnit <= 0) {
        Debug::LogWarning(path + ".data: Row and Column must be at least 1 and PixelPerUnit above 0; 0 is read as 1 "
                                 "and PixelPerUnit as 100");
        if (sprite->rows == 0) sprite->rows = 1;
        if (sprite->columns == 0) sprite->columns = 1;
        if (sprite->pixelPerUnit <= 0) sprite->pixelPerUnit = 100;
    }
    sprite->textureID = 0;
    sprite->path = path;
    sprite->size = Vector2(
        static_cast<float>(width) / static_cast<float>(sprite->columns) / static_cast<float>(sprite->pixelPerUnit),
        static_cast<float>(height) / static_cast<float>(sprite->rows) / static_cast<float>(sprite->pixelPerUnit));
    image->sprite = sprite;
    return image;
}

bool GraphicEngine::AdoptImage(const std::string& path, DecodedImage& image,
                               const std::chrono::steady_clock::time_point* deadline)
{
    if (backend && !image.pixels.empty()) {
        if (!OnContextThread()) {
            // A task's load: the context's thread uploads it before it draws next.
            auto pixels = std::make_shared<std::vector<unsigned char>>(std::move(image.pixels));
            Sprite* sprite = InstallSprite(path, image.sprite, 0);
            image.sprite = nullptr;
            const int width = image.width, height = image.height;
            const GLenum format = image.format;
            OnContext([sprite, pixels, width, height, format] {
                sprite->textureID = UploadTexture(0, pixels->data(), width, height, format, 0, height);
            });
            return true;
        }
        // What a pass gathered so far is drawn first (the upload binds a texture).
        backend->Leave();
        if (!deadline) {
            image.texture = UploadTexture(image.texture, image.pixels.data(), image.width, image.height, image.format,
                                          image.rowsUploaded, image.height - image.rowsUploaded);
            image.rowsUploaded = image.height;
        }
        // Spread over frames: strips of about a quarter of a megabyte, until the
        // deadline has passed (at least one strip a call).
        const std::size_t rowBytes = static_cast<std::size_t>(image.width) * (image.format == GL_RGB ? 3u : 4u);
        const int strip = std::max(1, static_cast<int>((256u * 1024u) / std::max<std::size_t>(rowBytes, 1)));
        while (image.rowsUploaded < image.height) {
            const int rows = std::min(strip, image.height - image.rowsUploaded);
            image.texture = UploadTexture(image.texture, image.pixels.data(), image.width, image.height, image.format,
                                          image.rowsUploaded, rows);
            image.rowsUploaded += rows;
            if (image.rowsUploaded < image.height && std::chrono::steady_clock::now() >= *deadline) return false;
        }
    }
    InstallSprite(path, image.sprite, image.texture);
    image.sprite = nullptr;
    image.texture = 0;
    // The decoded pixels go now: the texture is the only copy (nothing reads it back).
    std::vector<unsigned char>().swap(image.pixels);
    return true;
}

Sprite* GraphicEngine::InstallSprite(const std::string& path, Sprite* sprite, unsigned int texture)
{
    std::lock_guard<std::mutex> lock(cacheMutex);
    Sprite*& slot = textureCache[SystemEngine::Hash(path)];
    if (slot && slot != sprite) {
        // Loaded again after it was freed: the same object (every renderer that names
        // the path points at it) takes the description and the texture.
        *slot = *sprite;
        delete sprite;
    } else {
        slot = sprite;
    }
    slot->textureID = texture;
    return slot;
}

Shader* GraphicEngine::LoadShader(const std::string& vertexPath, const std::string& fragmentPath)
{
    const unsigned int key = SystemEngine::Hash(vertexPath + fragmentPath);
    std::lock_guard<std::mutex> lock(cacheMutex);
    if (!backend) {
        // Nothing is drawn: a program-less shader object stands for the pair.
        auto cached = shaderCache.find(key);
        if (cached != shaderCache.end()) return cached->second;
        Shader* shader = new Shader();
        shader->path = fragmentPath;
        shaderCache[key] = shader;
        return shader;
    }

    std::ifstream vertexFile(Host::PathFromUtf8(Serialisation::NativePath(vertexPath)), std::ios::binary);
    std::ifstream fragmentFile(Host::PathFromUtf8(Serialisation::NativePath(fragmentPath)), std::ios::binary);
    if (!vertexFile || !fragmentFile) throw std::runtime_error("Shader File Not Found: " + fragmentPath);
    auto cached = shaderCache.find(key);
    if (cached != shaderCache.end()) return cached->second;

    const std::string vertexSource = ReadWhole(vertexFile);
    const std::string fragmentSource = ReadWhole(fragmentFile);
    if (!OnContextThread()) {
        // Built on the context's thread; a failure there is logged (by BuildProgram)
        // and leaves the shader without a program.
        Shader* shader = DescribedAsset<Shader>(fragmentPath + ".data");
        shader->shaderID = 0;
        shader->path = fragmentPath;
        OnContext([this, shader, vertexSource, fragmentSource, vertexPath, fragmentPath] {
            GLuint program = 0;
            try {
                program = BuildProgram(vertexSource, fragmentSource, vertexPath, fragmentPath);
            } catch (const std::exception&) {
            }
            // The shader objects that use this program get it too.
            std::lock_guard<std::mutex> lock(cacheMutex);
            shader->shaderID = program;
            for (auto it = programUsers.begin(); it != programUsers.end();) {
                if (it->second != shader) {
                    ++it;
                    continue;
                }
                it->first->shaderID = program;
                it = programUsers.erase(it);
            }
        });
        shaderCache[key] = shader;
        return shader;
    }
    const GLuint program = BuildProgram(vertexSource, fragmentSource, vertexPath, fragmentPath);

    Shader* shader = nullptr;
    try {
        shader = DescribedAsset<Shader>(fragmentPath + ".data");
    } catch (...) {
        glDeleteProgram(program);
        throw;
    }
    shader->shaderID = program;
    shader->path = fragmentPath;
    shaderCache[key] = shader;
    return shader;
}

void GraphicEngine::ShareProgram(Shader& user, const Shader& program)
{
    std::lock_guard<std::mutex> lock(cacheMutex);
    user.shaderID = program.shaderID;
    // A program of a cached shader without its name yet is being built.
    if (user.shaderID == 0 && backend) programUsers[&user] = &program;
}

void GraphicEngine::ShareProgramOf(Shader& copy, const Shader& original)
{
    std::lock_guard<std::mutex> lock(cacheMutex);
    auto found = programUsers.find(const_cast<Shader*>(&original));
    if (found != programUsers.end()) programUsers[&copy] = found->second;
}

void GraphicEngine::StopSharingProgram(const Shader* user)
{
    std::lock_guard<std::mutex> lock(cacheMutex);
    programUsers.erase(const_cast<Shader*>(user));
}

Font* GraphicEngine::LoadFont(const std::string& path)
{
    if (path.empty()) {
        Debug::LogWarning("Font could not be loaded: no path");
        return nullptr;
    }
    AssetLoader::Claim claim = loader.ClaimAsset(AssetKind::Font, path);
    if (claim.state == AssetLoader::ClaimState::Failed) return nullptr;
    if (claim.state == AssetLoader::ClaimState::Adopt) {
        Adopt(AssetKind::Font, path, *claim.decoded, nullptr);
        claim.decoded.reset();
        loader.Adopted(path);
        // Fonts are small and kept for the engine's life.
        loader.Pin(path);
    }
    std::lock_guard<std::mutex> lock(cacheMutex);
    auto cached = fontCache.find(SystemEngine::Hash(path));
    return cached != fontCache.end() ? cached->second : nullptr;
}

std::unique_ptr<GraphicEngine::DecodedFont> GraphicEngine::DecodeFont(const std::string& path) const
{
    // A font that fails is reported once, with the reason (every text naming it asks).
    auto fail = [&](const std::string& reason) -> std::unique_ptr<DecodedFont> {
        if (FirstFailure(path)) Debug::LogWarning("Font could not be loaded: " + path + " (" + reason + ")");
        return nullptr;
        return nullptr;
    };
    // FreeType reads the font from memory (it would open a file name in the code page on
    // Windows); the bytes outlive the face.
    std::string fontBytes;
    {
        std::ifstream fontFile(Host::PathFromUtf8(Serialisation::NativePath(path)), std::ios::binary);
        if (!fontFile) return fail("the file cannot be opened");
        fontBytes = ReadWhole(fontFile);
    }
    if (fontBytes.empty()) return fail("empty file");
    FontFace face;
    if (FT_Error error = FT_Init_FreeType(&face.library)) return fail(FontError(error));
    if (FT_Error error = FT_New_Memory_Face(face.library, reinterpret_cast<const FT_Byte*>(fontBytes.data()),
                                            static_cast<FT_Long>(fontBytes.size()), 0, &face.face))
        return fail(FontError(error));
    if (FT_Error error = FT_Set_Pixel_Sizes(face.face, 0, kFontPixelHeight)) return fail(FontError(error));

    // Glyph records and bitmaps first: a glyph FreeType cannot render fails the font
    // before any texture exists.
    auto font = std::make_unique<DecodedFont>();
    font->glyphs.resize(kFontCodes);
    font->bitmaps = std::make_shared<std::vector<GlyphBitmap>>(kFontCodes);
    std::vector<GlyphBitmap>& bitmaps = *font->bitmaps;
    for (int code = 0; code < kFontCodes; ++code) {
        if (FT_Error error = FT_Load_Char(face.face, static_cast<FT_ULong>(code), FT_LOAD_RENDER))
            return fail("character " + std::to_string(code) + ": " + FontError(error));
        const FT_GlyphSlot slot = face.face->glyph;
        bitmaps[static_cast<std::size_t>(code)] = CopyBitmap(slot->bitmap);
        Glyph& glyph = font->glyphs[static_cast<std::size_t>(code)];
        glyph.width = static_cast<int>(slot->bitmap.width);
        glyph.rows = static_cast<int>(slot->bitmap.rows);
        glyph.bearingLeft = slot->bitmap_left;
        glyph.bearingTop = slot->bitmap_top;
        glyph.advance = static_cast<unsigned int>(slot->advance.x);
    }
    return font;
}

void GraphicEngine::AdoptFont(const std::string& path, DecodedFont& decoded)
{
    const unsigned int key = SystemEngine::Hash(path);
    Font* font = nullptr;
    {
        std::lock_guard<std::mutex> lock(cacheMutex);
        auto cached = fontCache.find(key);
        if (cached != fontCache.end()) return;
        font = new Font(path);
        for (int code = 0; code < kFontCodes; ++code)
            font->characters.emplace(static_cast<char>(code), decoded.glyphs[static_cast<std::size_t>(code)]);
        fontCache[key] = font;
    }
    if (!backend) return;
    std::shared_ptr<std::vector<GlyphBitmap>> shared = decoded.bitmaps;
    OnContext([font, shared] {
        const std::vector<GlyphBitmap>& bitmaps = *shared;
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        std::vector<unsigned int> textures(kFontCodes, 0);
        for (int code = 0; code < kFontCodes; ++code) {
            const GlyphBitmap& bitmap = bitmaps[static_cast<std::size_t>(code)];
            GLuint texture = 0;
            glGenTextures(1, &texture);
            glBindTexture(GL_TEXTURE_2D, texture);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, bitmap.width, bitmap.rows, 0, GL_RED, GL_UNSIGNED_BYTE,
                         bitmap.coverage.empty() ? nullptr : bitmap.coverage.data());
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            // GL_LINEAR reads only the base level: no mipmaps.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
            font->characters[static_cast<char>(code)].textureID = texture;
            textures[static_cast<std::size_t>(code)] = texture;
        }
        glBindTexture(GL_TEXTURE_2D, 0);
        font->atlasTexture = BuildAtlas(bitmaps, textures, font->atlas);
    });
}

// ----------------------------------------------------------------------------- asset cache

std::unique_ptr<DecodedAsset> GraphicEngine::Decode(AssetKind kind, const std::string& path)
{
    if (kind == AssetKind::Image) return DecodeImage(path);
    if (kind == AssetKind::Font) return DecodeFont(path);
    return nullptr;
}

bool GraphicEngine::Adopt(AssetKind kind, const std::string& path, DecodedAsset& decoded,
                          const std::chrono::steady_clock::time_point* deadline)
{
    if (kind == AssetKind::Image) return AdoptImage(path, static_cast<DecodedImage&>(decoded), deadline);
    if (kind == AssetKind::Font) AdoptFont(path, static_cast<DecodedFont&>(decoded));
    return true;
}

void GraphicEngine::Release(AssetKind kind, const std::string& path)
{
    if (kind != AssetKind::Image) return;
    // Uploads a task left for a texture are done first (they would fill it again).
    RunPendingUploads();
    std::lock_guard<std::mutex> lock(cacheMutex);
    auto cached = textureCache.find(SystemEngine::Hash(path));
    if (cached == textureCache.end()) return;
    Sprite* sprite = cached->second;
    if (sprite == builtInDefault || (!textures.empty() && sprite == textures[0])) return;
    if (backend && sprite->textureID != 0) glDeleteTextures(1, &sprite->textureID);
    sprite->textureID = 0;
}

// ----------------------------------------------------------------------------- uploads

void GraphicEngine::OnContext(std::function<void()> work)
{
    if (OnContextThread()) {
        work();
        return;
    }
    std::lock_guard<std::mutex> lock(pendingMutex);
    pendingUploads.push_back(std::move(work));
    uploadsPending = true;
}

void GraphicEngine::RunPendingUploads()
{
    if (!uploadsPending.load() || !OnContextThread()) return;
    std::vector<std::function<void()>> work;
    {
        std::lock_guard<std::mutex> lock(pendingMutex);
        work.swap(pendingUploads);
        uploadsPending = false;
    }
    // What a pass gathered so far is drawn first (the uploads bind textures).
    if (backend) backend->Leave();
    for (auto& upload : work) upload();
}

// ----------------------------------------------------------------------------- frame

void GraphicEngine::Update() { Render(); }

void GraphicEngine::UpdateButtons(InputEngine& input) { UIButton::MousePass(*this, input); }

void GraphicEngine::FlushBatch()
{
    if (backend) backend->Leave();
}

void GraphicEngine::Render()
{
    RunPendingUploads();
    drawCount = 0;
    if (backend) {
        backend->calls = 0;
        glBindVertexArray(backend->mainArray);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // A camera registered or removed while drawing takes effect next frame.
    const std::vector<Camera*> passes(cameras.begin(), cameras.end());
    struct Finish {
        GraphicEngine& engine;
        ~Finish()
        {
            if (!engine.backend) return;
            engine.backend->Leave();
            engine.drawCallCount = engine.backend->calls;
        }
    } finish{*this};
    for (Camera* camera : passes)
        if (camera) DrawCamera(*camera);
}

void GraphicEngine::DrawCamera(Camera& camera)
{
    GameObject* holder = camera.GetGameObject();
    if (!camera.GetIsEnabled() || !holder || !holder->GetActiveInHierachy() || !holder->transform) return;
    SystemEngine* engine = SystemEngine::system;
    const Vector2 client = engine ? engine->config.ClientSize : Vector2(0.0f, 0.0f);

    if (backend) {
        backend->BeginPass(&camera);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        const GLint x = static_cast<GLint>(camera.viewportOffset.x * client.x);
        const GLint y = static_cast<GLint>(camera.viewportOffset.y * client.y);
        const GLsizei w = static_cast<GLsizei>(camera.viewportSize.x * client.x);
        const GLsizei h = static_cast<GLsizei>(camera.viewportSize.y * client.y);
        glViewport(x, y, w, h);
        glScissor(x, y, w, h);
        glEnable(GL_SCISSOR_TEST);
        const Color background = camera.backgroundColor;
        if (background.a == 255) {
            glClearColor(background.r / 255.0f, background.g / 255.0f, background.b / 255.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        } else {
            // A see-through background keeps the image of the cameras drawn before.
            glClear(GL_DEPTH_BUFFER_BIT);
        }
        glDisable(GL_SCISSOR_TEST);
    }

    const float aspect = Aspect(camera);
    if (camera.is3D) {
        camera.projection =
            Matrix4(glm::perspective(glm::radians(camera.viewSize), aspect, camera.nearPlane, camera.farPlane));
        if (backend) {
            glEnable(GL_DEPTH_TEST);
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
            glDepthFunc(GL_LEQUAL);
        }
    } else {
        camera.projection = Matrix4(glm::ortho(-aspect * camera.viewSize, aspect * camera.viewSize, -camera.viewSize,
                                               camera.viewSize, camera.nearPlane, camera.farPlane));
        if (backend) {
            // Every fragment passes (the later draw covers the earlier one) and every
            // camera clears depth before it draws, so the depth values of an
            // orthographic pass are never read: the test is left off, which spares the
            // rasteriser the depth writes. The picture is that of GL_ALWAYS.
            glDisable(GL_DEPTH_TEST);
            glDepthFunc(GL_ALWAYS);
            glDisable(GL_CULL_FACE);
        }
    }

    const Vector3 cameraPosition = holder->transform->GetWorldPosition();
    Matrix4 rotation;
    rotation.Rotate(holder->transform->GetWorldRotation());
    const Vector3 up(rotation * Vector4(0.0f, 1.0f, 0.0f, 0.0f));
    const Vector3 forward(rotation * Vector4(0.0f, 0.0f, 1.0f, 0.0f));
    const glm::vec3 eye(-cameraPosition.x, cameraPosition.y, cameraPosition.z);
    glm::mat4 view = glm::lookAt(eye, eye + static_cast<glm::vec3>(forward), static_cast<glm::vec3>(up));
    // The x row of the rotation part is mirrored: world x grows to the right on screen.
    view[0][0] = -view[0][0];
    view[1][0] = -view[1][0];
    view[2][0] = -view[2][0];
    camera.view = Matrix4(view);
    camera.direction = forward;

    if (!engine) return;
    std::vector<Level*> levels;
    {
        std::lock_guard<std::mutex> lock(SystemEngine::mutex);
        levels.assign(engine->loadedLevels.begin(), engine->loadedLevels.end());
    }
    // Reused from pass to pass (drawing runs on the main thread only).
    static std::vector<Visit> order;
    const float reachX = 2.0f * camera.viewSize;
    const float reachY = 2.0f * camera.viewSize;
    for (Level* level : levels) {
        order.clear();
        {
            // Tasks may reparent objects meanwhile; the walk follows a snapshot.
            std::lock_guard<std::mutex> lock(SystemEngine::mutex);
            static std::vector<GameObject*> siblings;
            Flatten(*level->GetRoot(), order, siblings);
        }
        // An object a task completed is listed only after its assets were loaded: the
        // uploads they left are done before the walk draws it.
        RunPendingUploads();
        for (std::size_t i = 0; i < order.size();) {
            PrefetchAhead(order, i);
            GameObject* object = order[i].object;
            if (!object->GetIsActive()) {
                i = order[i].end; // the whole subtree is hidden
                continue;
            }
            ++i;
            Renderer* renderer = object->renderer;
            if (!renderer || !renderer->GetIsEnabled() || !object->transform) continue;
            const Vector3 box = renderer->GetBoundingBoxSize();
            const Vector3 position = object->transform->GetWorldPosition();
            const float dx = position.x - cameraPosition.x;
            const float dy = position.y - cameraPosition.y;
            const float dz = position.z - cameraPosition.z;
            if (!(std::fabs(dx) < reachX + box.x && std::fabs(dy) < reachY + box.y && camera.nearPlane < dz &&
                  dz < camera.farPlane))
                continue;
            // Renderers other than sprites may draw by themselves: what is gathered goes
            // first, and they find the renderers' vertex array bound. Texts and buttons
            // gather their quads, or flush when they draw by themselves.
            if (backend && typeid(*renderer) != typeid(SpriteRenderer) && typeid(*renderer) != typeid(Text) &&
                typeid(*renderer) != typeid(UIButton))
                backend->Leave();
            renderer->camera = &camera;
            renderer->RendererUpdate();
        }
    }
}

bool GraphicEngine::QueueSprite(SpriteRenderer& renderer)
{
    if (!backend || !batching || !renderer.shader || !renderer.sprite || !renderer.gameObject ||
        !renderer.gameObject->transform)
        return false;
    if (!IsPlainShaderKind(*renderer.shader)) return false;
    const unsigned int twin = backend->BatchTwin(Backend::SpriteBatch, renderer.shader->GetShaderID());
    if (twin == 0) return false;

    // Only the unit quad with a rectangle of coordinates (what sprite renderers hold)
    // is drawn from the batch's own quad.
    const Mesh& mesh = renderer.mesh;
    const Mesh& quad = meshes[0];
    if (mesh.drawMode != GL_TRIANGLES || mesh.vertices.size() != quad.vertices.size() ||
        mesh.uvs.size() != quad.uvs.size() ||
        std::memcmp(mesh.vertices.data(), quad.vertices.data(), quad.vertices.size() * sizeof(float)) != 0)
        return false;
    const float u0 = mesh.uvs[0], v0 = mesh.uvs[1], u1 = mesh.uvs[4], v1 = mesh.uvs[5];
    for (std::size_t k = 0; k < quad.uvs.size(); k += 2) {
        if (mesh.uvs[k] != (quad.uvs[k] > 0.5f ? u1 : u0) || mesh.uvs[k + 1] != (quad.uvs[k + 1] > 0.5f ? v1 : v0))
            return false;
    }

    // The model matrix of a transform keeps its last row at (0, 0, 0, 1); the record
    // carries the other three.
    const Matrix4& model = renderer.gameObject->transform->GetModelMatrix();
    if (model[0].w != 0.0f || model[1].w != 0.0f || model[2].w != 0.0f || model[3].w != 1.0f) return false;

    renderer.shader->ShaderUpdate();
    SpriteRecord& record = backend->Append(twin, renderer.sprite->GetTextureID());
    for (int row = 0; row < 3; ++row) {
        record.rows[row * 4 + 0] = model[0][static_cast<unsigned>(row)];
        record.rows[row * 4 + 1] = model[1][static_cast<unsigned>(row)];
        record.rows[row * 4 + 2] = model[2][static_cast<unsigned>(row)];
        record.rows[row * 4 + 3] = model[3][static_cast<unsigned>(row)];
    }
    // What the vertex stage does with a renderer's own draw: one add and one
    // subtraction per value, so the coordinates are the same to the last bit.
    const Vector2 frame = renderer.GetTexturePosition();
    float left = u0 + frame.x, right = u1 + frame.x, top = v0 + frame.y, bottom = v1 + frame.y;
    if (renderer.isFlip[0]) {
        left = 1.0f - left;
        right = 1.0f - right;
    }
    if (renderer.isFlip[1]) {
        top = 1.0f - top;
        bottom = 1.0f - bottom;
    }
    record.edges[0] = left;
    record.edges[1] = top;
    record.edges[2] = right;
    record.edges[3] = bottom;
    const Vector2& size = renderer.sprite->GetSize();
    record.scale[0] = size.x;
    record.scale[1] = size.y;
    record.color[0] = static_cast<float>(renderer.color.r * 256 + renderer.color.g);
    record.color[1] = static_cast<float>(renderer.color.b * 256 + renderer.color.a);
    ++drawCount;
    return true;
}

SpriteRecord* GraphicEngine::QueueCharacter(Shader* shader, unsigned int texture)
{
    if (!backend || !batching || !shader || !IsPlainShaderKind(*shader)) return nullptr;
    const unsigned int twin = backend->BatchTwin(Backend::CharacterBatch, shader->GetShaderID());
    if (twin == 0) return nullptr;
    return &backend->Append(twin, texture);
}
