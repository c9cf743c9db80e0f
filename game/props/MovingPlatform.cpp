/*
 * Moves an activated platform back and forth through a list of local positions, pausing waitTime
 * at each, and carries the player by parenting it to the platform. Start caches the transform, the
 * page root (the platform's grandparent) and the player's transform. Update advances the motion
 * and drops the player once it strays too far. A contact whose normal y is exactly 1 picks the
 * player up, and an exit or too much distance puts it back under the page root through
 * ReleasePlayer.
 */
#include "props/MovingPlatform.h"

#include "reflection/Serialiser.h"
#include "scene/GameObject.h"
#include "common/GameCommon.h"
#include "core/Time.h"
#include "graphics/SpriteRenderer.h"
#include "physics/Collider.h"
#include "scene/Transform.h"
#include <algorithm>
#include <cmath>

LUMORA_OBJECT_IMPL(MovingPlatform)

void MovingPlatform::Serialise(Serialisation::Serialiser& serialiser)
{
    Behaviour::Serialise(serialiser);
    serialiser.Element("IsActivated", isActivated);
    serialiser.Element("Speed", speed);
    serialiser.Element("Positions", positions);
}

void MovingPlatform::InitReflection(Reflection::Type& type)
{
    type.AddMember<bool>("IsActivated", LUMORA_OFFSET(MovingPlatform, isActivated));
    type.AddMember<float>("Speed", LUMORA_OFFSET(MovingPlatform, speed));
    type.AddMember<std::vector<Vector3>>("Positions", LUMORA_OFFSET(MovingPlatform, positions));
}

void MovingPlatform::ReleasePlayer(GameObject* player)
{
    carrying = false;
    // carrying is cleared even when there is no page root or player to reinsert.
    if (!pageRoot || !player) return;
    GameObject* last = pageRoot->FindInChildren("Render Last", false);
    if (last) {
        // The player goes just before the "Render Last" child if there is one, otherwise first
        // among the children; only an empty page appends it.
        pageRoot->InsertInChildrenBefore(last, player);
    } else if (!pageRoot->GetChildrens().empty()) {
        pageRoot->InsertInChildrenBefore(pageRoot->GetChildrens().front(), player);
    } else {
        pageRoot->AddChildren(player);
    }
}

void MovingPlatform::Start()
{
    GameObject* self = GetGameObject();
    transform = self->transform;
    waitTimer = waitTime;
    GameObject* parent = self->GetParent();
    pageRoot = parent ? parent->GetParent() : nullptr;
    spriteRenderer = self->GetComponent<SpriteRenderer>();
    // The platform starts as "Deactivate"; Update switches it to "Activate" once isActivated is
    // set.
    Game::ChangeState(spriteRenderer, "Deactivate");
    GameObject* player = GameObject::Find("Player");
    playerTransform = player ? player->transform : nullptr;
}

void MovingPlatform::Update()
{
    if (!isActivated || !transform) return;
    if (!Game::IsState(spriteRenderer, "Activate") && spriteRenderer) {
        Game::ChangeState(spriteRenderer, "Activate");
        spriteRenderer->animation.Play();
    }
    // Fewer than two positions leave nothing to travel between.
    const int n = static_cast<int>(positions.size());
    if (n >= 2) {
        if (waiting) {
            waitTimer -= Time::GetTime().GetDeltaTime();
            if (waitTimer <= 0.0f) {
                waitTimer = waitTime;
                // Example with three positions, index 0 and step 1: after the wait the index
                // becomes 1, then 2 and step becomes -1, then 1, then 0 and step becomes 1 again.
                index += step;
                if (index + 1 >= n) step = -1;
                else if (index <= 0) step = 1;
                waiting = false;
            }
        } else {
            // The clamp keeps the target a valid index even if index+step would leave the list.
            const int target = std::clamp(index + step, 0, n - 1);
            const Vector3 here = transform->GetLocalPosition();
            const Vector3 d = positions[static_cast<std::size_t>(target)] - here;
            const float distance = d.Length();
            if (distance > 0.02f) {
                // A fixed step per frame, never past the target (fast platforms would
                // otherwise swing around it for ever).
                const float move = std::min(speed * 0.02f, distance);
                transform->SetLocalPosition(here + d * (move / distance));
            } else {
                waiting = true;
            }
        }
    }
    if (carrying && playerTransform) {
        const Vector3 gap = playerTransform->GetWorldPosition() - transform->GetWorldPosition();
        // A squared gap of 3.5 is a distance of about 1.87 units.
        if (gap.LengthSquare() > 3.5f) ReleasePlayer(playerTransform->GetGameObject());
    }
}

void MovingPlatform::OnCollisionEnter(const Collision& collision)
{
    GameObject* other = collision.collider ? collision.collider->GetGameObject() : nullptr;
    // Only the exact "Player" name and a normal y of exactly 1.0 qualify; slanted contacts are
    // ignored.
    if (!other || other->GetName() != "Player" || collision.normal.y != 1.0f) return;
    carrying = true;
    // Parenting makes the player follow the platform's local moves until ReleasePlayer reinserts
    // it under the page root.
    other->SetParent(GetGameObject());
}

void MovingPlatform::OnCollisionExit(Collider& other)
{
    GameObject* object = other.GetGameObject();
    if (object && object->GetName() == "Player") ReleasePlayer(object);
}
