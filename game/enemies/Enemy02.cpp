/*
 * Drives the charging enemy. Start fills the shared blackboard record with its tuning and builds
 * its behaviour tree, while this class's own hooks handle the level around it. Each Update hangs
 * buckets on the empty spawn points of both hazard groups and shows the charge hint once per
 * PreCharge state. Its collision hooks set playerSeen, blocked and flipRequested. A charge that
 * ends on a boundary drops buckets on that side and shakes the camera, and one that ends on the
 * gate sets the death flags.
 */
#include "enemies/Enemy02.h"

#include "camera/CameraController.h"
#include "common/GameCommon.h"
#include "graphics/SpriteRenderer.h"
#include "physics/Collider.h"
#include "player/Player.h"
#include "props/Activator.h"
#include "reflection/Serialiser.h"
#include "scene/GameObject.h"
#include "scene/Transform.h"
#include "ui/UIManager.h"
#include "core/Random.h"

#include <cmath>
#include <cstdlib>
#include <iterator>
#include <vector>

LUMORA_OBJECT_IMPL(Enemy02)

void Enemy02::Serialise(Serialisation::Serialiser& serialiser) { Enemy::Serialise(serialiser); }

void Enemy02::InitReflection(Reflection::Type& type) { (void)type; }

namespace {

// Steps an iterator to a zero-based position in the child list. The index is not checked, so it
// must be below the child count.
GameObject* ChildAt(GameObject* group, int index)
{
    auto it = group->GetChildrens().begin();
    std::advance(it, index);
    return *it;
}

} // namespace

void Enemy02::Start()
{
    // The record is cleared before FindParts runs, so whatever FindParts stores in it is not wiped
    // by the reset.
    BlackBoard& b = *Board();
    b = BlackBoard{};
    FindParts();
    b.canIdle = b.canMove = b.turnsAround = b.facingRight = true;
    b.health = b.maxHealth = 1;
    b.damagePerHit = 0;
    b.idleDuration = 2.0f;
    b.moveDuration = 2.0f;
    b.chaseSpeedFactor = 1.5f;
    b.chargeSpeed = 8.0f;
    b.moveDirection = Vector2(1.0f, 0.0f);
    // Facing right is shown by flipping the sprite on its first axis, to match facingRight and the
    // rightward moveDirection.
    if (b.spriteRenderer) b.spriteRenderer->isFlip[0] = true;
    // The loss range is wider than the sight range (10 against 6) with the same 0.75 height, so
    // the player must go farther to be lost than to be seen.
    b.sightRange = Vector2(6.0f, 0.75f);
    b.loseRange = Vector2(10.0f, 0.75f);
    const std::list<GameObject*>& children = GetGameObject()->GetChildrens();
    // With no children there is no back object, and the record holds null.
    b.backObject = children.empty() ? nullptr : children.front();
    b.usesBackPlatform = true;
    b.backPlatformTime = 2.25f;
    b.hitInterrupts = false;
    b.idleWatchesPlayer = true;
    b.patrolChecksReach = false;
    // The patrol limits are fixed here rather than read from the level data.
    b.leftBoundary = -6.65f;
    b.rightBoundary = 6.55f;

    // Each scene look-up may come back null, and each later use of these fields checks for that.
    uiManager = Game::FindComponent<UIManager>("Canvas");
    leftHazardSpawns = GameObject::Find("LeftHazardSpawns");
    rightHazardSpawns = GameObject::Find("RightHazardSpawns");
    gate = GameObject::Find("Gate");
    bucketPrefab = "Assets/Prefabs/FallingBucket.prefab";
    hintShown = false;
    bucketMissing = false;

    using namespace EnemyLeaf;
    BT_LeafNode* patrol = Leaf(Patrol);
    // Each step must succeed before the next runs: raise the platform, prepare, charge, then
    // patrol again.
    BT_Sequence* charge =
        With(BehaviorTree::CreateSequenceNode(), {Leaf(RaiseBackPlatform), Leaf(PrepareCharge), Leaf(Charge), patrol});
    BT_Random* wander = With(BehaviorTree::CreateRandomNode(), {Leaf(Idle), patrol});
    // The selector tries its branches in order. First it dies when dead. If the player is
    // detected, it turns when the player is behind (that pair is wrapped to succeed either way)
    // and then alerts, loses the player or charges. Otherwise it wanders.
    BT_Selector* top =
        With(BehaviorTree::CreateSelectorNode(),
             {With(BehaviorTree::CreateSequenceNode(), {Leaf(IsDead), Leaf(Die)}),
              With(BehaviorTree::CreateSequenceNode(),
                   {With(BehaviorTree::CreateSequenceNode(),
                         {Leaf(DetectPlayer),
                          Succeed(With(BehaviorTree::CreateSequenceNode(), {Leaf(IsPlayerBehind), Leaf(Flip)}))}),
                    With(BehaviorTree::CreateSelectorNode(), {Leaf(Alert), Leaf(LosePlayer), charge})}),
              wander});
    BT_RootNode* root = BehaviorTree::CreateRootNode();
    root->SetChild(top);
    // The patrol leaf ends the charge and is the second choice of the random branch.
    AdoptTree(root, {}, {wander});
}

