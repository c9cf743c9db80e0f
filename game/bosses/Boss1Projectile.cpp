/*
 * Runs the first boss's shot from launch to burst. Start sets the shot's life, and Update destroys
 * it once that time has passed. On its first contact with the player, a boundary or a platform,
 * the contact handler works out a sideways shift and calls SpawnMonster, which places a monster
 * below the shot under "Inkblobs". The shot then plays its burst sound and destroys itself; the
 * burst flag keeps a second contact from spawning again.
 */
#include "bosses/Boss1Projectile.h"

#include "audio/AudioSource.h"
#include "common/GameCommon.h"
#include "core/Time.h"
#include "enemies/Enemy.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "player/Player.h"
#include "reflection/Serialiser.h"
#include "scene/GameObject.h"
#include "scene/Transform.h"

LUMORA_OBJECT_IMPL(Boss1Projectile)

void Boss1Projectile::Serialise(Serialisation::Serialiser& serialiser)
{
    // Nothing is written or read, not even the enabled flag.
    (void)serialiser;
}

void Boss1Projectile::InitReflection(Reflection::Type& type) { (void)type; }

void Boss1Projectile::Start()
{
    timer = 0.0f;
    // These values are set here rather than loaded, because Serialise stores nothing, so every
    // shot gets them.
    lifetime = 2.0f;
    spawnY = -2.808f;
    burst = false;
}

void Boss1Projectile::Update()
{
    timer += Time::GetTime().GetDeltaTime();
    // The check is strict, so the shot is destroyed on the first frame its total time exceeds two
    // seconds.
    if (lifetime < timer) GameObject::Destroy(GetGameObject());
}

bool Boss1Projectile::SpawnMonster(float shift)
{
    GameObject* group = GameObject::Find("Inkblobs");
    // The cap counts every child of the group, and a missing group also means no monster.
    if (!group || group->GetChildrens().size() >= 3) return false;
    GameObject* monster = Enemy::Spawn("Assets/Prefabs/Enemy1.prefab");
    if (!monster) return false;
    monster->SetParent(group);
    // The monster goes `shift` to the left of the shot. For example, a shot at x 5 that hits a
    // boundary to its right, 1 wide at scale 1, gets s = +1 and shift 1, so the monster lands at x
    // 4, away from the wall.
    const Vector3 at(Game::WorldPosition(GetGameObject()).x - shift, spawnY, 0.0f);
    // The body starts its steps from the transform: both are placed.
    Game::SetWorldPosition(monster, at);
    if (Rigidbody* body = monster->GetComponent<Rigidbody>()) body->SetPosition(at);
    return true;
}

void Boss1Projectile::OnGhostCollisionEnter(Collider& other)
{
    GameObject* object = other.GetGameObject();
    GameObject* me = GetGameObject();
    if (!object || burst) return;
    const Vector3 here = Game::WorldPosition(me);
    const Vector3 there = Game::WorldPosition(object);
    // An object at exactly the shot's x counts as being on the left.
    const float s = there.x > here.x ? 1.0f : -1.0f;
    // The half of the monster's drop beside a wall or the player: the width of what was
    // hit, scaled as it is, on its side.
    const auto shiftBy = [&] {
        const SpriteCollider* box = Game::FirstBox(object);
        const float scale = object->transform ? object->transform->GetWorldScale().x : 1.0f;
        return scale * (box ? box->size.x : 0.0f) * s;
    };

    if (Game::NameContains(object, "Player")) {
        // Only the player itself (not the player's turret or shots) is hit.
        Player* target = object->GetComponent<Player>();
        if (!target) return;
        target->TakeHit(0.5f, 0.5f, 1, there - here);
        // Against the player the shot bursts even when no monster could be made.
        SpawnMonster(shiftBy());
    } else if (Game::NameContains(object, "Boundary") || Game::NameContains(object, "Platform")) {
        // A platform gets no shift, so its monster lands directly below the shot.
        const float shift = Game::NameContains(object, "Boundary") ? shiftBy() : 0.0f;
        if (SpawnMonster(shift)) {
            if (GameObject* splatter = Enemy::Spawn("Assets/Prefabs/InkSplatterDual.prefab")) {
                // The splatter shares the shot's parent, so the shot's local position plus its box
                // offset places it where the shot was.
                if (GameObject* parent = me->GetParent()) splatter->SetParent(parent);
                const SpriteCollider* box = Game::FirstBox(me);
                Game::SetLocalPosition(splatter,
                                       Game::LocalPosition(me) + (box ? box->offset : Vector3(0.0f, 0.0f, 0.0f)));
            }
        }
    } else {
        // Anything else is passed through, and the shot does not burst.
        return;
    }
    if (AudioSource* sound = me->GetComponent<AudioSource>())
        sound->PlayOneShot("Assets/Book 01/Projectile Destroy.wav", 1.0f);
    burst = true;
    GameObject::Destroy(me);
}
