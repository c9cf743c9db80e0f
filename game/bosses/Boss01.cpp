/*
 * Drives the first book's boss. A behaviour tree built from shared Enemy leaves and the boss's own
 * leaves, all working on the blackboard that Start fills, decides what the boss does. Update reads
 * the sprite's current state name each frame to play matching sounds, switch the head and charge
 * boxes, and drop debris while the boss is stunned. Collisions feed back into the fight: a stomp
 * on the stunned head marks a hit as pending and moves the bar, a boundary blocks the boss and
 * requests a flip, and a charge that stays in contact hurts the player. RestartFight replaces the
 * boss with a fresh prefab that keeps the damage already dealt.
 */
#include "bosses/Boss01.h"

#include "audio/Audio.h"
#include "audio/AudioSource.h"
#include "camera/CameraController.h"
#include "common/GameCommon.h"
#include "core/Time.h"
#include "enemies/Enemy01.h"
#include "graphics/SpriteRenderer.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "player/Player.h"
#include "reflection/Serialiser.h"
#include "scene/GameObject.h"
#include "scene/Transform.h"
#include "ui/UIManager.h"
#include "core/Random.h"

#include <cmath>
#include <cstdlib>
#include <list>

LUMORA_OBJECT_IMPL(Boss01)

void Boss01::Serialise(Serialisation::Serialiser& serialiser) { Enemy::Serialise(serialiser); }

void Boss01::InitReflection(Reflection::Type& type) { (void)type; }

namespace {

constexpr const char* SwingClip = "Assets/Book 01/Boss/boss01_swing.wav";
constexpr const char* CrushClip = "Assets/Book 01/book01_crush_launch_sfx.ogg";
constexpr const char* WalkingClip = "Assets/Book 01/Boss/boss01_walking.ogg";
constexpr const char* ConfuseClip = "Assets/Book 01/Boss/Boss01_confuse.ogg";
constexpr const char* BossMusic = "Assets/Book 01/Boss/BGM - Boss01.wav";
constexpr const char* PageMusic = "Assets/Book 01/BGM - Book 01 Page 3.ogg";
constexpr const char* DeathSound = "Assets/Book 01/Boss/Boss01 Death.wav";
constexpr const char* SplashSound = "Assets/Common/Enemy Death.wav";
constexpr const char* SplatterPrefab = "Assets/Prefabs/InkSplatter.prefab";
constexpr const char* SpeedlinesPrefab = "Assets/Prefabs/Speedlines.prefab";
constexpr const char* BossPrefab = "Assets/Prefabs/Boss01.prefab";

// The last frame's duration, which advances the stun and debris timers.
float FrameTime() { return Time::GetTime().GetDeltaTime(); }

// Walks every component and keeps the last SpriteCollider in GetAllComponents order; null for a
// null object or one without such a box.
SpriteCollider* LastBox(const GameObject* object)
{
    SpriteCollider* last = nullptr;
    if (!object) return nullptr;
    for (Component* component : object->GetAllComponents())
        if (SpriteCollider* box = dynamic_cast<SpriteCollider*>(component)) last = box;
    return last;
}

void Enable(SpriteCollider* box, bool enabled)
{
    if (box) box->SetEnabled(enabled);
}

// The file of the source's clip; "" when it has none (its file could not be loaded).
std::string ClipPath(const AudioSource* source)
{
    return source && source->GetAudioClip() ? source->GetAudioClip()->GetFilePath() : std::string();
}

// The clip is switched before playing, so `path` plays even when the source held another clip.
void PlayClip(AudioSource* source, const std::string& path, bool loop, float volume)
{
    if (!source) return;
    source->ChangeClip(path);
    source->Play(loop, volume);
}

// The music of the page, played by "Game Logic".
void PlayMusic(const std::string& path) { PlayClip(Game::FindComponent<AudioSource>("Game Logic"), path, true, 1.0f); }

// The HUD's UIManager on "Canvas", looked up again on each call.
UIManager* Hud() { return Game::FindComponent<UIManager>("Canvas"); }

GameObject* Child(GameObject* parent, const char* name)
{
    return parent ? parent->FindInChildren(name, false) : nullptr;
}

// The object's x sign: +|x| facing right, -|x| otherwise.
float Facing(bool facingRight, float x) { return facingRight ? std::fabs(x) : -std::fabs(x); }

// Null when the blackboard has no player or the player has no Player component; callers then skip
// their effect.
Player* PlayerOf(const BlackBoard* b) { return b->player ? b->player->GetComponent<Player>() : nullptr; }

} // namespace

