/*
 * Drives an enemy turret built on Activator. Start caches the rigidbody, the "Player" object and
 * the sprite, and sets the body's type and starting velocity. Update, while activated, turns a
 * rotating turret toward the player and fires once the shot timer passes the interval; it then
 * patrols any non-static turret and returns a paused animation to "Idle". Fire spawns the
 * projectile prefab at the edge of the first box collider, with a velocity chosen by shooting
 * direction. Patrol reverses the velocity at the pointA/pointB bounds, and an object named exactly
 * "Projectile" destroys the turret unless it has a "Shield" child.
 */
#include "projectiles/Turret.h"

#include "audio/AudioSource.h"
#include "common/GameCommon.h"
#include "core/Debug.h"
#include "core/Time.h"
#include "graphics/SpriteRenderer.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"

#include "reflection/Serialiser.h"
#include "scene/GameObject.h"
#include "scene/Prefab.h"
#include "scene/Transform.h"

#include <cmath>

using Game::FirstBox;

LUMORA_OBJECT_IMPL(Turret)

void Turret::Serialise(Serialisation::Serialiser& serialiser)
{
    Activator::Serialise(serialiser);
    serialiser.Element("Turret Type", turretType);
    serialiser.Element("Moving Direction", movingDirection);
    serialiser.Element("Shooting Direction", shootingDirection);
    serialiser.Element("Point A", pointA);
    serialiser.Element("Point B", pointB);
}

void Turret::InitReflection(Reflection::Type& type)
{
    type.AddMember<TurretType>("Turret Type", LUMORA_OFFSET(Turret, turretType));
    type.AddMember<MovingDirection>("Moving Direction", LUMORA_OFFSET(Turret, movingDirection));
    type.AddMember<ShootingDirection>("Shooting Direction", LUMORA_OFFSET(Turret, shootingDirection));
    type.AddMember<Vector2>("Point A", LUMORA_OFFSET(Turret, pointA));
    type.AddMember<Vector2>("Point B", LUMORA_OFFSET(Turret, pointB));
}

namespace {

// These values follow the order of the names listed in the header's LUMORA_ENUM declarations, so
// comparing an enum's index against them matches the intended name.
enum { StaticType = 0, RotateType = 1, PatrolType = 2 };
enum { Horizontal = 0, Vertical = 1 };
enum { Up = 0, Down = 1, Left = 2, Right = 3, Rotating = 4 };

} // namespace

void Turret::Start()
{
    // Activator::Start clears activated, so the turret does not fire until something arms it.
    Activator::Start();
    GameObject* self = GetGameObject();
    rigidbody = self->GetComponent<Rigidbody>();
    player = GameObject::Find("Player");
    // These fields are not persisted; Start resets them, so every turret, copied or not, begins
    // from the same tuning and state.
    projectileSpeed = 5.0f;
    shootTimer = 0.0f;
    shootInterval = 1.0f;
    exploded = false;
    patrolSpeed = 1.0f;
    projectilePrefab = "Assets/Prefabs/TurretProjectile.prefab";
    if (rigidbody) {
        rigidbody->velocity =
            movingDirection.index == Vertical ? Vector3(0.0f, patrolSpeed, 0.0f) : Vector3(patrolSpeed, 0.0f, 0.0f);
        // Only a Patrol turret gets a Kinematic body; every other type is made Static.
        rigidbody->bodyType.index = turretType.index == PatrolType ? Rigidbody::Kinematic : Rigidbody::Static;
    }
    // The turret's art is its own when it is the "Turret" itself, else its first child's.
    spriteRenderer = nullptr;
    if (self->GetName() == "Turret") {
        spriteRenderer = self->GetComponent<SpriteRenderer>();
    } else if (!self->GetChildrens().empty()) {
        spriteRenderer = self->GetChildrens().front()->GetComponent<SpriteRenderer>();
    }
    Game::ChangeState(spriteRenderer, "Idle");
    if (spriteRenderer) spriteRenderer->animation.Play();
}

void Turret::Update()
{
    GameObject* self = GetGameObject();
    if (activated) {
        // The aim stays zero unless a rotating turret finds the player, so a Rotating shooting
        // direction otherwise spawns a shot with zero velocity.
        Vector3 d(0.0f, 0.0f, 0.0f);
        if (turretType.index == RotateType) {
            // Towards the player; no direction (and no turn) when it sits on the turret.
            const Vector3 toPlayer = Game::WorldPosition(player) - Game::WorldPosition(self);
            if (player && toPlayer.LengthSquare() > 0.0f) {
                d = Vector3::Normalise(toPlayer);
                // The angle is measured from straight down: a player directly above gives d=(0,1),
                // atan2 of 90 and t=180; a player to the right gives d=(1,0) and t=90. The turn is
                // the negated difference from the current world z angle.
                const float t = std::atan2(d.y, d.x) * 180.0f / 3.14159265358979f + 90.0f;
                const float current = self->transform ? self->transform->GetWorldRotation().z : 0.0f;
                self->Rotate(-(t - current), Vector3::Z, false);
            }
        }
        // The timer only advances while activated, so a disarmed turret keeps its partial count.
        // With an interval of 1, Fire runs on the first frame past 1 s and resets the timer to 0,
        // dropping any overshoot.
        shootTimer += Time::GetTime().GetDeltaTime();
        if (shootTimer > shootInterval) Fire(d);
    }
    // Patrol runs for rotating turrets as well as patrol ones, and whether or not the turret is
    // activated.
    if (turretType.index != StaticType) Patrol();
    if (spriteRenderer && spriteRenderer->animation.IsPaused()) {
        Game::ChangeState(spriteRenderer, "Idle");
        spriteRenderer->animation.Play();
    }
}

