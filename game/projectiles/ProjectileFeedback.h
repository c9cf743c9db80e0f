#pragma once

#include "scene/Behaviour.h"

// The one-shot effect left where a projectile ends.
class ProjectileFeedback : public Behaviour {
    LUMORA_OBJECT(ProjectileFeedback, "ProjectileFeedback")

public:
    ProjectileFeedback() = default;
    ProjectileFeedback(const ProjectileFeedback&) = default;
    ~ProjectileFeedback() override = default;
};