// ----------------------------------------------------------------------------- leaves

namespace BossLeaf {

using EnemyLeaf::Finished;
using EnemyLeaf::SetAnimation;
using EnemyLeaf::StandInState;
using EnemyLeaf::Stop;

// Fails without a controller on the blackboard's main camera, which also stops the dying sequence
// before Die in the tree's first branch.
BT_Node::State ShakeCamera(BlackBoard* b)
{
    CameraController* camera = b->mainCamera ? b->mainCamera->GetComponent<CameraController>() : nullptr;
    if (!camera) return BT_Node::Failure;
    camera->Shake(1.0f, Vector2(1.0f, 1.0f), 0.1f);
    return BT_Node::Success;
}

// Runs once per boss: Running while the animation plays, then Failure on every later tick, so the
// selector above falls through to LosePlayer and the fight.
BT_Node::State Intro(BlackBoard* b)
{
    // The intro keeps the boss on the player, also once it has run.
    b->playerSeen = false;
    b->chasing = true;
    if (b->introDone) return BT_Node::Failure;
    // The shake happens only when SetAnimation returns true; the Intro state itself is requested
    // again on every tick.
    if (SetAnimation(b, "Intro")) ShakeCamera(b);
    Stop(b);
    if (!Finished(b, "Intro")) return BT_Node::Running;
    b->introDone = true;
    return BT_Node::Success;
}

BT_Node::State IsIntroDone(BlackBoard* b) { return b->introDone ? BT_Node::Success : BT_Node::Failure; }

// Succeeds while the player's local x lies in [-5, 5] (x = 4.9 passes, 5.1 does not); otherwise it
// shows the lure hint again on each tick and fails, which keeps the lure loop in BuildTree going.
BT_Node::State IsPlayerLured(BlackBoard* b)
{
    if (b->player) {
        const float x = Game::LocalPosition(b->player).x;
        if (x >= -5.0f && x <= 5.0f) return BT_Node::Success;
    }
    if (UIManager* hud = Hud()) hud->ShowInstruction(Boss01::LureHint, 0.0f);
    return BT_Node::Failure;
}

BT_Node::State CanShoot(BlackBoard* b)
{
    const float x = Game::WorldPosition(b->self).x;
    // A wall that is not there is never near.
    const auto near = [x](const char* wall) {
        GameObject* boundary = GameObject::Find(wall);
        return boundary && std::fabs(x - Game::WorldPosition(boundary).x) <= 2.8f;
    };
    // Only the boundary in front counts: facing right at x = 3 with RightBoundary at 5.5, the gap
    // of 2.5 is within 2.8, so the leaf fails and the attack selector moves on.
    if ((!b->facingRight && near("LeftBoundary")) || (b->facingRight && near("RightBoundary"))) return BT_Node::Failure;
    return BT_Node::Success;
}

// The swing sound starts only on the tick the Shoot state is entered, and the shot leaves when the
// animation has finished, not when it starts.
BT_Node::State Shoot(BlackBoard* b)
{
    if (b->dead) return BT_Node::Failure;
    if (!Game::IsState(b->spriteRenderer, "Shoot")) {
        SetAnimation(b, "Shoot");
        PlayClip(b->audioSource, SwingClip, false, 1.0f);
    }
    Stop(b);
    if (!Finished(b, "Shoot")) return BT_Node::Running;
    Fire(b);
    return BT_Node::Success;
}

// Holds the boss still until PostShoot finishes; like the other attack leaves, it fails at once on
// a dead boss.
BT_Node::State PostShoot(BlackBoard* b)
{
    if (b->dead) return BT_Node::Failure;
    SetAnimation(b, "PostShoot");
    Stop(b);
    return Finished(b, "PostShoot") ? BT_Node::Success : BT_Node::Running;
}

BT_Node::State Punch(BlackBoard* b)
{
    if (b->dead) return BT_Node::Failure;
    if (!Game::IsState(b->spriteRenderer, "Punch")) {
        SetAnimation(b, "Punch");
        PlayClip(b->audioSource, SwingClip, false, 1.0f);
    }
    Stop(b);
    if (!Finished(b, "Punch")) return BT_Node::Running;
    // The blow lands only on a player still within reach.
    if (EnemyLeaf::IsPlayerInReach(b) == BT_Node::Success) {
        if (Player* target = PlayerOf(b)) {
            // The knockback's x is forced to the boss's facing, whichever side the centres put the
            // player on; y and z keep the centre difference.
            const Vector3 d =
                EnemyLeaf::Centre(b->player, Game::FirstBox(b->player)) - EnemyLeaf::Centre(b->self, b->collider);
            target->TakeHit(8.0f, 2.0f, 2, Vector3(Facing(b->facingRight, d.x), d.y, d.z));
        }
    }
    return BT_Node::Success;
}

BT_Node::State PostPunch(BlackBoard* b)
{
    if (b->dead) return BT_Node::Failure;
    SetAnimation(b, "PostPunch");
    Stop(b);
    return Finished(b, "PostPunch") ? BT_Node::Success : BT_Node::Running;
}

BT_Node::State PostCharge(BlackBoard* b)
{
    if (b->dead) return BT_Node::Failure;
    // Waits until the platform on its back has faded out.
    return StandInState(b, "PostCharge", b->waitForBackFade);
}

// Checking the timer first turns a leftover full timer into a reset and a Failure instead of one
// more stunned tick.
BT_Node::State Confuse(BlackBoard* b)
{
    if (b->dead) return BT_Node::Failure;
    if (b->confuseTimer >= b->confuseDuration) {
        b->confuseTimer = 0.0f;
        return BT_Node::Failure;
    }
    // A stomp on its head is taken while it stands stunned.
    if (!b->hitInterrupts) EnemyLeaf::TakeDamage(b);
    SetAnimation(b, "Confuse");
    Stop(b);
    // With confuseDuration 5 from Start, the stun ends on the first tick the summed frame times
    // reach 5 seconds, and the timer is cleared for the next stun.
    b->confuseTimer += FrameTime();
    if (b->confuseTimer < b->confuseDuration) return BT_Node::Running;
    b->confuseTimer = 0.0f;
    return BT_Node::Success;
}

BT_Node::State Roar(BlackBoard* b)
{
    if (b->dead) return BT_Node::Failure;
    if (!Game::IsState(b->spriteRenderer, "Roar")) {
        SetAnimation(b, "Roar");
        ShakeCamera(b);
        // The roar blows the player away, whatever hit or push it is in.
        if (Player* target = PlayerOf(b)) {
            if (target->rigidbody) target->rigidbody->velocity = Vector3(0.0f, 0.0f, 0.0f);
            target->invulnerable = false;
            target->knockedBack = false;
            target->Knockback(15.0f, 0.0f, Game::WorldPosition(b->player) - Game::WorldPosition(b->self), false);
        }
    }
    // Finished is tested before Stop, so the tick that ends the roar leaves the boss's motion
    // alone.
    if (Finished(b, "Roar")) return BT_Node::Success;
    Stop(b);
    return BT_Node::Running;
}

// Spawns projectilePrefab under the boss's parent, so the shot stays on that page but does not
// follow the boss as it moves.
void Fire(BlackBoard* b)
{
    GameObject* shot = Enemy::Spawn(b->projectilePrefab);
    if (!shot) return;
    const float d = b->facingRight ? 1.0f : -1.0f;
    if (GameObject* parent = b->self ? b->self->GetParent() : nullptr) shot->SetParent(parent);
    const Vector2 size = b->collider ? b->collider->size : Vector2(0.0f, 0.0f);
    // The shot starts half the collider width ahead and one collider height below the boss's
    // position: a 2 by 3 collider facing right gives an offset of (1, -3, 0).
    Game::SetWorldPosition(shot, Game::WorldPosition(b->self) + Vector3(d * 0.5f * size.x, -size.y, 0.0f));
    if (SpriteRenderer* sprite = shot->GetComponent<SpriteRenderer>()) sprite->isFlip[0] = d > 0.0f;
    // It travels along the facing at projectileSpeed (8 from Start), and its sprite is flipped
    // when facing right.
    if (Rigidbody* body = shot->GetComponent<Rigidbody>()) body->velocity = Vector3(d * b->projectileSpeed, 0.0f, 0.0f);
}

} // namespace BossLeaf

