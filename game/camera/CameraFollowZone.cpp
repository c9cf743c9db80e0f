/*
 * Keeps the camera on the player while the player is inside this volume. Start finds the camera's
 * controller by the name "Main Camera". Entry starts a lerp towards the player at the zone's
 * depth, and each step inside switches to Follow with the dead zone. Both calls are skipped while
 * the HUD is in dialog mode. Exit does nothing, so the camera keeps its last move.
 */
#include "camera/CameraFollowZone.h"

#include "camera/CameraController.h"
#include "common/GameCommon.h"
#include "physics/Collider.h"
#include "reflection/Serialiser.h"
#include "ui/UIManager.h"

LUMORA_OBJECT_IMPL(CameraFollowZone)

void CameraFollowZone::Serialise(Serialisation::Serialiser& serialiser)
{
    Behaviour::Serialise(serialiser);
    serialiser.Element("DistanceFromCam", distanceFromCam);
    // The stored key differs from the member's name; saved scenes depend on the key "zDist".
    serialiser.Element("zDist", zDistance);
}

void CameraFollowZone::InitReflection(Reflection::Type& type)
{
    type.AddMember<float>("Distance From Cam", LUMORA_OFFSET(CameraFollowZone, distanceFromCam));
    type.AddMember<float>("Z Distance", LUMORA_OFFSET(CameraFollowZone, zDistance));
}

void CameraFollowZone::Start()
{
    mainCamera = GameObject::Find("Main Camera");
    controller = mainCamera ? mainCamera->GetComponent<CameraController>() : nullptr;
    player = GameObject::Find("Player");
    playerTransform = player ? player->transform : nullptr;
}

namespace {
// Only an object named exactly "Player" counts.
bool IsPlayer(Collider& other) { return other.GetGameObject() && other.GetGameObject()->GetName() == "Player"; }

// A conversation holds the camera (its camera lines glide it where they show): the zone
// leaves it alone until the conversation is over.
bool ConversationHoldsCamera()
{
    const UIManager* hud = Game::FindComponent<UIManager>("Canvas");
    return hud && hud->dialogMode;
}
} // namespace

void CameraFollowZone::OnGhostCollisionEnter(Collider& other)
{
    if (!IsPlayer(other) || !controller || ConversationHoldsCamera()) return;
    const Vector3 at = Game::WorldPosition(other.GetGameObject());
    // 0.0625 moves the camera a sixteenth of the remaining way each frame. The player's x and y
    // are used with the zone's own depth.
    controller->MoveLerp(0.0625f, Vector3(at.x, at.y, zDistance));
}

void CameraFollowZone::OnGhostCollisionPersist(Collider& other)
{
    if (!IsPlayer(other) || !controller || ConversationHoldsCamera()) return;
    const Vector3 at = Game::WorldPosition(other.GetGameObject());
    // The first persist step replaces the entry lerp with Follow.
    controller->Follow(Vector3(at.x, at.y, zDistance), distanceFromCam);
}
