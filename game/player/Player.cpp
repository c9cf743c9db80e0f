/*
 * Drives the player character every frame and on its collisions. Update first runs a death in
 * progress to its end and opens the respawn menu. It then applies the jump cut, the air
 * animations, and the hit stun and knockback timers, and finally calls Jump and Move; while frozen
 * by a walk-in it does nothing. HitEffect and WalkIn run as engine tasks that stop once
 * `destroyed` is set. Walk-ins share one mutex and the `walkIn` counter, so only the latest one
 * writes the player's state.
 */
#include "player/Player.h"

#include "audio/AudioSource.h"
#include "books/BookManager.h"
#include "camera/CameraController.h"
#include "camera/CameraZone.h"
#include "common/GameCommon.h"
#include "core/Input.h"
#include "core/LumoraEngine.h"
#include "core/SystemEngine.h"
#include "core/Time.h"
#include "graphics/SpriteRenderer.h"
#include "menus/RespawnMenu.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "props/MovingPlatform.h"
#include "reflection/Serialiser.h"
#include "scene/GameObject.h"
#include "scene/Transform.h"
#include "ui/UIManager.h"

#include <algorithm>
#include <cmath>
#include <mutex>

LUMORA_OBJECT_IMPL(Player)

void Player::Serialise(Serialisation::Serialiser& serialiser)
{
    Behaviour::Serialise(serialiser);
    serialiser.Element("Jump Power", jumpPower);
}

void Player::InitReflection(Reflection::Type& type)
{
    type.AddMember<float>("Jump Power", LUMORA_OFFSET(Player, jumpPower));
}

namespace {

// A death whose animation cannot reach its last frame (it is off screen and so not
// animated, or its state is missing) still ends after this long.
constexpr float DeathTimeout = 4.0f;

} // namespace

void Player::Start()
{
    GameObject* self = GetGameObject();
    uiManager = Game::FindComponent<UIManager>("Canvas");
    pauseMenu = GameObject::Find("Pause Menu");
    rigidbody = self->GetComponent<Rigidbody>();
    spriteRenderer = self->GetComponent<SpriteRenderer>();
    collider = self->GetComponent<SpriteCollider>();
    mainSource = nullptr;
    landSource = nullptr;
    // The first AudioSource becomes mainSource (jump and footsteps) and the last becomes
    // landSource; with a single source, both name the same one.
    for (Component* component : self->GetAllComponents()) {
        if (AudioSource* source = dynamic_cast<AudioSource*>(component)) {
            if (!mainSource) mainSource = source;
            landSource = source;
        }
    }

    spawnPosition = Game::LocalPosition(self);
    // A parent turned about y (world rotation y above 0) mirrors the spawn point: a local x of 2
    // is stored as -2.
    if (GameObject* parent = self->GetParent();
        parent && parent->transform && parent->transform->GetWorldRotation().y > 0.0f)
        spawnPosition.x = -spawnPosition.x;

    footstepsClip = "Assets/Player/PLAYER - Footsteps.wav";
    jumpClip = "Assets/Player/PLAYER - Jump.ogg";
    landClip = "Assets/Player/PLAYER - Land.ogg";
    facingRight = true;
    invulnerable = false;
    grounded = true;
    if (spriteRenderer) spriteRenderer->isFlip[0] = false;
    maxSpeed = 3.0f;
    walkForce = 0.3f;
    groundFriction = 0.75f;
    knockbackForce = 125.0f;
    hitStunTime = 0.25f;
    invulnerableTime = 1.0f;
    knockbackTime = 0.5f;

    // Health starts at 0, so this fills it: min(0 + 10, 10) = 10 with the default maxHealth. In
    // god mode it stays where it is.
    ChangeHealth(maxHealth);
}

void Player::ChangeHealth(int delta)
{
    if (godMode) return;
    const int old = health;
    // For example, 3 with a delta of -5 gives -2 and then 0, and 8 with +5 gives min(13, 10) = 10.
    health = std::min(health + delta, maxHealth);
    if (health < 1) health = 0;
    // Looked up again when Start has not yet found it, so a change still reaches the health
    // display.
    if (!uiManager) uiManager = Game::FindComponent<UIManager>("Canvas");
    if (uiManager) uiManager->UpdateHealth(old, health);
    // A death already under way is not started again.
    if (health == 0 && !dying) {
        Game::ChangeState(spriteRenderer, "Die");
        if (spriteRenderer) spriteRenderer->animation.Play();
        dying = true;
        dyingTime = 0.0f;
    }
}

