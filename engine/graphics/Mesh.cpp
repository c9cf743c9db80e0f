#include "graphics/Mesh.h"

#include "GLInternal.h"

namespace {
constexpr float kDiagonal = 0.70710677f;
} // namespace

QuadMesh::QuadMesh()
{
    drawMode = GL_TRIANGLES;
    vertices = {-0.5f, 0.5f, 0.0f, -0.5f, -0.5f, 0.0f, 0.5f, -0.5f, 0.0f,
                -0.5f, 0.5f, 0.0f, 0.5f,  -0.5f, 0.0f, 0.5f, 0.5f,  0.0f};
    directions = {1.0f,      0.0f,      0.0f, 0.0f,  1.0f, 0.0f, -kDiagonal, -kDiagonal, 0.0f,
                  kDiagonal, kDiagonal, 0.0f, -1.0f, 0.0f, 0.0f, 0.0f,       -1.0f,      0.0f};
    uvs = {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f};
}

SpriteMesh::SpriteMesh()
{
    // Four corners in fan order: the same square as the quad's two triangles.
    drawMode = GL_TRIANGLE_FAN;
    vertices = {-0.5f, 0.5f, 0.0f, -0.5f, -0.5f, 0.0f, 0.5f, -0.5f, 0.0f, 0.5f, 0.5f, 0.0f};
    directions = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, -1.0f, 0.0f, 0.0f, 0.0f, -1.0f, 0.0f};
    uvs = {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f};
}

CubeMesh::CubeMesh()
{
    drawMode = GL_TRIANGLES;
    // Each face: its outward normal and two axes spanning it with u x v = normal, so
    // that its two triangles (laid out like the quad's) wind counter-clockwise seen
    // from outside.
    struct Face {
        float n[3], u[3], v[3];
    };
    const Face faces[6] = {
        {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},  {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
    };
    // Corners of the quad in face coordinates (s along u, t along v) and their uvs.
    const float corners[6][2] = {{-0.5f, 0.5f}, {-0.5f, -0.5f}, {0.5f, -0.5f},
                                 {-0.5f, 0.5f}, {0.5f, -0.5f},  {0.5f, 0.5f}};
    const float cornerUVs[6][2] = {{0, 0}, {0, 1}, {1, 1}, {0, 0}, {1, 1}, {1, 0}};
    for (const Face& face : faces) {
        for (int c = 0; c < 6; ++c) {
            for (int axis = 0; axis < 3; ++axis) {
                vertices.push_back(face.n[axis] * 0.5f + face.u[axis] * corners[c][0] + face.v[axis] * corners[c][1]);
            }
            for (int axis = 0; axis < 3; ++axis) directions.push_back(face.n[axis]);
            uvs.push_back(cornerUVs[c][0]);
            uvs.push_back(cornerUVs[c][1]);
        }
    }
}
