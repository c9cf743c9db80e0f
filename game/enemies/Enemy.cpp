/*
 * Provides the base for enemies. It spawns prefabs, reporting each failing path only once, builds
 * and owns a behaviour tree whose leaves receive the enemy itself as their BlackBoard, and
 * collects the enemy's components. The EnemyLeaf functions are those leaves. They read and write
 * the record's flags (hitPending, dead, playerSeen, chasing, blocked) and its frame-delta timers,
 * drive the sprite's animation states, and set the body's velocity. Some leaves call others
 * directly: Idle and Patrol use DetectPlayer and TakeDamage, and Patrol also uses Flip and
 * IsPlayerInReach.
 */
#include "enemies/Enemy.h"

#include <algorithm>

#include "audio/AudioSource.h"
#include "common/GameCommon.h"
#include "core/Debug.h"
#include "core/Time.h"
#include "graphics/SpriteRenderer.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "props/Platform.h"
#include "reflection/Serialiser.h"
#include "scene/GameObject.h"
#include "scene/Prefab.h"
#include "scene/Transform.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <set>

LUMORA_OBJECT_IMPL(Enemy)

void Enemy::Serialise(Serialisation::Serialiser& serialiser) { Behaviour::Serialise(serialiser); }

void Enemy::InitReflection(Reflection::Type& type) { (void)type; }

// ----------------------------------------------------------------------------- the enemy

GameObject* Enemy::Spawn(const std::string& path)
{
    GameObject* object = Prefab::Instantiate(path);
    if (!object) {
        // The mutex and set are shared by every enemy, so a path that fails to instantiate is
        // logged only the first time.
        static std::mutex lock;
        static std::set<std::string> reported;
        std::lock_guard<std::mutex> guard(lock);
        if (reported.insert(path).second) Debug::LogError("Enemy: " + path + " could not be instantiated");
    }
    return object;
}

BT_LeafNode* Enemy::Leaf(BT_LeafNode::Function function)
{
    BT_LeafNode* leaf = BehaviorTree::CreateLeafNode();
    // Enemy derives from BlackBoard, so passing this gives the leaf function this enemy's record.
    leaf->SetBlackBoard(this);
    leaf->SetFunctionPtr(function);
    return leaf;
}

BT_Succeeder* Enemy::Succeed(BT_Node* child)
{
    BT_Succeeder* node = BehaviorTree::CreateSucceederNode();
    node->SetChild(child);
    return node;
}

void Enemy::AdoptTree(BT_RootNode* root, std::vector<BT_DecoratorNode*> under, std::vector<BT_CompositeNode*> last)
{
    // Any tree adopted before is released first.
    ReleaseTree();
    ownedRoot = root;
    sharedUnder = std::move(under);
    sharedLast = std::move(last);
    tree.SetRoot(root);
}

void Enemy::ReleaseTree()
{
    // The tree's root is cleared only when it is the owned one.
    if (tree.GetRoot() == ownedRoot) tree.SetRoot(nullptr);
    if (!ownedRoot) return;
    // The second references to a shared node are dropped before the root is deleted, so that node
    // is released only once, through its first parent. PopBack assumes the shared node is the last
    // child of each listed composite.
    for (BT_DecoratorNode* node : sharedUnder) node->SetChild(nullptr);
    for (BT_CompositeNode* node : sharedLast) node->PopBack();
    delete ownedRoot;
    ownedRoot = nullptr;
    sharedUnder.clear();
    sharedLast.clear();
}

void Enemy::FindParts()
{
    GameObject* object = GetGameObject();
    self = object;
    player = GameObject::Find("Player");
    rigidbody = object->GetComponent<Rigidbody>();
    collider = Game::FirstBox(object);
    spriteRenderer = object->GetComponent<SpriteRenderer>();
    audioSource = object->GetComponent<AudioSource>();
    mainCamera = GameObject::Find("Main Camera");
}

// ----------------------------------------------------------------------------- leaves

