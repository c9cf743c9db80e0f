#pragma once

#include "core/Time.h"
#include "dialogs/Dialog.h"
#include "scene/Behaviour.h"

#include <string>
#include <vector>

class AudioSource;
class Collider;
class SpriteRenderer;

// A non-player character's speech: the player, standing in the character's trigger,
// presses Up to show the next line in the bubble (typed out one character every four
// frames) or to finish typing the current one. A finished line disappears 2 seconds
// later. The first child is the bubble (a sprite background and a Text below it), the
// last child the prompt shown while something touches the trigger. With "Is Loop" a
// press after the last line hides the bubble and the next one starts again from the
// first line; without it the bubble stays hidden.
class DialogManager : public Behaviour {
    LUMORA_OBJECT(DialogManager, "DialogManager")

public:
    DialogManager() = default;
    // A copy keeps the persistent fields and starts unread.
    DialogManager(const DialogManager& other) : Behaviour(other), isLoop(other.isLoop), filePath(other.filePath) {}
    ~DialogManager() override = default;

    void Start() override;
    void Update() override;
    void OnGhostCollisionEnter(Collider& other) override;
    void OnGhostCollisionPersist(Collider& other) override;
    void OnGhostCollisionExit(Collider& other) override;

    // Persistent fields.
    bool isLoop{false};
    std::string filePath{};

    std::vector<Dialog> lines;
    // The line shown; -1 when none is.
    int index = -1;
    // The current line is fully typed (or none has been asked for yet).
    bool waiting = true;
    float counter = 0.0f;
    Time::TimePoint finishedAt{};
    Dialogs::Bubble bubble;
    GameObject* prompt = nullptr;
    AudioSource* audioSource = nullptr;
    SpriteRenderer* spriteRenderer = nullptr;

    // Seconds a finished line stays up.
    static constexpr float LineTime = 2.0f;

private:
    bool HasLine() const { return index >= 0 && index < static_cast<int>(lines.size()); }
    void FinishLine();
};