void Player::TakeHit(float knockbackX, float knockbackY, int damage, Vector3 direction)
{
    // Update clears invulnerable once hitTimer passes invulnerableTime, and any hit within that
    // spell is ignored whole.
    if (invulnerable) return;
    GameObject* self = GetGameObject();
    if (GameObject* effect = self->FindInChildren("HitEffect", false)) {
        Game::SetLocalPosition(effect, Vector3(facingRight ? -0.2f : 0.2f, 0.2f, 0.0f));
        if (AudioSource* sound = effect->GetComponent<AudioSource>()) sound->Play();
        effect->SetActive(true);
        SystemEngine::system->StartTask("Player::HitEffect", &Player::HitEffect, this, effect);
    }
    invulnerable = true;
    jumpRising = false;
    ChangeHealth(-damage);
    if (rigidbody) {
        // Velocity is zeroed first so the push replaces the current motion. A direction.x of 0 or
        // less pushes left: knockbackX 1 gives -125 in x.
        rigidbody->velocity = Vector3(0.0f, 0.0f, 0.0f);
        const float s = direction.x > 0.0f ? 1.0f : -1.0f;
        rigidbody->AddForce(Vector3(knockbackForce * s * knockbackX, 0.0f, 0.0f));
        rigidbody->AddForce(Vector3(0.0f, knockbackForce * knockbackY, 0.0f));
    }
}

bool Player::Knockback(float forceX, float forceY, Vector3 direction, bool useFacing)
{
    // Update clears knockedBack after knockbackTime (0.5 s), and pushes within that time are
    // refused.
    if (knockedBack) return false;
    knockedBack = true;
    jumpRising = false;
    if (rigidbody) {
        rigidbody->velocity = Vector3(0.0f, 0.0f, 0.0f);
        const float s = useFacing ? (facingRight ? 1.0f : -1.0f) : (direction.x > 0.0f ? 1.0f : -1.0f);
        rigidbody->AddForce(Vector3(s * knockbackForce * forceX, 0.0f, 0.0f));
        rigidbody->AddForce(Vector3(0.0f, knockbackForce * forceY, 0.0f));
    }
    return true;
}

void Player::PlayAnimation()
{
    if (spriteRenderer) spriteRenderer->animation.Play();
}

void Player::Update()
{
    const float dt = Time::GetTime().GetDeltaTime();
    if (dying) {
        dyingTime += dt;
        // The death ends when "Die" reaches DeathFrame or its animation pauses. Without a sprite
        // renderer, only a fall or the timeout can end it.
        const bool finished =
            spriteRenderer && Game::IsState(spriteRenderer, "Die") &&
            (spriteRenderer->animation.GetIndex() >= DeathFrame || spriteRenderer->animation.IsPaused());
        if (finished || fellOut || dyingTime > DeathTimeout) {
            fellOut = false;
            ++deathCount;
            // deathCount includes this death. With respawnBase 4, the third death gives 4 + 2.5 +
            // 1.5 = 8.0, so 8 health. With the default base of 10, the result is always maxHealth.
            const float amount = static_cast<float>(respawnBase) + 2.5f + 0.5f * static_cast<float>(deathCount);
            const int n = std::min(maxHealth, static_cast<int>(amount));
            dying = false;
            if (RespawnMenu* menu = Game::FindComponent<RespawnMenu>("Respawn Menu")) menu->Show(n);
        }
        // Nothing else runs while dying, so the player neither moves nor takes input until the
        // respawn.
        return;
    }
    if (frozen) return;

    // A jump cut short: Space (or the pad's A) let go while the jump still rises.
    if (jumpRising && rigidbody) {
        const float v = rigidbody->velocity.y;
        if (v <= 0.0f) {
            jumpRising = false;
        } else if (!Input::IsKeyHold(Input::Space)) {
            // With JumpCutSpeed 4, a jump rising at 7 drops to 4 when Space is released, while one
            // rising at 3 keeps 3.
            rigidbody->velocity.y = std::min(v, JumpCutSpeed);
            jumpRising = false;
        }
    }

    if (!grounded && rigidbody) {
        const float v = rigidbody->velocity.y;
        // With maxSpeed 3, rising at up to 1.5 shows "AirTime" and falling at 1.5 or faster shows
        // "Fall"; between those, the state is left as it is.
        if (!Game::IsState(spriteRenderer, "AirTime") && v > 0.0f && v <= 0.5f * maxSpeed)
            Game::ChangeState(spriteRenderer, "AirTime");
        if (!Game::IsState(spriteRenderer, "Fall") && v <= -0.5f * maxSpeed) Game::ChangeState(spriteRenderer, "Fall");
    }

    // For the first hitStunTime (0.25 s) of a hit, the player shows "Hit" and gets no control.
    // Control then returns, while the player stays invulnerable until invulnerableTime (1 s).
    if (invulnerable) {
        hitTimer += dt;
        if (hitTimer > invulnerableTime) {
            hitTimer = 0.0f;
            invulnerable = false;
        } else if (hitTimer <= hitStunTime) {
            if (!Game::IsState(spriteRenderer, "Hit")) {
                Game::ChangeState(spriteRenderer, "Hit");
                PlayAnimation();
            }
            return;
        }
    }

    if (knockedBack) {
        knockbackTimer += dt;
        if (knockbackTimer >= knockbackTime) {
            knockedBack = false;
            knockbackTimer = 0.0f;
        }
    }

    // Down with Space is left to OnCollisionPersist for dropping through a platform, so a jump
    // needs Down released.
    if (canControl && !Input::IsKeyHold(Input::Down) && Input::IsKeyDown(Input::Space) && grounded) Jump();
    Move();
    PlayAnimation();
}

