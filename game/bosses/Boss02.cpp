/*
 * Boss02 is a hovering boss driven by a behaviour tree. It alternates a laser attack and a crush
 * attack that moves it between the arena's serialised columns and heights, is stunned after each
 * crush, and then regrows its shield. Start resets the blackboard, copies the arena coordinates
 * into it and builds the tree, in which SharedLeaf gives each leaf function one node and Own and
 * OwnSucceeder record every composite and decorator so that ReleaseNodes can detach and delete
 * them all. A stomp in OnGhostCollisionEnter only marks a pending hit, which the Stunned leaf
 * applies. Update handles the damage panel, the bars, the music and the one-time death effects,
 * and RestartFight swaps in a fresh prefab copy that keeps the damage dealt.
 */
#include "bosses/Boss02.h"

#include "audio/AudioSource.h"
#include "camera/CameraController.h"
#include "common/GameCommon.h"
#include "core/Time.h"
#include "enemies/EnemyShield.h"
#include "graphics/SpriteRenderer.h"
#include "hazards/LaserHazard.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "player/Player.h"
#include "reflection/Serialiser.h"
#include "scene/GameObject.h"
#include "scene/Transform.h"
#include "ui/UIManager.h"
#include "core/Random.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

LUMORA_OBJECT_IMPL(Boss02)

void Boss02::Serialise(Serialisation::Serialiser& serialiser)
{
    // Enemy's own fields come first, then the seven arena coordinates under the same names that
    // InitReflection registers.
    Enemy::Serialise(serialiser);
    serialiser.Element("Left Position X", leftPositionX);
    serialiser.Element("Middle Position X", middlePositionX);
    serialiser.Element("Right Position X", rightPositionX);
    serialiser.Element("Above Border Position Y", aboveBorderPositionY);
    serialiser.Element("Top Position Y", topPositionY);
    serialiser.Element("Bottom Position Y", bottomPositionY);
    serialiser.Element("Below Border Position Y", belowBorderPositionY);
}

void Boss02::InitReflection(Reflection::Type& type)
{
    type.AddMember<float>("Left Position X", LUMORA_OFFSET(Boss02, leftPositionX));
    type.AddMember<float>("Middle Position X", LUMORA_OFFSET(Boss02, middlePositionX));
    type.AddMember<float>("Right Position X", LUMORA_OFFSET(Boss02, rightPositionX));
    type.AddMember<float>("Above Border Position Y", LUMORA_OFFSET(Boss02, aboveBorderPositionY));
    type.AddMember<float>("Top Position Y", LUMORA_OFFSET(Boss02, topPositionY));
    type.AddMember<float>("Bottom Position Y", LUMORA_OFFSET(Boss02, bottomPositionY));
    type.AddMember<float>("Below Border Position Y", LUMORA_OFFSET(Boss02, belowBorderPositionY));
}

