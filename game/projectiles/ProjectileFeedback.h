#pragma once

#include "scene/Behaviour.h"

class AudioSource;
class SpriteRenderer;

// The one-shot effect left where a projectile ends: plays its sound once and goes when
// its animation has played through.
class ProjectileFeedback : public Behaviour {
    LUMORA_OBJECT(ProjectileFeedback, "ProjectileFeedback")

public:
    ProjectileFeedback() = default;
    ProjectileFeedback(const ProjectileFeedback&) = default;
    ~ProjectileFeedback() override = default;

    void Start() override;
    void Update() override;

    AudioSource* audioSource = nullptr;
    SpriteRenderer* spriteRenderer = nullptr;
};
