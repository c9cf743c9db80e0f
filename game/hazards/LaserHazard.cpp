/*
 * Runs a fading laser from a countdown timer. Each frame sets the sprite's visibility and alpha
 * from the timer, and the collider is enabled by that alpha. An object named Player that touches
 * the laser takes the configured damage. Start must run first: it finds the box collider and the
 * sprite and sets the timer to −delay.
 */
#include "hazards/LaserHazard.h"

#include "common/GameCommon.h"
#include "core/Time.h"
#include "graphics/SpriteRenderer.h"
#include "physics/Collider.h"
#include "player/Player.h"
#include "reflection/Serialiser.h"
#include "scene/GameObject.h"

LUMORA_OBJECT_IMPL(LaserHazard)

void LaserHazard::Serialise(Serialisation::Serialiser& serialiser)
{
    Behaviour::Serialise(serialiser);
    serialiser.Element("Delay", delay);
    serialiser.Element("Interval", interval);
    serialiser.Element("Duration", duration);
    serialiser.Element("Damage", damage);
}

void LaserHazard::InitReflection(Reflection::Type& type)
{
    type.AddMember<float>("Delay", LUMORA_OFFSET(LaserHazard, delay));
    type.AddMember<float>("Interval", LUMORA_OFFSET(LaserHazard, interval));
    type.AddMember<float>("Duration", LUMORA_OFFSET(LaserHazard, duration));
    type.AddMember<unsigned int>("Damage", LUMORA_OFFSET(LaserHazard, damage));
}

void LaserHazard::Start()
{
    collider = Game::FirstBox(GetGameObject());
    spriteRenderer = GetGameObject()->GetComponent<SpriteRenderer>();
    timer = -delay;
}

void LaserHazard::Update()
{
    if (interval == 0.0f) return;
    if (spriteRenderer) {
        // The collider follows the alpha of the previous frame.
        if (collider) collider->SetEnabled(spriteRenderer->color.a > 50);
        spriteRenderer->visibility = timer > 0.0f;
        const float t = timer;
        // With duration 2, the timer resets to 3. Alpha rises from 0 to 255 between 3 and 2.5,
        // stays at 255 down to 0.5, and falls to 0 by 0; below 0 the sprite is hidden.
        const float u = t - (duration + 0.5f);
        if (t >= 0.0f && t <= 0.5f)
            spriteRenderer->color.a = static_cast<unsigned char>(t * 510.0f);
        else if (u >= 0.0f && u <= 0.5f)
            spriteRenderer->color.a = static_cast<unsigned char>(255.0f - u * 510.0f);
        else if (u < 0.0f && t > 0.5f)
            spriteRenderer->color.a = 255;
    }
    timer -= Time::GetTime().GetDeltaTime();
    // The first off spell lasts interval − delay: interval 3 and delay 1 reset after 2 seconds.
    if (timer < -interval) timer = duration + 1.0f;
}

void LaserHazard::OnGhostCollisionPersist(Collider& other)
{
    GameObject* object = other.GetGameObject();
    if (!object || object->GetName() != "Player") return;
    Player* target = object->GetComponent<Player>();
    if (!target) return;
    const Vector3 direction = Game::WorldPosition(object) - Game::WorldPosition(GetGameObject());
    target->TakeHit(0.75f, 1.0f, static_cast<int>(damage), direction);
}
