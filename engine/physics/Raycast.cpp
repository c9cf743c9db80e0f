/*
 * Casts a ray through the outline triangles of the registered colliders. Each consecutive triple
 * of mesh vertices is scaled by the collider's bounding-box size and carried to world space by its
 * object's model matrix, then tested vertex by vertex. A collider counts as hit at its first
 * triangle that passes within the current maximum distance. Solid hits shorten that maximum as
 * they are found, and a final filter drops every earlier hit that lies beyond the nearest solid
 * one.
 */
#include "physics/Raycast.h"

#include "core/SystemEngine.h"
#include "physics/Collider.h"
#include "scene/GameObject.h"
#include "scene/Matrix.h"
#include "scene/Transform.h"

#include <utility>
#include <vector>

Raycast::Raycast(const Vector3& origin, const Vector3& direction, float distance, bool includeGhosts)
{
    SystemEngine* engine = SystemEngine::system;
    // Without an engine, or with a zero or non-finite direction, the hit list stays empty.
    if (!engine) return;
    const float length = direction.Length();
    // A ray without a direction has nothing to hit.
    if (!(length > 0.0f)) return;
    const Vector3 u = direction / length;
    float maxDistance = distance;
    std::vector<std::pair<float, GameObject*>> found;

    for (Collider* collider : engine->physics.colliders) {
        if (collider->isGhost && !includeGhosts) continue;
        const std::vector<float>& vertices = collider->mesh.vertices;
        const std::vector<float>& directions = collider->mesh.directions;
        if (vertices.empty()) continue;
        GameObject* object = collider->GetGameObject();
        // Without an object or transform a default-constructed matrix is used.
        const Matrix4 model = object && object->transform ? object->transform->GetModelMatrix() : Matrix4();
        const std::size_t count = collider->mesh.VertexCount();
        const std::size_t directionCount = directions.size() / 3;
        // A triangle passes only when all three of its vertex tests count; a vertex whose foot on
        // the ray lies behind the origin (t < 0) is skipped and so cannot count.
        for (std::size_t first = 0; first < count; first += 3) {
            int counted = 0;
            float t = 0.0f;
            for (std::size_t j = first; j < first + 3; ++j) {
                const std::size_t k = j + 1 == first + 3 ? first : j + 1;
                if (j >= count || k >= count || j >= directionCount) break;
                const Vector3 s = collider->GetBoundingBoxSize();
                const Vector3 vj(vertices[3 * j] * s.x, vertices[3 * j + 1] * s.y, vertices[3 * j + 2] * s.z);
                const Vector3 vk(vertices[3 * k] * s.x, vertices[3 * k + 1] * s.y, vertices[3 * k + 2] * s.z);
                const Vector3 pj(model * Vector4(vj.x, vj.y, vj.z, 1.0f));
                const Vector3 pk(model * Vector4(vk.x, vk.y, vk.z, 1.0f));
                const Vector3 e = pk - pj;
                // The stored direction is transformed with w = 0, so the model's translation does
                // not move it.
                const Vector3 n(model * Vector4(directions[3 * j], directions[3 * j + 1], directions[3 * j + 2], 0.0f));
                Vector3 q = Vector3::CrossProduct(e, n);
                q.NormaliseIt();
                t = Vector3::DotProduct(pj - origin, u);
                if (t < 0.0f) continue;
                const Vector3 h = origin + u * t;
                const Vector3 w = h - pj;
                if (Vector3::DotProduct(w, e) >= 0.0f && Vector3::DotProduct(w, n) >= 0.0f &&
                    Vector3::DotProduct(w, q) >= 0.0f)
                    ++counted;
            }
            // The distance compared and recorded is the t of the triangle's third vertex, the
            // value left by the last pass of the inner loop.
            if (counted == 3 && t <= maxDistance) {
                found.emplace_back(t, object);
                if (!collider->isGhost) maxDistance = t;
                break; // one hit per collider
            }
        }
    }
    // Example: with distance 10, a ghost hit at 6 recorded before a solid hit at 4 is dropped
    // here, while a ghost at 3 is kept.
    for (const auto& entry : found)
        if (entry.first <= maxDistance) hits.push_back(entry.second);
}
