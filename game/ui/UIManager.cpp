/*
 * Runs the level HUD. Setup finds the HUD objects by name once, and every public call goes through
 * it first. A bar change starts a task running Animate, which scales and moves the overlay in 51
 * steps while shaking the bar around a shared origin; a hint starts a task running
 * AnimateInstructions. Update ages timed hints, routes Escape to the pause menu, and slides the
 * cinematic bars in and out with dialogMode. The tasks stop early once destroyed is set.
 */
#include "ui/UIManager.h"

#include "common/GameCommon.h"
#include "core/Input.h"
#include "core/LumoraEngine.h"
#include "core/SystemEngine.h"
#include "core/Time.h"
#include "graphics/Text.h"
#include "menus/PauseMenu.h"
#include "player/Player.h"
#include "reflection/Serialiser.h"
#include "scene/GameObject.h"
#include "scene/Transform.h"

#include <algorithm>
#include <map>
#include <mutex>

LUMORA_OBJECT_IMPL(UIManager)

void UIManager::Serialise(Serialisation::Serialiser& serialiser) { Behaviour::Serialise(serialiser); }

void UIManager::InitReflection(Reflection::Type& type) { (void)type; }

namespace {

// Bar tasks that overlap on one bar share the position the bar had before the first of
// them started, so that the bar always comes back to where it belongs.
std::mutex originsMutex;
// Keyed by bar object, each entry holds a count of running animations and the origin they share;
// the mutex guards it because tasks reach it.
std::map<GameObject*, std::pair<int, Vector3>> barOrigins;

Vector3 AcquireOrigin(GameObject* container)
{
    std::lock_guard<std::mutex> lock(originsMutex);
    auto found = barOrigins.find(container);
    if (found != barOrigins.end()) {
        ++found->second.first;
        return found->second.second;
    }
    const Vector3 origin = Game::WorldPosition(container);
    barOrigins.emplace(container, std::make_pair(1, origin));
    return origin;
}

void ReleaseOrigin(GameObject* container)
{
    std::lock_guard<std::mutex> lock(originsMutex);
    auto found = barOrigins.find(container);
    // The last animation to finish removes the entry, so the next one reads the bar's position
    // afresh.
    if (found != barOrigins.end() && --found->second.first <= 0) barOrigins.erase(found);
}

} // namespace

void UIManager::Setup()
{
    if (setUp) return;
    setUp = true;
    hpBar = GameObject::Find("HP");
    inkBar = GameObject::Find("Ink UI");
    instructionPanel = GameObject::Find("Instructions");
    GameObject* textObject = instructionPanel ? instructionPanel->FindInChildren("Text", false) : nullptr;
    instructionText = textObject ? textObject->GetComponent<Text>() : nullptr;
    pauseMenu = GameObject::Find("Pause Menu");
    respawnMenu = GameObject::Find("Respawn Menu");
    endMenu = GameObject::Find("End Menu");
    cinematicEffect = GameObject::Find("CinematicEffect");
}

void UIManager::Start()
{
    Setup();
    // ink starts at 0, so Start fills it to maxInk and the ink bar animates from empty to full.
    AddInk(maxInk);
    ShowInstruction("", 0.0f);
    dialogMode = false;
    cinematicShown = false;
}

void UIManager::UpdateHealth(int oldHealth, int newHealth)
{
    Setup();
    GameObject* overlay = hpBar ? hpBar->FindInChildren("HP Damaged", false) : nullptr;
    UpdateBar(oldHealth, newHealth, maxHealth, overlay, HealthAnchor, HealthUnit);
}

void UIManager::UpdateBar(int oldValue, int newValue, int maxValue, GameObject* overlay, float anchor, float unit)
{
    if (maxValue == 0 || !overlay) return;
    const float from = static_cast<float>(oldValue) / static_cast<float>(maxValue);
    const float to = static_cast<float>(newValue) / static_cast<float>(maxValue);
    if (from == to) return;
    SystemEngine::system->StartTask("UIManager::Animate", &UIManager::Animate, this, from, to, overlay, anchor, unit);
}

void UIManager::AddInk(int amount)
{
    Setup();
    const int old = ink;
    // Example: ink 5 plus 4 with maxInk 7 gives 7, animating from 5/7 to 1.
    ink = std::min(ink + amount, maxInk);
    GameObject* overlay = inkBar ? inkBar->FindInChildren("Ink Damaged", false) : nullptr;
    UpdateBar(old, ink, maxInk, overlay, InkAnchor, InkUnit);
    if (ink != maxInk) {
        if (GameObject* full = GameObject::Find("Ink Full")) full->SetActive(false);
    }
}

void UIManager::ShowInstruction(const std::string& text, float duration)
{
    Setup();
    if (text.empty()) {
        // The flag directly: no enable callbacks.
        if (instructionPanel) instructionPanel->SetActive(false);
        return;
    }
    instructionTime = duration;
    instructionTimed = duration > 0.0f;
    // Only an untimed hint becomes the standing one that timed hints fall back to.
    if (duration == 0.0f) standingInstruction = text;
    if (instructionText) instructionText->text = text;
    if (instructionPanel)
        SystemEngine::system->StartTask("UIManager::AnimateInstructions", &UIManager::AnimateInstructions, this);
}

