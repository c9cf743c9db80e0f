/*
 * Runs a non-player character's dialog. Start loads the lines from filePath and picks up the
 * bubble, the prompt, the audio source and the sprite. The trigger callbacks show or hide the
 * prompt, and a Player pressing Up either completes the line being typed or moves on to the next
 * one. Update types the current line into the bubble each frame, then switches to Idle and hides
 * the bubble LineTime seconds after the line is finished. The callbacks and Update share index,
 * waiting, counter and finishedAt.
 */
#include "dialogs/DialogManager.h"

#include "audio/AudioSource.h"
#include "common/GameCommon.h"
#include "core/Input.h"
#include "graphics/SpriteRenderer.h"
#include "physics/Collider.h"
#include "reflection/Serialiser.h"
#include "scene/GameObject.h"

#include <chrono>

LUMORA_OBJECT_IMPL(DialogManager)

void DialogManager::Serialise(Serialisation::Serialiser& serialiser)
{
    Behaviour::Serialise(serialiser);
    // The saved keys ("IsLoop", "FilePath") differ from the inspector labels in InitReflection, so
    // each pair has to be kept in step on its own.
    serialiser.Element("IsLoop", isLoop);
    serialiser.Element("FilePath", filePath);
}

void DialogManager::InitReflection(Reflection::Type& type)
{
    type.AddMember<bool>("Is Loop", LUMORA_OFFSET(DialogManager, isLoop));
    type.AddMember<std::string>("File Path", LUMORA_OFFSET(DialogManager, filePath));
}

namespace {

// Does nothing without a sprite; otherwise switches the animation state and restarts playback.
void PlayState(SpriteRenderer* sprite, const char* state)
{
    if (!sprite) return;
    Game::ChangeState(sprite, state);
    sprite->animation.Play();
}

} // namespace

void DialogManager::Start()
{
    Dialogs::ReadLines(filePath, lines);
    GameObject* self = GetGameObject();
    const auto& children = self->GetChildrens();
    // The first child holds the bubble and the last child is the prompt, so with a single child
    // the same object serves as both. With no children, both are null.
    bubble = Dialogs::FindBubble(children.empty() ? nullptr : children.front());
    prompt = children.empty() ? nullptr : children.back();
    audioSource = self->GetComponent<AudioSource>();
    spriteRenderer = self->GetComponent<SpriteRenderer>();
    // Resetting here makes a restarted manager begin unread, with no line shown and the next press
    // moving to the first line.
    index = -1;
    waiting = true;
    counter = 0.0f;
}

void DialogManager::OnGhostCollisionEnter(Collider&)
{
    // Any collider touching the trigger shows the prompt, not only the player.
    if (prompt) prompt->SetActive(true);
}

void DialogManager::OnGhostCollisionExit(Collider&)
{
    if (prompt) prompt->SetActive(false);
}

void DialogManager::OnGhostCollisionPersist(Collider& other)
{
    GameObject* toucher = other.GetGameObject();
    if (!toucher || toucher->GetName() != "Player" || !Input::IsKeyDown(Input::Up)) return;
    // A press while a line is still typing skips to its end instead of advancing.
    if (!waiting && HasLine()) {
        // The next typewriter step completes the line.
        counter = static_cast<float>(lines[static_cast<std::size_t>(index)].text.size()) - Dialogs::TypingSpeed;
        finishedAt = Time::GetTimeNow();
        return;
    }
    waiting = false;
    counter = 0.0f;
    // Past the end the index stays one past the last line.
    if (index < static_cast<int>(lines.size())) ++index;
    if (isLoop && index >= static_cast<int>(lines.size())) {
        index = -1;
        return;
    }
    // Nothing left to say: the character stays quiet.
    if (!HasLine()) return;
    PlayState(spriteRenderer, "Talk");
    if (audioSource) audioSource->Play();
}

void DialogManager::FinishLine()
{
    PlayState(spriteRenderer, "Idle");
    if (audioSource) audioSource->Stop();
    waiting = true;
    finishedAt = Time::GetTimeNow();
}

void DialogManager::Update()
{
    // With no current line, both the bubble and its text are hidden.
    if (!HasLine()) {
        if (bubble.root) bubble.root->SetActive(false);
        if (bubble.textObject) bubble.textObject->SetActive(false);
        return;
    }
    if (bubble.root) bubble.root->SetActive(true);
    const std::string& text = lines[static_cast<std::size_t>(index)].text;
    if (waiting) {
        // Seconds since the line finished. Once this passes LineTime, the sound stops and the
        // bubble root is hidden.
        const std::chrono::duration<float> since = Time::GetTimeNow() - finishedAt;
        if (since.count() > LineTime) {
            if (audioSource) audioSource->Stop();
            if (bubble.root) bubble.root->SetActive(false);
        }
        return;
    }
    // An empty line has nothing to type: it is finished at once (it would otherwise
    // hold the bubble open for ever and swallow every press).
    if (text.empty()) {
        FinishLine();
        return;
    }
    // FinishLine runs when TypeStep reports the line complete, which sets waiting so that presses
    // advance again.
    if (Dialogs::TypeStep(text, counter, bubble)) FinishLine();
}
