/*
 * Runs a timed arrow-key puzzle. An object named Player that touches the generator and presses Up
 * in Standby loses control, and the Open animation starts. Update then steps a state machine
 * through Opening, Entry, Closing, Resetting and Recharging, and back to Standby. Children are
 * found by position: arrow icons at 0 to count − 1, the panel at count, the timer bar at count +
 * 1, and the prompt as the last child. Result ends each entry, rewards a full sequence and hands
 * control back.
 */
#include "hazards/Generator.h"

#include "reflection/Serialiser.h"
#include "audio/AudioSource.h"
#include "common/GameCommon.h"
#include "core/Input.h"
#include "core/Time.h"
#include "graphics/SpriteRenderer.h"
#include "physics/Collider.h"
#include "player/Player.h"
#include "projectiles/PlayerTurret.h"
#include "scene/Transform.h"
#include "core/Random.h"
#include <cstdlib>
#include <iterator>

LUMORA_OBJECT_IMPL(Generator)

void Generator::Serialise(Serialisation::Serialiser& serialiser) { Behaviour::Serialise(serialiser); }

void Generator::InitReflection(Reflection::Type& type) { (void)type; }

namespace {

constexpr std::uint32_t White = 0xFFFFFFFFu;
constexpr std::uint32_t Green = 0x00FF00FFu;
constexpr std::uint32_t Red = 0xFF0000FFu;
// A sequence value indexes both this table and ArrowKeys, so entry k's sprite must show the key at
// ArrowKeys[k] and both tables must keep the same order.
const char* const ArrowSprites[4] = {"Assets/Pickups/UP.png", "Assets/Pickups/DOWN.png", "Assets/Pickups/LEFT.png",
                                     "Assets/Pickups/RIGHT.png"};
const Input::Key ArrowKeys[4] = {Input::Up, Input::Down, Input::Left, Input::Right};

// Walks the child list from its start, so the cost grows with i; an index outside the list gives
// null instead of running past its end.
GameObject* ChildAt(GameObject* parent, int i)
{
    const std::list<GameObject*>& children = parent->GetChildrens();
    if (i < 0 || static_cast<std::size_t>(i) >= children.size()) return nullptr;
    return *std::next(children.begin(), i);
}

void SetColor(GameObject* object, std::uint32_t rgba)
{
    if (SpriteRenderer* sprite = object ? object->GetComponent<SpriteRenderer>() : nullptr) sprite->color = Color(rgba);
}

void SetActive(GameObject* object, bool active)
{
    if (object) object->SetActive(active);
}

} // namespace

// Indices at or past count give null even though children exist there, so the panel and timer bar
// are never treated as arrows.
GameObject* Generator::Arrow(int i) const { return i < count ? ChildAt(GetGameObject(), i) : nullptr; }

bool Generator::Reached(const char* stateName, unsigned frame) const
{
    // Nothing to wait for without a sprite or a sheet with that state (the puzzle must
    // not hang with the player's control taken away).
    if (!spriteRenderer || !Game::HasState(spriteRenderer, stateName)) return true;
    // A frame can be skipped (a slow frame, a short one-shot, off-screen): a later frame
    // or a finished one-shot counts too.
    if (!Game::IsState(spriteRenderer, stateName)) return spriteRenderer->animation.GetIndex() >= frame;
    return spriteRenderer->animation.GetIndex() >= frame || spriteRenderer->animation.IsPaused();
}

void Generator::Start()
{
    GameObject* self = GetGameObject();
    spriteRenderer = self->GetComponent<SpriteRenderer>();
    audioSource = self->GetComponent<AudioSource>();
    player = GameObject::Find("Player");
    const std::list<GameObject*>& children = self->GetChildrens();
    prompt = children.empty() ? nullptr : children.back();
    // Sized before Shuffle writes into it; a negative count gives an empty sequence and an empty
    // loop.
    sequence.assign(static_cast<std::size_t>(count > 0 ? count : 0), 0);
    Shuffle();
    state = Standby;
    panel = ChildAt(self, count);
    timerBar = ChildAt(self, count + 1);
}

void Generator::Shuffle()
{
    for (int i = 0; i < count; ++i) {
        // Masking to 15 bits keeps the value non-negative before % 4, which yields 0 to 3 for both
        // lookup tables.
        const int arrow = (Random::Next() & 0x7FFF) % 4;
        sequence[static_cast<std::size_t>(i)] = arrow;
        GameObject* icon = Arrow(i);
        if (!icon) continue;
        if (SpriteRenderer* sprite = icon->GetComponent<SpriteRenderer>()) {
            sprite->SetSprite(ArrowSprites[arrow]);
            sprite->color = Color(White);
        }
        if (icon->transform) icon->transform->SetWorldScale(0.001f, 0.001f, 1.0f);
        icon->SetActive(false);
    }
}

void Generator::OnGhostCollisionPersist(Collider& other)
{
    if (!other.GetGameObject() || other.GetGameObject()->GetName() != "Player") return;
    // Only from Standby, so a contact that lasts many frames starts the puzzle once.
    if (!Input::IsKeyDown(Input::Up) || state != Standby) return;
    state = Opening;
    if (!Game::IsState(spriteRenderer, "Open")) Game::ChangeState(spriteRenderer, "Open");
    SetActive(prompt, false);
    if (audioSource) {
        audioSource->ChangeClip("Assets/Pickups/book02_generator_onInteract.wav");
        audioSource->Play();
    }
    if (Player* p = player ? player->GetComponent<Player>() : nullptr) p->canControl = false;
}