void UIManager::Animate(float from, float to, GameObject* overlay, float anchor, float unit)
{
    if (from == to || !overlay || !overlay->transform) return;
    GameObject* container = overlay->GetParent();
    if (!container || !container->transform) return;
    const Vector3 origin = AcquireOrigin(container);
    const Vector3 kept = overlay->transform->GetLocalPosition();
    // s is the overlay's X scale, the empty fraction. Health going from 10 to 7 of 10 gives from 1
    // and to 0.7, so s starts at 0 with a step of 0.006, and the 51 steps end at 0.3.
    float s = 1.0f - from;
    const float step = (from - to) / 50.0f;
    for (int i = 0; i < 51 && !Game::TaskCancelled(destroyed); ++i) {
        overlay->transform->SetLocalScale(s, 1.0f, 1.0f);
        // With the health constants, s 0.3 puts the overlay at 1.538 − 300 × 0.00138 = 1.124.
        overlay->transform->SetLocalPosition(anchor - (s / 0.001f) * unit, kept.y, kept.z);
        s += step;
        const float r = Game::Jitter01(static_cast<unsigned>(i));
        // Each step offsets the bar from the shared origin, not from its current position, so the
        // shakes do not add up.
        container->transform->SetWorldPosition(origin +
                                               Vector3(0.02f * 2.0f * r - 0.02f, 0.02f * 2.0f * r - 0.02f, 0.0f));
        WaitForSeconds(0.01f);
    }
    // After a cancel the bar is left where it is, but the origin count is still given back.
    if (!Game::TaskCancelled(destroyed)) container->transform->SetWorldPosition(origin);
    ReleaseOrigin(container);
}

void UIManager::AnimateInstructions()
{
    GameObject* panel = instructionPanel;
    if (!panel || !panel->transform) return;
    panel->SetActive(true);
    // The panel starts at zero scale and grows past normal to 1.25, then settles back to 1.
    panel->transform->SetWorldScale(0.0f, 0.0f, 0.0f);
    Vector3 s = panel->transform->GetWorldScale();
    const Vector3 big(1.25f, 1.25f, 1.0f), normal(1.0f, 1.0f, 1.0f);
    float f = 0.005f;
    while (s != big && !Game::TaskCancelled(destroyed)) {
        s = Vector3::Lerp(s, big, f);
        if (s.x > 1.25f) s = big;
        panel->transform->SetWorldScale(s);
        // f doubles every step (0.005, 0.01, 0.02, …); the clamp snaps s to its target once it
        // passes it, which ends the loop.
        f *= 2.0f;
        WaitForSeconds(0.016f);
    }
    f = 0.005f;
    while (s != normal && !Game::TaskCancelled(destroyed)) {
        s = Vector3::Lerp(s, normal, f);
        if (s.x < 1.0f) s = normal;
        panel->transform->SetWorldScale(s);
        f *= 2.0f;
        WaitForSeconds(0.016f);
    }
}

void UIManager::Update()
{
    Setup();
    const float dt = Time::GetTime().GetDeltaTime();
    if (instructionTimed) {
        instructionTime -= dt;
        if (instructionTime < 0.0f) ShowInstruction(standingInstruction, 0.0f);
    }

    // Escape is ignored while the respawn or end menu is shown, and while the pause menu is
    // mid-transition.
    if (Input::IsKeyDown(Input::Escape) && pauseMenu && !(respawnMenu && respawnMenu->GetIsActive()) &&
        !(endMenu && endMenu->GetIsActive())) {
        PauseMenu* menu = pauseMenu->GetComponent<PauseMenu>();
        // Over the pause menu, its How to Play card closes first.
        if (menu && pauseMenu->GetIsActive() && menu->InstructionsOpen()) menu->CloseInstructions();
        else if (menu && !menu->transitioning) menu->SetPaused(!pauseMenu->GetIsActive());
    }

    if (cinematicEffect && cinematicEffect->transform) {
        Transform* bars = cinematicEffect->transform;
        Vector3 scale = bars->GetLocalScale();
        // With dialogMode, the bars' X scale falls to 1 at 0.9 per second, so from 1.5 it takes
        // about 0.56 s.
        if (dialogMode) {
            if (scale.x > 1.0f) {
                scale.x = std::max(1.0f, scale.x - dt * 0.9f);
                bars->SetLocalScale(scale);
            } else if (!cinematicShown) {
                // cinematicShown marks a finished slide-in, so the restore below runs once per
                // dialog.
                cinematicShown = true;
            }
        } else {
            if (scale.x < 1.5f) {
                scale.x = std::min(1.5f, scale.x + dt * 0.9f);
                bars->SetLocalScale(scale);
            } else if (cinematicShown) {
                // Restores the HP bar and hint panel to the saved hpWasActive and
                // instructionsWasActive flags, and gives control back to the player.
                if (hpBar) hpBar->SetActive(hpWasActive);
                if (instructionPanel) instructionPanel->SetActive(instructionsWasActive);
                cinematicShown = false;
                if (Player* player = Game::FindComponent<Player>("Player")) player->canControl = true;
            }
        }
    }
}