namespace {

constexpr const char* LaserModeSheet = "Assets/Book 02/ss_LaserMode.png";
constexpr const char* CrushModeSheet = "Assets/Book 02/ss_CrushMode.png";
constexpr const char* ConfusedModeSheet = "Assets/Book 02/ss_ConfusedMode.png";
constexpr const char* FeedbackPrefab = "Assets/Prefabs/BossFeedback.prefab";
constexpr const char* BookMusic = "Assets/Book 02/BGM - Book 02.ogg";
// Every shield-bar update in this file passes these two values, so the bar is laid out the same
// way after a restore and after a restart.
constexpr float ShieldBarAnchor = 0.565f;
constexpr float ShieldBarUnit = 0.00125f;

// Every timer in the leaves advances by this frame's delta time, so durations are in seconds
// rather than frames.
float FrameTime() { return Time::GetTime().GetDeltaTime(); }

// The direct child of that name, or null.
GameObject* Child(GameObject* object, const char* name)
{
    return object ? object->FindInChildren(name, false) : nullptr;
}

// A copy of the object's children (none for a missing object).
std::vector<GameObject*> Children(const GameObject* object)
{
    if (!object) return {};
    // The loops iterate over this copy instead of the live child list, so changes to the children
    // during a loop leave the iteration unaffected.
    return std::vector<GameObject*>(object->GetChildrens().begin(), object->GetChildrens().end());
}

SpriteRenderer* SpriteOf(const GameObject* object) { return object ? object->GetComponent<SpriteRenderer>() : nullptr; }

// True once the state has played to its end, or when it is not showing at all.
bool Done(const SpriteRenderer* sprite, const char* state)
{
    return !Game::IsState(sprite, state) || sprite->animation.IsPaused();
}

// Changes the sprite to the state and plays it when the sheet has that state and it
// is not current yet; true when it did.
bool Begin(SpriteRenderer* sprite, const char* state)
{
    // Returns true only on the call that switches the state, so a leaf can call it every tick: the
    // first tick starts the animation and later ticks fall through to a Done check.
    if (!sprite || !Game::HasState(sprite, state) || Game::IsState(sprite, state)) return false;
    sprite->animation.ChangeAnimationState(state);
    sprite->animation.Play();
    return true;
}

void EnableFirstBox(GameObject* object, bool enabled)
{
    if (SpriteCollider* box = Game::FirstBox(object)) box->SetEnabled(enabled);
}

void SetActive(GameObject* object, bool active)
{
    if (object) object->SetActive(active);
}

void SetSheet(BlackBoard* b, const char* path)
{
    if (b->spriteRenderer) b->spriteRenderer->SetSprite(path);
}

void PlayClip(AudioSource* source, const char* path, bool loop)
{
    if (!source) return;
    source->ChangeClip(path);
    source->Play(loop, 1.0f);
}

AudioSource* LasersAudio(BlackBoard* b)
{
    GameObject* lasers = Child(b->self, "Lasers");
    return lasers ? lasers->GetComponent<AudioSource>() : nullptr;
}

// Instantiates the prefab under `parent` at `local`; null when it cannot be made.
GameObject* SpawnUnder(const char* path, GameObject* parent, const Vector3& local)
{
    GameObject* object = Enemy::Spawn(path);
    if (!object) return nullptr;
    if (parent) object->SetParent(parent);
    // The position is applied after parenting, so `local` is relative to `parent` when one is
    // given.
    Game::SetLocalPosition(object, local);
    return object;
}

float LocalY(const BlackBoard* b) { return Game::LocalPosition(b->self).y; }

void SetLocalY(BlackBoard* b, float y)
{
    Vector3 local = Game::LocalPosition(b->self);
    local.y = y;
    Game::SetLocalPosition(b->self, local);
}

// Moves vertically at `speed` (up when positive) until the local Y has reached
// `height` (from below when rising, from above when sinking); then stops exactly there.
// Without a body it cannot move and arrives at once.
BT_Node::State MoveVertically(BlackBoard* b, float height, float speed)
{
    // Example: y = 2, height = 5, speed = 3.5 means it is rising and has not arrived, so the
    // velocity is (0, 3.5, 0) and it reports Running; once y reaches 5.1 it stops and snaps back
    // to exactly 5.
    const float y = LocalY(b);
    const bool rising = speed > 0.0f;
    const bool arrived = rising ? y >= height : y <= height;
    if (!arrived && b->rigidbody) {
        b->rigidbody->velocity = Vector3(0.0f, speed, 0.0f);
        return BT_Node::Running;
    }
    EnemyLeaf::Stop(b);
    SetLocalY(b, height);
    return BT_Node::Success;
}

// The vertical speed of the rises and sinks: faster while the spikes are out.
float ClimbSpeed(const BlackBoard* b) { return b->moveDirection.y * (b->charging ? b->chargeSpeed : 1.0f); }

float PlayerX(const BlackBoard* b)
{
    // Without a player the boss's own x is used, so the column picked is the one the boss is
    // already nearest to.
    return b->player ? Game::LocalPosition(b->player).x : Game::LocalPosition(b->self).x;
}

float ColumnX(const BlackBoard* b, int index)
{
    // `index` must be 0, 1 or 2 (left, middle, right); every caller passes NearestColumn's result
    // or a first/first+1 pair taken from 0 or 1.
    const float columns[3] = {b->leftX, b->middleX, b->rightX};
    return columns[index];
}

// One warning panel's blink: "Warning" once through, then back to "Default". A panel
// that cannot show the warning counts as done.
BT_Node::State WarnPanel(GameObject* panel)
{
    // It is called every tick: the first tick starts "Warning" and reports Running, later ticks
    // wait until it pauses at its end, and then the panel is reset to "Default".
    SpriteRenderer* sprite = SpriteOf(panel);
    if (!sprite || !Game::HasState(sprite, "Warning")) return BT_Node::Success;
    if (Begin(sprite, "Warning")) return BT_Node::Running;
    if (!sprite->animation.IsPaused()) return BT_Node::Running;
    sprite->animation.ChangeAnimationState("Default");
    sprite->animation.Play();
    return BT_Node::Success;
}

// Shows the attack's sheet and plays "Activate" with the announcing voice.
BT_Node::State Announce(BlackBoard* b, const char* sheet, const char* voice)
{
    // The sheet is set on every tick. Only the tick that finds "Activate" not yet current plays
    // the voice, so the voice sounds once per announcement.
    SetSheet(b, sheet);
    if (!Game::IsState(b->spriteRenderer, "Activate")) {
        PlayClip(b->audioSource, voice, false);
        EnemyLeaf::SetAnimation(b, "Activate");
        // A sheet without the state has nothing to wait for.
        return Game::IsState(b->spriteRenderer, "Activate") ? BT_Node::Running : BT_Node::Success;
    }
    return Done(b->spriteRenderer, "Activate") ? BT_Node::Success : BT_Node::Running;
}

BT_Node::State EndMode(BlackBoard* b, const char* sheet)
{
    SetSheet(b, sheet);
    if (b->spriteRenderer) {
        Game::ChangeState(b->spriteRenderer, "Idle");
        b->spriteRenderer->animation.Play();
    }
    return BT_Node::Success;
}

// Every child of the named group starts the state; Success once the last one has
// played it to its end (at once for an empty group).
BT_Node::State PlayOnChildren(BlackBoard* b, const char* group, const char* state)
{
    // Every child is asked to begin on each tick, but only the last child's Done decides Success.
    // Example with three turrets: on tick 1 all three begin and the result is Running; on later
    // ticks the result is Success once the third has finished.
    const std::vector<GameObject*> children = Children(Child(b->self, group));
    for (std::size_t i = 0; i < children.size(); ++i) {
        SpriteRenderer* sprite = SpriteOf(children[i]);
        if (Begin(sprite, state)) continue;
        if (i + 1 == children.size() && Done(sprite, state)) return BT_Node::Success;
    }
    return children.empty() ? BT_Node::Success : BT_Node::Running;
}

void LightColumn(GameObject* group, int index)
{
    const std::vector<GameObject*> columns = Children(group);
    // An index outside the group's columns lights nothing.
    if (index < 0 || static_cast<std::size_t>(index) >= columns.size()) return;
    for (GameObject* laser : Children(columns[static_cast<std::size_t>(index)])) {
        if (laser->GetName() != "Laser") continue;
        laser->SetActive(true);
        if (LaserHazard* hazard = laser->GetComponent<LaserHazard>()) {
            // Fades in at once and stays lit.
            hazard->interval = 1000.0f;
            hazard->duration = 1000.0f;
            hazard->timer = 1001.0f;
        }
    }
}

// Masking to 15 bits keeps the value non-negative before the modulo, so the result is always in 0
// to n-1 (for example 0, 1 or 2 for n = 3).
int Draw(int n) { return (Random::Next() & 0x7FFF) % n; }

} // namespace

