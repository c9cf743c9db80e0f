#include "graphics/GraphicsBackend.h"

#include "graphics/Camera.h"
#include "graphics/Mesh.h"

#include <GL/glew.h>
#include <glm/glm.hpp>

#include <cstring>

namespace GraphicsInternal {

namespace {

// Attribute locations of the per-instance values in the engine's vertex stage
// ("Default.vs"); a program is batched only when it declares them so.
constexpr GLuint kModelAttribute = 2; // four columns: 2..5
constexpr GLuint kScaleAttribute = 6;
constexpr GLuint kUVAttribute = 7;
constexpr GLuint kFrameAttribute = 8;
constexpr GLuint kColorAttribute = 9;
constexpr GLuint kFlipAttribute = 10;

const void* At(std::size_t offset) { return reinterpret_cast<const void*>(offset); }

} // namespace

Backend::Backend()
{
    glGenVertexArrays(1, &mainArray);
    glGenVertexArrays(1, &batchArray);
    glGenBuffers(2, quadBuffers);
    glGenBuffers(1, &instanceBuffer);

    // The batched draws read the unit quad from buffers of their own: the shared mesh
    // buffers hold whatever the last renderer uploaded.
    const QuadMesh quad;
    glBindVertexArray(batchArray);
    glBindBuffer(GL_ARRAY_BUFFER, quadBuffers[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quad.vertices.size() * sizeof(float)), quad.vertices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, At(0));
    glBindBuffer(GL_ARRAY_BUFFER, quadBuffers[1]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quad.uvs.size() * sizeof(float)), quad.uvs.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 0, At(0));

    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    const GLsizei stride = sizeof(SpriteInstance);
    for (GLuint column = 0; column < 4; ++column) {
        glEnableVertexAttribArray(kModelAttribute + column);
        glVertexAttribPointer(kModelAttribute + column, 4, GL_FLOAT, GL_FALSE, stride,
                              At(offsetof(SpriteInstance, model) + column * 4 * sizeof(float)));
        glVertexAttribDivisor(kModelAttribute + column, 1);
    }
    glEnableVertexAttribArray(kScaleAttribute);
    glVertexAttribPointer(kScaleAttribute, 3, GL_FLOAT, GL_FALSE, stride, At(offsetof(SpriteInstance, scale)));
    glVertexAttribDivisor(kScaleAttribute, 1);
    glEnableVertexAttribArray(kUVAttribute);
    glVertexAttribPointer(kUVAttribute, 4, GL_FLOAT, GL_FALSE, stride, At(offsetof(SpriteInstance, uv)));
    glVertexAttribDivisor(kUVAttribute, 1);
    glEnableVertexAttribArray(kFrameAttribute);
    glVertexAttribPointer(kFrameAttribute, 2, GL_FLOAT, GL_FALSE, stride, At(offsetof(SpriteInstance, frame)));
    glVertexAttribDivisor(kFrameAttribute, 1);
    glEnableVertexAttribArray(kColorAttribute);
    glVertexAttribIPointer(kColorAttribute, 4, GL_UNSIGNED_BYTE, stride, At(offsetof(SpriteInstance, color)));
    glVertexAttribDivisor(kColorAttribute, 1);
    glEnableVertexAttribArray(kFlipAttribute);
    glVertexAttribIPointer(kFlipAttribute, 2, GL_UNSIGNED_BYTE, stride, At(offsetof(SpriteInstance, flip)));
    glVertexAttribDivisor(kFlipAttribute, 1);

    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(mainArray);
    pending.reserve(256);
}

Backend::~Backend()
{
    if (!live) return;
    glBindVertexArray(0);
    glDeleteBuffers(1, &instanceBuffer);
    glDeleteBuffers(2, quadBuffers);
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
        info.batched = glGetUniformLocation(program, "batched");
        if (info.batched >= 0) glGetUniformiv(program, info.batched, &info.batchedValue);
    }
    return programs.emplace(program, info).first->second;
}

bool Backend::CanBatch(unsigned int program)
{
    auto found = batchable.find(program);
    if (found != batchable.end()) return found->second;
    bool usable = false;
    if (program != 0) {
        usable = glGetUniformLocation(program, "batched") >= 0 &&
                 glGetAttribLocation(program, "spriteModel") == static_cast<GLint>(kModelAttribute) &&
                 glGetAttribLocation(program, "spriteScale") == static_cast<GLint>(kScaleAttribute) &&
                 glGetAttribLocation(program, "spriteUV") == static_cast<GLint>(kUVAttribute) &&
                 glGetAttribLocation(program, "spriteFrame") == static_cast<GLint>(kFrameAttribute) &&
                 glGetAttribLocation(program, "spriteColor") == static_cast<GLint>(kColorAttribute) &&
                 glGetAttribLocation(program, "spriteFlip") == static_cast<GLint>(kFlipAttribute);
    }
    batchable.emplace(program, usable);
    return usable;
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

SpriteInstance& Backend::Append(unsigned int program, unsigned int texture)
{
    if (!pending.empty() && (program != pendingProgram || texture != pendingTexture)) Flush();
    pendingProgram = program;
    pendingTexture = texture;
    pending.emplace_back();
    return pending.back();
}

int Backend::Flush()
{
    if (pending.empty()) return 0;
    ProgramInfo& info = Program(pendingProgram);
    glBindVertexArray(batchArray);
    glUseProgram(pendingProgram);
    if (info.batchedValue != 1) {
        glUniform1i(info.batched, 1);
        info.batchedValue = 1;
    }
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
    const std::size_t bytes = pending.size() * sizeof(SpriteInstance);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), pending.data(), GL_STREAM_DRAW);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(pending.size()));
    ++calls;

    glBindTexture(GL_TEXTURE_2D, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(mainArray);
    pending.clear();
    return 1;
}

} // namespace GraphicsInternal
