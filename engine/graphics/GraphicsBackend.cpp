// The OpenGL objects behind the graphic engine (graphics/GraphicsBackendInternal.h):
// vertex arrays, the sprite-record batch and the per-program uniform cache.

#include "graphics/GraphicsBackendInternal.h"

#include "graphics/Camera.h"
#include "graphics/Mesh.h"

#include "GLInternal.h"
#include <glm/glm.hpp>

#include <cstring>
#include <vector>

namespace GraphicsInternal {

namespace {

// Sprites per draw call: four corners each, numbered by 16-bit indices.
constexpr std::size_t kMaxSprites = 16384;
// Texture unit of the batch's sprite records (the sprite's texture is on unit 0).
constexpr GLint kRecordUnit = 1;
// The records are a 2D RGBA32F texture (the one kind of floating-point table every GL
// of the engine's, WebGL 2 included, can read in a vertex stage), five texels per
// sprite, 408 sprites per row.
constexpr std::size_t kSpritesPerRow = 408;
constexpr GLsizei kRecordRowTexels = static_cast<GLsizei>(kSpritesPerRow * 5);
static_assert(sizeof(SpriteRecord) == 5 * 4 * sizeof(float), "a record is five RGBA32F texels");

} // namespace

Backend::Backend()
{
    glGenVertexArrays(1, &mainArray);
    glGenVertexArrays(1, &batchArray);
    glGenBuffers(1, &indexBuffer);
    glGenTextures(1, &recordTexture);

    // Each sprite is the quad's own two triangles over four corners numbered 4k to
    // 4k + 3 (top left, bottom left, bottom right, top right): top left, bottom left,
    // bottom right, then top left, bottom right, top right. The vertex stage finds the
    // sprite and the corner in the vertex number; no vertex attribute is read.
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    const std::size_t rows = size >= kRecordRowTexels ? static_cast<std::size_t>(size) : 0;
    maxSprites = std::min<std::size_t>(kMaxSprites, rows * kSpritesPerRow);
    std::vector<std::uint16_t> indices;
    indices.reserve(maxSprites * 6);
    for (std::size_t sprite = 0; sprite < maxSprites; ++sprite) {
        const auto first = static_cast<std::uint16_t>(sprite * 4);
        for (std::uint16_t corner : {0, 1, 2, 0, 2, 3}) indices.push_back(static_cast<std::uint16_t>(first + corner));
    }
    glBindVertexArray(batchArray);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint16_t)),
                 indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(mainArray);

    // Read with texelFetch only: no filtering, no mipmaps (without these a texture with
    // one level is incomplete and reads as zero).
    glBindTexture(GL_TEXTURE_2D, recordTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    pending.reserve(1024);
}

Backend::~Backend()
{
    if (!live) return;
    glBindVertexArray(0);
    for (const Twin& twin : twins)
        if (twin.twin != 0) glDeleteProgram(twin.twin);
    glDeleteTextures(1, &recordTexture);
    glDeleteBuffers(1, &indexBuffer);
    glDeleteVertexArrays(1, &batchArray);
    glDeleteVertexArrays(1, &mainArray);
}

ProgramInfo& Backend::Program(unsigned int program)
{
    auto found = programs.find(program);
    if (found != programs.end()) return found->second;
    ProgramInfo info;
    if (program != 0) {
        info.projection = glGetUniformLocation(program, "projection");
        info.view = glGetUniformLocation(program, "view");
        info.model = glGetUniformLocation(program, "model");
        info.vertexScale = glGetUniformLocation(program, "vertexScale");
        info.setColor = glGetUniformLocation(program, "setColor");
        info.setTexture = glGetUniformLocation(program, "setTexture");
        info.isFlip = glGetUniformLocation(program, "isFlip");
        info.texturePos = glGetUniformLocation(program, "texturePos");
    }
    return programs.emplace(program, info).first->second;
}

