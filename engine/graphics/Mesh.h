#pragma once

#include "core/Export.h"

#include <cstddef>
#include <vector>

// Vertex lists of a drawable shape and the names of the two OpenGL buffers that hold
// them on the GPU (positions, texture coordinates). The lists are packed floats so
// that they upload as they are: three per position or direction, two per coordinate
// pair. Copying a mesh copies the lists and the buffer names, never the buffers: every
// renderer keeps its own copy of a built-in mesh and draws through the shared buffers.
struct LUMORA_API Mesh {
    Mesh() = default;
    Mesh(const Mesh&) = default;
    Mesh& operator=(const Mesh&) = default;
    Mesh(Mesh&&) noexcept = default;
    Mesh& operator=(Mesh&&) noexcept = default;
    virtual ~Mesh() = default;

    std::size_t VertexCount() const { return vertices.size() / 3; }

    // Buffer names: [0] positions, [1] texture coordinates (0 while not uploaded).
    unsigned int buffers[2] = {0, 0};
    // Binding target of both buffers (GL_ARRAY_BUFFER).
    unsigned int target = 0x8892;
    // Primitive type used to draw the lists.
    unsigned int drawMode = 0x0004;
    std::vector<float> vertices;   // x, y, z per vertex
    std::vector<float> directions; // x, y, z per vertex (colliders and ray casts)
    std::vector<float> uvs;        // u, v per vertex; v = 0 is the top of the image
};

struct LUMORA_API Mesh2D : Mesh {
    ~Mesh2D() override = default;
};

struct LUMORA_API Mesh3D : Mesh {
    ~Mesh3D() override = default;
};

// The unit quad centred on the origin, drawn as two triangles (six vertices).
struct LUMORA_API QuadMesh : Mesh2D {
    QuadMesh();
    ~QuadMesh() override = default;
};

// The unit quad as one four-corner fan.
struct LUMORA_API SpriteMesh : Mesh2D {
    SpriteMesh();
    ~SpriteMesh() override = default;
};

// The unit cube centred on the origin: twelve triangles (36 vertices).
struct LUMORA_API CubeMesh : Mesh3D {
    CubeMesh();
    ~CubeMesh() override = default;
};
