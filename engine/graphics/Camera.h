#pragma once

#include "scene/Color.h"
#include "scene/Component.h"
#include "scene/Matrix.h"
#include "scene/Vector.h"

#include <list>

class GameObject;
class GraphicEngine;

// The component through which the graphic engine draws the loaded levels. Every
// enabled camera on an active object draws into its viewport each frame, in the order
// the cameras were registered, so cameras layer (a game view under an interface view).
// Its object's transform places and turns it; cameras look along +z with x to the
// right and y up. It also converts between window pixels and world positions.
class LUMORA_API Camera : public Component {
    LUMORA_OBJECT(Camera, "Camera")

public:
    ~Camera() override = default;

    // The first registered camera (null when none is).
    static Camera* GetMainCamera();
    // The engine's camera registry, in registration order.
    static const std::list<Camera*>& GetAllCameras();

    // World position under a window pixel (origin top left, y down), in the plane
    // through the camera's position. The viewport size is not taken into account.
    Vector3 ScreenToWorldPoint(const Vector2& screen);
    // The same for the current mouse position.
    Vector3 ScreenToWorldPoint();
    // Window pixel of a world position.
    Vector2 WorldToScreenPoint(const Vector3& world);
    // Places the camera viewSize units in front of the target along the target's
    // viewing direction, turned like it. Null does nothing.
    void LookAt(GameObject* target);

    // Size of the visible area in world units (width, height).
    Vector2 GetMinBoundingSize() const;

    const Matrix4& GetProjection() const { return projection; }
    const Matrix4& GetView() const { return view; }
    const Vector3& GetDirection() const { return direction; }

    // Written by the graphic engine every time the camera draws.
    Matrix4 projection;
    Matrix4 view;
    Vector3 direction{0.0f, 0.0f, 0.0f};
    // The game resolution, copied from the configuration when the camera awakes.
    Vector2 resolution{1.0f, 1.0f};
    // Clear colour; with alpha below 255 the camera clears depth only.
    Color backgroundColor{0x808080FFu};
    bool is3D = false;
    // Orthographic: half the visible height in world units. Perspective: the vertical
    // field of view in degrees.
    float viewSize = 5.0f;
    float nearPlane = 0.001f;
    float farPlane = 1000.0f;
    // Lower-left corner and size of the viewport, as fractions of the client area.
    Vector2 viewportOffset{0.0f, 0.0f};
    Vector2 viewportSize{1.0f, 1.0f};

private:
    Camera() = default;
    Camera(const Camera& other) = default;

    void ComponentAwake() override;
    void ComponentDestroy() override;
    void EditorUpdate() override {}

    friend class GraphicEngine;
};