// ----------------------------------------------------------------------------- the tree

Boss01::~Boss01() { DropTree(); }

// Every leaf shares the boss's single blackboard and passes through Keep, like every other node of
// the tree.
BT_LeafNode* Boss01::BossLeaf(BT_LeafNode::Function function)
{
    BT_LeafNode* leaf = Keep(BehaviorTree::CreateLeafNode());
    leaf->SetBlackBoard(Board());
    leaf->SetFunctionPtr(function);
    return leaf;
}

// Detaches the root only while the tree still holds it. Every composite, decorator and root node
// is emptied before any node is deleted, because leaves such as patrol hang under several parents.
// The destructor and BuildTree both start here.
void Boss01::DropTree()
{
    if (root && tree.GetRoot() == root) tree.SetRoot(nullptr);
    for (BT_Node* node : nodes) {
        if (auto* composite = dynamic_cast<BT_CompositeNode*>(node)) {
            while (composite->GetNumberOfChilderen() > 0) composite->PopBack();
        } else if (auto* decorator = dynamic_cast<BT_DecoratorNode*>(node)) {
            decorator->SetChild(nullptr);
        } else if (auto* top = dynamic_cast<BT_RootNode*>(node)) {
            top->SetChild(nullptr);
        }
    }
    for (BT_Node* node : nodes) delete node;
    nodes.clear();
    root = nullptr;
}

