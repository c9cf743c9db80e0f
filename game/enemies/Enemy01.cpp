/*
 * A basic patrolling enemy. Start resets its record, copies the inspector settings, fixes the
 * remaining tuning and builds the tree. In the tree, death has priority, then a pending hit, then
 * the chase, then a random choice between idling and patrolling. The collision handlers feed the
 * record: a Boundary requests a turn, the kill zone kills the enemy, and player contact marks the
 * player as seen and either lets a falling player stomp the enemy or hurts the player. DefeatAll
 * marks every Enemy01 under a group as dead.
 */
#include "enemies/Enemy01.h"

#include "audio/AudioSource.h"
#include "common/GameCommon.h"
#include "graphics/SpriteRenderer.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "player/Player.h"
#include "reflection/Serialiser.h"
#include "scene/GameObject.h"

#include <vector>

LUMORA_OBJECT_IMPL(Enemy01)

void Enemy01::Serialise(Serialisation::Serialiser& serialiser)
{
    Enemy::Serialise(serialiser);
    serialiser.Element("Can Idle", canIdle);
    serialiser.Element("Can Move", canMove);
    serialiser.Element("Look Right", lookRight);
    serialiser.Element("Left Boundary", leftBoundary);
    serialiser.Element("Right Boundary", rightBoundary);
}

void Enemy01::InitReflection(Reflection::Type& type)
{
    type.AddMember<bool>("Can Idle", LUMORA_OFFSET(Enemy01, canIdle));
    type.AddMember<bool>("Can Move", LUMORA_OFFSET(Enemy01, canMove));
    type.AddMember<bool>("Look Right", LUMORA_OFFSET(Enemy01, lookRight));
    type.AddMember<float>("Left Boundary", LUMORA_OFFSET(Enemy01, leftBoundary));
    type.AddMember<float>("Right Boundary", LUMORA_OFFSET(Enemy01, rightBoundary));
}

void Enemy01::Start()
{
    BlackBoard& b = *Board();
    // The record is cleared first, so a restart begins fresh, and the inspector values are copied
    // in afterwards.
    b = BlackBoard{};
    FindParts();
    b.canIdle = canIdle;
    b.canMove = canMove;
    b.facingRight = lookRight;
    b.turnsAround = true;
    // One hit kills this enemy.
    b.health = b.maxHealth = b.damagePerHit = 1;
    b.idleDuration = 2.0f;
    b.moveDuration = 3.0f + 2.0f * Game::Rand01();
    b.chaseSpeedFactor = 1.5f;
    b.chargeSpeed = 0.0f;
    b.moveDirection = Vector2(b.facingRight ? 1.0f : -1.0f, 0.0f);
    if (b.spriteRenderer) b.spriteRenderer->isFlip[0] = b.facingRight;
    b.sightRange = Vector2(4.0f, 0.25f);
    b.loseRange = Vector2(6.0f, 0.25f);
    b.hitInterrupts = true;
    b.idleWatchesPlayer = true;
    b.patrolChecksReach = false;
    b.leftBoundary = leftBoundary;
    b.rightBoundary = rightBoundary;

    using namespace EnemyLeaf;
    // The patrol leaf has two parents: the chase's succeeder and the random branch.
    BT_LeafNode* patrol = Leaf(Patrol);
    BT_Succeeder* patrolWhileChasing = Succeed(patrol);
    // Within the chase branch, the enemy turns to face a player who is behind it, then tries
    // Alert, LosePlayer and chase-speed patrol in order. The succeeders keep a missing turn or a
    // failing patrol from failing the branch.
    BT_Selector* top = With(
        BehaviorTree::CreateSelectorNode(),
        {With(BehaviorTree::CreateSequenceNode(), {Leaf(IsDead), Leaf(Die)}),
         With(BehaviorTree::CreateSequenceNode(), {Leaf(TakeDamage), Leaf(HitReaction)}),
         With(BehaviorTree::CreateSequenceNode(),
              {With(BehaviorTree::CreateSequenceNode(),
                    {Leaf(DetectPlayer),
                     Succeed(With(BehaviorTree::CreateSequenceNode(), {Leaf(IsPlayerBehind), Leaf(Flip)}))}),
               With(BehaviorTree::CreateSelectorNode(), {Leaf(Alert), Leaf(LosePlayer), patrolWhileChasing})}),
         With(BehaviorTree::CreateRandomNode(), {With(BehaviorTree::CreateSequenceNode(), {Leaf(CanIdle), Leaf(Idle)}),
                                                 With(BehaviorTree::CreateSequenceNode(), {Leaf(CanMove), patrol})})});
    BT_RootNode* root = BehaviorTree::CreateRootNode();
    root->SetChild(top);
    // The patrol leaf sits under the chase's succeeder and in the random branch.
    AdoptTree(root, {patrolWhileChasing});
}

