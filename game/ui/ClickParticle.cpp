/*
 * Starts its particle effect and counts down the effect's lifetime, destroying the object when
 * that time runs out.
 */
#include "ui/ClickParticle.h"

#include "core/Time.h"
#include "graphics/ParticleEffect.h"
#include "reflection/Serialiser.h"
#include "scene/GameObject.h"

LUMORA_OBJECT_IMPL(ClickParticle)

void ClickParticle::Serialise(Serialisation::Serialiser& serialiser) { Behaviour::Serialise(serialiser); }

void ClickParticle::InitReflection(Reflection::Type& type) { (void)type; }

void ClickParticle::Start()
{
    if (ParticleEffect* effect = GetGameObject()->GetComponent<ParticleEffect>()) {
        remaining = effect->GetLifeTime();
        effect->SetParticleSystemAlive(true);
    }
}

void ClickParticle::Update()
{
    remaining -= Time::GetTime().GetDeltaTime();
    // Without a ParticleEffect, remaining stays 0, so the first frame with time passing destroys
    // the object.
    if (remaining < 0.0f) GameObject::Destroy(GetGameObject());
}