void Boss01::BuildTree()
{
    // A repeated Start therefore frees the previous tree before building a new one.
    DropTree();
    using namespace EnemyLeaf;
    using namespace BossLeaf;
    // Each helper makes its node through Keep and attaches the listed children in order; succeed
    // and fail wrap a single child.
    const auto sequence = [this](std::initializer_list<BT_Node*> children) {
        return With(Keep(BehaviorTree::CreateSequenceNode()), children);
    };
    const auto selector = [this](std::initializer_list<BT_Node*> children) {
        return With(Keep(BehaviorTree::CreateSelectorNode()), children);
    };
    const auto random = [this](std::initializer_list<BT_Node*> children) {
        return With(Keep(BehaviorTree::CreateRandomNode()), children);
    };
    const auto succeed = [this](BT_Node* child) {
        BT_Succeeder* node = Keep(BehaviorTree::CreateSucceederNode());
        node->SetChild(child);
        return node;
    };
    const auto fail = [this](BT_Node* child) {
        BT_Failer* node = Keep(BehaviorTree::CreateFailerNode());
        node->SetChild(child);
        return node;
    };

    // One node per leaf function, wherever the function is used.
    BT_LeafNode* patrol = BossLeaf(Patrol);
    BT_LeafNode* isBehind = BossLeaf(IsPlayerBehind);
    BT_LeafNode* flip = BossLeaf(Flip);
    BT_LeafNode* canShoot = BossLeaf(CanShoot);
    BT_LeafNode* shoot = BossLeaf(Shoot);
    BT_LeafNode* postShoot = BossLeaf(PostShoot);
    BT_LeafNode* punch = BossLeaf(Punch);
    BT_LeafNode* postPunch = BossLeaf(PostPunch);
    // A turn toward the player when it is behind.
    const auto turn = [&] { return sequence({isBehind, flip}); };

    // Three rounds of: turn if the player is behind, then punch when in reach or else shoot when
    // no boundary is close in front, then a patrol step.
    BT_Repeater* attacks = Keep(BehaviorTree::CreateRepeaterNode());
    attacks->SetRepeatCount(3);
    attacks->SetChild(
        sequence({selector({fail(turn()), sequence({BossLeaf(IsPlayerInReach), sequence({punch, postPunch})}),
                            sequence({canShoot, shoot, postShoot})}),
                  succeed(patrol)}));

    // Repeats until IsPlayerLured succeeds. Each pass picks at random either a patrol, or a turn,
    // an attack (shot first, punch if the shot fails) and a patrol. That choice sits under fail,
    // so the selector does not succeed and the repeat goes on.
    BT_RepeatUntilSuccess* lure = Keep(BehaviorTree::CreateRepeatUntilSuccessNode());
    lure->SetChild(selector(
        {BossLeaf(IsPlayerLured),
         fail(
             random({patrol, sequence({succeed(turn()),
                                       selector({sequence({canShoot, shoot, postShoot}), sequence({punch, postPunch})}),
                                       patrol})}))}));

    // Once the player is lured: turn, prepare and charge, wait out PostCharge, raise the back
    // platform, stand confused (the only stomp window) and roar; the sequence stops at the first
    // step that fails.
    BT_Sequence* charge =
        sequence({lure, succeed(turn()), BossLeaf(PrepareCharge), BossLeaf(Charge), BossLeaf(PostCharge),
                  BossLeaf(RaiseBackPlatform), BossLeaf(Confuse), BossLeaf(Roar)});

    // A fight round is a patrol, a turn, the three attack rounds, then the charge; succeed around
    // the charge keeps a failed charge from failing the round.
    BT_Sequence* fight = sequence({succeed(patrol), succeed(turn()), attacks, succeed(charge)});

    // Checked in priority order each tick: death, then taking damage, then the engaged branch
    // (intro, then losing the player, then the fight), and, once the intro is done, idling or
    // patrolling at random.
    BT_Selector* top = selector({
        sequence({BossLeaf(IsDead), BossLeaf(ShakeCamera), BossLeaf(Die)}),
        BossLeaf(TakeDamage),
        sequence({BossLeaf(DetectPlayer), succeed(selector({BossLeaf(Intro), BossLeaf(LosePlayer), fight}))}),
        sequence({BossLeaf(IsIntroDone), random({BossLeaf(Idle), patrol})}),
    });

    root = Keep(BehaviorTree::CreateRootNode());
    root->SetChild(top);
    tree.SetRoot(root);
}

