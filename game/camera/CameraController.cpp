/*
 * Moves the camera through a table of step functions indexed by mode. Start fills the table, so no
 * move steps until Start has run. MoveLinear, MoveLerp and Follow reload `current` from the
 * camera, set the target and parameters, publish NearTarget and store the mode last. Update runs
 * the handler for the mode, then places any shake offset on top of `current`. Calls made from a
 * task are replayed on the main thread.
 */
#include "camera/CameraController.h"

#include "common/GameCommon.h"
#include "core/Clock.h"
#include "core/Debug.h"
#include "core/SystemEngine.h"
#include "core/Time.h"
#include "reflection/Serialiser.h"
#include "scene/GameObject.h"
#include "scene/Transform.h"

#include <algorithm>

LUMORA_OBJECT_IMPL(CameraController)

void CameraController::Serialise(Serialisation::Serialiser& serialiser) { Behaviour::Serialise(serialiser); }

void CameraController::InitReflection(Reflection::Type& type) { (void)type; }

void CameraController::Start()
{
    // While this is null, Place does nothing.
    transform = GetGameObject()->transform;
    modeHandlers[None] = &CameraController::StepNone;
    modeHandlers[FollowMode] = &CameraController::StepFollow;
    modeHandlers[Linear] = &CameraController::StepLinear;
    modeHandlers[LerpMode] = &CameraController::StepLerp;
}

Vector3 CameraController::CameraPosition() const
{
    return transform ? transform->GetWorldPosition() : Game::WorldPosition(GetGameObject());
}

void CameraController::Place(const Vector3& position)
{
    if (transform) transform->SetWorldPosition(position);
}

// A squared threshold of 0.1 means a distance of about 0.32.
void CameraController::Publish() { nearTarget.store((current - target).LengthSquare() <= 0.1f); }

bool CameraController::HandedToMainThread(std::function<void(CameraController&)> move)
{
    if (!TaskScheduler::InTask() || !SystemEngine::system) return false;
    // The exchange makes the warning appear once for the controller's whole life.
    if (!taskMoveReported.exchange(true))
        Debug::LogWarning("CameraController: a camera move asked from a task is made on the main thread");
    GameObject* owner = GetGameObject();
    SystemEngine::system->RunOnMainThread([owner, this, move = std::move(move)]() {
        // Unless the camera has gone meanwhile.
        if (GameObject::IsAlive(owner) && owner->GetComponent<CameraController>() == this) move(*this);
    });
    return true;
}

void CameraController::MoveLinear(float duration, const Vector3& destination)
{
    if (HandedToMainThread([=](CameraController& camera) { camera.MoveLinear(duration, destination); })) return;
    current = CameraPosition();
    target = destination;
    const float frame = Time::GetTime().GetDeltaTime();
    // For example, a 1 s move at 0.016 s frames gives 62 steps (62.5 truncated), each 1/62 of the
    // way. A zero frame time, or a duration shorter than one frame, gives a single step.
    unsigned int steps = frame > 0.0f ? static_cast<unsigned int>(duration / frame) : 1u;
    steps = std::max(1u, steps);
    step = (target - current) / static_cast<float>(steps);
    stepsLeft = steps;
    Publish();
    // The mode is stored only after the step values are in place.
    moveMode = Linear;
}

void CameraController::MoveLerp(float factor, const Vector3& destination)
{
    if (HandedToMainThread([=](CameraController& camera) { camera.MoveLerp(factor, destination); })) return;
    current = CameraPosition();
    target = destination;
    lerpFactor = std::clamp(factor, 0.0f, 1.0f);
    Publish();
    moveMode = LerpMode;
}

void CameraController::Follow(const Vector3& destination, float deadZone)
{
    if (HandedToMainThread([=](CameraController& camera) { camera.Follow(destination, deadZone); })) return;
    current = CameraPosition();
    target = destination;
    followDeadZone = deadZone;
    Publish();
    moveMode = FollowMode;
}

void CameraController::Shake(float time, const Vector2& magnitude, float scale)
{
    if (HandedToMainThread([=](CameraController& camera) { camera.Shake(time, magnitude, scale); })) return;
    current = CameraPosition();
    shakeMagnitude = magnitude;
    shakeScale = scale;
    // Shake leaves moveMode alone, so a shake adds to whatever move is running.
    shakeTime = time;
    Publish();
}

void CameraController::StepFollow()
{
    // `current` is not advanced here. Each frame moves 2.5% of the gap from the position held when
    // Follow was last called, and the follow zone calls Follow every step.
    if ((current - target).Length() > followDeadZone) Place(Vector3::Lerp(current, target, 0.025f));
}

void CameraController::StepLinear()
{
    // A squared distance of 0.001, about 0.03, counts as arrived.
    if (stepsLeft > 0 && (current - target).LengthSquare() > 0.001f) {
        current += step;
        --stepsLeft;
        Place(current);
    } else {
        // Its steps taken, a move that the rounding of its steps has kept away from the
        // target ends there all the same.
        if ((current - target).LengthSquare() > 0.001f) current = target;
        Place(target);
        moveMode = None;
    }
    Publish();
}

void CameraController::StepLerp()
{
    if ((current - target).LengthSquare() > 0.001f) {
        // For example, with a factor of 0.0625 and a gap of 10, one frame leaves a gap of 9.375.
        current = Vector3::Lerp(current, target, lerpFactor);
        Place(current);
    } else {
        Place(target);
        moveMode = None;
    }
    Publish();
}

void CameraController::Update()
{
    // Paused play (the time scale at 0): the camera holds still, and its move and its
    // shake go on from where they stopped when the game resumes.
    if (Time::GetTime().timeScale == 0.0f) return;
    int mode = moveMode.load();
    // An out-of-range mode is only treated as None; the stored value itself is kept.
    if (mode < None || mode > LerpMode) mode = None;
    if (modeHandlers[mode]) (this->*modeHandlers[mode])();

    // The shake runs after the move step, so its placement overrides the step's. When shakeTime
    // goes below zero, the next frame puts the camera back on `current`. For example, 0.05 s at
    // 0.02 s frames shakes three frames and resets on the fourth.
    if (shakeTime != 0.0f) {
        if (shakeTime < 0.0f) {
            shakeTime = 0.0f;
            Place(current);
        } else {
            // One random value drives both axes, so the offset lies on a line. A value of 0.5
            // gives no offset, and 1 gives (mx, my) times the scale.
            const float r = Game::Rand01();
            const float mx = shakeMagnitude.x, my = shakeMagnitude.y;
            Place(current + Vector3(mx * 2.0f * r - mx, my * 2.0f * r - my, 0.0f) * shakeScale);
            shakeTime -= Time::GetTime().GetDeltaTime();
        }
    }
}
