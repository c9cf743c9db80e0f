#include "projectiles/ProjectileFeedback.h"

#include "audio/Audio.h"
#include "audio/AudioSource.h"
#include "graphics/SpriteRenderer.h"
#include "reflection/Serialiser.h"
#include "scene/GameObject.h"

LUMORA_OBJECT_IMPL(ProjectileFeedback)

void ProjectileFeedback::Serialise(Serialisation::Serialiser& serialiser) { Behaviour::Serialise(serialiser); }

void ProjectileFeedback::InitReflection(Reflection::Type& type) { (void)type; }

void ProjectileFeedback::Start()
{
    GameObject* self = GetGameObject();
    audioSource = self->GetComponent<AudioSource>();
    spriteRenderer = self->GetComponent<SpriteRenderer>();
    // A source whose clip did not load has nothing to play.
    if (audioSource && audioSource->GetAudioClip())
        audioSource->PlayOneShot(audioSource->GetAudioClip()->GetFilePath(), 1.0f);
}

void ProjectileFeedback::Update()
{
    // Gone once its animation has played through; with no sprite or no animation state
    // there is nothing to wait for.
    const bool nothingToShow = !spriteRenderer || spriteRenderer->animation.GetCurrentIndex() < 0;
    if (nothingToShow || spriteRenderer->animation.IsPaused()) GameObject::Destroy(GetGameObject());
}
