#pragma once

#include "scene/Behaviour.h"

#include <vector>

class AudioSource;
class Collider;
class GameObject;
class SpriteRenderer;

// The arrow-sequence puzzle with its timer bar.
class Generator : public Behaviour {
    LUMORA_OBJECT(Generator, "Generator")

public:
    Generator() = default;
    Generator(const Generator&) = default;
    ~Generator() override = default;

    enum State { Standby = 0, Opening = 1, Entry = 2, Closing = 3, Resetting = 4, Recharging = 5 };

    void Start() override;
    void Update() override;
    void OnGhostCollisionPersist(Collider& other) override;

    // Draws a new sequence and resets the arrows (white, tiny, hidden).
    void Shuffle();
    // Ends the entry: colours the arrows not reached red, gives health and charges on
    // success, and hands control back.
    void Result(bool success);

    SpriteRenderer* spriteRenderer = nullptr;
    AudioSource* audioSource = nullptr;
    GameObject* player = nullptr;
    GameObject* prompt = nullptr;
    GameObject* panel = nullptr;
    GameObject* timerBar = nullptr;
    int barSteps = 59;
    int state = Standby;
    int count = 4;
    std::vector<int> sequence = std::vector<int>(4, 0);
    int index = 0;
    float timer = 2.0f;
    float rechargeTime = 5.0f;

private:
    // The arrow icon i (a child of the generator), or null.
    GameObject* Arrow(int i) const;
    // The own animation has reached `frame` in `stateName`, or that one-shot state has finished.
    bool Reached(const char* stateName, unsigned frame) const;
};