void Player::Jump()
{
    if (mainSource) {
        // The footsteps share mainSource, so they are stopped before the jump clip replaces them.
        mainSource->Stop();
        mainSource->ChangeClip(jumpClip);
        mainSource->Play(false, 0.3f);
    }
    // grounded stays false until OnCollisionEnter sees a landing or a platform contact sets it
    // again.
    grounded = false;
    jumpRising = true;
    Game::ChangeState(spriteRenderer, "Jump");
    if (rigidbody) rigidbody->AddForce(Vector3(0.0f, jumpPower, 0.0f));
}

void Player::FallOut()
{
    // A death already begun, or a walk-in (frozen), makes a fall do nothing.
    if (dying || health <= 0 || frozen) return;
    jumpRising = false;
    if (rigidbody) {
        rigidbody->velocity = Vector3(0.0f, 0.0f, 0.0f);
        // Gravity is switched off so the body stays put. The god-mode path without a BookManager
        // turns it back on itself.
        rigidbody->useGravity = false;
    }
    if (godMode) {
        if (BookManager* book = Game::FindComponent<BookManager>("Game Logic")) {
            book->Respawn();
        } else {
            Game::SetLocalPosition(GetGameObject(), spawnPosition);
            if (rigidbody) {
                rigidbody->SetPosition(Game::WorldPosition(GetGameObject()));
                rigidbody->useGravity = true;
            }
        }
        return;
    }
    // fellOut lets Update end the death on the next frame without waiting for "Die".
    // ChangeHealth(-health) then brings health to exactly 0.
    fellOut = true;
    ChangeHealth(-health);
}