// ----------------------------------------------------------------------------- the boss

void Boss01::Start()
{
    // The whole blackboard is reset first, so FindParts and the values below start from defaults
    // and nothing from an earlier Start is left.
    BlackBoard& b = *Board();
    b = BlackBoard{};
    FindParts();
    GameObject* me = GetGameObject();
    b.canIdle = b.canMove = b.turnsAround = true;
    // Ten health at one damage per stomp: the tenth stomp defeats the boss.
    b.health = b.maxHealth = 10;
    b.damagePerHit = 1;
    b.idleDuration = 2.0f;
    b.moveDuration = 2.5f;
    b.confuseDuration = 5.0f;
    b.chaseSpeedFactor = 2.0f;
    b.chargeSpeed = 10.0f;
    b.projectileSpeed = 8.0f;
    // It starts heading left with an unflipped sprite; Fire flips sprites only for a right facing.
    b.moveDirection = Vector2(-1.0f, 0.0f);
    if (b.spriteRenderer) b.spriteRenderer->isFlip[0] = false;
    b.sightRange = Vector2(10.0f, 2.5f);
    b.loseRange = Vector2(15.0f, 2.5f);
    b.projectilePrefab = "Assets/Prefabs/Projectile.prefab";
    b.backObject = me->FindInChildren("Thud", false);
    b.usesBackPlatform = false;
    b.waitForBackFade = true;
    b.backPlatformTime = 5.0f;
    b.hitInterrupts = false;
    b.idleWatchesPlayer = true;
    b.patrolChecksReach = true;
    GameObject* bossUi = Child(GameObject::Find("Canvas"), "Boss UI");
    b.hideOnDeathB = Child(bossUi, "Boss 01 HealthBar");
    b.hideOnDeathA = Child(bossUi, "Boss 01 HealthBar Frame");
    b.leftBoundary = -4.0f;
    b.rightBoundary = 4.2f;

    uiManager = Hud();
    inkblobs = GameObject::Find("Inkblobs");
    barrierBlob = GameObject::Find("InkBlob02");
    // Fills the FallingSpammable1 to FallingSpammable5 prefab paths that DropSpammable picks from.
    for (int i = 0; i < 5; ++i)
        spammablePrefabs[i] = "Assets/Prefabs/FallingSpammable" + std::to_string(i + 1) + ".prefab";
    source = audioSource;
    introRoarClip = "Assets/Book 01/Boss/SFX - Book 01 Intro Roar.wav";
    wakeupRoarClip = "Assets/Book 01/Boss/SFX - Book 01 Wakeup Roar.wav";
    introStarted = roarStarted = confuseStarted = false;
    spawnTimer = 0.0f;
    spawnInterval = 0.3f;
    // The spot where RestartFight places a fresh boss, taken when Start runs.
    startPosition = Game::LocalPosition(me);

    // Built last, once every blackboard value is in place.
    BuildTree();
}