// ----------------------------------------------------------------------------- leaves

namespace Boss02Leaf {

// A tie keeps the lower index because the comparison is strict: an x exactly halfway between left
// and middle gives 0.
int NearestColumn(const BlackBoard* b, float x)
{
    int best = 0;
    for (int i = 1; i < 3; ++i)
        if (std::fabs(x - ColumnX(b, i)) < std::fabs(x - ColumnX(b, best))) best = i;
    return best;
}

// Only lasers that are active and whose first box is enabled are retimed; lasers that are already
// off keep their state. This is used by DisarmBossLasers and RestartFight.
void WindDownWallLasers()
{
    for (const char* side : {"LeftBossLasers", "RightBossLasers"})
        for (GameObject* column : Children(GameObject::Find(side)))
            for (GameObject* laser : Children(column)) {
                if (laser->GetName() != "Laser" || !laser->GetIsActive()) continue;
                const SpriteCollider* box = Game::FirstBox(laser);
                if (!box || !box->GetIsEnabled()) continue;
                if (LaserHazard* hazard = laser->GetComponent<LaserHazard>()) {
                    hazard->interval = 1000.0f;
                    hazard->duration = 1.0f;
                    hazard->timer = 0.5f;
                }
            }
}

BT_Node::State ShakeCamera(BlackBoard* b)
{
    // Fails when the main camera is missing or has no CameraController.
    CameraController* camera = b->mainCamera ? b->mainCamera->GetComponent<CameraController>() : nullptr;
    if (!camera) return BT_Node::Failure;
    camera->Shake(1.0f, Vector2(1.0f, 1.0f), 0.1f);
    return BT_Node::Success;
}

BT_Node::State Hover(BlackBoard* b)
{
    // The timer is reset on every exit, so the next Hover waits the full idleDuration again (1.5 s
    // from Start, about 90 ticks at 60 fps); a dead boss fails at once, which aborts the enclosing
    // attack sequence.
    if (b->dead || b->idleTimer >= b->idleDuration) {
        b->idleTimer = 0.0f;
        return BT_Node::Failure;
    }
    EnemyLeaf::SetAnimation(b, "Idle");
    EnemyLeaf::Stop(b);
    b->idleTimer += FrameTime();
    if (b->idleTimer < b->idleDuration) return BT_Node::Running;
    b->idleTimer = 0.0f;
    return BT_Node::Success;
}

BT_Node::State RiseAboveBorder(BlackBoard* b)
{
    // Each climb and sink leaf fails on a dead boss, so an attack stops moving it as soon as it
    // dies.
    if (b->dead) return BT_Node::Failure;
    return MoveVertically(b, b->aboveBorderY, ClimbSpeed(b));
}

BT_Node::State RiseToTop(BlackBoard* b)
{
    if (b->dead) return BT_Node::Failure;
    return MoveVertically(b, b->topY, ClimbSpeed(b));
}

BT_Node::State SinkBelowBorder(BlackBoard* b)
{
    if (b->dead) return BT_Node::Failure;
    return MoveVertically(b, b->belowBorderY, -ClimbSpeed(b));
}

BT_Node::State SinkToBottom(BlackBoard* b)
{
    if (b->dead) return BT_Node::Failure;
    return MoveVertically(b, b->bottomY, -ClimbSpeed(b));
}

// There is no dead check and no charge boost here: it always sinks at moveDirection.y toward topY,
// so topY lies below aboveBorderY.
BT_Node::State DropToTop(BlackBoard* b) { return MoveVertically(b, b->topY, -b->moveDirection.y); }

BT_Node::State EmergeNearPlayer(BlackBoard* b)
{
    // The boss comes up halfway between the middle column and the outer column nearer the player;
    // a tie picks the right side. Example: left -10, middle 0, right 10 and the player at -3 give
    // x = -5.
    const float px = PlayerX(b);
    const float x = std::fabs(px - b->leftX) < std::fabs(px - b->rightX) ? (b->middleX + b->leftX) / 2.0f
                                                                         : (b->middleX + b->rightX) / 2.0f;
    Game::SetLocalPosition(b->self, Vector3(x, b->belowBorderY, Game::LocalPosition(b->self).z));
    for (GameObject* turret : Children(Child(b->self, "Turrets"))) {
        turret->SetActive(true);
        Game::ChangeState(SpriteOf(turret), "Idle");
    }
    return BT_Node::Success;
}

BT_Node::State AlignAbove(BlackBoard* b)
{
    // Unlike EmergeNearPlayer, this sets z to 0 instead of keeping the current z.
    Game::SetLocalPosition(b->self, Vector3(ColumnX(b, NearestColumn(b, PlayerX(b))), b->aboveBorderY, 0.0f));
    return BT_Node::Success;
}

BT_Node::State AlignBelow(BlackBoard* b)
{
    Game::SetLocalPosition(b->self, Vector3(ColumnX(b, NearestColumn(b, PlayerX(b))), b->belowBorderY, 0.0f));
    return BT_Node::Success;
}

BT_Node::State WarnColumn(BlackBoard* b)
{
    // The column the boss stands in: the nearest one, so that a position a rounding
    // error away from a column still warns that column.
    return WarnPanel(b->warningPanels[NearestColumn(b, Game::LocalPosition(b->self).x)]);
}

BT_Node::State WarnLaserColumns(BlackBoard* b)
{
    const float x = Game::LocalPosition(b->self).x;
    // When the boss is nearer the left column, panels 0 and 1 (left and middle) blink; otherwise
    // panels 1 and 2 do. These are the two columns on either side of the point where
    // EmergeNearPlayer put it.
    const int first = std::fabs(x - b->leftX) < std::fabs(x - b->rightX) ? 0 : 1;
    // Both panels blink on every tick, but only the second panel's result decides when the warning
    // is over; the charging sound then plays once.
    WarnPanel(b->warningPanels[first]);
    if (WarnPanel(b->warningPanels[first + 1]) != BT_Node::Success) return BT_Node::Running;
    PlayClip(LasersAudio(b), "Assets/Book 02/LaserCharging.ogg", false);
    return BT_Node::Success;
}

BT_Node::State OpenTurrets(BlackBoard* b)
{
    // The lasers are switched on only after every turret has finished "Open", so they never show
    // before the turrets have opened.
    if (PlayOnChildren(b, "Turrets", "Open") != BT_Node::Success) return BT_Node::Running;
    for (GameObject* laser : Children(Child(b->self, "Lasers"))) laser->SetActive(true);
    return BT_Node::Success;
}

BT_Node::State ChargeLasers(BlackBoard* b) { return PlayOnChildren(b, "Lasers", "Charge"); }

BT_Node::State FireLasers(BlackBoard* b)
{
    // The unleash sound is set to loop and then faded out over five seconds, so it lasts about
    // that long.
    if (AudioSource* audio = LasersAudio(b)) {
        audio->ChangeClip("Assets/Book 02/LaserUnleash.ogg");
        audio->Play(true, 1.0f);
        audio->FadeOut(5.0f);
    }
    for (GameObject* laser : Children(Child(b->self, "Lasers"))) {
        SpriteRenderer* sprite = SpriteOf(laser);
        // A laser already in "Fire" is skipped so that its animation does not restart; each other
        // laser starts firing and gets its first box enabled, and the leaf succeeds on the same
        // tick.
        if (Game::IsState(sprite, "Fire")) continue;
        if (sprite) {
            Game::ChangeState(sprite, "Fire");
            sprite->animation.Play();
        }
        EnableFirstBox(laser, true);
    }
    return BT_Node::Success;
}

BT_Node::State CloseTurrets(BlackBoard* b)
{
    // The turrets are hidden and each laser's box is turned off before the laser is deactivated.
    for (GameObject* turret : Children(Child(b->self, "Turrets"))) turret->SetActive(false);
    for (GameObject* laser : Children(Child(b->self, "Lasers"))) {
        EnableFirstBox(laser, false);
        laser->SetActive(false);
    }
    return BT_Node::Success;
}

BT_Node::State AnnounceLasers(BlackBoard* b)
{
    return Announce(b, LaserModeSheet, "Assets/Book 02/Zivirezud_Terminate_Lasers.wav");
}

BT_Node::State AnnounceCrush(BlackBoard* b)
{
    return Announce(b, CrushModeSheet, "Assets/Book 02/Zivirezud_Terminate_Crush.wav");
}

BT_Node::State EndLaserMode(BlackBoard* b)
{
    if (b->audioSource) b->audioSource->FadeOut(1.0f);
    return EndMode(b, LaserModeSheet);
}

BT_Node::State EndCrushMode(BlackBoard* b) { return EndMode(b, CrushModeSheet); }

BT_Node::State ExtendSpikes(BlackBoard* b)
{
    // Setting `charging` makes every climb and sink that follows in the crush sequence move five
    // times faster, until RetractSpikes clears it.
    b->charging = true;
    const std::vector<GameObject*> spikes = Children(Child(b->self, "Spikes"));
    for (std::size_t i = 0; i < spikes.size(); ++i) {
        spikes[i]->SetActive(true);
        SpriteRenderer* sprite = SpriteOf(spikes[i]);
        // A spike's box is enabled only once its FadeIn has finished, and the leaf succeeds when
        // the last spike reaches that point; spikes that are still fading keep the leaf Running.
        if (Begin(sprite, "FadeIn") || !Done(sprite, "FadeIn")) continue;
        EnableFirstBox(spikes[i], true);
        if (i + 1 == spikes.size()) return BT_Node::Success;
    }
    return spikes.empty() ? BT_Node::Success : BT_Node::Running;
}

BT_Node::State RetractSpikes(BlackBoard* b)
{
    // The boxes go off at once and FadeOut is started without waiting for it, so the spikes stop
    // hurting before they have faded.
    b->charging = false;
    for (GameObject* spike : Children(Child(b->self, "Spikes"))) {
        EnableFirstBox(spike, false);
        Begin(SpriteOf(spike), "FadeOut");
    }
    return BT_Node::Success;
}

BT_Node::State ArmBossLasers(BlackBoard*)
{
    // `c` is drawn before the retry loop, so the order of the Random calls is a, second, c, then
    // any redraws. Only `second` is redrawn, which keeps the two columns on the paired wall
    // distinct, while `c` may match either of them.
    const int a = Draw(3);
    int second = Draw(3);
    const int c = Draw(3);
    while (second == a) second = Draw(3);
    // Example: a = 0, second = 2, c = 1 and pattern = 0 light columns 0 and 2 on the right wall
    // and column 1 on the left wall.
    const int pattern = Draw(2);
    GameObject* left = GameObject::Find("LeftBossLasers");
    GameObject* right = GameObject::Find("RightBossLasers");
    // Two columns on one wall, one on the other.
    GameObject* pair = pattern == 1 ? left : right;
    GameObject* single = pattern == 1 ? right : left;
    LightColumn(pair, a);
    LightColumn(pair, second);
    LightColumn(single, c);
    return BT_Node::Success;
}

// In the crush sequence this runs just before ArmBossLasers, so the previous crush's wall lasers
// wind down before the new set is lit.
BT_Node::State DisarmBossLasers(BlackBoard*)
{
    WindDownWallLasers();
    return BT_Node::Success;
}

BT_Node::State Stunned(BlackBoard* b)
{
    // Played on every call, so that the sound starts again whenever it has ended.
    PlayClip(b->audioSource, "Assets/Book 02/boss02_fallen.ogg", false);
    // Only an unshielded boss is stunned.
    if (b->dead || Child(b->self, "Shield")) return BT_Node::Failure;
    // Start sets hitInterrupts to false, so a stomp flagged by OnGhostCollisionEnter is applied
    // here while the boss lies stunned.
    if (!b->hitInterrupts && b->hitPending) EnemyLeaf::TakeDamage(b);
    SetSheet(b, ConfusedModeSheet);
    // Failure with a full timer, Running while the timer is below confuseDuration (3.8 s from
    // Start) and Success when it reaches it. The Succeeder around Stunned and Recover lets the
    // crush sequence go on whichever of these it returns.
    if (b->confuseTimer >= b->confuseDuration) {
        b->confuseTimer = 0.0f;
        return BT_Node::Failure;
    }
    Begin(b->spriteRenderer, "Confuse");
    EnemyLeaf::Stop(b);
    b->confuseTimer += FrameTime();
    if (b->confuseTimer < b->confuseDuration) return BT_Node::Running;
    b->confuseTimer = 0.0f;
    return BT_Node::Success;
}

BT_Node::State Recover(BlackBoard* b)
{
    if (b->dead) return BT_Node::Failure;
    SetSheet(b, ConfusedModeSheet);
    if (!Game::IsState(b->spriteRenderer, "Recover")) {
        PlayClip(b->audioSource, "Assets/Book 02/Zivirezud_StopThatImmediately_recover.wav", false);
        EnemyLeaf::SetAnimation(b, "Recover");
        return Game::IsState(b->spriteRenderer, "Recover") ? BT_Node::Running : BT_Node::Success;
    }
    return Done(b->spriteRenderer, "Recover") ? BT_Node::Success : BT_Node::Running;
}

BT_Node::State SpawnShieldRecovery(BlackBoard* b)
{
    // A boss that still has its shield fails here, so the closing selector falls back to Hover.
    if (Child(b->self, "Shield")) return BT_Node::Failure;
    SpawnUnder("Assets/Prefabs/SquareShieldRecover.prefab", b->self, Vector3(0.0f, 0.0f, 0.0f));
    return BT_Node::Success;
}

BT_Node::State RestoreShield(BlackBoard* b)
{
    // Running while a child named SquareShieldRecover exists; the new shield and its full bar
    // appear only once that child is gone.
    if (Child(b->self, "SquareShieldRecover")) return BT_Node::Running;
    GameObject* shield = SpawnUnder("Assets/Prefabs/Shield.prefab", b->self, Vector3(0.0f, 0.0f, 0.0f));
    const EnemyShield* guard = shield ? shield->GetComponent<EnemyShield>() : nullptr;
    UIManager* ui = Game::FindComponent<UIManager>("Canvas");
    GameObject* bar = GameObject::Find("Boss 02 ShieldBar");
    if (guard && ui && bar)
        ui->UpdateBar(0, guard->shieldMaxHealth, guard->shieldMaxHealth, bar, ShieldBarAnchor, ShieldBarUnit);
    return BT_Node::Success;
}

} // namespace Boss02Leaf

