/*
 * Serialises and reflects a Portal's four persistent fields. In Start it finds the player, its own
 * AudioSource (loaded with the portal sound) and the main camera's controller. On a ghost
 * collision with that player it hides the player's "Direction Guide" and plays the sound. It then
 * either asks the "Game Logic" BookManager to turn the page, or places the player at translation
 * plus arrivalOffset and has Player::MoveIntoFrame walk it in. Until Start has run, player is null
 * and every collision is ignored.
 */
#include "books/Portal.h"

#include "audio/AudioSource.h"
#include "books/BookManager.h"
#include "camera/CameraController.h"
#include "common/GameCommon.h"
#include "physics/Collider.h"
#include "player/Player.h"
#include "reflection/Serialiser.h"
#include "scene/GameObject.h"

LUMORA_OBJECT_IMPL(Portal)

void Portal::Serialise(Serialisation::Serialiser& serialiser)
{
    Behaviour::Serialise(serialiser);
    serialiser.Element("Translation", translation);
    serialiser.Element("MoveToNextPage", moveToNextPage);
    serialiser.Element("RequireFlip", requiresFlip);
    serialiser.Element("NextPageObject", nextPageObject);
}

void Portal::InitReflection(Reflection::Type& type)
{
    type.AddMember<Vector3>("Translation", LUMORA_OFFSET(Portal, translation));
    type.AddMember<bool>("Move to next page?", LUMORA_OFFSET(Portal, moveToNextPage));
    type.AddMember<bool>("Requires flipping?", LUMORA_OFFSET(Portal, requiresFlip));
    type.AddMember<GameObject*>("Next Page object", LUMORA_OFFSET(Portal, nextPageObject));
}

void Portal::Start()
{
    player = GameObject::Find("Player");
    audioSource = GetGameObject()->GetComponent<AudioSource>();
    if (audioSource) audioSource->ChangeClip("Assets/Audios/SFX - Portal.ogg");
    camera = Game::FindComponent<CameraController>("Main Camera");
}

void Portal::OnGhostCollisionEnter(Collider& other)
{
    if (!player || other.GetGameObject() != player) return;
    if (GameObject* guide = player->FindInChildren("Direction Guide", false)) guide->SetActive(false);
    if (audioSource) audioSource->Play();
    if (moveToNextPage) {
        if (BookManager* book = Game::FindComponent<BookManager>("Game Logic")) book->TurnPage();
    } else {
        // With the default arrivalOffset (-1.5, 0, 0), a translation of (4, 1, 0) puts the player
        // at (2.5, 1, 0) in its parent's space.
        Game::SetLocalPosition(player, translation + arrivalOffset);
        if (Player* hero = player->GetComponent<Player>()) hero->MoveIntoFrame(camera);
    }
}