// Everything here keys off the sprite's state name, read once per frame; the tree's leaves are
// what set those states.
void Boss01::Update()
{
    GameObject* me = GetGameObject();
    const std::string state = Game::CurrentState(spriteRenderer);
    SpriteCollider* head = Game::FirstBox(me);
    SpriteCollider* hitbox = LastBox(me);
    // With a single box there is no charge hitbox to switch.
    if (hitbox == head) hitbox = nullptr;

    // The fight begins with the intro: once per boss.
    if (!introStarted && state == "Intro") {
        if (uiManager) uiManager->ShowInstruction(Boss01::FightHint, 0.0f);
        if (source) {
            source->ChangeClip(introRoarClip);
            source->Play();
        }
        PlayMusic(BossMusic);
        introStarted = true;
        if (hideOnDeathB) hideOnDeathB->SetActive(true);
        if (hideOnDeathA) hideOnDeathA->SetActive(true);
        if (uiManager) {
            // The speedlines are parented under the HUD's object at local z 1.
            if (GameObject* lines = Spawn(SpeedlinesPrefab)) {
                lines->SetParent(uiManager->GetGameObject());
                Game::SetLocalPosition(lines, Vector3(0.0f, 0.0f, 1.0f));
            }
        }
    }

    // The sound of the action.
    if (state == "PreCharge") {
        // PreCharge silences the walking loop. Charge and Move start their clip only while a
        // different clip is loaded, so the clip is not restarted every frame.
        if (source) source->Stop();
    } else if (state == "Charge" && ClipPath(source) != CrushClip) {
        PlayClip(source, CrushClip, false, 1.0f);
    } else if (state == "Move" && ClipPath(source) != WalkingClip) {
        PlayClip(source, WalkingClip, true, 1.0f);
    }

    // Clearing the flag in every other state lets each later roar play the wakeup roar and the
    // hint once more.
    if (state != "Roar") roarStarted = false;
    if (state == "Roar" && !roarStarted) {
        if (uiManager) uiManager->ShowInstruction(Boss01::FightHint, 0.0f);
        if (source) {
            source->ChangeClip(wakeupRoarClip);
            source->Play();
        }
        roarStarted = true;
    }

    // Looked up by name every frame: the canopy shakes while the boss is confused and goes back to
    // Default otherwise.
    SpriteRenderer* canopy = Game::FindComponent<SpriteRenderer>("Canopy");
    if (state != "Confuse") {
        spawnTimer = 0.0f;
        confuseStarted = false;
        if (canopy && !Game::IsState(canopy, "Default")) {
            Game::ChangeState(canopy, "Default");
            canopy->animation.Play();
        }
        // Outside the stun the head box is off, so a stomp can only reach it while the boss is
        // confused.
        Enable(head, false);
    } else {
        if (!confuseStarted) {
            if (uiManager) uiManager->ShowInstruction(StompHint, 0.0f);
            confuseStarted = true;
            if (canopy) {
                Game::ChangeState(canopy, "Shaking");
                canopy->animation.Play();
            }
            PlayClip(source, ConfuseClip, false, 1.0f);
            Enable(head, true);
            // On entering the stun the charge box is switched off and the head box on.
            Enable(hitbox, false);
        }
        // Debris falls every 0.3 seconds of stun (spawnInterval from Start); leaving the stun
        // clears the timer, so each stun counts from zero.
        spawnTimer += FrameTime();
        if (spawnTimer >= spawnInterval) {
            // The time beyond the interval is not carried over.
            spawnTimer = 0.0f;
            DropSpammable();
        }
    }

    // The charge box is live only in the Charge state, and the head box is off then.
    if (state == "Charge") {
        Enable(head, false);
        Enable(hitbox, true);
    } else {
        Enable(hitbox, false);
    }

    // Mirrors the collider offset to the facing side: an x of 0.3 becomes -0.3 facing left and
    // stays 0.3 facing right.
    if (collider) collider->offset.x = Facing(facingRight, collider->offset.x);
}

