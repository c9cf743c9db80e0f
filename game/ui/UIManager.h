#pragma once

#include "scene/Behaviour.h"
#include "scene/Vector.h"

#include <atomic>
#include <string>

class GameObject;
class Text;

// The heads-up display of a game level, on "Canvas": the health bar ("HP"), the ink bar
// ("Ink UI"), the hint panel ("Instructions") and the cinematic bars
// ("CinematicEffect"); it also owns the Escape key that opens and closes the pause
// menu. Bars and hints animate in tasks.
//
// A bar is an object whose direct child, its damage overlay, is scaled in X by the
// empty fraction of the bar while its right edge stays put: the overlay's local X is
// anchor − (scale ÷ 0.001) × unit. The bar object itself shakes while it animates.
//
// The manager may be asked for work before its own Start has run (the HUD level is
// added by the book's Start): it then looks its objects up first.
class UIManager : public Behaviour {
    LUMORA_OBJECT(UIManager, "UIManager")

public:
    UIManager() = default;
    // A copy starts unset, like a fresh manager.
    UIManager(const UIManager& other) : Behaviour(other) {}
    ~UIManager() override = default;

    void Start() override;
    void Update() override;

    // Animates the health bar from old ÷ max to new ÷ max.
    void UpdateHealth(int oldHealth, int newHealth);
    // Animates any bar from old ÷ max to new ÷ max (nothing when max is 0).
    void UpdateBar(int oldValue, int newValue, int maxValue, GameObject* overlay, float anchor, float unit);
    // Adds ink up to the maximum and animates the ink bar; "Ink Full" hides below it.
    void AddInk(int amount);
    // Shows a hint: for `duration` seconds, then the standing hint again, or as the new
    // standing hint when `duration` is 0. An empty text hides the panel.
    void ShowInstruction(const std::string& text, float duration);

    static constexpr float HealthAnchor = 1.538f;
    static constexpr float HealthUnit = 0.00138f;
    static constexpr float InkAnchor = 0.948f;
    static constexpr float InkUnit = 0.00108f;

    int maxHealth = 10;
    int maxInk = 7;
    int ink = 0;
    bool instructionTimed = false;
    float instructionTime = 0.0f;
    std::string standingInstruction;
    bool hpWasActive = false;
    bool instructionsWasActive = false;
    GameObject* hpBar = nullptr;
    GameObject* inkBar = nullptr;
    GameObject* instructionPanel = nullptr;
    Text* instructionText = nullptr;
    GameObject* pauseMenu = nullptr;
    GameObject* respawnMenu = nullptr;
    GameObject* endMenu = nullptr;
    std::atomic<bool> dialogMode{false};
    GameObject* cinematicEffect = nullptr;
    bool cinematicShown = false;

    // Set by OnDestroy: running bar and hint tasks stop at their next step.
    std::atomic<bool> destroyed{false};

    void OnDestroy() override { destroyed = true; }

    // The bar animation task's body ("UIManager::Animate").
    void Animate(float from, float to, GameObject* overlay, float anchor, float unit);
    // The hint pop-up task's body ("UIManager::AnimateInstructions").
    void AnimateInstructions();

private:
    // Looks the HUD objects up once (from Start, or from the first call that needs them).
    void Setup();
    bool setUp = false;
};
