/*
 * Lets the player push a box while overlapping its ghost trigger and holding E. The box's first
 * collider turns solid, and the box takes the player's horizontal speed when that speed points at
 * the box. Releasing E or leaving stops the box.
 */
#include "props/PushBox.h"

#include "reflection/Serialiser.h"
#include "core/Input.h"
#include "common/GameCommon.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "scene/GameObject.h"

LUMORA_OBJECT_IMPL(PushBox)

void PushBox::Serialise(Serialisation::Serialiser& serialiser)
{
    // Nothing is written or read, not even the enabled flag.
    (void)serialiser;
}

void PushBox::InitReflection(Reflection::Type& type) { (void)type; }

namespace {

Collider* FirstCollider(GameObject* object)
{
    for (Component* component : object->GetAllComponents())
        if (Collider* collider = dynamic_cast<Collider*>(component)) return collider;
    return nullptr;
}

} // namespace

void PushBox::Start() { rigidbody = GetGameObject()->GetComponent<Rigidbody>(); }

void PushBox::OnGhostCollisionPersist(Collider& other)
{
    GameObject* player = other.GetGameObject();
    // Nothing happens until Start has found a Rigidbody.
    if (!player || player->GetName() != "Player" || !rigidbody) return;
    Collider* body = FirstCollider(GetGameObject());
    if (Input::IsKeyHold(Input::E)) {
        Rigidbody* playerBody = player->GetComponent<Rigidbody>();
        // Example: with the box at x 5 and the player at 3, a player speed of 2 moves the box at
        // 2; a speed of −2 leaves the box's speed as it was.
        const float vx = playerBody ? playerBody->velocity.x : 0.0f;
        const float boxX = Game::WorldPosition(GetGameObject()).x;
        const float playerX = Game::WorldPosition(player).x;
        // Only pushed: walking away from the box never pulls it.
        if ((boxX > playerX && vx > 0.0f) || (boxX < playerX && vx < 0.0f)) rigidbody->velocity.x = vx;
        if (body) body->isGhost = false;
    } else {
        rigidbody->velocity.x = 0.0f;
        if (body) body->isGhost = true;
    }
}

void PushBox::OnGhostCollisionExit(Collider& other)
{
    if (!other.GetGameObject() || other.GetGameObject()->GetName() != "Player" || !rigidbody) return;
    rigidbody->velocity.x = 0.0f;
    // Leaving turns the collider solid, unlike releasing E, which makes it ghost.
    if (Collider* body = FirstCollider(GetGameObject())) body->isGhost = false;
}
