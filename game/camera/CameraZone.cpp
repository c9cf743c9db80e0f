/*
 * Handles the player's entry into and exit from a camera volume. On entry it points the player's
 * direction guide at a "D.Portal" child when both exist. It also lerps the camera to the fixed
 * cameraTranslation, which includes depth, and shows the instruction unless it is display-once and
 * already shown. On exit it clears the instruction unless dontCloseOnExit is set. Only three of
 * the fields are editable through reflection; the rest come from saved data.
 */
#include "camera/CameraZone.h"

#include "camera/CameraController.h"
#include "common/GameCommon.h"
#include "physics/Collider.h"
#include "reflection/Serialiser.h"
#include "scene/GameObject.h"
#include "ui/DirectionGuide.h"
#include "ui/UIManager.h"

LUMORA_OBJECT_IMPL(CameraZone)

void CameraZone::Serialise(Serialisation::Serialiser& serialiser)
{
    Behaviour::Serialise(serialiser);
    serialiser.Element("Camera Transl.", cameraTranslation);
    serialiser.Element("hasInstruction", hasInstruction);
    serialiser.Element("Instruction", instruction);
    serialiser.Element("Audio Type", audioType);
    serialiser.Element("Don't Close On Exit", dontCloseOnExit);
    serialiser.Element("Display Once", displayOnce);
}

void CameraZone::InitReflection(Reflection::Type& type)
{
    type.AddMember<Vector3>("Camera Transl.", LUMORA_OFFSET(CameraZone, cameraTranslation));
    type.AddMember<std::string>("Instruction", LUMORA_OFFSET(CameraZone, instruction));
    type.AddMember<bool>("Display Once", LUMORA_OFFSET(CameraZone, displayOnce));
}

void CameraZone::Start()
{
    // If the HUD is missing here, it is looked up again when needed.
    uiManager = Game::FindComponent<UIManager>("Canvas");
    mainCamera = GameObject::Find("Main Camera");
}

void CameraZone::OnGhostCollisionEnter(Collider& other)
{
    GameObject* player = other.GetGameObject();
    if (!player || player->GetName() != "Player") return;

    if (GameObject* portal = GetGameObject()->FindInChildren("D.Portal", true)) {
        if (GameObject* guideObject = player->FindInChildren("Direction Guide", false)) {
            if (DirectionGuide* guide = guideObject->GetComponent<DirectionGuide>()) {
                guideObject->SetActive(true);
                const Vector3 at = Game::WorldPosition(portal);
                // The guide's target is flattened to depth 0.
                guide->target = Vector3(at.x, at.y, 0.0f);
            }
        }
    }
    // The controller is looked up on every entry. Without it, the hint still shows.
    if (CameraController* controller = mainCamera ? mainCamera->GetComponent<CameraController>() : nullptr)
        controller->MoveLerp(0.0625f, cameraTranslation);
    if (!(displayOnce && shown)) {
        if (!uiManager) uiManager = Game::FindComponent<UIManager>("Canvas");
        // The instruction is passed even when it is empty; hasInstruction and audioType are not
        // read here.
        if (uiManager) uiManager->ShowInstruction(instruction, 0.0f);
        shown = true;
    }
}

void CameraZone::OnGhostCollisionExit(Collider& other)
{
    GameObject* player = other.GetGameObject();
    if (!player || player->GetName() != "Player" || dontCloseOnExit) return;
    if (!uiManager) uiManager = Game::FindComponent<UIManager>("Canvas");
    // Exit clears the hint whatever displayOnce is.
    if (uiManager) uiManager->ShowInstruction("", 0.0f);
}