void Boss01::DropSpammable()
{
    // The remainder by 5 indexes the five paths filled in Start.
    const int i = Random::Next() % 5;
    // Only the low 15 bits of the draw count, whatever the platform's RAND_MAX.
    const float x = static_cast<float>(Random::Next() & 0x7FFF) / 2114.0f - 7.25f;
    GameObject* debris = Spawn(spammablePrefabs[i]);
    if (!debris) return;
    GameObject* me = GetGameObject();
    if (GameObject* parent = me->GetParent()) debris->SetParent(parent);
    // Debris starts 3 units up; its rigid body is moved to the same world spot so physics starts
    // from where it was placed.
    Game::SetLocalPosition(debris, Vector3(x, 3.0f, 0.0f));
    if (Rigidbody* body = debris->GetComponent<Rigidbody>()) body->SetPosition(Game::WorldPosition(debris));
    // Takes the boss's world rotation.
    if (debris->transform && me->transform) debris->transform->SetWorldRotation(me->transform->GetWorldRotation());
}

void Boss01::OnGhostCollisionEnter(Collider& other)
{
    GameObject* object = other.GetGameObject();
    if (!object) return;
    if (object->GetName() == "Player") {
        // Touching the player counts as seeing it only while the boss is not already chasing.
        if (!chasing) playerSeen = true;
        Player* target = object->GetComponent<Player>();
        if (!target) return;
        SpriteCollider* playerBox = Game::FirstBox(object);
        const Vector3 bossCentre = EnemyLeaf::Centre(GetGameObject(), collider);
        const Vector3 playerCentre = EnemyLeaf::Centre(object, playerBox);
        const float bossHeight = collider ? collider->size.y : 0.0f;
        const float playerHeight = playerBox ? playerBox->size.y : 0.0f;
        // Only a stomp on its head while it is stunned hurts it: from above, falling, and
        // accepted by the player's knockback (which refuses while a push lasts).
        const bool stunned = Game::IsState(spriteRenderer, "Confuse");
        // For a boss 4 high and a player 2 high, the player's centre must be more than 2.9 above
        // the boss's, so the player's feet sit higher than 0.1 below the top of the boss box.
        const bool above = playerCentre.y > bossCentre.y + 0.5f * bossHeight + 0.45f * playerHeight;
        const bool falling = target->rigidbody && target->rigidbody->velocity.y < 0.0f;
        if (!stunned || !above || !falling) return;
        if (!target->Knockback(0.5f, 3.0f, playerCentre - bossCentre, true)) return;
        Stomped();
        return;
    }
    // A boundary blocks the boss and asks for a turn, and OnGhostCollisionExit clears blocked
    // again; during a charge the hit also shakes the camera.
    if (Game::NameContains(object, "Boundary")) {
        blocked = true;
        flipRequested = true;
        if (charging) {
            if (CameraController* camera = mainCamera ? mainCamera->GetComponent<CameraController>() : nullptr)
                camera->Shake(0.5f, Vector2(1.0f, 1.0f), 0.1f);
        }
    }
}

