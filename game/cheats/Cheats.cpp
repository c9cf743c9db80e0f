/*
 * Polls the function keys once per frame. Every object is found by name at press time, so a key
 * whose object is missing does nothing. F6 toggles free flight, switching off the player's
 * collider, body and control and fading the sprite. While free flight is on, each frame pins the
 * camera over the player at depth -20 and moves the player with the arrow keys.
 */
#include "cheats/Cheats.h"

#include "books/BookManager.h"
#include "common/GameCommon.h"
#include "core/Input.h"
#include "graphics/SpriteRenderer.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "player/Player.h"
#include "projectiles/PlayerTurret.h"
#include "reflection/Serialiser.h"
#include "scene/GameObject.h"
#include "scene/LevelManager.h"
#include "ui/UIManager.h"

LUMORA_OBJECT_IMPL(Cheats)

void Cheats::Serialise(Serialisation::Serialiser& serialiser) { Behaviour::Serialise(serialiser); }

void Cheats::InitReflection(Reflection::Type& type) { (void)type; }

void Cheats::Update()
{
    // The player is looked up again every frame.
    GameObject* playerObject = GameObject::Find("Player");
    Player* player = playerObject ? playerObject->GetComponent<Player>() : nullptr;

    if (Input::IsKeyDown(Input::F1) && player) {
        const bool on = !player->godMode;
        player->godMode = on;
        // The marker follows the new state of the player's flag.
        if (GameObject* marker = GameObject::Find("GodMode")) marker->SetActive(on);
    }
    if (Input::IsKeyDown(Input::F2)) {
        GameObject* pause = GameObject::Find("Pause Menu");
        // F2 turns the page only when there is no pause menu or it is inactive.
        if (!pause || !pause->GetIsActive())
            if (BookManager* book = Game::FindComponent<BookManager>("Game Logic")) book->TurnPage();
    }
    if (Input::IsKeyDown(Input::F3)) {
        if (BookManager* book = Game::FindComponent<BookManager>("Game Logic")) book->Respawn();
    }
    if (Input::IsKeyDown(Input::F4)) {
        if (player) player->ChangeHealth(100);
        if (UIManager* ui = Game::FindComponent<UIManager>("Canvas")) ui->AddInk(100);
        if (PlayerTurret* turret = Game::FindComponent<PlayerTurret>("Player Turret")) turret->AddCharges(7);
    }
    if (Input::IsKeyDown(Input::F5)) LevelManager::Restart();
    // Free flight starts only with the player in play (not on a picture page, where it
    // is hidden, nor during a turn); it can always be left.
    if (Input::IsKeyDown(Input::F6) && playerObject && (freeFly || playerObject->GetActiveInHierachy())) {
        freeFly = !freeFly;
        // Each part is switched only if it exists. The same negation keeps collider, body and
        // control consistent.
        if (SpriteCollider* collider = playerObject->GetComponent<SpriteCollider>()) collider->SetEnabled(!freeFly);
        if (playerObject->rigidbody) playerObject->rigidbody->SetEnabled(!freeFly);
        if (player) player->canControl = !freeFly;
        if (SpriteRenderer* sprite = playerObject->GetComponent<SpriteRenderer>())
            sprite->color.a = freeFly ? 120 : 255;
    }
    if (freeFly && playerObject) {
        // The faded alpha is reapplied every frame of flight.
        if (SpriteRenderer* sprite = playerObject->GetComponent<SpriteRenderer>()) sprite->color.a = 120;
        const Vector3 at = Game::WorldPosition(playerObject);
        // This sets the camera's position directly instead of going through its controller.
        Game::SetWorldPosition(GameObject::Find("Main Camera"), Vector3(at.x, at.y, -20.0f));
        // The step is 0.1 per frame, so speed follows the frame rate: 6 units a second at 60
        // frames.
        if (Input::IsKeyHold(Input::Left)) playerObject->Translate(Vector3(-0.1f, Vector3::X));
        if (Input::IsKeyHold(Input::Right)) playerObject->Translate(Vector3(0.1f, Vector3::X));
        if (Input::IsKeyHold(Input::Up)) playerObject->Translate(Vector3(0.1f, Vector3::Y));
        if (Input::IsKeyHold(Input::Down)) playerObject->Translate(Vector3(-0.1f, Vector3::Y));
    }
}