// ----------------------------------------------------------------------------- the boss

BT_LeafNode* Boss02::SharedLeaf(BT_LeafNode::Function function)
{
    // A linear search keeps exactly one node per function; for example, every SinkBelowBorder in
    // both attacks is the same leaf, with its parents sharing it.
    for (const auto& [known, leaf] : leaves)
        if (known == function) return leaf;
    BT_LeafNode* leaf = BehaviorTree::CreateLeafNode();
    leaf->SetBlackBoard(Board());
    leaf->SetFunctionPtr(function);
    leaves.emplace_back(function, leaf);
    nodes.push_back(leaf);
    return leaf;
}

template <class Node> Node* Boss02::Own(Node* node, std::initializer_list<BT_Node*> children)
{
    // Children are attached in the order given, which is the order the sequence or selector runs
    // them in.
    for (BT_Node* child : children) node->PushBack(child);
    composites.push_back(node);
    nodes.push_back(node);
    return node;
}

BT_Succeeder* Boss02::OwnSucceeder(BT_Node* child)
{
    BT_Succeeder* node = BehaviorTree::CreateSucceederNode();
    node->SetChild(child);
    decorators.push_back(node);
    nodes.push_back(node);
    return node;
}

void Boss02::ReleaseNodes()
{
    // The tree stops pointing at the root before anything is deleted.
    if (rootNode && tree.GetRoot() == rootNode) tree.SetRoot(nullptr);
    // Every node is taken out of its parent first: a shared leaf has several.
    if (rootNode) rootNode->SetChild(nullptr);
    // The root is not in `nodes` and is deleted on its own; clearing all four lists afterwards
    // makes a second call do nothing, and BuildTree relies on this when it calls ReleaseNodes
    // first.
    for (BT_CompositeNode* node : composites)
        while (node->GetNumberOfChilderen() > 0) node->PopBack();
    for (BT_DecoratorNode* node : decorators) node->SetChild(nullptr);
    for (BT_Node* node : nodes) delete node;
    delete rootNode;
    rootNode = nullptr;
    nodes.clear();
    composites.clear();
    decorators.clear();
    leaves.clear();
}

