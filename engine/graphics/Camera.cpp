/*
 * Implements the camera component: its settings are serialised and reflected, and awaking adds it
 * to the engine's graphics camera list while destroying removes it. The list's order decides the
 * main camera. The pixel and world conversions read the holder's world position and rotation, the
 * client size and the visible size from GetMinBoundingSize. A camera without an object or
 * transform converts as if it sat at the origin unturned.
 */
#include "graphics/Camera.h"

#include "core/Debug.h"
#include "core/SystemEngine.h"
#include "reflection/Serialiser.h"
#include "scene/GameObject.h"
#include "scene/Transform.h"

#include <algorithm>
#include <cmath>

LUMORA_OBJECT_IMPL(Camera)

namespace {

// Pi over 180, turning the perspective field of view from degrees into radians.
constexpr float kDegreesToRadians = 0.017453292f;

// The rotation of a transform's world rotation, x then y then z.
Matrix4 RotationOf(const Vector3& degrees)
{
    Matrix4 rotation;
    rotation.Rotate(degrees);
    return rotation;
}

// A w of 0 makes the matrix turn the vector without moving it, so any translation the matrix holds
// is ignored.
Vector3 Apply(const Matrix4& rotation, const Vector3& v) { return Vector3(rotation * Vector4(v.x, v.y, v.z, 0.0f)); }

Vector2 ClientSize()
{
    SystemEngine* engine = SystemEngine::system;
    // Without an engine the size is zero, which Usable rejects.
    return engine ? engine->config.ClientSize : Vector2(0.0f, 0.0f);
}

bool Usable(const Vector2& size)
{
    // A size such as (800, 0), or one holding NaN or infinity, fails, so no caller divides by it.
    return std::isfinite(size.x) && std::isfinite(size.y) && size.x > 0.0f && size.y > 0.0f;
}

} // namespace

void Camera::Serialise(Serialisation::Serialiser& serialiser)
{
    Component::Serialise(serialiser);
    serialiser.Element("BackgroundColor", backgroundColor);
    serialiser.Element("Is3D", is3D);
    serialiser.Element("ViewSize", viewSize);
    serialiser.Element("Near", nearPlane);
    serialiser.Element("Far", farPlane);
    serialiser.Element("Offset", viewportOffset);
    serialiser.Element("Size", viewportSize);
}

void Camera::InitReflection(Reflection::Type& type)
{
    type.AddMember<Color>("Background Color", LUMORA_OFFSET(Camera, backgroundColor));
    type.AddMember<bool>("Is3D", LUMORA_OFFSET(Camera, is3D));
    type.AddMember<float>("View Size", LUMORA_OFFSET(Camera, viewSize));
    type.AddMember<float>("Near", LUMORA_OFFSET(Camera, nearPlane));
    type.AddMember<float>("Far", LUMORA_OFFSET(Camera, farPlane));
    type.AddMember<Vector2>("Viewport Offset", LUMORA_OFFSET(Camera, viewportOffset));
    type.AddMember<Vector2>("Viewport Size", LUMORA_OFFSET(Camera, viewportSize));
}

// ----------------------------------------------------------------------------- registry

void Camera::ComponentAwake()
{
    SystemEngine* engine = SystemEngine::system;
    // Awaking needs a running engine, since the camera registers itself there.
    if (!engine) throw std::runtime_error("Camera: the engine is not running");
    const Vector2& configured = engine->config.Resolution;
    if (Usable(configured)) {
        resolution = configured;
    } else {
        // A configuration without a resolution would give every view a zero aspect.
        Debug::LogWarning("Camera: the game configuration has no usable Resolution; the camera keeps " +
                          std::to_string(resolution.x) + " x " + std::to_string(resolution.y));
    }
    // Registration order is draw order, and the camera that awoke first is what GetMainCamera
    // returns while it stays registered.
    engine->graphics.cameras.push_back(this);
}

void Camera::ComponentDestroy()
{
    // std::list::remove drops every entry equal to this pointer, so no dangling camera is left for
    // the engine to draw.
    if (SystemEngine* engine = SystemEngine::system) engine->graphics.cameras.remove(this);
}

Camera* Camera::GetMainCamera()
{
    SystemEngine* engine = SystemEngine::system;
    if (!engine || engine->graphics.cameras.empty()) return nullptr;
    return engine->graphics.cameras.front();
}

