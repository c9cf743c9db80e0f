#include "graphics/GraphicsBackend.h"

#include "graphics/Camera.h"
#include "graphics/Mesh.h"

#include <GL/glew.h>
#include <glm/glm.hpp>

#include <cstring>
#include <vector>

namespace GraphicsInternal {

namespace {

// Attribute locations of the per-sprite values in the engine's vertex stage
// ("Default.vs"); a program is batched only when it declares them so.
constexpr GLuint kRowAttribute = 2; // three rows: 2..4
constexpr GLuint kUVAttribute = 5;
constexpr GLuint kColorAttribute = 6;

// Sprites per draw call: four corners each, numbered by 16-bit indices.
constexpr std::size_t kMaxSprites = 16384;

const void* At(std::size_t offset) { return reinterpret_cast<const void*>(offset); }

} // namespace

Backend::Backend()
{
    glGenVertexArrays(1, &mainArray);
    glGenVertexArrays(1, &batchArray);
    glGenBuffers(1, &vertexBuffer);
    glGenBuffers(1, &indexBuffer);

    // Each sprite is the quad's own two triangles over its four corners, in the quad's
    // order: top left, bottom left, bottom right, then top left, bottom right, top right.
    std::vector<std::uint16_t> indices;
    indices.reserve(kMaxSprites * 6);
    for (std::size_t sprite = 0; sprite < kMaxSprites; ++sprite) {
        const auto first = static_cast<std::uint16_t>(sprite * 4);
        for (std::uint16_t corner : {0, 1, 2, 0, 2, 3}) indices.push_back(static_cast<std::uint16_t>(first + corner));
    }
    glBindVertexArray(batchArray);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint16_t)),
                 indices.data(), GL_STATIC_DRAW);

    // Attribute 1 stays off: the corners carry their texture coordinates ready.
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    const GLsizei stride = sizeof(SpriteVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, At(offsetof(SpriteVertex, position)));
    for (GLuint row = 0; row < 3; ++row) {
        glEnableVertexAttribArray(kRowAttribute + row);
        glVertexAttribPointer(kRowAttribute + row, 4, GL_FLOAT, GL_FALSE, stride,
                              At(offsetof(SpriteVertex, rows) + row * 4 * sizeof(float)));
    }
    glEnableVertexAttribArray(kUVAttribute);
    glVertexAttribPointer(kUVAttribute, 2, GL_FLOAT, GL_FALSE, stride, At(offsetof(SpriteVertex, uv)));
    glEnableVertexAttribArray(kColorAttribute);
    glVertexAttribPointer(kColorAttribute, 4, GL_FLOAT, GL_FALSE, stride, At(offsetof(SpriteVertex, color)));

    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(mainArray);
    pending.reserve(1024);
}

Backend::~Backend()
{
    if (!live) return;
    glBindVertexArray(0);
    if (batchProgram != 0) glDeleteProgram(batchProgram);
    glDeleteBuffers(1, &vertexBuffer);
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

bool Backend::SetBatchProgram(unsigned int sprite, unsigned int twin)
{
    const bool usable = twin != 0 && glGetAttribLocation(twin, "position") == 0 &&
                        glGetAttribLocation(twin, "spriteRow0") == static_cast<GLint>(kRowAttribute) &&
                        glGetAttribLocation(twin, "spriteRow1") == static_cast<GLint>(kRowAttribute + 1) &&
                        glGetAttribLocation(twin, "spriteRow2") == static_cast<GLint>(kRowAttribute + 2) &&
                        glGetAttribLocation(twin, "spriteUV") == static_cast<GLint>(kUVAttribute) &&
                        glGetAttribLocation(twin, "spriteColor") == static_cast<GLint>(kColorAttribute);
    if (!usable) {
        if (twin != 0) glDeleteProgram(twin);
        return false;
    }
    if (batchProgram != 0) glDeleteProgram(batchProgram);
    spriteProgram = sprite;
    batchProgram = twin;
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
    Flush();
    passCamera = camera;
    ++pass;
}

SpriteVertex* Backend::Append(unsigned int texture)
{
    if (!pending.empty() && (texture != pendingTexture || pending.size() >= kMaxSprites * 4)) Flush();
    pendingTexture = texture;
    pending.resize(pending.size() + 4);
    return &pending[pending.size() - 4];
}

int Backend::Flush()
{
    if (pending.empty()) return 0;
    ProgramInfo& info = Program(batchProgram);
    glBindVertexArray(batchArray);
    glUseProgram(batchProgram);
    if (info.cameraPass != pass) {
        const glm::mat4 projection = passCamera ? static_cast<glm::mat4>(passCamera->projection) : glm::mat4(1.0f);
        const glm::mat4 view = passCamera ? static_cast<glm::mat4>(passCamera->view) : glm::mat4(1.0f);
        glUniformMatrix4fv(info.projection, 1, GL_FALSE, &projection[0][0]);
        glUniformMatrix4fv(info.view, 1, GL_FALSE, &view[0][0]);
        glUniform1i(info.setTexture, 0);
        info.cameraPass = pass;
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, pendingTexture);

    // Fresh storage for every batch, so that no draw waits for the previous one.
    const std::size_t bytes = pending.size() * sizeof(SpriteVertex);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), pending.data(), GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(pending.size() / 4 * 6), GL_UNSIGNED_SHORT, nullptr);
    ++calls;

    glBindTexture(GL_TEXTURE_2D, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(mainArray);
    pending.clear();
    return 1;
}

} // namespace GraphicsInternal