void Boss02::BuildTree()
{
    ReleaseNodes();
    using namespace EnemyLeaf;
    using namespace Boss02Leaf;
    auto leaf = [this](BT_LeafNode::Function function) { return SharedLeaf(function); };
    auto sequence = [this](std::initializer_list<BT_Node*> children) {
        return Own(BehaviorTree::CreateSequenceNode(), children);
    };
    auto selector = [this](std::initializer_list<BT_Node*> children) {
        return Own(BehaviorTree::CreateSelectorNode(), children);
    };

    // The laser attack sinks, comes up beside the player, warns, rises, opens, charges and fires
    // the lasers, then sinks again, realigns above, closes the turrets, hovers and drops back to
    // topY.
    BT_Sequence* laserAttack =
        sequence({leaf(AnnounceLasers), leaf(SinkBelowBorder), leaf(EmergeNearPlayer), leaf(WarnLaserColumns),
                  leaf(RiseToTop), leaf(OpenTurrets), leaf(ChargeLasers), leaf(FireLasers), leaf(SinkBelowBorder),
                  leaf(AlignAbove), leaf(CloseTurrets), leaf(EndLaserMode), leaf(Hover), leaf(DropToTop)});
    // The crush attack extends the spikes, warns under the player's column, rises through it,
    // warns again from above, slams down to bottomY, rearms the wall lasers, then lies stunned,
    // recovers and ends by regrowing its shield or hovering.
    BT_Sequence* crushAttack =
        sequence({leaf(AnnounceCrush), leaf(ExtendSpikes), leaf(SinkBelowBorder), leaf(AlignBelow), leaf(WarnColumn),
                  leaf(RiseAboveBorder), leaf(AlignAbove), leaf(WarnColumn), leaf(SinkToBottom), leaf(ShakeCamera),
                  leaf(DisarmBossLasers), leaf(ArmBossLasers), leaf(RetractSpikes),
                  OwnSucceeder(sequence({leaf(Stunned), leaf(Recover)})), leaf(SinkBelowBorder), leaf(EndCrushMode),
                  leaf(AlignAbove), leaf(DropToTop),
                  selector({sequence({leaf(SpawnShieldRecovery), leaf(RestoreShield)}), leaf(Hover)})});
    // Priorities from left to right: dying, taking a hit, attacking once the player is detected,
    // and otherwise idling. Both attacks run back to back inside one sequence.
    BT_Selector* top =
        selector({sequence({leaf(IsDead), leaf(ShakeCamera), leaf(Die)}), leaf(TakeDamage),
                  sequence({leaf(DetectPlayer), selector({sequence({laserAttack, crushAttack})})}), leaf(Idle)});
    rootNode = BehaviorTree::CreateRootNode();
    rootNode->SetChild(top);
    tree.SetRoot(rootNode);
}

