#include "projectiles/PlayerTurret.h"

#include "common/GameCommon.h"
#include "graphics/SpriteRenderer.h"
#include "reflection/Serialiser.h"
#include "scene/GameObject.h"

#include <algorithm>

LUMORA_OBJECT_IMPL(PlayerTurret)

void PlayerTurret::Serialise(Serialisation::Serialiser& serialiser)
{
    // Nothing is written or read, not even the enabled flag.
    (void)serialiser;
}

void PlayerTurret::InitReflection(Reflection::Type& type)
{
    (void)type;
}

void PlayerTurret::AddCharges(int amount)
{
    charges = std::clamp(charges + static_cast<float>(amount), 0.0f, maxCharges);
    const std::list<GameObject*>& children = GetGameObject()->GetChildrens();
    if (children.empty()) return;
    GameObject* indicator = children.front();
    Game::SetLocalPosition(indicator, Vector3(0.0f, 0.0f, 0.0f));
    if (SpriteRenderer* sprite = indicator->GetComponent<SpriteRenderer>())
        sprite->animation.SetIndex(static_cast<unsigned int>(maxCharges - charges));
}
