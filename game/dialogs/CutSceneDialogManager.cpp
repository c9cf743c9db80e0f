/*
 * Runs a scripted conversation frame by frame. The trigger callback accepts only the player and
 * only when entries were read, then Begin takes control away and hides the HUD. Update reads the
 * Up key, shows the current speaker's bubble and either types the line through the Dialogs
 * typewriter or steps the camera; Advance moves to the next entry and, past the last, calls End,
 * which hands control back and glides the camera home. The entry index, the typing counter and the
 * lineFinished, lineTyped and moveStarted flags are shared by these calls and reset by Advance for
 * each entry. Start must run first, to read the file and find the scene objects.
 */
#include "dialogs/CutSceneDialogManager.h"

#include "audio/AudioSource.h"
#include "camera/CameraController.h"
#include "common/GameCommon.h"
#include "core/Debug.h"
#include "core/Input.h"
#include "graphics/SpriteRenderer.h"
#include "physics/Collider.h"
#include "player/Player.h"
#include "reflection/Serialiser.h"
#include "scene/GameObject.h"
#include "ui/UIManager.h"

LUMORA_OBJECT_IMPL(CutSceneDialogManager)

void CutSceneDialogManager::Serialise(Serialisation::Serialiser& serialiser)
{
    // The base behaviour's fields are written before this class's own.
    Behaviour::Serialise(serialiser);
    serialiser.Element("FilePath", filePath);
    serialiser.Element("IsOneTime", isOneTime);
}

void CutSceneDialogManager::InitReflection(Reflection::Type& type)
{
    // The reflected names differ from the serialised element names ("File Path" against
    // "FilePath"), so the two lists must be changed together.
    type.AddMember<std::string>("File Path", LUMORA_OFFSET(CutSceneDialogManager, filePath));
    type.AddMember<bool>("1 Time Use", LUMORA_OFFSET(CutSceneDialogManager, isOneTime));
}

namespace {

GameObject* PanelOf(GameObject* speaker) { return speaker ? speaker->FindInChildren("Panel", false) : nullptr; }

GameObject* PromptOf(GameObject* speaker) { return speaker ? speaker->FindInChildren("NPC Prompt", true) : nullptr; }

} // namespace

void CutSceneDialogManager::Start()
{
    // A file that cannot be read leaves lines empty, which OnGhostCollisionEnter refuses.
    Dialogs::ReadLines(filePath, lines);
    player = GameObject::Find("Player");
    camera = Game::FindComponent<CameraController>("Main Camera");
    voice = Game::FindComponent<AudioSource>("NPC AudioSource");
    uiManager = Game::FindComponent<UIManager>("Canvas");
    cinematicEffect = GameObject::Find("CinematicEffect");
    restarted = IsRestarted();
    index = 0;
    counter = 0.0f;
    lineFinished = true;
    lineTyped = false;
    active = false;
}

void CutSceneDialogManager::OnGhostCollisionEnter(Collider& other)
{
    GameObject* toucher = other.GetGameObject();
    // Only the object named "Player" starts the conversation, and not while one is already
    // running.
    if (!toucher || toucher->GetName() != "Player" || active) return;
    // A conversation whose file could not be read is skipped: the player keeps control.
    if (lines.empty()) return;
    Begin();
}

void CutSceneDialogManager::Begin()
{
    active = true;
    // The pointer found in Start may refer to an object that has since been destroyed, so it is
    // looked up again by name.
    if (!GameObject::IsAlive(player)) player = GameObject::Find("Player");
    if (Player* controlled = player ? player->GetComponent<Player>() : nullptr) controlled->canControl = false;
    if (uiManager) {
        uiManager->dialogMode = true;
        // The visibility of both HUD parts is recorded on the UI manager before they are hidden,
        // so what was shown before the conversation is known.
        uiManager->hpWasActive = uiManager->hpBar && uiManager->hpBar->GetIsActive();
        uiManager->instructionsWasActive = uiManager->instructionPanel && uiManager->instructionPanel->GetIsActive();
        if (uiManager->hpBar) uiManager->hpBar->SetActive(false);
        if (uiManager->instructionPanel) uiManager->instructionPanel->SetActive(false);
    }
}

void CutSceneDialogManager::End()
{
    if (uiManager) {
        uiManager->dialogMode = false;
        // The HUD and the player's control come back when the bars are out again, which
        // the HUD only does for bars that had arrived: a conversation shorter than the
        // bars' slide counts them as arrived.
        uiManager->cinematicShown = true;
    } else if (Player* controlled = player ? player->GetComponent<Player>() : nullptr) {
        controlled->canControl = true;
    }
    HideSpeaker();
    if (voice) voice->Stop();
    index = 0;
    active = false;
    if (cameraMoved && camera) {
        Player* controlled = player ? player->GetComponent<Player>() : nullptr;
        const Vector3 view =
            controlled && controlled->cameraOffset != Vector3() ? controlled->cameraOffset : cameraHome;
        camera->MoveLinear(GlideTime, view);
    }
    cameraMoved = false;
    // Cleared so the next conversation records a fresh home view.
    homeKnown = false;
    // A one-time conversation destroys its own object, so its trigger cannot start it again.
    if (isOneTime) GameObject::Destroy(GetGameObject());
}