void Boss02::Start()
{
    BlackBoard& b = *Board();
    // The blackboard is reset to a fresh value first, so any field not set below has its default
    // value, including in a copy made by RestartFight.
    b = BlackBoard{};
    FindParts();
    b.canIdle = b.canMove = true;
    b.turnsAround = false;
    // Three hits of one damage each defeat the boss.
    b.health = b.maxHealth = 3;
    b.damagePerHit = 1;
    b.idleDuration = 1.5f;
    b.confuseDuration = 3.8f;
    b.chargeSpeed = 5.0f;
    // Only y is used here: 3.5 is the base climbing speed read by ClimbSpeed and DropToTop.
    b.moveDirection = Vector2(0.0f, 3.5f);
    b.sightRange = Vector2(15.0f, 1.0f);
    b.loseRange = Vector2(12.0f, 10.0f);
    b.hitInterrupts = false;
    b.idleWatchesPlayer = true;
    b.patrolChecksReach = false;
    GameObject* bossUi = Child(GameObject::Find("Canvas"), "Boss UI");
    b.hideOnDeathB = Child(bossUi, "Boss 02 HealthBar");
    b.hideOnDeathA = Child(bossUi, "Boss 02 HealthBar Frame");
    // The leaves read the arena coordinates from the blackboard, not from the serialised fields.
    b.leftX = leftPositionX;
    b.middleX = middlePositionX;
    b.rightX = rightPositionX;
    b.aboveBorderY = aboveBorderPositionY;
    b.topY = topPositionY;
    b.bottomY = bottomPositionY;
    b.belowBorderY = belowBorderPositionY;
    // Indices 0, 1 and 2 match ColumnX's left, middle and right order, so a column index selects
    // its own panel.
    b.warningPanels[0] = GameObject::Find("LeftWarningPanel");
    b.warningPanels[1] = GameObject::Find("MiddleWarningPanel");
    b.warningPanels[2] = GameObject::Find("RightWarningPanel");

    uiManager = Game::FindComponent<UIManager>("Canvas");
    feedbackShown = false;
    shieldBar = GameObject::Find("Boss 02 ShieldBar");
    // RestartFight places the replacement boss at this position.
    startPosition = Game::LocalPosition(GetGameObject());
    source = GetGameObject()->GetComponent<AudioSource>();
    deathStaged = musicStarted = false;
    bossGate = GameObject::Find("BossGate");

    BuildTree();
}

