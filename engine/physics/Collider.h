#pragma once

#include "graphics/Mesh.h"
#include "scene/Component.h"
#include "scene/Vector.h"

#include <string>
#include <vector>

class Camera;
class Collider;
class ContactSet;
class GameObject;
class SpriteCollider;

// What OnCollisionEnter and OnCollisionPersist receive: the other collider and the
// unit normal pointing from the receiving object's collider towards it ((0, 0, 0)
// when the centres coincide along the axis of least overlap).
struct LUMORA_API Collision {
    Collider* collider = nullptr;
    Vector3 normal{0.0f, 0.0f, 0.0f};
    Vector3 reserved{0.0f, 0.0f, 0.0f};
};

// Gives a game object a shape for the physics. A collider has a ghost flag (a ghost
// raises ghost events and is never pushed), a collision layer, an offset from the
// object's position (scaled by the object's world scale) and the lists of the
// colliders it touches, kept symmetric. A plain Collider cannot take part in the
// physics: its shape operations throw "Error". SpriteCollider is the box.
class LUMORA_API Collider : public Component {
    LUMORA_OBJECT(Collider, "Collider")

public:
    Collider();
    Collider(const Collider& other);
    ~Collider() override;

    // The name of `layer` ("" for an index without a name, which is then added to
    // the table with that empty name).
    std::string GetLayerName();
    void SetLayerIndex(unsigned int index) { layer = index; }
    // The layer with that name; an unknown name leaves the layer as it is.
    void SetLayerName(std::string name);
    unsigned int GetLayer() const { return layer; }

    // Combined restitution and friction of two objects: both Dynamic: the smaller
    // restitution and the geometric mean of the frictions; one: its own; none: 0.
    float DetermineRestitution(GameObject* a, GameObject* b);
    float DetermineFriction(GameObject* a, GameObject* b);
    // Axis-aligned overlap of the two boxes (bounds inclusive), on the same z plane
    // (within 0.005). The physics does not use it.
    bool BoundingBoxCheck(Collider* other);

    // Called when the collider is awakened, before it is registered.
    virtual void ColliderAwake();
    // Draws the outline for the editor.
    virtual void DebugDraw(Camera* camera) const;
    // Full width and height of the collider's axis-aligned box in world units.
    virtual Vector3 GetBoundingBoxSize() const;
    // The narrow phase with this collider as the target and `mover` as the moving
    // one; true when a contact was recorded.
    virtual bool DetectCollision(SpriteCollider* mover, ContactSet* contacts);
    // Called on the mover: hands itself to the target's narrow phase.
    virtual bool DetectCollision(Collider* target, ContactSet* contacts);

    // Outline for debug drawing and ray casts (empty in a plain Collider).
    Mesh mesh;
    // Colliders this one touched at the end of the previous step (and still does).
    std::vector<Collider*> touching;
    // Colliders touched in the current step; emptied by the exit pass.
    std::vector<Collider*> touchedThisStep;
    bool isGhost = false;
    unsigned int layer = 0;
    Vector3 offset{0.0f, 0.0f, 0.0f};

private:
    void ComponentAwake() override;
    void ComponentDestroy() override;
    // Leaves the registry and the touching lists of the others (no exit events).
    void Unlink();

    // In the physics system's registry.
    bool registered = false;
    // The "layer outside the collision matrix" error has been logged.
    bool layerErrorLogged = false;

    friend class PhysicEngine;
};

// The box collider: an oriented rectangle of `size` (before the object's scale),
// centred on the object's position plus the offset and turned with the object. Its
// outline is a copy of the graphic engine's unit quad (lists and buffer names).
class LUMORA_API SpriteCollider : public Collider {
    LUMORA_OBJECT(SpriteCollider, "SpriteCollider")

public:
    SpriteCollider();
    SpriteCollider(const SpriteCollider& other) = default;
    ~SpriteCollider() override = default;

    void ColliderAwake() override;
    // The editor's outline: a closed line loop through the outline's vertices, green
    // (blue for a ghost), with the sprite program through `camera` (null: no
    // projection or view). Nothing is drawn without an OpenGL context.
    void DebugDraw(Camera* camera) const override;
    Vector3 GetBoundingBoxSize() const override;
    bool DetectCollision(SpriteCollider* mover, ContactSet* contacts) override;
    bool DetectCollision(Collider* target, ContactSet* contacts) override;

    Vector2 size{1.0f, 1.0f};

private:
    // The projection test of one axis: the overlap of the two boxes along `axis`
    // and the axis turned towards this collider's centre (`signedAxis`).
    void CheckingOverlappingAxis(SpriteCollider* other, Vector3& axis, Vector3& d, Vector3& signedAxis, float& overlap);
};