bool Backend::SetBatchProgram(BatchKind kind, unsigned int program, unsigned int twin)
{
    const GLint records = twin != 0 ? glGetUniformLocation(twin, "sprites") : -1;
    if (program == 0 || records < 0 || maxSprites == 0) {
        if (twin != 0) glDeleteProgram(twin);
        return false;
    }
    GLint previous = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
    glUseProgram(twin);
    glUniform1i(records, kRecordUnit);
    glUseProgram(static_cast<GLuint>(previous));
    if (twins[kind].twin != 0) glDeleteProgram(twins[kind].twin);
    twins[kind] = {program, twin};
    return true;
}

void Backend::RecordBuffer(unsigned int buffer, std::size_t bytes) { bufferSizes[buffer] = bytes; }

void Backend::Upload(unsigned int target, unsigned int buffer, const void* data, std::size_t bytes)
{
    glBindBuffer(target, buffer);
    auto found = bufferSizes.find(buffer);
    if (found != bufferSizes.end() && bytes <= found->second) {
        glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
        return;
    }
    // A longer list than the buffer holds: new storage of the needed size.
    glBufferData(target, static_cast<GLsizeiptr>(bytes), data, GL_DYNAMIC_DRAW);
    bufferSizes[buffer] = bytes;
}

void Backend::BeginPass(Camera* camera)
{
    Leave();
    passCamera = camera;
    ++pass;
}

SpriteRecord& Backend::Append(unsigned int twin, unsigned int texture)
{
    if (pending.size() >= maxSprites) Flush();
    if (runs.empty() || runs.back().texture != texture || runs.back().program != twin)
        runs.push_back({twin, texture, pending.size(), 0});
    ++runs.back().count;
    pending.emplace_back();
    return pending.back();
}

int Backend::Flush()
{
    if (pending.empty()) return 0;
    if (!batchBound) {
        glBindVertexArray(batchArray);
        boundProgram = 0;
        batchBound = true;
    }
    // All the quads gathered go up at once, whole rows, into fresh storage (so that no
    // draw waits for an earlier one); then one draw per run of quads of one program and
    // texture, in order.
    const std::size_t count = pending.size();
    const std::size_t rows = (count + kSpritesPerRow - 1) / kSpritesPerRow;
    pending.resize(rows * kSpritesPerRow);
    glActiveTexture(GL_TEXTURE0 + kRecordUnit);
    glBindTexture(GL_TEXTURE_2D, recordTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kRecordRowTexels, static_cast<GLsizei>(rows), 0, GL_RGBA, GL_FLOAT,
                 pending.data());
    glActiveTexture(GL_TEXTURE0);
    for (const Run& run : runs) {
        if (run.program != boundProgram) UseBatchProgram(run.program);
        glBindTexture(GL_TEXTURE_2D, run.texture);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(run.count * 6), GL_UNSIGNED_SHORT,
                       reinterpret_cast<const void*>(run.first * 6 * sizeof(std::uint16_t)));
        ++calls;
    }
    const int issued = static_cast<int>(runs.size());
    pending.clear();
    runs.clear();
    return issued;
}

void Backend::UseBatchProgram(unsigned int twin)
{
    glUseProgram(twin);
    boundProgram = twin;
    ProgramInfo& info = Program(twin);
    if (info.cameraPass != pass) {
        const glm::mat4 projection = passCamera ? static_cast<glm::mat4>(passCamera->projection) : glm::mat4(1.0f);
        const glm::mat4 view = passCamera ? static_cast<glm::mat4>(passCamera->view) : glm::mat4(1.0f);
        glUniformMatrix4fv(info.projection, 1, GL_FALSE, &projection[0][0]);
        glUniformMatrix4fv(info.view, 1, GL_FALSE, &view[0][0]);
        glUniform1i(info.setTexture, 0);
        info.cameraPass = pass;
    }
}

void Backend::Leave()
{
    Flush();
    if (!batchBound) return;
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindVertexArray(mainArray);
    batchBound = false;
}

} // namespace GraphicsInternal
