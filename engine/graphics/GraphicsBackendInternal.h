#pragma once

// Engine-internal (not installed): the OpenGL objects and state behind GraphicEngine
// and the renderers' drawing. Only engine/graphics sources include this header; it
// needs a current context for everything it does.

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

class Camera;

namespace GraphicsInternal {

// Uniform locations of one program (-1 where the program has none), and what the
// backend last set in it.
struct ProgramInfo {
    int projection = -1;
    int view = -1;
    int model = -1;
    int vertexScale = -1;
    int setColor = -1;
    int setTexture = -1;
    int isFlip = -1;
    int texturePos = -1;
    // The camera pass whose projection and view the batched draws set last.
    unsigned int cameraPass = 0;
};

// One sprite (or character) of a batched draw: what its own draw would set, worked out
// as far as the vertex stage would with single IEEE operations (so the results are the
// same to the last bit). Batches are uploaded into a buffer texture of RGBA float
// texels that the batched vertex stage reads by vertex number, five texels per quad. A
// character's edges are its glyph's cell in the font's atlas.
struct SpriteRecord {
    float rows[12]; // texels 0-2: "model", rows 0-2 (row 3 of a transform is 0, 0, 0, 1)
    float edges[4]; // texel 3: the quad's coordinates with "texturePos" added and
                    // mirrored: left u, top v, right u, bottom v
    float scale[2]; // texel 4 xy: "vertexScale" x and y (z is 0)
    float color[2]; // texel 4 zw: "setColor" as red * 256 + green, blue * 256 + alpha
};
static_assert(sizeof(SpriteRecord) == 80, "record layout is uploaded as it is");

class Backend {
public:
    Backend();
    ~Backend();
    Backend(const Backend&) = delete;
    Backend& operator=(const Backend&) = delete;

    ProgramInfo& Program(unsigned int program);

    // Records the size of a buffer's storage (for Upload).
    void RecordBuffer(unsigned int buffer, std::size_t bytes);
    // Replaces a buffer's contents from offset 0, growing its storage when needed.
    void Upload(unsigned int target, unsigned int buffer, const void* data, std::size_t bytes);

    // Starts a camera pass: batched draws set projection and view again.
    void BeginPass(Camera* camera);
    // What a batched twin draws: sprites (the sprite program's twin, with Sprite.fs)
    // or characters (the font program's twin, with Font.fs).
    enum BatchKind : unsigned int { SpriteBatch = 0, CharacterBatch = 1, BatchKinds = 2 };
    // Registers the batched twin of a program for one kind of quad (the twin is owned
    // from now on); false when the twin lacks the per-sprite records (it is then
    // deleted and that kind is drawn one by one).
    bool SetBatchProgram(BatchKind kind, unsigned int program, unsigned int twin);
    // The batched twin that draws quads of a kind for a program, or 0 when the
    // program's draws of that kind are not gathered.
    unsigned int BatchTwin(BatchKind kind, unsigned int program) const
    {
        const Twin& twin = twins[kind];
        return program != 0 && twin.program == program ? twin.twin : 0;
    }
    // Appends a quad drawn with a batched twin and a texture to the pending quads (a
    // full buffer is drawn first).
    SpriteRecord& Append(unsigned int twin, unsigned int texture);
    // Draws the pending quads: one upload, then one draw call per run of consecutive
    // quads of one twin program and one texture. Returns the number of draw calls
    // issued. Consecutive flushes keep their vertex array, programs and buffers bound.
    int Flush();
    // Draws the pending batch and rebinds the renderers' vertex array, for drawing
    // that is not batched.
    void Leave();
    bool HasPending() const { return !pending.empty(); }

    // Draw calls issued (batches and the renderers' own), for statistics.
    int calls = 0;
    // False once the context is gone: the destructor then deletes nothing.
    bool live = true;

    unsigned int mainArray = 0; // vertex array of the renderers' own draws

private:
    // Uses a batched twin, with the camera pass's projection and view.
    void UseBatchProgram(unsigned int twin);

    unsigned int batchArray = 0; // vertex array of batched draws
    unsigned int indexBuffer = 0;
    unsigned int recordTexture = 0;
    std::size_t maxSprites = 0;

    std::unordered_map<unsigned int, ProgramInfo> programs;
    // By kind: the program whose draws are gathered, and its batched twin.
    struct Twin {
        unsigned int program = 0;
        unsigned int twin = 0;
    };
    Twin twins[BatchKinds];
    std::unordered_map<unsigned int, std::size_t> bufferSizes;

    // Consecutive pending quads of one twin program and one texture.
    struct Run {
        unsigned int program;
        unsigned int texture;
        std::size_t first;
        std::size_t count;
    };
    std::vector<SpriteRecord> pending;
    std::vector<Run> runs;
    bool batchBound = false;
    unsigned int boundProgram = 0;
    Camera* passCamera = nullptr;
    unsigned int pass = 0;
};

} // namespace GraphicsInternal
