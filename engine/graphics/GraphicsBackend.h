#pragma once

// Engine-internal: the OpenGL objects and state behind GraphicEngine and the renderers'
// drawing. Only engine/graphics sources include this header; it needs a current
// context for everything it does.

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

// One corner of a sprite in a batched draw: what the sprite's own draw would set,
// worked out as far as the vertex stage would with single IEEE operations (so the
// results are the same to the last bit), and repeated for its four corners.
struct SpriteVertex {
    float position[3];        // the quad corner times "vertexScale"
    float rows[12];           // "model", rows 0-2 (row 3 of a transform is 0, 0, 0, 1)
    float uv[2];              // the corner's texture coordinate plus "texturePos", mirrored
    float color[4];           // "setColor" (whole numbers 0-255)
};
static_assert(sizeof(SpriteVertex) == 84, "vertex layout is uploaded as it is");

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
    // The batched twin of the sprite program (owned from now on); false when the twin
    // lacks the per-sprite attributes (it is then deleted and nothing is batched).
    bool SetBatchProgram(unsigned int spriteProgram, unsigned int twin);
    // Whether draws with the program can be batched (the sprite program, when its
    // twin exists).
    bool CanBatch(unsigned int program) const { return program != 0 && program == spriteProgram && batchProgram != 0; }
    // Appends the four corners of a sprite to the pending batch of a texture; another
    // texture, or a full batch, flushes the pending one first.
    SpriteVertex* Append(unsigned int texture);
    // Draws the pending batch; returns the number of draw calls issued (0 or 1).
    int Flush();
    bool HasPending() const { return !pending.empty(); }

    // Draw calls issued (batches and the renderers' own), for statistics.
    int calls = 0;
    // False once the context is gone: the destructor then deletes nothing.
    bool live = true;

    unsigned int mainArray = 0;   // vertex array of the renderers' own draws

private:
    unsigned int batchArray = 0;  // vertex array of batched draws
    unsigned int vertexBuffer = 0;
    unsigned int indexBuffer = 0;

    std::unordered_map<unsigned int, ProgramInfo> programs;
    unsigned int spriteProgram = 0;
    unsigned int batchProgram = 0;
    std::unordered_map<unsigned int, std::size_t> bufferSizes;

    std::vector<SpriteVertex> pending;
    unsigned int pendingTexture = 0;
    Camera* passCamera = nullptr;
    unsigned int pass = 0;
};

} // namespace GraphicsInternal
