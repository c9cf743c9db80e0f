/*
 * Implements the drawing base. Awake registers the component as its object's single renderer, and
 * two protected helpers split a draw into preparing state with the current camera, then uploading
 * and drawing the mesh. A derived renderer calls Start, sets its own uniforms, then calls Draw,
 * which unbinds the texture and disables the vertex attributes that Start enabled.
 */
#include "graphics/Renderer.h"

#include "core/SystemEngine.h"
#include "graphics/Asset.h"
#include "graphics/Camera.h"
#include "graphics/GraphicsBackendInternal.h"
#include "reflection/Serialiser.h"
#include "scene/GameObject.h"
#include "scene/Transform.h"

#include "GLInternal.h"
#include <glm/glm.hpp>

#include <stdexcept>

LUMORA_OBJECT_IMPL(Renderer)

Renderer::Renderer() = default;
Renderer::Renderer(const Renderer& other) = default;
Renderer::~Renderer() = default;

void Renderer::Serialise(Serialisation::Serialiser& serialiser) { Component::Serialise(serialiser); }

void Renderer::InitReflection(Reflection::Type&) {}

void Renderer::ComponentAwake()
{
    // Checked before RendererAwake, so a second renderer is refused before it loads anything. A
    // renderer is recorded only after its awake returns, so a throwing awake, like the base
    // class's, leaves the object without a renderer.
    if (gameObject->renderer) throw std::runtime_error("No Multiple Renderer");
    RendererAwake();
    gameObject->renderer = this;
}

void Renderer::ComponentDestroy()
{
    // A renderer refused as the second one of its object was never recorded.
    if (gameObject && gameObject->renderer == this) gameObject->renderer = nullptr;
    RendererDestroy();
}

void Renderer::RendererAwake() { throw std::runtime_error("Renderer Component may not be added!"); }
void Renderer::RendererUpdate() {}
void Renderer::RendererDestroy() {}
Vector3 Renderer::GetBoundingBoxSize() { return Vector3(0.0f, 0.0f, 0.0f); }

void Renderer::Start()
{
    SystemEngine* engine = SystemEngine::system;
    GraphicsInternal::Backend* backend = engine ? engine->graphics.backend.get() : nullptr;
    if (!backend) return;
    // Sprites gathered before this renderer are drawn first: the order is the layering.
    backend->Leave();
    // Uses program 0 when no shader is set; its uniform locations come from the backend's table.
    const unsigned int program = shader ? shader->GetShaderID() : 0;
    glUseProgram(program);
    GraphicsInternal::ProgramInfo& info = backend->Program(program);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glBindBuffer(mesh.target, mesh.buffers[0]);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindBuffer(mesh.target, mesh.buffers[1]);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 0, nullptr);

    const glm::mat4 projection = camera ? static_cast<glm::mat4>(camera->projection) : glm::mat4(1.0f);
    const glm::mat4 view = camera ? static_cast<glm::mat4>(camera->view) : glm::mat4(1.0f);
    const glm::mat4 model = gameObject && gameObject->transform
                                ? static_cast<glm::mat4>(gameObject->transform->GetModelMatrix())
                                : glm::mat4(1.0f);
    glUniformMatrix4fv(info.projection, 1, GL_FALSE, &projection[0][0]);
    glUniformMatrix4fv(info.view, 1, GL_FALSE, &view[0][0]);
    glUniformMatrix4fv(info.model, 1, GL_FALSE, &model[0][0]);
    glUniform3f(info.vertexScale, 1.0f, 1.0f, 1.0f);
}

void Renderer::Draw()
{
    if (shader) shader->ShaderUpdate();
    SystemEngine* engine = SystemEngine::system;
    if (!engine) return;
    // Counted before the backend test, so drawCount includes renderers that could not draw.
    ++engine->graphics.drawCount;
    GraphicsInternal::Backend* backend = engine->graphics.backend.get();
    if (!backend) return;
    // Nothing is drawn while either buffer is unnamed or the mesh has no vertices; the cleanup
    // below still runs.
    if (mesh.buffers[0] != 0 && mesh.buffers[1] != 0 && !mesh.vertices.empty()) {
        backend->Upload(mesh.target, mesh.buffers[0], mesh.vertices.data(), mesh.vertices.size() * sizeof(float));
        backend->Upload(mesh.target, mesh.buffers[1], mesh.uvs.data(), mesh.uvs.size() * sizeof(float));
        // Draws mesh.drawMode primitives over vertices.size() / 3 vertices, which is six for the
        // two-triangle quad.
        glDrawArrays(mesh.drawMode, 0, static_cast<GLsizei>(mesh.VertexCount()));
        ++backend->calls;
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisableVertexAttribArray(0);
    glDisableVertexAttribArray(1);
}