void Enemy01::OnGhostCollisionEnter(Collider& other)
{
    // Patrol consumes the flag at its next step.
    if (Game::NameContains(other.GetGameObject(), "Boundary")) flipRequested = true;
}

void Enemy01::OnGhostCollisionPersist(Collider& other)
{
    GameObject* object = other.GetGameObject();
    if (!object) return;
    // The kill zone sets health to 0 and marks the enemy dead with a hit pending, so the death
    // branch runs next.
    if (object->GetName() == "EnemyKillzone") {
        health = 0;
        dead = true;
        hitPending = true;
        return;
    }
    if (object->GetName() != "Player") return;
    Player* target = object->GetComponent<Player>();
    if (!target) return;
    // Touching the player counts as seeing it, even outside the sight range.
    if (!chasing) playerSeen = true;

    GameObject* me = GetGameObject();
    SpriteCollider* playerBox = Game::FirstBox(object);
    const Vector3 playerCentre = EnemyLeaf::Centre(object, playerBox);
    const Vector3 enemyCentre = EnemyLeaf::Centre(me, collider);
    const Vector3 direction = playerCentre - enemyCentre;
    const float enemyHeight = collider ? collider->size.y : 0.0f;
    const float playerHeight = playerBox ? playerBox->size.y : 0.0f;
    const bool shielded = me->FindInChildren("Shield", false) != nullptr;
    // The player's centre must be above the top of this box by a quarter of the player's height.
    // With heights of 1 and the enemy centred at 0, the player's centre must be above 0.75.
    const bool above = playerCentre.y > enemyCentre.y + 0.5f * enemyHeight + 0.25f * playerHeight;
    const bool falling = target->rigidbody && target->rigidbody->velocity.y < 0.0f;
    // A stomp needs no Shield child, a player above and falling, and a Knockback that returns
    // true.
    if (!shielded && above && falling && target->Knockback(0.25f, 3.0f, direction, true)) Stomped();
    // The player is hurt only while this enemy has no hit pending, so a stomp on this frame spares
    // the player.
    if (!hitPending) target->TakeHit(0.75f, 1.0f, 1, direction);
}

void Enemy01::Stomped()
{
    GameObject* me = GetGameObject();
    if (GameObject* splatter = Spawn("Assets/Prefabs/InkSplatterDual.prefab")) {
        GameObject* parent = me->GetParent();
        if (parent) splatter->SetParent(parent);
        Vector3 at = Game::LocalPosition(me);
        if (collider) at = at + collider->offset + Vector3(0.0f, collider->size.y / 3.0f, 0.0f);
        Game::SetLocalPosition(splatter, at);
    }
    if (audioSource) audioSource->PlayOneShot("Assets/Common/Enemy Death.wav", 1.0f);
    // The pending hit is taken by TakeDamage in the tree, and with health 1 that kills the enemy.
    hitPending = true;
}

void Enemy01::DefeatAll(GameObject* group)
{
    if (!group) return;
    const std::vector<GameObject*> children(group->GetChildrens().begin(), group->GetChildrens().end());
    for (GameObject* child : children) {
        Enemy01* monster = child ? child->GetComponent<Enemy01>() : nullptr;
        if (!monster) continue;
        // Children without an Enemy01 are skipped, and every other child is marked dead.
        monster->health = 0;
        monster->dead = true;
        monster->hitPending = true;
    }
}
