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
    int batched = -1;
    // The value of "batched" the program holds.
    int batchedValue = 0;
    // The camera pass whose projection and view the batched draws set last.
    unsigned int cameraPass = 0;
};

// What one sprite's draw sets, as the per-instance attributes of a batched draw.
struct SpriteInstance {
    float model[16];          // "model"
    float scale[3];           // "vertexScale"
    float uv[4];              // the quad's coordinates: u0, v0 (corner 0) and u1, v1 (corner 2)
    float frame[2];           // "texturePos"
    std::uint8_t color[4];    // "setColor"
    std::uint8_t flip[4];     // "isFlip" (two used)
};
static_assert(sizeof(SpriteInstance) == 108, "instance layout is uploaded as it is");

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
    // Whether the program can draw batched sprites (checked once per program).
    bool CanBatch(unsigned int program);
    // Appends an instance to the pending batch of (program, texture); a different
    // program or texture flushes the pending one first.
    SpriteInstance& Append(unsigned int program, unsigned int texture);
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
    unsigned int quadBuffers[2] = {0, 0};
    unsigned int instanceBuffer = 0;

    std::unordered_map<unsigned int, ProgramInfo> programs;
    std::unordered_map<unsigned int, bool> batchable;
    std::unordered_map<unsigned int, std::size_t> bufferSizes;

    std::vector<SpriteInstance> pending;
    unsigned int pendingProgram = 0;
    unsigned int pendingTexture = 0;
    Camera* passCamera = nullptr;
    unsigned int pass = 0;
};

} // namespace GraphicsInternal
