/*
 * Tracks a shield's points, shows a cracked frame for the points lost and breaks the shield when
 * they run out. Each Projectile contact costs one point; when the parent is Boss02, the boss
 * shield bar is moved first. At zero it spawns the explosion prefab where it stood, plays the
 * boss's and its own break sounds and destroys its object. Until then, each persisting contact
 * with the player hurts the player.
 */
#include "enemies/EnemyShield.h"

#include "audio/AudioSource.h"
#include "common/GameCommon.h"
#include "core/Debug.h"
#include "enemies/Enemy.h"
#include "graphics/SpriteRenderer.h"
#include "physics/Collider.h"
#include "player/Player.h"
#include "reflection/Serialiser.h"
#include "scene/GameObject.h"
#include "ui/UIManager.h"

#include <algorithm>
#include <cmath>

LUMORA_OBJECT_IMPL(EnemyShield)

void EnemyShield::Serialise(Serialisation::Serialiser& serialiser)
{
    Behaviour::Serialise(serialiser);
    serialiser.Element("Shield Max Health", shieldMaxHealth);
    serialiser.Element("Shield Health", shieldHealth);
    serialiser.Element("Max Frames", maxFrames);
    serialiser.Element("Prefab Shield Explosion", prefabShieldExplosion);
}

void EnemyShield::InitReflection(Reflection::Type& type)
{
    type.AddMember<int>("Shield Max Health", LUMORA_OFFSET(EnemyShield, shieldMaxHealth));
    type.AddMember<int>("Shield Health", LUMORA_OFFSET(EnemyShield, shieldHealth));
    type.AddMember<int>("Max Frames", LUMORA_OFFSET(EnemyShield, maxFrames));
    type.AddMember<std::string>("Prefab Shield Explosion", LUMORA_OFFSET(EnemyShield, prefabShieldExplosion));
}

// For example, with max 4, health 1 and 5 frames, lost is 0.75 and floor(3.75) gives 3. At health
// 0, lost is 1 and the floor equals maxFrames, which the clamp brings down to the last frame. A
// health above max gives a negative index, which is clamped to 0.
unsigned int EnemyShield::FrameIndex() const
{
    if (shieldMaxHealth <= 0 || maxFrames <= 0) return 0;
    const float lost = static_cast<float>(shieldMaxHealth - shieldHealth) / static_cast<float>(shieldMaxHealth);
    const float index = std::floor(lost * static_cast<float>(maxFrames));
    return static_cast<unsigned int>(std::clamp(index, 0.0f, static_cast<float>(maxFrames - 1)));
}

void EnemyShield::Start()
{
    spriteRenderer = GetGameObject()->GetComponent<SpriteRenderer>();
    broken = false;
    if (spriteRenderer) spriteRenderer->animation.SetIndex(FrameIndex());
}

void EnemyShield::OnGhostCollisionEnter(Collider& other)
{
    GameObject* shot = other.GetGameObject();
    if (!shot || shot->GetName() != "Projectile" || broken) return;
    Debug::Log(shot->GetName().c_str());
    GameObject* self = GetGameObject();
    GameObject* parent = self->GetParent();
    const bool onBoss = parent && parent->GetName() == "Boss02";
    if (onBoss) {
        UIManager* ui = Game::FindComponent<UIManager>("Canvas");
        GameObject* bar = GameObject::Find("Boss 02 ShieldBar");
        // The bar gets the health from before and after this hit, ahead of the decrement below.
        if (ui && bar) ui->UpdateBar(shieldHealth, shieldHealth - 1, shieldMaxHealth, bar, 0.565f, 0.00125f);
    }
    shieldHealth -= 1;
    // Above zero only the frame changes; at zero or below the shield breaks.
    if (shieldHealth > 0) {
        if (spriteRenderer) spriteRenderer->animation.SetIndex(FrameIndex());
        return;
    }
    broken = true;
    if (GameObject* explosion = Enemy::Spawn(prefabShieldExplosion)) {
        // The explosion joins the shield's siblings at the shield's local position, so it appears
        // where the shield was.
        if (parent) explosion->SetParent(parent);
        Game::SetLocalPosition(explosion, Game::LocalPosition(self));
    }
    if (onBoss)
        if (AudioSource* voice = parent->GetComponent<AudioSource>()) {
            voice->ChangeClip("Assets/Book 02/Zivirezud_StopThat_shieldBreak.wav");
            voice->Play(false, 1.0f);
        }
    if (AudioSource* own = self->GetComponent<AudioSource>())
        own->PlayOneShot("Assets/Book 02/book02_shieldDown.ogg", 1.0f);
    // The object is destroyed last, after every step that reads its parent and components.
    GameObject::Destroy(self);
}

void EnemyShield::OnGhostCollisionPersist(Collider& other)
{
    GameObject* object = other.GetGameObject();
    if (!object || object->GetName() != "Player") return;
    Player* target = object->GetComponent<Player>();
    if (!target) return;
    // The push runs from the shield's box centre to the player's, so the player is thrown away
    // from the shield.
    const Vector3 direction = EnemyLeaf::Centre(object, Game::FirstBox(object)) -
                              EnemyLeaf::Centre(GetGameObject(), Game::FirstBox(GetGameObject()));
    target->TakeHit(0.75f, 1.0f, 1, direction);
}
