/*
 * Runs a lever the player works with Up while standing in its trigger. With no enemy assigned, it
 * toggles the gate between Open and Closed and flips the gate's collider. With an enemy assigned,
 * it activates the gate object only once that enemy is past it on the right, then hides
 * "InkBlob01" and shows the trap hint. Either use marks the lever switched and disables this
 * component. The "NPC Prompt" child shows only while the lever is ready and unused.
 */
#include "props/GateSwitch.h"

#include "reflection/Serialiser.h"
#include "scene/GameObject.h"
#include "audio/AudioSource.h"
#include "common/GameCommon.h"
#include "core/Input.h"
#include "graphics/SpriteRenderer.h"
#include "physics/Collider.h"
#include "ui/UIManager.h"

LUMORA_OBJECT_IMPL(GateSwitch)

void GateSwitch::Serialise(Serialisation::Serialiser& serialiser)
{
    Behaviour::Serialise(serialiser);
    serialiser.Element("Gate Object", gateObject);
    serialiser.Element("Enemy Object", enemyObject);
}

void GateSwitch::InitReflection(Reflection::Type& type)
{
    type.AddMember<GameObject*>("Gate Object", LUMORA_OFFSET(GateSwitch, gateObject));
    type.AddMember<GameObject*>("Enemy Object", LUMORA_OFFSET(GateSwitch, enemyObject));
}

namespace {

bool IsPlayer(Collider& other) { return other.GetGameObject() && other.GetGameObject()->GetName() == "Player"; }

void Play(SpriteRenderer* sprite, const char* state)
{
    if (!sprite) return;
    Game::ChangeState(sprite, state);
    sprite->animation.Play();
}

} // namespace

void GateSwitch::Start()
{
    spriteRenderer = GetGameObject()->GetComponent<SpriteRenderer>();
    audioSource = GetGameObject()->GetComponent<AudioSource>();
    switched = false;
}

void GateSwitch::OnGhostCollisionPersist(Collider& other)
{
    // Ready once the enemy (if any) has gone past the gate on its right. An enemy that
    // no longer exists is past it for good (and is not read).
    GameObject* enemy = GameObject::IsAlive(enemyObject) ? enemyObject : nullptr;
    bool ready = true;
    if (enemy) {
        SpriteCollider* gateBox = gateObject ? gateObject->GetComponent<SpriteCollider>() : nullptr;
        SpriteCollider* enemyBox = enemy->GetComponent<SpriteCollider>();
        const float gateX = gateObject ? Game::WorldPosition(gateObject).x : 0.0f;
        // Example: a gate at x=4 with a box 1 wide and an enemy box 2 wide requires the enemy
        // beyond x=7. A missing gate counts as x=0.
        const float limit = gateX + (gateBox ? gateBox->size.x : 0.0f) + (enemyBox ? enemyBox->size.x : 0.0f);
        ready = Game::WorldPosition(enemy).x > limit;
    }
    if (!IsPlayer(other)) return;

    if (Input::IsKeyDown(Input::Up) && gateObject) {
        // This tests the raw pointer, so an assigned enemy that has since died takes the ready
        // branch instead of the toggle.
        if (!enemyObject) {
            SpriteRenderer* gateSprite = gateObject->GetComponent<SpriteRenderer>();
            SpriteCollider* gateBox = gateObject->GetComponent<SpriteCollider>();
            AudioSource* gateSound = gateObject->GetComponent<AudioSource>();
            const bool open = Game::IsState(gateSprite, "Open");
            // A gate that was Open is closing, so its collider is enabled; a Closed gate opening
            // loses it.
            if (gateBox) gateBox->SetEnabled(open);
            Play(gateSprite, open ? "Closed" : "Open");
            if (gateSound) gateSound->Play();
            // The lever's state mirrors the gate's new state but is not restarted with Play.
            Game::ChangeState(spriteRenderer, open ? "Closed" : "Open");
            if (audioSource) audioSource->Play();
            switched = true;
            SetEnabled(false);
        } else if (ready) {
            gateObject->SetActive(true);
            Play(spriteRenderer, "Closed");
            if (audioSource) audioSource->Play();
            switched = true;
            SetEnabled(false);
            if (GameObject* blob = GameObject::Find("InkBlob01")) {
                Play(blob->GetComponent<SpriteRenderer>(), "Disappear");
                if (SpriteCollider* box = blob->GetComponent<SpriteCollider>()) box->SetEnabled(false);
            }
            if (UIManager* ui = Game::FindComponent<UIManager>("Canvas")) ui->ShowInstruction(TrapHint, 0.0f);
        }
    }
    // This runs on every persist frame, so the prompt appears as soon as the enemy passes and
    // hides once switched.
    if (GameObject* prompt = GetGameObject()->FindInChildren("NPC Prompt", false))
        prompt->SetActive(ready && !switched);
}

void GateSwitch::OnGhostCollisionExit(Collider& other)
{
    if (!IsPlayer(other)) return;
    // Leaving the trigger hides the prompt whatever its state.
    if (GameObject* prompt = GetGameObject()->FindInChildren("NPC Prompt", false)) prompt->SetActive(false);
}
