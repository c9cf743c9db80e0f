#pragma once

#include "scene/Behaviour.h"
#include "scene/Vector.h"

#include <atomic>
#include <functional>

class Transform;

// Moves the single game camera ("Main Camera"). It never decides where to look: zones,
// page turns, menus and enemies give it a target and a way of getting there (follow,
// linear or lerp), or ask for a shake. Each frame it advances the current move, then
// adds the shake.
//
// Its moves belong to the main thread, where the frame steps them: a move asked from a
// task is handed to the main thread (and said once in the log). Tasks read only
// GetMoveMode and NearTarget.
class CameraController : public Behaviour {
    LUMORA_OBJECT(CameraController, "CameraController")

public:
    enum Mode : int { None = 0, FollowMode = 1, Linear = 2, LerpMode = 3 };

    CameraController() = default;
    // A copy starts idle.
    CameraController(const CameraController& other) : Behaviour(other) {}
    ~CameraController() override = default;

    void Start() override;
    void Update() override;

    // Moves to `target` in `duration` seconds in equal steps, one per frame (at least
    // one step); once its steps are taken it ends on the target, wherever the rounding of
    // the steps has left it.
    void MoveLinear(float duration, const Vector3& target);
    // Moves a fraction `factor` (clamped to [0, 1]) of the remaining way each frame.
    void MoveLerp(float factor, const Vector3& target);
    // Eases towards `target` whenever it is farther than `deadZone`; never ends by itself.
    void Follow(const Vector3& target, float deadZone);
    // Offsets the camera randomly around its position for `time` seconds.
    void Shake(float time, const Vector2& magnitude, float scale);

    int GetMoveMode() const { return moveMode.load(); }
    void SetMoveMode(int mode) { moveMode.store(mode); }
    // The move's working position is within 0.1 (squared) of its target; any thread.
    bool NearTarget() const { return nearTarget.load(); }
    Vector3 CameraPosition() const;

    Transform* transform = nullptr;
    Vector3 current{};
    // 0 none, 1 follow, 2 linear, 3 lerp; a value outside the table is treated as 0.
    std::atomic<int> moveMode{None};
    void (CameraController::*modeHandlers[4])() = {nullptr, nullptr, nullptr, nullptr};
    Vector3 target{};
    Vector3 step{};
    float lerpFactor = 0.0f;
    float followDeadZone = 0.0f;
    float shakeTime = 0.0f;
    Vector2 shakeMagnitude{};
    float shakeScale = 0.0f;
    // Steps left of a linear move.
    unsigned int stepsLeft = 0;
    std::atomic<bool> nearTarget{true};
    // A move from a task has been reported.
    std::atomic<bool> taskMoveReported{false};

private:
    // On a task's thread: hands `move` to the main thread and returns true.
    bool HandedToMainThread(std::function<void(CameraController&)> move);
    // Publishes NearTarget after `current` or `target` changed.
    void Publish();
    void StepNone() {}
    void StepFollow();
    void StepLinear();
    void StepLerp();
    void Place(const Vector3& position);
};
