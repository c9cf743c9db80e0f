/*
 * Bobs an object up and down around the world height it had at Start. Reposition lets a child of
 * "Player" be moved to a new local spot, and its bobbing centre follows.
 */
#include "props/BobbingObject.h"

#include "common/GameCommon.h"
#include "reflection/Serialiser.h"
#include "scene/GameObject.h"

#include <cmath>

LUMORA_OBJECT_IMPL(BobbingObject)

void BobbingObject::Serialise(Serialisation::Serialiser& serialiser) { Behaviour::Serialise(serialiser); }

void BobbingObject::InitReflection(Reflection::Type& type) { (void)type; }

void BobbingObject::Start()
{
    baseY = Game::WorldPosition(GetGameObject()).y;
    direction = 1;
}

void BobbingObject::Update()
{
    // The check comes before the step, so the offset peaks at about 0.082 (0.002 × 41 frames)
    // before turning back. The rate is per frame, not per second.
    if (std::fabs(offset.y) > 0.08f) direction = -direction;
    offset.y += static_cast<float>(direction) * 0.002f;
    const Vector3 at = Game::WorldPosition(GetGameObject());
    // Only y is forced; x and z are read back each frame, so other movers can still shift the
    // object sideways.
    Game::SetWorldPosition(GetGameObject(), Vector3(at.x, baseY, at.z) + Vector3(offset.x, offset.y, 0.0f));
}

void BobbingObject::Reposition(Vector2 position)
{
    GameObject* parent = GetGameObject()->GetParent();
    if (!parent || parent->GetName() != "Player") return;
    Game::SetLocalPosition(GetGameObject(), Vector3(position.x, position.y, 0.0f));
    baseY = Game::WorldPosition(GetGameObject()).y;
}
