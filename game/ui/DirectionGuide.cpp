/*
 * Each frame, turns the arrow from its parent's position toward target and toggles its sprite's
 * visibility once a second.
 */
#include "ui/DirectionGuide.h"

#include "common/GameCommon.h"
#include "core/Time.h"
#include "graphics/SpriteRenderer.h"
#include "reflection/Serialiser.h"
#include "scene/GameObject.h"
#include "scene/Transform.h"

#include <cmath>

LUMORA_OBJECT_IMPL(DirectionGuide)

void DirectionGuide::Serialise(Serialisation::Serialiser& serialiser) { Behaviour::Serialise(serialiser); }

void DirectionGuide::InitReflection(Reflection::Type& type) { (void)type; }

void DirectionGuide::Update()
{
    GameObject* self = GetGameObject();
    GameObject* parent = self->GetParent();
    const Vector3 at = Game::WorldPosition(parent);
    // Z is dropped from the parent's position but kept from target.
    const Vector3 d = target - Vector3(at.x, at.y, 0.0f);
    // Straight above or below (d.x = 0) the quotient is infinite or undefined; the arrow
    // then points straight up or down.
    float angle;
    if (d.x == 0.0f) angle = d.y >= 0.0f ? 90.0f : -90.0f;
    else angle = std::atan(d.y / d.x) * 180.0f / 3.14159265358979f;
    // Example: d (1, 1) gives 45 − 90 = −45; d (−1, 1) gives −45 − 90 + 180 = 45.
    angle -= 90.0f;
    if (!(d.x > 0.0f)) angle += 180.0f;
    if (self->transform) self->transform->SetWorldRotation(0.0f, 0.0f, angle);

    // The timer starts at 0, so the first toggle comes on the second frame.
    if (blinkTimer < 0.0f) {
        if (SpriteRenderer* sprite = self->GetComponent<SpriteRenderer>()) sprite->visibility = !sprite->visibility;
        blinkTimer = 1.0f;
    } else {
        blinkTimer -= Time::GetTime().GetDeltaTime();
    }
}