namespace EnemyLeaf {

namespace {

float FrameTime() { return Time::GetTime().GetDeltaTime(); }

bool ShowsState(const BlackBoard* b, const char* state) { return Game::IsState(b->spriteRenderer, state); }

// The player's box, or null.
SpriteCollider* PlayerBox(const BlackBoard* b) { return Game::FirstBox(b->player); }

// A missing box counts as zero size, so range tests then measure to the player's centre.
Vector2 BoxSize(const SpriteCollider* box) { return box ? box->size : Vector2(0.0f, 0.0f); }

// Own centre minus the player's centre.
Vector3 FromPlayer(const BlackBoard* b) { return Centre(b->self, b->collider) - Centre(b->player, PlayerBox(b)); }

// Returns the last SpriteCollider among the components and is used as the reach box. With one box,
// this is the same box as collider.
SpriteCollider* LastBox(const GameObject* object)
{
    SpriteCollider* last = nullptr;
    if (!object) return nullptr;
    for (Component* component : object->GetAllComponents())
        if (SpriteCollider* box = dynamic_cast<SpriteCollider*>(component)) last = box;
    return last;
}

// The fastest an enemy's move carries it up or down. The moves scale the vertical
// speed they keep (a chase by 1.5, a charge by its speed): in the air, frame after
// frame, that would grow without end, until a fall went through the floor in one step
// and the enemy fell out of the world for ever.
constexpr float MaxVerticalSpeed = 15.0f;

// x and z are kept as given and only y is clamped. For example, y = 20 becomes 15 and y = -40
// becomes -15.
void Velocity(BlackBoard* b, const Vector3& velocity)
{
    if (!b->rigidbody) return;
    b->rigidbody->velocity = velocity;
    b->rigidbody->velocity.y = std::clamp(velocity.y, -MaxVerticalSpeed, MaxVerticalSpeed);
}

float VerticalVelocity(const BlackBoard* b) { return b->rigidbody ? b->rigidbody->velocity.y : 0.0f; }

} // namespace

Vector3 Centre(const GameObject* object, const SpriteCollider* box)
{
    return Game::WorldPosition(object) + (box ? box->offset : Vector3(0.0f, 0.0f, 0.0f));
}

bool SetAnimation(BlackBoard* b, const std::string& state)
{
    SpriteRenderer* sprite = b->spriteRenderer;
    // Returns false when there is no sprite or the state already shows, so a true result means the
    // state has just been entered.
    if (!sprite || Game::IsState(sprite, state)) return false;
    sprite->isFlip[0] = b->facingRight;
    sprite->animation.ChangeAnimationState(state);
    sprite->animation.Play();
    return true;
}

bool Finished(const BlackBoard* b, const std::string& state)
{
    const SpriteRenderer* sprite = b->spriteRenderer;
    return !Game::IsState(sprite, state) || sprite->animation.IsPaused();
}

void Stop(BlackBoard* b) { Velocity(b, Vector3(0.0f, 0.0f, 0.0f)); }

BT_Node::State IsDead(BlackBoard* b) { return b->dead ? BT_Node::Success : BT_Node::Failure; }

BT_Node::State Die(BlackBoard* b)
{
    // The collider is disabled on the frame "Die" is entered, or on every frame when there is no
    // sprite.
    if (SetAnimation(b, "Die") || !b->spriteRenderer) {
        if (b->collider) b->collider->SetEnabled(false);
    }
    if (Finished(b, "Die")) {
        // The two objects are hidden only when both are set.
        if (b->hideOnDeathA && b->hideOnDeathB) {
            b->hideOnDeathA->SetActive(false);
            b->hideOnDeathB->SetActive(false);
        }
        GameObject::Destroy(b->self);
    }
    Stop(b);
    // Returns Running even after Destroy, so the death branch keeps hold of the tree.
    return BT_Node::Running;
}

BT_Node::State TakeDamage(BlackBoard* b)
{
    if (!b->hitPending) return BT_Node::Failure;
    // Enemy01 uses health 1 and damage 1, so one hit takes health to 0 and marks the enemy dead.
    // The pending hit is consumed either way.
    b->health -= b->damagePerHit;
    if (b->health <= 0) {
        if (b->collider) b->collider->SetEnabled(false);
        b->dead = true;
    }
    b->hitPending = false;
    return BT_Node::Success;
}

BT_Node::State HitReaction(BlackBoard* b)
{
    SetAnimation(b, "Hit");
    if (Finished(b, "Hit")) return BT_Node::Success;
    Stop(b);
    return BT_Node::Running;
}

BT_Node::State DetectPlayer(BlackBoard* b)
{
    // Once the enemy is chasing or has seen the player, no range test is done.
    if (b->chasing || b->playerSeen) return BT_Node::Success;
    if (!b->player) return BT_Node::Failure;
    const Vector3 d = FromPlayer(b);
    const Vector2 size = BoxSize(PlayerBox(b));
    // When d.x is at least 0 the player is on the left, so the player is in front only while the
    // enemy faces left. A sight range of (4, 0.25) shrinks to (2, 0.125) behind its back.
    const bool inFront = (d.x >= 0.0f && !b->facingRight) || (d.x <= 0.0f && b->facingRight);
    // Behind its back it notices the player only at half the range.
    const Vector2 range = inFront ? b->sightRange : b->sightRange * 0.5f;
    // Distances are measured to the edge of the player's box. An enemy at x = 5 with a player of
    // width 1 at x = 0 gives 5 - 0.5 = 4.5, which is outside a range of 4.
    if (std::fabs(d.x) - 0.5f * size.x <= range.x && std::fabs(d.y) - 0.5f * size.y <= range.y) {
        b->playerSeen = true;
        return BT_Node::Success;
    }
    return BT_Node::Failure;
}

BT_Node::State Alert(BlackBoard* b)
{
    // Alert fails when an interrupting hit is pending, when the enemy is dead, or when it is
    // already chasing.
    if ((b->hitInterrupts && b->hitPending) || b->dead || b->chasing) return BT_Node::Failure;
    SetAnimation(b, "Alert");
    if (Finished(b, "Alert")) {
        // From here on, chasing keeps DetectPlayer succeeding until LosePlayer clears it.
        b->playerSeen = false;
        b->chasing = true;
        return BT_Node::Success;
    }
    Stop(b);
    return BT_Node::Running;
}

BT_Node::State CanIdle(BlackBoard* b) { return b->canIdle ? BT_Node::Success : BT_Node::Failure; }

BT_Node::State CanMove(BlackBoard* b) { return b->canMove ? BT_Node::Success : BT_Node::Failure; }

BT_Node::State Idle(BlackBoard* b)
{
    // Any reason to stop resets the timer and fails, so the selector tries the next branch.
    if ((b->hitInterrupts && b->hitPending) || b->dead ||
        (b->idleWatchesPlayer && DetectPlayer(b) == BT_Node::Success) || b->idleTimer >= b->idleDuration) {
        b->idleTimer = 0.0f;
        return BT_Node::Failure;
    }
    // An enemy that is not interrupted by hits takes them while it stands.
    if (!b->hitInterrupts) TakeDamage(b);
    SetAnimation(b, "Idle");
    Stop(b);
    // With idleDuration 2, Idle returns Running each frame until the summed deltas reach 2. It
    // then resets and succeeds.
    b->idleTimer += FrameTime();
    if (b->idleTimer < b->idleDuration) return BT_Node::Running;
    b->idleTimer = 0.0f;
    return BT_Node::Success;
}

BT_Node::State Patrol(BlackBoard* b)
{
    // DetectPlayer is consulted only while not chasing, because during a chase a detection must
    // not stop the movement.
    const bool abort = (b->hitInterrupts && b->hitPending) || b->dead ||
                       (!b->chasing && DetectPlayer(b) == BT_Node::Success) ||
                       (b->patrolChecksReach && IsPlayerInReach(b) == BT_Node::Success);
    // A turn that has begun is played to its end.
    if (abort && !ShowsState(b, "Flip")) {
        b->moveTimer = 0.0f;
        Stop(b);
        return BT_Node::Failure;
    }
    // A timer already at its duration fails without moving.
    if (b->moveTimer >= b->moveDuration) return BT_Node::Failure;
    if (!b->hitInterrupts && b->hitPending) TakeDamage(b);

    if (b->turnsAround) {
        const float x = Game::LocalPosition(b->self).x;
        bool turn = false;
        // Patrol turns when a flip was requested or when it has reached the boundary on the side
        // it faces. While Flip runs, patrol returns Running; after Flip succeeds or fails, the
        // move continues.
        if (b->flipRequested) turn = true;
        else if (b->facingRight && x >= b->rightBoundary) turn = true;
        else if (!b->facingRight && b->leftBoundary >= x) turn = true;
        if (turn && Flip(b) == BT_Node::Running) return BT_Node::Running;
    }

    if (!ShowsState(b, "Move")) {
        if (b->moveDirection.x != 0.0f) SetAnimation(b, "Move");
        else if (b->moveDirection.y != 0.0f && b->spriteRenderer) {
            b->spriteRenderer->isFlip[1] = false;
            b->spriteRenderer->animation.ChangeAnimationState("Move");
            b->spriteRenderer->animation.Play();
        }
    }

    // While chasing with a factor of 1.5 and direction x = -1, vx becomes -1.5. The kept vertical
    // speed is scaled as well, and Velocity clamps it.
    const float s = b->chasing ? b->chaseSpeedFactor : 1.0f;
    Velocity(b, Vector3(b->moveDirection.x, VerticalVelocity(b), 0.0f) * s);

    b->moveTimer += FrameTime();
    if (b->moveTimer < b->moveDuration) return BT_Node::Running;
    b->moveTimer = 0.0f;
    Stop(b);
    return BT_Node::Success;
}

BT_Node::State IsPlayerBehind(BlackBoard* b)
{
    if (!b->player) return BT_Node::Failure;
    const float pX = Centre(b->player, PlayerBox(b)).x;
    const float eX = Centre(b->self, b->collider).x;
    // Success when the player is on the side the enemy is not facing. Equal x counts as behind for
    // either facing.
    return (eX >= pX && b->facingRight) || (pX >= eX && !b->facingRight) ? BT_Node::Success : BT_Node::Failure;
}

BT_Node::State Flip(BlackBoard* b)
{
    if ((b->hitInterrupts && b->hitPending) || b->dead) return BT_Node::Failure;
    if (!ShowsState(b, "Flip")) {
        if (b->spriteRenderer) b->spriteRenderer->isFlip[0] = b->facingRight;
        // The turn takes 0.5 s off the move timer, with a floor of 0. For example, 1.2 becomes 0.7
        // and 0.3 becomes 0.
        b->moveTimer = b->moveTimer <= 0.5f ? 0.0f : b->moveTimer - 0.5f;
        Stop(b);
        Game::ChangeState(b->spriteRenderer, "Flip");
        if (b->spriteRenderer) b->spriteRenderer->animation.Play();
    }
    if (!Finished(b, "Flip")) return BT_Node::Running;
    // The facing changes only for enemies that turn around, but the move direction is always
    // reversed.
    if (b->turnsAround) b->facingRight = !b->facingRight;
    b->moveDirection = -b->moveDirection;
    Velocity(b, Vector3(b->moveDirection.x, b->moveDirection.y, 0.0f));
    b->flipRequested = false;
    return BT_Node::Success;
}

BT_Node::State LosePlayer(BlackBoard* b)
{
    bool lost = !b->player;
    if (!lost) {
        const Vector3 d = FromPlayer(b);
        const Vector2 size = BoxSize(PlayerBox(b));
        // The player is lost once it is beyond loseRange on either axis, measured to the edge of
        // the player's box.
        lost = std::fabs(d.x) - 0.5f * size.x > b->loseRange.x || std::fabs(d.y) - 0.5f * size.y > b->loseRange.y;
    }
    if (!lost) return BT_Node::Failure;
    // Clearing both flags makes DetectPlayer test the range again.
    b->playerSeen = false;
    b->chasing = false;
    return BT_Node::Success;
}

BT_Node::State IsPlayerInReach(BlackBoard* b)
{
    const SpriteCollider* reach = LastBox(b->self);
    if (!b->player || !reach) return BT_Node::Failure;
    const SpriteCollider* playerBox = PlayerBox(b);
    // This is measured from the reach box to the player, the opposite sign to FromPlayer, so a
    // positive x means the player is to the right.
    const Vector3 d = Centre(b->player, playerBox) - Centre(b->self, reach);
    const bool inFront = (d.x >= 0.0f && b->facingRight) || (d.x <= 0.0f && !b->facingRight);
    if (!inFront) return BT_Node::Failure;
    // Only horizontal distance counts, and the player's full width is added. A reach of width 2
    // and a player of width 1 succeed within 2.
    return std::fabs(d.x) <= 0.5f * reach->size.x + BoxSize(playerBox).x ? BT_Node::Success : BT_Node::Failure;
}

BT_Node::State RaiseBackPlatform(BlackBoard* b)
{
    // Fails with no back object, or when the enemy is blocked and uses the back platform.
    if (!b->backObject || (b->blocked && b->usesBackPlatform)) return BT_Node::Failure;
    GameObject* back = b->backObject;
    if (!back->GetIsActive()) back->SetActive(true);
    Vector3 local = Game::LocalPosition(back);
    // The sign of x follows the facing, so the object sits at positive x while the enemy faces
    // right.
    local.x = b->facingRight ? std::fabs(local.x) : -std::fabs(local.x);
    Game::SetLocalPosition(back, local);
    if (Platform* platform = back->GetComponent<Platform>()) {
        for (SpriteCollider* box : platform->colliders)
            if (box) box->SetEnabled(true);
        platform->raised = true;
        platform->duration = b->backPlatformTime;
        if (platform->audioSource) platform->audioSource->Play();
    }
    return BT_Node::Success;
}

BT_Node::State PrepareCharge(BlackBoard* b)
{
    if (b->blocked || b->dead) return BT_Node::Failure;
    // Charges once the platform on its back has faded out.
    return StandInState(b, "PreCharge", b->usesBackPlatform);
}

BT_Node::State StandInState(BlackBoard* b, const std::string& state, bool waitForBack)
{
    SetAnimation(b, state);
    Stop(b);
    if (b->backObject && waitForBack) {
        const SpriteRenderer* backSprite = b->backObject->GetComponent<SpriteRenderer>();
        // A missing sprite counts as faded. Otherwise the alpha must be exactly 0.
        return !backSprite || backSprite->color.a == 0 ? BT_Node::Success : BT_Node::Running;
    }
    return Finished(b, state) ? BT_Node::Success : BT_Node::Running;
}

BT_Node::State Charge(BlackBoard* b)
{
    if (b->dead) {
        b->charging = false;
        Stop(b);
        return BT_Node::Failure;
    }
    if (!ShowsState(b, "Charge")) {
        b->charging = true;
        SetAnimation(b, "Charge");
    }
    // When blocked, g is 0 and the charge stops dead.
    const float g = b->blocked ? 0.0f : 1.0f;
    // Full health charges at the plain speed, anything less (whole-number quotient 0)
    // at 1.75 times it.
    const int q = b->maxHealth != 0 ? b->health / b->maxHealth : 1;
    const float boost = static_cast<float>(1 - q) * 0.75f + 1.0f;
    Velocity(b,
             Vector3(boost * b->moveDirection.x * b->chargeSpeed * g, VerticalVelocity(b) * b->chargeSpeed * g, 0.0f));
    // The charge keeps running until blocked is set, then stops with the crash sound.
    if (!b->blocked) return BT_Node::Running;
    b->charging = false;
    Stop(b);
    if (b->audioSource) b->audioSource->PlayOneShot("Assets/Book 01/Boss/boss01_crash.wav", 1.0f);
    return BT_Node::Success;
}

} // namespace EnemyLeaf