void Player::Move()
{
    if (!rigidbody) return;
    float d = 0.0f;
    if (canControl) {
        const float stick = Input::LeftStick_X();
        // Left wins when both directions are held.
        if (Input::IsKeyHold(Input::Left) || stick < 0.0f) d = -1.0f;
        else if (Input::IsKeyHold(Input::Right) || stick > 0.0f) d = 1.0f;
    }
    Vector3& velocity = rigidbody->velocity;
    // With no direction on the ground, the x speed shrinks by groundFriction each frame: 2 becomes
    // 1.5, then 1.125.
    if (d == 0.0f && grounded) velocity.x *= groundFriction;

    rigidbody->AddForce(Vector3(100.0f * walkForce * d, 0.0f, 0.0f));
    // Above maxSpeed, the x speed is set to maxSpeed in the held direction, or to 0 when none is
    // held.
    if (std::fabs(velocity.x) > maxSpeed) velocity.x = maxSpeed * d;

    if (grounded) {
        // Below walkForce (0.3) with no input, the player stands: the speed snaps to 0 and
        // idleTime grows only while the player is controllable.
        if (std::fabs(velocity.x) < walkForce && d == 0.0f) {
            velocity.x = 0.0f;
            if (canControl) idleTime += Time::GetTime().GetDeltaTime();
            const bool talking = Game::IsState(spriteRenderer, "Talk") || Game::IsState(spriteRenderer, "PreTalk");
            if (!talking) {
                // After 5 s of standing, "Idle 2" plays. When its animation pauses at its end, the
                // timer restarts with "Idle".
                if (idleTime >= 5.0f) {
                    if (!Game::IsState(spriteRenderer, "Idle 2")) {
                        Game::ChangeState(spriteRenderer, "Idle 2");
                    } else if (spriteRenderer && spriteRenderer->animation.IsPaused()) {
                        idleTime = 0.0f;
                        Game::ChangeState(spriteRenderer, "Idle");
                    }
                } else if (!Game::IsState(spriteRenderer, "Idle")) {
                    Game::ChangeState(spriteRenderer, "Idle");
                }
            }
            if (Game::IsState(spriteRenderer, "PreTalk") && spriteRenderer->animation.IsPaused())
                Game::ChangeState(spriteRenderer, "Talk");
        } else {
            idleTime = 0.0f;
            if (mainSource) {
                mainSource->ChangeClip(footstepsClip);
                mainSource->Play(false, 1.0f);
            }
            if (!Game::IsState(spriteRenderer, "Talk") && !Game::IsState(spriteRenderer, "Walk") && d != 0.0f)
                Game::ChangeState(spriteRenderer, "Walk");
        }
    } else if (std::fabs(velocity.x) >= maxSpeed) {
        // In the air, the cap becomes 3.75 in the held direction, or 0 when none is held.
        velocity.x = 3.75f * d;
    }

    if (d > 0.0f) facingRight = true;
    else if (d < 0.0f) facingRight = false;
    if (spriteRenderer) spriteRenderer->isFlip[0] = !facingRight;
    // The "Panel" child sits 1.6 units to the side the player faces. Its image is flipped when
    // facing right, the opposite of the player's sprite.
    if (GameObject* panel = GetGameObject()->FindInChildren("Panel", false)) {
        Game::SetLocalPosition(panel, Vector3(facingRight ? 1.6f : -1.6f, 0.6f, 0.0f));
        if (GameObject* image = panel->FindInChildren("Image", true))
            if (SpriteRenderer* sprite = image->GetComponent<SpriteRenderer>()) sprite->isFlip[0] = facingRight;
    }
}

void Player::OnCollisionEnter(const Collision& collision)
{
    // Only a contact normal of exactly -1 in y counts as a landing, so side and ceiling contacts
    // play no sound.
    if (collision.normal.y != -1.0f) return;
    if (landSource) {
        landSource->ChangeClip(landClip);
        landSource->Play(false, 0.4f);
    }
    grounded = true;
}

void Player::OnCollisionPersist(const Collision& collision)
{
    if (!collision.collider) return;
    GameObject* other = collision.collider->GetGameObject();
    if (!Game::NameContains(other, "Platform")) return;
    if (collision.normal.y == -1.0f) grounded = true;
    // Down with Space on a platform with two or more colliders turns its front one into a ghost so
    // the player falls through. A moving platform also lets the player go.
    if (canControl && grounded && Input::IsKeyHold(Input::Down) && Input::IsKeyDown(Input::Space)) {
        const std::list<Collider*>& colliders = other->colliders;
        if (colliders.size() > 1) {
            Game::ChangeState(spriteRenderer, "Fall");
            colliders.front()->isGhost = true;
            grounded = false;
        }
        if (MovingPlatform* platform = other->GetComponent<MovingPlatform>()) platform->ReleasePlayer(GetGameObject());
    }
}

void Player::OnCollisionExit(Collider& other)
{
    // Only an object named exactly "Platform" clears grounded here, while OnCollisionPersist
    // accepts any name containing it.
    if (other.GetGameObject() && other.GetGameObject()->GetName() == "Platform") grounded = false;
}

void Player::OnGhostCollisionEnter(Collider& other)
{
    GameObject* object = other.GetGameObject();
    if (!Game::NameContains(object, "Zone")) return;
    if (CameraZone* zone = object->GetComponent<CameraZone>()) cameraOffset = zone->cameraTranslation;
}

