#pragma once

#include "props/Activator.h"
#include "reflection/Enum.h"
#include "scene/Vector.h"

#include <string>

class GameObject;
class Rigidbody;
class SpriteRenderer;

// An enemy turret: static, rotating or patrolling. Once armed it fires on a fixed
// interval; a player shot destroys it unless it has a "Shield" child.
class Turret : public Activator {
    LUMORA_OBJECT(Turret, "Turret")

public:
    LUMORA_ENUM(TurretType, "Static, Rotate, Patrol");
    LUMORA_ENUM(MovingDirection, "Horizontal, Vertical");
    LUMORA_ENUM(ShootingDirection, "Up, Down, Left, Right, Rotating");

    Turret() = default;
    Turret(const Turret&) = default;
    ~Turret() override = default;

    void Start() override;
    void Update() override;
    void OnGhostCollisionEnter(Collider& other) override;

    // Persistent fields.
    // In memory: type, shooting direction, moving direction (the persisted order differs).
    TurretType turretType{};
    ShootingDirection shootingDirection{};
    MovingDirection movingDirection{};
    Vector2 pointA{};
    Vector2 pointB{};

    Rigidbody* rigidbody = nullptr;
    GameObject* player = nullptr;
    SpriteRenderer* spriteRenderer = nullptr;
    float projectileSpeed = 5.0f;
    float shootTimer = 0.0f;
    float shootInterval = 1.0f;
    float patrolSpeed = 1.0f;
    std::string projectilePrefab = "Assets/Prefabs/TurretProjectile.prefab";
    // Hit by a shot and on its way out: a second shot in the same step finds it gone.
    bool exploded = false;

private:
    void Fire(const Vector3& aim);
    void Patrol();
};
