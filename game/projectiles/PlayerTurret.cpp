#include "projectiles/PlayerTurret.h"

#include "audio/AudioSource.h"
#include "common/GameCommon.h"
#include "core/Debug.h"
#include "core/Input.h"
#include "core/Time.h"
#include "graphics/SpriteRenderer.h"
#include "player/Player.h"
#include "reflection/Serialiser.h"
#include "scene/GameObject.h"
#include "scene/Prefab.h"
#include "scene/Transform.h"

#include <algorithm>
#include <cmath>

LUMORA_OBJECT_IMPL(PlayerTurret)

void PlayerTurret::Serialise(Serialisation::Serialiser& serialiser)
{
    // Nothing is written or read, not even the enabled flag.
    (void)serialiser;
}

void PlayerTurret::InitReflection(Reflection::Type& type) { (void)type; }

void PlayerTurret::AddCharges(int amount)
{
    charges = std::clamp(charges + static_cast<float>(amount), 0.0f, maxCharges);
    const std::list<GameObject*>& children = GetGameObject()->GetChildrens();
    if (children.empty()) return;
    GameObject* indicator = children.front();
    Game::SetLocalPosition(indicator, Vector3(0.0f, 0.0f, 0.0f));
    if (SpriteRenderer* sprite = indicator->GetComponent<SpriteRenderer>())
        sprite->animation.SetIndex(static_cast<unsigned int>(maxCharges - charges));
}

void PlayerTurret::Start()
{
    GameObject* self = GetGameObject();
    shotSource = nullptr;
    hitSource = nullptr;
    for (Component* component : self->GetAllComponents())
        if (AudioSource* source = dynamic_cast<AudioSource*>(component)) {
            if (!shotSource) shotSource = source;
            hitSource = source;
        }
    spriteRenderer = self->GetComponent<SpriteRenderer>();
    transform = self->transform;
    player = Game::FindComponent<Player>("Player");
    // It flies from where its pickup was (a turret without a pickup starts where it is).
    if (GameObject* pickup = GameObject::Find("Turret pickup"))
        Game::SetWorldPosition(self, Game::WorldPosition(pickup));
    wasFacingRight = player ? player->facingRight : true;
    // Aimed straight ahead: 0 facing right, 180 facing left (within the left aim's
    // limits, 90 to 205, so that Up and Down turn it from there).
    if (transform) transform->SetWorldRotation(Vector3(0.0f, 0.0f, wasFacingRight ? 0.0f : 180.0f));
}

void PlayerTurret::Update()
{
    GameObject* self = GetGameObject();
    const bool facingRight = player ? player->facingRight : true;

    // Regeneration.
    regenTimer += Time::GetTime().GetDeltaTime();
    if (regenTimer > 4.0f) {
        regenTimer = 0.0f;
        AddCharges(1);
    }

    // Follow: ease to a point behind the player's back, above it.
    const Vector3 slot(facingRight ? -0.575f : 0.575f, 0.6f, 0.0f);
    Game::SetLocalPosition(self, Vector3::Lerp(Game::LocalPosition(self), slot, 0.016f));

    // Aim: mirrored when the player turns (straight up stays).
    const Vector3 rotation = transform ? transform->GetWorldRotation() : Vector3();
    float a = rotation.z;
    if (a != 90.0f && facingRight != wasFacingRight) a = 90.0f - std::trunc(a - 90.0f);

    if (player && player->canControl) {
        if (Input::IsKeyHold(Input::Up)) {
            a = facingRight ? std::min(a + 3.0f, 90.0f) : std::max(a - 3.0f, 90.0f);
        } else if (Input::IsKeyHold(Input::Down)) {
            a = facingRight ? std::max(a - 3.0f, -25.0f) : std::min(a + 3.0f, 205.0f);
        }
        if (cooldown < 0.0f && Input::IsKeyDown(Input::Z) && charges > 0.0f) Shoot();
    }
    if (transform) transform->SetWorldRotation(Vector3(rotation.x, rotation.y, a));

    // Counted per frame, whatever the frame time.
    cooldown -= 0.016f;

    if (spriteRenderer) spriteRenderer->animation.Play();
    wasFacingRight = facingRight;
}

void PlayerTurret::Shoot()
{
    if (shotSource) {
        shotSource->ChangeClip("Assets/Player/PLAYER - Shoot.ogg");
        shotSource->Play(false, 0.6f);
    }
    // The bullet places itself when it starts.
    if (!Prefab::Instantiate("Assets/Prefabs/Bullet.prefab") && !bulletMissingReported) {
        Debug::LogError("PlayerTurret: Assets/Prefabs/Bullet.prefab could not be instantiated");
        bulletMissingReported = true;
    }
    if (!player || !player->godMode) AddCharges(-1);
    cooldown = cooldownTime;
}