void Player::HitEffect(GameObject* effect)
{
    // With invulnerableTime 1, step is 0.9 / 60 = 0.015 s, and the 61 steps take about 0.915 s
    // plus any pause.
    const float step = (invulnerableTime - 0.1f) / 60.0f;
    float countdown = 0.1f;
    bool blink = true;
    const Vector3 rise(0.0f, 0.8f / 60.0f, 0.0f);
    SpriteRenderer* effectSprite = effect->GetComponent<SpriteRenderer>();
    for (int i = 0; i <= 60; ++i) {
        // The blink and the rising mark stop while the game is paused.
        while (!Game::TaskCancelled(destroyed) && pauseMenu && pauseMenu->GetIsActive())
            Game::NextFrame([this] { WaitForEndOfFrame(); });
        if (Game::TaskCancelled(destroyed)) return;
        // countdown falls from 0.1 by 0.015 and goes negative on the seventh step, so the blink
        // toggles every eighth step.
        if (countdown < 0.0f) {
            blink = !blink;
            countdown = 0.1f;
        } else {
            countdown -= step;
        }
        if (spriteRenderer) spriteRenderer->color.a = blink ? 130 : 255;
        if (effectSprite)
            effectSprite->color.a = static_cast<unsigned char>(static_cast<int>(255.0f - 2.5f * static_cast<float>(i)));
        effect->Translate(rise);
        WaitForSeconds(step);
    }
    if (Game::TaskCancelled(destroyed)) return;
    if (spriteRenderer) spriteRenderer->color.a = 255;
    effect->SetActive(false);
}

namespace {

// Walk-ins run as tasks: a page turned while the last one still runs starts another. The
// player's state is written under this lock, and only by the walk-in started last.
std::mutex& WalkInMutex()
{
    static std::mutex mutex;
    return mutex;
}

} // namespace

void Player::MoveIntoFrame(CameraController* camera)
{
    std::unique_lock<std::mutex> lock(WalkInMutex());
    // Each call takes the next number, and WalkIn compares it with walkIn to know whether a later
    // call has taken over.
    const unsigned turn = ++walkIn;
    GameObject* self = GetGameObject();
    self->SetActive(false);
    frozen = true;
    canControl = false;
    jumpRising = false;
    if (rigidbody) {
        rigidbody->useGravity = false;
        rigidbody->velocity = Vector3(0.0f, 0.0f, 0.0f);
    }
    if (spriteRenderer) spriteRenderer->isFlip[0] = false;
    facingRight = true;
    Game::ChangeState(spriteRenderer, "Walk");
    PlayAnimation();
    if (rigidbody) rigidbody->bodyType = Rigidbody::Kinematic;
    // Released before the task starts, because WalkIn takes the same lock.
    lock.unlock();
    SystemEngine::system->StartTask("MoveIntoFrame", &Player::WalkIn, this, camera, turn);
}

void Player::WalkIn(CameraController* camera, unsigned turn)
{
    auto superseded = [this, turn] { return walkIn.load() != turn; };
    // Until the camera follows or has (nearly) arrived; a camera whose move was
    // cancelled (mode 0) does not keep the player waiting.
    while (!Game::TaskCancelled(destroyed) && camera && !superseded()) {
        const int mode = camera->GetMoveMode();
        if (mode == CameraController::FollowMode || mode == CameraController::None) break;
        if (camera->NearTarget()) break;
        Game::NextFrame([this] { WaitForEndOfFrame(); });
    }
    if (Game::TaskCancelled(destroyed)) return;
    {
        std::lock_guard<std::mutex> lock(WalkInMutex());
        if (superseded()) return;
        GetGameObject()->SetActive(true);
        if (rigidbody) rigidbody->velocity.x = 3.0f;
        if (!pauseMenu) pauseMenu = GameObject::Find("Pause Menu");
    }
    // t loses 0.05 per frame that is not paused, so the walk lasts 30 unpaused frames whatever
    // their length.
    float t = 1.5f;
    while (!Game::TaskCancelled(destroyed)) {
        WaitForSeconds(Time::GetTime().GetDeltaTime());
        if (Game::TaskCancelled(destroyed) || superseded()) return;
        if (!pauseMenu || !pauseMenu->GetIsActive()) t -= 0.05f;
        if (t <= 0.0f) break;
    }
    if (Game::TaskCancelled(destroyed)) return;
    std::lock_guard<std::mutex> lock(WalkInMutex());
    // Checked again under the lock so that an older walk-in never undoes a newer one's setup, such
    // as turning gravity back on while the newer one waits.
    if (superseded()) return;
    if (rigidbody) {
        rigidbody->velocity = Vector3(0.0f, 0.0f, 0.0f);
        rigidbody->useGravity = true;
        rigidbody->bodyType = Rigidbody::Dynamic;
    }
    frozen = false;
    canControl = true;
}