// Only childless children count as empty spawn points, so a spawn that already holds a bucket gets
// no second one. The list is built before any instantiation, so the loop does not walk a list that
// changes.
void Enemy02::Restock(GameObject* group)
{
    if (!group || bucketMissing) return;
    // The spawn points are copied first: instantiating edits the level.
    std::vector<GameObject*> spawns;
    for (GameObject* child : group->GetChildrens())
        if (child && child->GetChildrens().empty()) spawns.push_back(child);
    for (GameObject* spawn : spawns) {
        GameObject* bucket = Spawn(bucketPrefab);
        if (!bucket) {
            // Reported once; trying again every frame would only read the file again.
            bucketMissing = true;
            return;
        }
        // The bucket is disarmed here and re-armed only by DropBuckets.
        if (Activator* activator = Activator::Of(bucket)) activator->activated = false;
        Game::PlayState(bucket, "Hanging");
        // Parenting makes the spawn non-empty, which is what stops later Restock calls from
        // hanging another bucket there.
        bucket->SetParent(spawn);
        if (bucket->transform && spawn->transform) {
            bucket->transform->SetWorldPosition(spawn->transform->GetWorldPosition());
            bucket->transform->SetWorldRotation(spawn->transform->GetWorldRotation());
        }
    }
}

// hintShown latches while the sprite is in PreCharge, so the hint is sent once per wind-up. It is
// shown for backPlatformTime (2.25) and is cleared for the next charge as soon as the state ends.
void Enemy02::Update()
{
    Restock(leftHazardSpawns);
    Restock(rightHazardSpawns);
    if (Game::IsState(spriteRenderer, "PreCharge")) {
        if (!hintShown) {
            if (uiManager) uiManager->ShowInstruction(ChargeHint, backPlatformTime);
            hintShown = true;
        }
    } else {
        hintShown = false;
    }
}

// Draws one index, then a second one when there are two or more spawn points, redrawing until it
// differs. For example, with 3 points and a first pick of 1, every draw of 1 is thrown away until
// a 0 or a 2 comes up.
void Enemy02::DropBuckets(GameObject* group)
{
    if (!group || group->GetChildrens().empty()) return;
    const int n = static_cast<int>(group->GetChildrens().size());
    std::vector<int> picks{Random::Next() % n};
    if (n >= 2) {
        int second = Random::Next() % n;
        while (second == picks[0]) second = Random::Next() % n;
        picks.push_back(second);
    }
    for (int index : picks) {
        GameObject* spawn = ChildAt(group, index);
        // A spawn point whose bucket has not been hung yet drops nothing.
        if (!spawn || spawn->GetChildrens().empty()) continue;
        // The hanging bucket is the spawn's first child; it is armed and put into its Falling
        // state.
        GameObject* bucket = spawn->GetChildrens().front();
        if (Activator* activator = Activator::Of(bucket)) activator->activated = true;
        Game::PlayState(bucket, "Falling");
    }
}

// Touching the player only marks it as seen, and not while chasing. Boundaries, gates and
// breakable walls block the way and ask for a turn, and they do more only during a charge.
void Enemy02::OnGhostCollisionEnter(Collider& other)
{
    GameObject* object = other.GetGameObject();
    if (!object) return;
    if (object->GetName() == "Player") {
        if (!chasing) playerSeen = true;
        return;
    }
    const bool boundary = Game::NameContains(object, "Boundary");
    const bool gateLike = Game::NameContains(object, "Gate");
    if (!boundary && !gateLike && !Game::NameContains(object, "BreakableWall")) return;
    blocked = true;
    flipRequested = true;
    if (!charging) return;
    if (boundary) {
        const float x = Game::WorldPosition(GetGameObject()).x;
        // Without a gate the side is the one the charge runs to.
        const bool rightSide = gate ? x > Game::WorldPosition(gate).x : facingRight;
        // For example, at x 4 with the gate at x 0, rightSide is true and the right group's
        // buckets drop.
        DropBuckets(rightSide ? rightHazardSpawns : leftHazardSpawns);
        // The shake needs both mainCamera and its CameraController; if either is missing, the
        // shake is skipped.
        if (CameraController* camera = mainCamera ? mainCamera->GetComponent<CameraController>() : nullptr)
            camera->Shake(1.0f, Vector2(1.0f, 1.0f), 0.1f);
    } else if (gateLike) {
        // A charge into the gate is the only death set here: health drops to 0 and dead and
        // hitPending are set together.
        health = 0;
        dead = true;
        hitPending = true;
        if (uiManager) uiManager->ShowInstruction(ClearHint, 0.0f);
    }
}

// The player is hurt only during a charge and never once hitPending is set; each persisting
// contact calls TakeHit.
void Enemy02::OnGhostCollisionPersist(Collider& other)
{
    GameObject* object = other.GetGameObject();
    if (!object || object->GetName() != "Player" || hitPending || !charging) return;
    Player* target = object->GetComponent<Player>();
    if (!target) return;
    const Vector3 d = Game::WorldPosition(object) - Game::WorldPosition(GetGameObject());
    // The push keeps the distance's size but takes its sign from the facing, so the player is
    // thrown the way the charge runs even when standing behind.
    const float dx = facingRight ? std::fabs(d.x) : -std::fabs(d.x);
    target->TakeHit(5.0f, 1.25f, 1, Vector3(dx, d.y, d.z));
}

// Only boundaries and breakable walls clear blocked, so leaving a gate keeps it set.
void Enemy02::OnGhostCollisionExit(Collider& other)
{
    GameObject* object = other.GetGameObject();
    if (Game::NameContains(object, "Boundary") || Game::NameContains(object, "BreakableWall")) blocked = false;
}