void Generator::Update()
{
    const float dt = Time::GetTime().GetDeltaTime();
    switch (state) {
    case Opening:
        // Each Opening frame adds 0.05 to the scale: from 0.001 an icon reaches 1.001 after 20
        // frames.
        for (int i = 0; i < count; ++i)
            if (GameObject* icon = Arrow(i)) {
                icon->SetActive(true);
                if (icon->transform)
                    icon->transform->SetWorldScale(icon->transform->GetWorldScale() + Vector3(0.05f, 0.05f, 0.0f));
            }
        if (Reached("Open", 18)) {
            state = Entry;
            SetActive(panel, true);
            SetActive(timerBar, true);
        }
        break;
    case Entry: {
        // The countdown starts at 2.0, the default and the value Recharging restores, so the whole
        // sequence must be entered within two seconds.
        timer -= dt;
        if (timerBar && timerBar->transform) {
            const float x = timerBar->transform->GetLocalScale().x;
            const float px = timerBar->transform->GetLocalPosition().x;
            // The bar grows by a fixed step each frame, not by elapsed time, and its position
            // moves by half that step. From the reset values (scale 0 at x −1), 59 frames with
            // barSteps 59 give scale 1.0 at x −0.5.
            timerBar->transform->SetLocalScale(x + 1.0f / static_cast<float>(barSteps), 0.2f, 1.0f);
            timerBar->transform->SetLocalPosition(px + 0.5f / static_cast<float>(barSteps), -1.2f, 0.0f);
        }
        if (index < count) {
            const int expected = sequence[static_cast<std::size_t>(index)];
            if (Input::IsKeyDown(ArrowKeys[expected])) {
                // The expected key wins over a wrong one pressed in the same frame.
                SetColor(Arrow(index), Green);
                index += 1;
                if (audioSource) {
                    audioSource->ChangeClip("Assets/Pickups/book02_buttonInteract.ogg");
                    audioSource->Play();
                }
            } else {
                // Any other arrow key pressed in this frame fails the entry at once.
                for (int k = 0; k < 4; ++k)
                    if (k != expected && Input::IsKeyDown(ArrowKeys[k])) {
                        Result(false);
                        break;
                    }
            }
        }
        if (state != Entry) break; // a wrong key ended the entry
        if (index < count) {
            if (timer < 0.0f) Result(false);
        } else {
            Result(true);
            return; // the animation is left as it is on a success
        }
        break;
    }
    case Closing:
        timer -= dt;
        if (timer < 0.0f) {
            // The Close animation waits for Result's one-second delay, so the green and red arrows
            // stay shown for that second first.
            if (!Game::IsState(spriteRenderer, "Close")) Game::ChangeState(spriteRenderer, "Close");
            state = Resetting;
        }
        break;
    case Resetting:
        // Repeated every frame until Close reaches frame 38; the bar is put back to scale 0 at x
        // −1 so the next entry grows it from the same place.
        for (int i = 0; i < count; ++i) SetActive(Arrow(i), false);
        if (timerBar) {
            if (timerBar->transform) {
                timerBar->transform->SetLocalScale(0.0f, 0.2f, 1.0f);
                timerBar->transform->SetLocalPosition(-1.0f, -1.2f, 0.0f);
            }
            timerBar->SetActive(false);
        }
        SetActive(panel, false);
        if (Reached("Close", 38)) {
            Shuffle();
            state = Recharging;
        }
        break;
    case Recharging:
        rechargeTime -= dt;
        if (rechargeTime < 0.0f) {
            if (!Game::IsState(spriteRenderer, "Recharge")) Game::ChangeState(spriteRenderer, "Recharge");
            SetActive(prompt, true);
            // Restores the entry countdown and recharge delay for the next round; index 0 starts
            // the next entry at the first arrow.
            timer = 2.0f;
            rechargeTime = 5.0f;
            index = 0;
            state = Standby;
        }
        break;
    default:
        break;
    }
    if (spriteRenderer) spriteRenderer->animation.Play();
}

void Generator::Result(bool success)
{
    if (success) {
        if (audioSource) {
            audioSource->PlayOneShot("Assets/Pickups/SFX - Pickup.ogg", 1.0f);
            audioSource->ChangeClip("Assets/Pickups/book02_generator_correct_cTone.ogg");
        }
        // After a full sequence index equals count, so the default count of 4 heals by 4.
        if (Player* p = player ? player->GetComponent<Player>() : nullptr) p->ChangeHealth(index);
        if (PlayerTurret* turret = Game::FindComponent<PlayerTurret>("Player Turret")) turret->AddCharges(7);
    } else if (audioSource) {
        audioSource->ChangeClip("Assets/Pickups/book02_generator_incorrect.ogg");
    }
    if (audioSource) audioSource->Play();
    // Arrows from index onward were never entered: after two correct keys out of four, arrows 2
    // and 3 turn red while 0 and 1 stay green; on success the loop is empty.
    for (int i = index; i < count; ++i) SetColor(Arrow(i), Red);
    if (Player* p = player ? player->GetComponent<Player>() : nullptr) p->canControl = true;
    state = Closing;
    // The entry countdown now serves as the pause that Closing waits out.
    timer = 1.0f;
}