void Boss02::Update()
{
    GameObject* boss = GetGameObject();
    if (GameObject* panel = Child(boss, "Panel")) {
        // Outside "Activate" the panel is hidden and the feedback flag is cleared, so the next
        // announcement that follows damage spawns feedback again.
        if (!Game::IsState(spriteRenderer, "Activate")) {
            panel->SetActive(false);
            feedbackShown = false;
        } else if (spriteRenderer->animation.IsPaused()) {
            // Example with maxHealth 3: health 3 gives a ratio of 1 and nothing is shown; health 2
            // gives (2.25 - 2) / 2.25 * 4 = 0.44, which is frame 0; health 1 gives 2.22, which is
            // frame 2; health 0 hides the panel.
            if (health == 0) {
                panel->SetActive(false);
            } else if (maxHealth > 0 && static_cast<float>(health) / static_cast<float>(maxHealth) <= 0.75f) {
                // The feedback prefab is spawned once per announcement, not on every frame while
                // the panel shows.
                if (!feedbackShown) {
                    SpawnUnder(FeedbackPrefab, boss, Vector3(0.0f, 0.0f, 0.0f));
                    feedbackShown = true;
                }
                panel->SetActive(true);
                // The panel shows more damage as the health runs out (frames 0 to 3).
                const float lost = 0.75f * static_cast<float>(maxHealth);
                const float frame = std::floor((lost - static_cast<float>(health)) / lost * 4.0f);
                if (SpriteRenderer* panelSprite = SpriteOf(panel))
                    panelSprite->animation.SetIndex(static_cast<unsigned int>(std::max(frame, 0.0f)));
            }
        }
    }

    // The death effects run once: the bars are hidden, the voice plays and an explosion is spawned
    // under the boss's parent at the boss's local position. Returning early also stops the code
    // below from showing the bars again.
    if (dead) {
        if (deathStaged) return;
        SetActive(hideOnDeathB, false);
        SetActive(hideOnDeathA, false);
        SetActive(shieldBar, false);
        PlayClip(source, "Assets/Book 02/Zivirezud_Death_OhMy_Oh_death.wav", false);
        deathStaged = true;
        SpawnUnder("Assets/Prefabs/BossExplosion.prefab", boss->GetParent(), Game::LocalPosition(boss));
        return;
    }
    // While the player has been seen, the bars are shown again on every frame, and the boss music
    // is started only once.
    if (!playerSeen) return;
    SetActive(hideOnDeathB, true);
    SetActive(hideOnDeathA, true);
    SetActive(shieldBar, true);
    if (!musicStarted) {
        PlayClip(Game::FindComponent<AudioSource>("Game Logic"), "Assets/Book 02/BGM - Boss02.wav", true);
        musicStarted = true;
    }
}