void Turret::Fire(const Vector3& aim)
{
    GameObject* self = GetGameObject();
    Game::ChangeState(spriteRenderer, "Shoot");
    if (spriteRenderer) spriteRenderer->animation.Play();
    if (AudioSource* source = self->GetComponent<AudioSource>())
        source->PlayOneShot("Assets/Player/PLAYER - Shoot.ogg", 1.0f);
    // The timer resets before instantiation, so a missing prefab is retried only once per
    // interval. The function-local static means the error is logged once for all turrets together.
    shootTimer = 0.0f;
    GameObject* shot = Prefab::Instantiate(projectilePrefab);
    if (!shot) {
        static bool logged = false;
        if (!logged) Debug::LogError("Turret: " + projectilePrefab + " could not be instantiated");
        logged = true;
        return;
    }
    // Shots live beside the turret's group, on its page.
    GameObject* parent = self->GetParent();
    GameObject* grandParent = parent ? parent->GetParent() : nullptr;
    // With no grandparent, the shot keeps whatever parent Instantiate gave it.
    if (grandParent && grandParent != parent) shot->SetParent(grandParent);
    Vector3 p = Game::WorldPosition(self);
    const SpriteCollider* box = FirstBox(self);
    // With no box collider, the size is zero and the shot spawns at the turret's centre.
    const Vector2 s = box ? box->size : Vector2(0.0f, 0.0f);
    Vector3 v(0.0f, 0.0f, 0.0f);
    switch (shootingDirection.index) {
    case Up:
        // For example, a 1×2 box fires an Up shot from 1 unit above the centre, at projectileSpeed
        // straight up.
        p.y += s.y * 0.5f;
        v = Vector3(0.0f, projectileSpeed, 0.0f);
        break;
    case Down:
        p.y -= s.y * 0.5f;
        v = Vector3(0.0f, -projectileSpeed, 0.0f);
        break;
    case Left:
        p.x -= s.x * 0.5f;
        v = Vector3(-projectileSpeed, 0.0f, 0.0f);
        break;
    case Right:
        p.x += s.x * 0.5f;
        v = Vector3(projectileSpeed, 0.0f, 0.0f);
        break;
    default: // Rotating: along the aim (none unless the turret turns to the player)
        // Whatever the aim, the Rotating case uses half the box height as its offset.
        p += aim * (s.y * 0.5f);
        v = aim * projectileSpeed;
        break;
    }
    if (Rigidbody* body = shot->GetComponent<Rigidbody>()) body->velocity = v;
    // The world position is set after parenting, so the new parent does not displace the shot.
    Game::SetWorldPosition(shot, p);
}

void Turret::Patrol()
{
    GameObject* self = GetGameObject();
    // Patrol works in local coordinates on one axis; pointA gives the lower bound and pointB the
    // upper one.
    Vector3 l = Game::LocalPosition(self);
    const bool vertical = movingDirection.index == Vertical;
    const float at = vertical ? l.y : l.x;
    const float low = vertical ? pointA.y : pointA.x;
    const float high = vertical ? pointB.y : pointB.x;
    float bound;
    // Example: horizontal with pointA.x=0 and pointB.x=3. At x=3.04 the turret is snapped to 3 and
    // its speed becomes -1; between the bounds nothing changes.
    if (at >= high) {
        bound = high;
        // Using fabs keeps the sign fixed at a bound, so a turret still past it on the next frame
        // is not flipped back.
        patrolSpeed = -std::fabs(patrolSpeed);
    } else if (at <= low) {
        bound = low;
        patrolSpeed = std::fabs(patrolSpeed);
    } else {
        return; // the velocity set at the last bound carries it
    }
    (vertical ? l.y : l.x) = bound;
    Game::SetLocalPosition(self, l);
    if (rigidbody) rigidbody->velocity = vertical ? Vector3(0.0f, patrolSpeed, 0.0f) : Vector3(patrolSpeed, 0.0f, 0.0f);
}

void Turret::OnGhostCollisionEnter(Collider& other)
{
    GameObject* self = GetGameObject();
    // Setting exploded first makes any later overlap, before Destroy takes effect, return here.
    if (exploded || !other.GetGameObject() || other.GetGameObject()->GetName() != "Projectile") return;
    // A shielded turret is immune.
    for (GameObject* child : self->GetChildrens())
        if (child && child->GetName() == "Shield") return;
    exploded = true;
    if (GameObject* explosion = Prefab::Instantiate("Assets/Prefabs/Explosion.prefab")) {
        // The explosion goes under the turret's own parent at its local position, so it appears
        // exactly where the turret stood.
        explosion->SetParent(self->GetParent());
        Game::SetLocalPosition(explosion, Game::LocalPosition(self));
    } else {
        static bool logged = false;
        if (!logged) Debug::LogError("Turret: Assets/Prefabs/Explosion.prefab could not be instantiated");
        logged = true;
    }
    if (AudioSource* source = self->GetComponent<AudioSource>())
        source->PlayOneShot("Assets/Book 02/book02_smallRocketsExplode.ogg", 1.0f);
    GameObject::Destroy(self);
}
