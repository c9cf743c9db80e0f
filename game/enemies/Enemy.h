#pragma once

#include "ai/BehaviorTree.h"
#include "scene/Behaviour.h"
#include "scene/Vector.h"

#include <string>
#include <vector>

class AudioSource;
class GameObject;
class Rigidbody;
class SpriteCollider;
class SpriteRenderer;

// The record every enemy's tree leaves work on. An enemy is its own record (Enemy
// derives from it), so the leaves receive the enemy itself.
struct BlackBoard {
    GameObject* self = nullptr;
    GameObject* player = nullptr;
    Rigidbody* rigidbody = nullptr;
    SpriteCollider* collider = nullptr;
    SpriteRenderer* spriteRenderer = nullptr;
    AudioSource* audioSource = nullptr;
    GameObject* mainCamera = nullptr;
    bool canIdle = false;
    bool canMove = false;
    bool turnsAround = false;
    bool facingRight = false;
    bool dead = false;
    bool hitPending = false;
    bool playerSeen = false;
    bool chasing = false;
    bool introDone = false;
    bool blocked = false;
    bool flipRequested = false;
    // Set while the enemy rams forward (breakable walls give way only to a charge).
    bool charging = false;
    int health = 0;
    int maxHealth = 0;
    int damagePerHit = 0;
    float idleTimer = 0.0f;
    float idleDuration = 0.0f;
    float moveTimer = 0.0f;
    float moveDuration = 0.0f;
    float confuseTimer = 0.0f;
    float confuseDuration = 0.0f;
    float chaseSpeedFactor = 0.0f;
    float chargeSpeed = 0.0f;
    float projectileSpeed = 0.0f;
    Vector2 moveDirection{0.0f, 0.0f};
    Vector2 sightRange{0.0f, 0.0f};
    Vector2 loseRange{0.0f, 0.0f};
    std::string projectilePrefab{};
    GameObject* backObject = nullptr;
    bool usesBackPlatform = false;
    bool waitForBackFade = false;
    float backPlatformTime = 0.0f;
    bool hitInterrupts = false;
    bool idleWatchesPlayer = false;
    bool patrolChecksReach = false;
    GameObject* hideOnDeathA = nullptr;
    GameObject* hideOnDeathB = nullptr;
    float leftBoundary = 0.0f;
    float rightBoundary = 0.0f;
    float leftX = 0.0f;
    float middleX = 0.0f;
    float rightX = 0.0f;
    float aboveBorderY = 0.0f;
    float topY = 0.0f;
    float bottomY = 0.0f;
    float belowBorderY = 0.0f;
    GameObject* warningPanels[3] = {nullptr, nullptr, nullptr};
};

// The leaf actions shared by the enemies and the bosses. Each takes the enemy's record
// and returns Success, Failure or Running. Missing parts (no player, no sprite, no
// body) never crash a leaf: an animation that cannot be shown counts as finished.
namespace EnemyLeaf {

BT_Node::State IsDead(BlackBoard* b);
BT_Node::State Die(BlackBoard* b);
BT_Node::State TakeDamage(BlackBoard* b);
BT_Node::State HitReaction(BlackBoard* b);
BT_Node::State DetectPlayer(BlackBoard* b);
BT_Node::State Alert(BlackBoard* b);
BT_Node::State CanIdle(BlackBoard* b);
BT_Node::State CanMove(BlackBoard* b);
BT_Node::State Idle(BlackBoard* b);
BT_Node::State Patrol(BlackBoard* b);
BT_Node::State IsPlayerBehind(BlackBoard* b);
BT_Node::State Flip(BlackBoard* b);
BT_Node::State LosePlayer(BlackBoard* b);
BT_Node::State IsPlayerInReach(BlackBoard* b);
BT_Node::State RaiseBackPlatform(BlackBoard* b);
BT_Node::State PrepareCharge(BlackBoard* b);
BT_Node::State Charge(BlackBoard* b);

// Shows the state unless it is already current (flip set to the facing, then played);
// true when it was changed.
bool SetAnimation(BlackBoard* b, const std::string& state);
// True once the named state has played to its end, or when it is not showing at all
// (no sprite, or a sheet without that state).
bool Finished(const BlackBoard* b, const std::string& state);
// Sets the body's velocity to zero.
void Stop(BlackBoard* b);
// Shows `state` and stands still; Success once the back object's sprite has faded out
// (when `waitForBack` and there is a back object), else once the state has played.
BT_Node::State StandInState(BlackBoard* b, const std::string& state, bool waitForBack);
// An object's world position plus the offset of its box.
Vector3 Centre(const GameObject* object, const SpriteCollider* box);

} // namespace EnemyLeaf

// Base of the enemies and bosses: a behaviour that is its own BlackBoard. It owns the
// tree it builds in Start; a copy starts without a tree and with a fresh record.
class Enemy : public Behaviour, public BlackBoard {
    LUMORA_OBJECT(Enemy, "Enemy")

public:
    Enemy() = default;
    Enemy(const Enemy& other) : Behaviour(other), BlackBoard() { tree.SetRoot(nullptr); }
    ~Enemy() override { ReleaseTree(); }

    BlackBoard* Board() { return this; }

    // Instantiates a prefab; null (reported once per path) when it cannot be made.
    static GameObject* Spawn(const std::string& path);

    // Beaten: dead, out of health, or with a hit pending that leaves it none.
    bool Beaten() const { return dead || health <= 0 || (hitPending && health - damagePerHit <= 0); }
    // The health left once a pending hit has been taken.
    int HealthAfterPendingHit() const { return hitPending ? health - damagePerHit : health; }

protected:
    // A leaf running `function` on this enemy's record.
    BT_LeafNode* Leaf(BT_LeafNode::Function function);
    // `node` with `children` appended.
    template <class Node> Node* With(Node* node, std::initializer_list<BT_Node*> children)
    {
        for (BT_Node* child : children) node->PushBack(child);
        return node;
    }
    BT_Succeeder* Succeed(BT_Node* child);
    // Makes `root` the tree (ticked from now on). A node placed under two parents is
    // released once: name the decorators and the composites (where it is the last
    // child) that hold the second reference, and they let go of it first.
    void AdoptTree(BT_RootNode* root, std::vector<BT_DecoratorNode*> sharedUnder = {},
                   std::vector<BT_CompositeNode*> sharedLast = {});
    // Fills self, player, body, first box, sprite, audio source and camera.
    void FindParts();

private:
    void ReleaseTree();

    BT_RootNode* ownedRoot = nullptr;
    std::vector<BT_DecoratorNode*> sharedUnder;
    std::vector<BT_CompositeNode*> sharedLast;
};
