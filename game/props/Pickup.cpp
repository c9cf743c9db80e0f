/*
 * Gives the player what the pickup holds when the player touches its ghost collider, then destroys
 * the pickup and plays a sound on the "UI" audio source found in Start. The kind is chosen by the
 * enum index. When nothing can be given, the pickup stays in place for a later touch. While the
 * player overlaps it, its "NPC Prompt" child is shown, and it is hidden again on exit.
 */
#include "props/Pickup.h"

#include "reflection/Serialiser.h"
#include "audio/AudioSource.h"
#include "common/GameCommon.h"
#include "core/Debug.h"
#include "physics/Collider.h"
#include "player/Player.h"
#include "projectiles/PlayerTurret.h"
#include "scene/GameObject.h"
#include "scene/Prefab.h"

LUMORA_OBJECT_IMPL(Pickup)

void Pickup::Serialise(Serialisation::Serialiser& serialiser)
{
    Behaviour::Serialise(serialiser);
    serialiser.Element("Type", type);
    serialiser.Element("Value", value);
}

void Pickup::InitReflection(Reflection::Type& type)
{
    type.AddMember<Type>("Type", LUMORA_OFFSET(Pickup, type));
    type.AddMember<float>("Value", LUMORA_OFFSET(Pickup, value));
}

namespace {

bool IsPlayer(Collider& other) { return other.GetGameObject() && other.GetGameObject()->GetName() == "Player"; }

} // namespace

void Pickup::Start() { uiSource = Game::FindComponent<AudioSource>("UI"); }

void Pickup::OnGhostCollisionEnter(Collider& other)
{
    if (!IsPlayer(other)) return;
    GameObject* playerObject = other.GetGameObject();
    bool given = false;
    switch (type.index) {
    case 0: { // HEALTH
        Player* player = playerObject->GetComponent<Player>();
        // At healthCap nothing is given and the pickup stays; otherwise a value of 3.0 is passed
        // to ChangeHealth as 3.
        if (player && player->health != healthCap) {
            player->ChangeHealth(static_cast<int>(value));
            given = true;
        }
        break;
    }
    case 1: { // INK
        PlayerTurret* turret = Game::FindComponent<PlayerTurret>("Player Turret");
        // Charges are compared as an int, so ink is given below or above inkCap but not exactly at
        // it.
        if (turret && static_cast<int>(turret->charges) != inkCap) {
            turret->AddCharges(static_cast<int>(value));
            given = true;
        }
        break;
    }
    case 2: { // TURRET
        GameObject* turret = Prefab::Instantiate("Assets/Prefabs/Player Turret.prefab");
        if (!turret) {
            // A missing prefab leaves the pickup in place; said once.
            static bool logged = false;
            // logged is static, so one message covers every Pickup.
            if (!logged) Debug::LogError("Pickup: Assets/Prefabs/Player Turret.prefab could not be instantiated");
            logged = true;
            break;
        }
        turret->SetParent(playerObject);
        given = true;
        break;
    }
    default: // GENERATOR and unknown values give nothing
        break;
    }
    if (!given) return;
    // The sound is played on the UI object's source rather than on the pickup being destroyed.
    GameObject::Destroy(GetGameObject());
    if (uiSource) {
        uiSource->ChangeClip("Assets/Pickups/SFX - Pickup.ogg");
        uiSource->Play();
    }
}

void Pickup::OnGhostCollisionPersist(Collider& other)
{
    if (!IsPlayer(other)) return;
    if (GameObject* prompt = GetGameObject()->FindInChildren("NPC Prompt", false)) prompt->SetActive(true);
}

void Pickup::OnGhostCollisionExit(Collider& other)
{
    if (!IsPlayer(other)) return;
    if (GameObject* prompt = GetGameObject()->FindInChildren("NPC Prompt", false)) prompt->SetActive(false);
}