void CutSceneDialogManager::StartTalking(GameObject* speaker)
{
    SpriteRenderer* sprite = speaker ? speaker->GetComponent<SpriteRenderer>() : nullptr;
    if (!sprite) return;
    // For the player, a paused "PreTalk" moves on to "Talk", any other state starts "PreTalk", and
    // a player already in either state is left alone.
    if (speaker->GetName() == "Player") {
        // "PreTalk" leads into "Talk" (the player's own update also makes the change).
        if (Game::IsState(sprite, "PreTalk") && sprite->animation.IsPaused()) Game::PlayState(speaker, "Talk");
        else if (!Game::IsState(sprite, "PreTalk") && !Game::IsState(sprite, "Talk"))
            Game::PlayState(speaker, "PreTalk");
    } else if (!Game::IsState(sprite, "Talk")) {
        Game::PlayState(speaker, "Talk");
    }
}

void CutSceneDialogManager::Advance()
{
    // With three entries, index 2 becomes 3, which is not below the size, so the conversation
    // ends.
    ++index;
    lineFinished = false;
    lineTyped = false;
    moveStarted = false;
    counter = 0.0f;
    if (index >= static_cast<int>(lines.size())) {
        End();
        return;
    }
    const Dialog& line = lines[static_cast<std::size_t>(index)];
    // Camera entries and empty lines get no talking animation or voice; Update hands camera
    // entries to CameraStep.
    if (line.IsCameraMove() || line.text.empty()) return;
    StartTalking(GameObject::Find(line.name));
    if (voice) voice->Play();
}

void CutSceneDialogManager::HideSpeaker()
{
    if (shownSpeaker.empty()) return;
    GameObject* speaker = GameObject::Find(shownSpeaker);
    if (GameObject* panel = PanelOf(speaker)) panel->SetActive(false);
    if (GameObject* prompt = PromptOf(speaker)) prompt->SetActive(false);
    shownSpeaker.clear();
}

GameObject* CutSceneDialogManager::ShowSpeaker()
{
    const Dialog& line = lines[static_cast<std::size_t>(index)];
    if (shownSpeaker != line.name) HideSpeaker();
    GameObject* speaker = GameObject::Find(line.name);
    if (!speaker) {
        // The name is stored even when no object has it, so the missing speaker is logged once and
        // not on every frame.
        if (shownSpeaker != line.name) Debug::Log(("Dialog speaker not found: " + line.name).c_str());
        shownSpeaker = line.name;
        return nullptr;
    }
    shownSpeaker = line.name;
    if (GameObject* panel = PanelOf(speaker)) panel->SetActive(true);
    if (GameObject* prompt = PromptOf(speaker)) {
        // The prompt is shown only once the line is finished.
        prompt->SetActive(lineFinished);
        if (line.name != "Player") {
            const SpriteRenderer* sprite = speaker->GetComponent<SpriteRenderer>();
            const bool flipped = sprite && sprite->isFlip[0];
            Vector3 at = Game::LocalPosition(prompt);
            // The prompt is set to the sprite's side by its first flip flag: x is -0.85 when
            // flipped, 0.85 otherwise, and y is -0.15.
            at.x = flipped ? -0.85f : 0.85f;
            at.y = -0.15f;
            Game::SetLocalPosition(prompt, at);
        }
    }
    return speaker;
}

void CutSceneDialogManager::CameraStep(const Dialog& line)
{
    cameraMoved = true;
    // With no camera the entry counts as finished at once, so Up can still move on.
    if (!camera) {
        lineFinished = true;
        return;
    }
    const int mode = camera->GetMoveMode();
    // A glide starts only from an idle or following camera; while another move runs, the entry
    // waits.
    if (!moveStarted && (mode == CameraController::None || mode == CameraController::FollowMode)) {
        // The first camera move of the conversation remembers the view to come back to.
        if (!homeKnown) cameraHome = camera->CameraPosition();
        homeKnown = true;
        // A following camera never comes to rest by itself: the glide replaces the follow.
        camera->MoveLinear(GlideTime, line.trans);
        moveStarted = true;
    }
    // The glide ends on the target, or stops (a shake may keep the camera off the exact
    // target), or another move takes the camera over: either way the entry is done.
    const bool arrived =
        camera->CameraPosition() == line.trans || (moveStarted && camera->GetMoveMode() != CameraController::Linear);
    if (arrived && !lineFinished) {
        if (voice) voice->Stop();
        lineFinished = true;
    }
}

void CutSceneDialogManager::Update()
{
    if (!active || (uiManager && !uiManager->dialogMode)) return;

    if (Input::IsKeyDown(Input::Up)) {
        if (lineFinished) {
            Advance();
            // Advance may have ended the conversation, in which case nothing more is shown.
            if (!active) return;
        } else if (HasLine()) {
            // Skips the typing: for a 20-character line the counter becomes 19.75, TypeStep shows
            // ceil(19.75) = 20 characters and raises it to 20, and the next frame reports the line
            // done.
            counter = static_cast<float>(lines[static_cast<std::size_t>(index)].text.size()) - Dialogs::TypingSpeed;
        }
    }
    if (!HasLine()) {
        // With no current line, any bubble still shown is hidden.
        HideSpeaker();
        return;
    }
    const Dialog& line = lines[static_cast<std::size_t>(index)];
    GameObject* speaker = ShowSpeaker();
    if (line.IsCameraMove()) {
        CameraStep(line);
        return;
    }
    // The counter is 0 only on a line's first frame, so the talking animation starts once per
    // line.
    if (counter == 0.0f) StartTalking(speaker);
    // TypeStep keeps returning true after the line is typed; lineTyped makes the return to "Idle"
    // and the voice stop happen once.
    if (Dialogs::TypeStep(line.text, counter, Dialogs::FindBubble(PanelOf(speaker))) && !lineTyped) {
        lineTyped = true;
        Game::PlayState(speaker, "Idle");
        if (voice) voice->Stop();
        lineFinished = true;
    }
}
