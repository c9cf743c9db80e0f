#pragma once

#include "dialogs/Dialog.h"
#include "scene/Behaviour.h"
#include "scene/Vector.h"

#include <string>
#include <vector>

class AudioSource;
class CameraController;
class Collider;
class UIManager;

// A scripted conversation started when the player enters the manager's trigger. The
// player loses control and the HUD gives way to the cinematic bars; each Up press
// finishes typing the current line or moves on to the next one. Lines are spoken in the
// "Panel" bubble of the object they name (with its "NPC Prompt" shown once the line is
// typed); an entry with a camera target glides the camera there instead. After the last
// line the HUD and the player's control come back as the bars leave, the camera returns
// to the player's view if it moved, and a one-time conversation removes its trigger.
class CutSceneDialogManager : public Behaviour {
    LUMORA_OBJECT(CutSceneDialogManager, "CutSceneDialogManager")

public:
    CutSceneDialogManager() = default;
    // A copy keeps the persistent fields and starts unread.
    CutSceneDialogManager(const CutSceneDialogManager& other)
        : Behaviour(other), filePath(other.filePath), isOneTime(other.isOneTime)
    {
    }
    ~CutSceneDialogManager() override = default;

    void Start() override;
    void Update() override;
    void OnGhostCollisionEnter(Collider& other) override;

    // Persistent fields.
    std::string filePath{};
    bool isOneTime{false};

    std::vector<Dialog> lines;
    int index = 0;
    float counter = 0.0f;
    bool active = false;
    bool lineFinished = true;
    // The current line has been typed out (its speaker went back to "Idle").
    bool lineTyped = false;
    bool cameraMoved = false;
    // The camera glide of the current camera-move entry has been started.
    bool moveStarted = false;
    // Where the camera was before the conversation's first camera glide.
    Vector3 cameraHome{};
    bool homeKnown = false;
    bool restarted = false;

    GameObject* player = nullptr;
    CameraController* camera = nullptr;
    AudioSource* voice = nullptr;
    UIManager* uiManager = nullptr;
    GameObject* cinematicEffect = nullptr;
    // The name of the speaker whose bubble is shown ("" when none is).
    std::string shownSpeaker;

    // Seconds of the camera glides.
    static constexpr float GlideTime = 0.3f;

private:
    bool HasLine() const { return index >= 0 && index < static_cast<int>(lines.size()); }
    void Begin();
    void End();
    void Advance();
    void StartTalking(GameObject* speaker);
    // Shows the bubble of the current speaker (hiding the previous one); null when the
    // line names no object of the level.
    GameObject* ShowSpeaker();
    void HideSpeaker();
    void CameraStep(const Dialog& line);
};
