#pragma once

#include "graphics/Mesh.h"
#include "scene/Component.h"
#include "scene/Vector.h"

class Camera;
class Shader;
class GraphicEngine;

// Base of every component that draws. An object has at most one renderer, reached by
// the graphic engine through GameObject::renderer. For each camera that sees the
// object the engine sets `camera` and calls RendererUpdate; a derived renderer draws
// there with Start (program, buffers, camera and object matrices), its own uniforms,
// then Draw (upload the mesh lists, one draw call).
//
// A plain Renderer can never be attached: its RendererAwake refuses.
class LUMORA_API Renderer : public Component {
    LUMORA_OBJECT(Renderer, "Renderer")

public:
    ~Renderer() override;

    Camera* GetCamera() const { return camera; }
    const Mesh& GetMesh() const { return mesh; }
    Shader* GetShader() const { return shader; }

protected:
    Renderer();
    Renderer(const Renderer& other);
    Renderer& operator=(const Renderer& other) = default;

    // Prepares a draw with the current camera: program, vertex attributes 0 and 1 on
    // the mesh buffers, "projection", "view", "model", and "vertexScale" (1, 1, 1).
    void Start();
    // Uploads the mesh lists into its buffers and issues one draw call; counts it in
    // the engine's drawCount.
    void Draw();

    // The camera of the current drawing pass (set by the engine).
    Camera* camera = nullptr;
    // A copy of the engine's unit quad: shared buffer names, own lists.
    Mesh mesh;
    // The program (not owned).
    Shader* shader = nullptr;

private:
    // Refuses the second renderer of an object, then awakes the renderer and records
    // it as the object's renderer.
    void ComponentAwake() override;
    void ComponentDestroy() override;

    virtual void RendererAwake();
    virtual void RendererUpdate();
    virtual void RendererDestroy();
    // World size the engine's view test uses (width, height, 0).
    virtual Vector3 GetBoundingBoxSize();

    friend class GraphicEngine;
};