void Boss01::Stomped()
{
    GameObject* me = GetGameObject();
    // While hitPending is set, OnGhostCollisionPersist deals no charge damage.
    hitPending = true;
    const Vector2 size = collider ? collider->size : Vector2(0.0f, 0.0f);
    const Vector3 offset = collider ? collider->offset : Vector3(0.0f, 0.0f, 0.0f);
    // Two splashes and two splatters, one on each side: k = 0 at +width unflipped and k = 1 at
    // -width flipped, half the box height above the collider offset.
    for (int k = 0; k < 2; ++k) {
        if (source) source->PlayOneShot(SplashSound, 1.0f);
        GameObject* splatter = Spawn(SplatterPrefab);
        if (!splatter) continue;
        if (GameObject* parent = me->GetParent()) splatter->SetParent(parent);
        const float side = k == 0 ? size.x : -size.x;
        Game::SetLocalPosition(splatter, Game::LocalPosition(me) + offset + Vector3(side, 0.5f * size.y, 0.0f));
        if (SpriteRenderer* sprite = splatter->GetComponent<SpriteRenderer>()) sprite->isFlip[0] = k > 0;
    }
    // The bar shows the hit now; the health itself drops when the stun takes the hit.
    if (uiManager) uiManager->UpdateBar(health, health - damagePerHit, maxHealth, hideOnDeathB, 3.05f, 0.00252f);
    // With damagePerHit 1, a stomp at health 3 shows 2 and returns; at health 1 it shows 0 and
    // goes on to the defeat.
    if (health - damagePerHit > 0) return;

    // Defeated.
    if (source) {
        source->Stop();
        source->PlayOneShot(DeathSound, 1.0f);
    }
    PlayMusic(PageMusic);
    if (uiManager) uiManager->ShowInstruction(DefeatedHint, 0.0f);
    // On defeat the ink blob enemies are cleared, and the barrier blob plays Disappear with its
    // first box switched off.
    Enemy01::DefeatAll(Looked(inkblobs, "Inkblobs"));
    if (Looked(barrierBlob, "InkBlob02")) {
        Game::PlayState(barrierBlob, "Disappear");
        Enable(Game::FirstBox(barrierBlob), false);
    }
}

GameObject* Boss01::Looked(GameObject*& found, const char* name)
{
    // Found when the level was loaded, perhaps on another page since turned and freed
    // (pages are built with their own groups of the same name): looked up again then.
    if (!GameObject::IsAlive(found)) found = GameObject::Find(name);
    return found;
}

// While charging, the player is hurt for as long as the contact lasts, not only on first touch;
// nothing is dealt while a stomp is still pending.
void Boss01::OnGhostCollisionPersist(Collider& other)
{
    GameObject* object = other.GetGameObject();
    if (!object || object->GetName() != "Player" || hitPending || !charging) return;
    Player* target = object->GetComponent<Player>();
    if (!target) return;
    const Vector3 d = Game::WorldPosition(object) - Game::WorldPosition(GetGameObject());
    // As in Punch, the push's x follows the boss's facing.
    target->TakeHit(15.0f, 3.0f, 4, Vector3(Facing(facingRight, d.x), d.y, d.z));
}

void Boss01::OnGhostCollisionExit(Collider& other)
{
    if (Game::NameContains(other.GetGameObject(), "Boundary")) blocked = false;
}

void Boss01::RestartFight()
{
    // A beaten boss is not fought again: it finishes dying (its last stomp may still be
    // waiting for the tree to take it).
    if (Beaten()) return;
    GameObject* me = GetGameObject();
    // Its Start runs inside the instantiation; what is set here overrides it.
    GameObject* fresh = Spawn(BossPrefab);
    // Without a fresh boss the setup below is skipped, but the bars are still hidden, the music
    // reset and the debris cleared.
    if (fresh) {
        if (GameObject* parent = me->GetParent()) fresh->SetParent(parent);
        Game::SetLocalPosition(fresh, startPosition);
        if (fresh->transform) fresh->transform->SetLocalRotation(Vector3(0.0f, 0.0f, 0.0f));
        if (Boss01* boss = fresh->GetComponent<Boss01>()) {
            // The fresh boss's backObject is pointed at its own Thud child.
            boss->backObject = fresh->FindInChildren("Thud", false);
            // The damage dealt so far stays dealt, a stomp not yet taken included.
            boss->health = HealthAfterPendingHit();
        }
    }
    // The health bars stay hidden until the next intro shows them again.
    if (hideOnDeathB) hideOnDeathB->SetActive(false);
    if (hideOnDeathA) hideOnDeathA->SetActive(false);
    PlayMusic(PageMusic);
    Enemy01::DefeatAll(Looked(inkblobs, "Inkblobs"));
    // Every falling debris object of the five kinds is destroyed by name.
    for (int i = 1; i <= 5; ++i)
        for (GameObject* debris : GameObject::FindAll("FallingSpammable" + std::to_string(i)))
            GameObject::Destroy(debris);
    // Without a new boss the old one stays, so that the fight can still be won. A
    // replaced one does nothing more in the rest of the frame (no bar shown again, no
    // more debris).
    if (fresh) {
        SetEnabled(false);
        GameObject::Destroy(me);
    }
}