const std::list<Camera*>& Camera::GetAllCameras()
{
    // A static empty list keeps the returned reference valid when no engine runs.
    static const std::list<Camera*> none;
    SystemEngine* engine = SystemEngine::system;
    return engine ? engine->graphics.cameras : none;
}

// ----------------------------------------------------------------------------- conversions

Vector2 Camera::GetMinBoundingSize() const
{
    // Orthographic viewSize 5 gives a height of 10, and a 1920 x 1080 resolution then gives a
    // width of 17.78. Perspective 60 degrees at near 0.001 gives 2 x 0.001 x tan 30 degrees, about
    // 0.00115.
    const float height =
        is3D ? 2.0f * std::fabs(nearPlane) * std::tan(viewSize * kDegreesToRadians / 2.0f) : 2.0f * viewSize;
    return Vector2(resolution.x * height / resolution.y, height);
}

Vector3 Camera::ScreenToWorldPoint(const Vector2& screen)
{
    const Vector3 position =
        gameObject && gameObject->transform ? gameObject->transform->GetWorldPosition() : Vector3();
    const Vector3 rotation =
        gameObject && gameObject->transform ? gameObject->transform->GetWorldRotation() : Vector3();
    const Vector2 client = ClientSize();
    if (!Usable(client)) return position; // no window: every pixel is the centre
    const float w = client.x;
    const float h = client.y;
    const Vector2 visible = GetMinBoundingSize();
    // With w = 800, screen.x = 600 and no offset, (600 - 400) / 800 = 0.25 of the visible width,
    // 4.44 units for a width of 17.78. The y term is flipped because window rows grow downwards.
    const float ux = (screen.x - w / 2.0f + viewportOffset.x * w) / w * visible.x;
    const float uy = (h / 2.0f - screen.y + viewportOffset.y * h) / h * visible.y;
    // The offset is turned by the camera's rotation with z = 0, so the point stays in the camera's
    // plane.
    return position + Apply(RotationOf(rotation), Vector3(ux, uy, 0.0f));
}

Vector3 Camera::ScreenToWorldPoint()
{
    SystemEngine* engine = SystemEngine::system;
    return ScreenToWorldPoint(engine ? engine->input.mousePosition : Vector2(0.0f, 0.0f));
}

Vector2 Camera::WorldToScreenPoint(const Vector3& world)
{
    const Vector3 position =
        gameObject && gameObject->transform ? gameObject->transform->GetWorldPosition() : Vector3();
    const Vector3 rotation =
        gameObject && gameObject->transform ? gameObject->transform->GetWorldRotation() : Vector3();
    const Vector2 client = ClientSize();
    const float w = client.x;
    const float h = client.y;
    const Vector2 visible = GetMinBoundingSize();
    Matrix4 inverse;
    // The offset from the camera is turned back by the negated world angles, one axis after
    // another.
    inverse.Rotate(-rotation.x, Vector3::X);
    inverse.Rotate(-rotation.y, Vector3::Y);
    inverse.Rotate(-rotation.z, Vector3::Z);
    const Vector3 p = Apply(inverse, world - position);
    // This runs the screen mapping the other way: p.x = 4.44 with a visible width of 17.78 and w =
    // 800 gives 400 + 200 = 600.
    return Vector2(w / 2.0f + p.x * w / visible.x - viewportOffset.x * w,
                   h / 2.0f - p.y * h / visible.y + viewportOffset.y * h);
}

void Camera::LookAt(GameObject* target)
{
    // A missing target or transform leaves the camera where it is.
    if (!target || !target->transform || !gameObject || !gameObject->transform) return;
    const Vector3 rotation = target->transform->GetWorldRotation();
    const Vector3 position = target->transform->GetWorldPosition();
    gameObject->transform->SetWorldRotation(rotation);
    // The point lies viewSize units along the target's turned +z axis.
    const Vector3 offset = Apply(RotationOf(rotation), Vector3(0.0f, 0.0f, viewSize));
    // x and y are measured back from the target, but z is -offset.z, so the target's own z is not
    // used.
    gameObject->transform->SetWorldPosition(Vector3(position.x - offset.x, position.y - offset.y, -offset.z));
}
