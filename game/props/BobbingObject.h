#pragma once

#include "scene/Behaviour.h"
#include "scene/Vector.h"

// A gently bobbing decoration: moves up and down by 0.08 around its starting height,
// 0.002 per frame.
class BobbingObject : public Behaviour {
    LUMORA_OBJECT(BobbingObject, "BobbingObject")

public:
    BobbingObject() = default;
    BobbingObject(const BobbingObject&) = default;
    ~BobbingObject() override = default;

    void Start() override;
    void Update() override;
    // Places a bobbing child of "Player" (a prompt icon) and bobs around its new height.
    void Reposition(Vector2 position);

    float baseY = 0.0f;
    Vector2 offset{0.0f, 0.0f};
    int direction = 0;
};