void Boss02::OnGhostCollisionEnter(Collider& other)
{
    GameObject* object = other.GetGameObject();
    if (!object || object->GetName() != "Player") return;
    // Sighting counts only while the boss is not chasing, so contact does not change playerSeen
    // once a chase is under way.
    if (!chasing) playerSeen = true;
    // Only a stomp on the head of a stunned boss hurts it.
    if (!Game::IsState(spriteRenderer, "Confuse")) return;
    Player* hero = object->GetComponent<Player>();
    if (!hero) return;
    const SpriteCollider* playerBox = Game::FirstBox(object);
    const Vector3 bossCentre = EnemyLeaf::Centre(self, collider);
    const Vector3 playerCentre = EnemyLeaf::Centre(object, playerBox);
    const float bossHeight = collider ? collider->size.y : 0.0f;
    const float playerHeight = playerBox ? playerBox->size.y : 0.0f;
    const float fall = hero->rigidbody ? hero->rigidbody->velocity.y : 0.0f;
    // The player must be above the boss's top by 45% of the player's height and must be falling.
    // Example: a boss centre at y 0 with height 4 and a player of height 2 needs playerCentre.y >
    // 2.9 and velocity.y < 0.
    if (playerCentre.y <= bossCentre.y + 0.5f * bossHeight + 0.45f * playerHeight || fall >= 0.0f) return;
    // If Knockback returns false, the contact counts for nothing and the boss is not hurt.
    if (!hero->Knockback(0.5f, 3.0f, playerCentre - bossCentre, true)) return;

    SpawnUnder(FeedbackPrefab, self, Vector3(0.0f, 0.0f, 0.0f));
    // The hit is only flagged here; Stunned's TakeDamage applies it during the tree's next ticks.
    hitPending = true;
    // The bar already shows the health after this hit, before the tree has taken it.
    if (uiManager && hideOnDeathB)
        uiManager->UpdateBar(health, health - damagePerHit, maxHealth, hideOnDeathB, 3.05f, 0.00252f);
    // Example: health 1 with damagePerHit 1 leaves 0, which makes this the last stomp.
    if (health - damagePerHit > 0) return;
    // The last stomp: the page music returns and the gate opens.
    PlayClip(Game::FindComponent<AudioSource>("Game Logic"), BookMusic, true);
    if (bossGate) {
        Game::PlayState(bossGate, "Open");
        EnableFirstBox(bossGate, false);
    }
}

void Boss02::RestartFight()
{
    // A beaten boss is not fought again: it finishes dying (its last stomp may still be
    // waiting for the tree to take it).
    if (Beaten()) return;
    GameObject* boss = GetGameObject();
    // The copy goes under the same parent, unless that parent is the boss itself, and is put back
    // at the start position with no rotation.
    GameObject* copy = Spawn("Assets/Prefabs/Boss02.prefab");
    if (copy) {
        if (boss->GetParent() && boss->GetParent() != boss) copy->SetParent(boss->GetParent());
        if (copy->transform) {
            copy->transform->SetLocalPosition(startPosition);
            copy->transform->SetLocalRotation(Vector3(0.0f, 0.0f, 0.0f));
        }
        if (Boss02* fresh = copy->GetComponent<Boss02>()) {
            // The damage dealt so far stays dealt, a stomp not yet taken included.
            fresh->health = HealthAfterPendingHit();
            const EnemyShield* oldShield = nullptr;
            if (GameObject* shield = Child(boss, "Shield")) oldShield = shield->GetComponent<EnemyShield>();
            const EnemyShield* newShield = nullptr;
            if (GameObject* shield = Child(copy, "Shield")) newShield = shield->GetComponent<EnemyShield>();
            // The bar shows the old shield's remaining points against the new shield's maximum;
            // with no old shield it starts empty.
            const int left = oldShield ? oldShield->shieldHealth : 0;
            const int most = newShield ? newShield->shieldMaxHealth : 0;
            GameObject* bar = GameObject::Find("Boss 02 ShieldBar");
            // A shield without a maximum has no bar to fill.
            if (fresh->uiManager && bar && most > 0)
                fresh->uiManager->UpdateBar(left, most, most, bar, ShieldBarAnchor, ShieldBarUnit);
        }
    }
    // The bars stay hidden until Update finds playerSeen set again.
    SetActive(hideOnDeathB, false);
    SetActive(hideOnDeathA, false);
    SetActive(shieldBar, false);
    // A warning cut short goes back to rest, so that the next attack warns in full.
    for (GameObject* panel : warningPanels) {
        SpriteRenderer* sprite = SpriteOf(panel);
        if (!sprite || !Game::HasState(sprite, "Default")) continue;
        sprite->animation.ChangeAnimationState("Default");
        sprite->animation.Play();
    }
    // The wall lasers that are still lit wind down, and the page music returns as it does on a
    // win.
    Boss02Leaf::WindDownWallLasers();
    PlayClip(Game::FindComponent<AudioSource>("Game Logic"), BookMusic, true);
    // Without a new boss the old one stays, so that the fight can still be won. A
    // replaced one does nothing more in the rest of the frame (its bars stay hidden).
    if (copy) {
        // The component is disabled before its object is destroyed.
        SetEnabled(false);
        GameObject::Destroy(boss);
    }
}
