// The prefabs the game spawns at run time: the player's turret and its shots, the enemy
// turrets' shots, the splashes and explosions, and the falling hazards that droppers and
// panels hang. Each is one object tree written with the engine's serialiser.
#include "Prefabs.h"

#include "audio/AudioSource.h"
#include "bosses/Boss01.h"
#include "bosses/Boss1Projectile.h"
#include "bosses/Boss02.h"
#include "enemies/EnemyShield.h"
#include "hazards/LaserHazard.h"
#include "enemies/Enemy01.h"
#include "hazards/FallingSpammables.h"
#include "props/Platform.h"
#include "graphics/SpriteRenderer.h"
#include "hazards/FallingProps.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "projectiles/PlayerBullet.h"
#include "projectiles/PlayerTurret.h"
#include "projectiles/ProjectileFeedback.h"
#include "projectiles/TurretProjectile.h"
#include "reflection/Serialiser.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>

namespace Content {

namespace {

constexpr std::uint32_t White = 0xFFFFFFFFu;

void Write(const Art& art, const std::string& path, const std::function<GameObject*(LevelBuilder&)>& build)
{
    LevelBuilder b(art, "Prefab");
    GameObject* object = build(b);
    Serialisation::Serialiser writer;
    writer.Element("Serialiser", *object);
    WriteFile(path, writer.GetText());
}

// A one-shot picture that removes itself once played, with its sound.
GameObject* Splash(LevelBuilder& b, const std::string& name, const std::string& image, const std::string& sound,
                   float volume)
{
    GameObject* splash = b.Object(name);
    b.Sprite(splash, image);
    b.Audio(splash, sound, volume);
    b.Add<ProjectileFeedback>(splash);
    return splash;
}

// A hanging prop that fades in and falls when armed; `selfActivate` makes it drip for
// ever once armed.
GameObject* Drop(LevelBuilder& b, const std::string& name, const std::string& image, const std::string& sound,
                 bool selfActivate)
{
    GameObject* drop = b.Object(name);
    const Vector2 size = b.art.SizeOf(image, Vector2(0.5f, 0.5f));
    b.Box(drop, Vector2(size.x * 0.7f, size.y * 0.8f), {}, true);
    b.Body(drop, Rigidbody::Dynamic, false, 1.0f);
    b.Sprite(drop, image);
    b.Audio(drop, sound, 0.7f);
    FallingProps* props = b.Add<FallingProps>(drop);
    props->selfActivate = selfActivate;
    props->feedback = true;
    props->feedbackPrefab = "Assets/Prefabs/ProjectileFeedback.prefab";
    return drop;
}

} // namespace

GameObject* Boss01Object(LevelBuilder& b, GameObject* parent)
{
    const std::string folder = "Assets/Book 01/Boss/";
    GameObject* boss = b.Object("Boss01", parent, Boss01Start);
    b.Sprite(boss, folder + "Boss01.png");
    // The boxes are all ghosts: the player walks through the beast (its punches, shots
    // and charge hurt) and comes down on its head. First the head, switched on only while
    // it is stunned: its top 2.2 above the floor, a little under the top of a jump, so that
    // a player coming down from the jump's height meets it slowly (a stomp counts only for
    // feet just inside its top). Then the body and the charge hitbox (whose half width is
    // also the punch's reach), both under 1.9, so that a player on a ledge 2 above the
    // floor lets a charge pass beneath.
    b.Box(boss, Vector2(2.2f, 0.5f), Vector3(0.0f, 0.45f, 0.0f), true);
    b.Box(boss, Vector2(2.6f, 1.8f), Vector3(0.0f, -0.6f, 0.0f), true);
    b.Box(boss, Vector2(4.0f, 1.8f), Vector3(0.0f, -0.6f, 0.0f), true);
    b.Body(boss, Rigidbody::Kinematic, false, 10.0f);
    b.Audio(boss, folder + "boss01_walking.ogg", 1.0f);
    b.Add<Boss01>(boss);
    // The plank it raises while stunned: a step up to its head on the side it faces.
    const std::string plank = folder + "Thud.png";
    const Vector2 size = b.art.SizeOf(plank, Vector2(2.0f, 0.36f));
    GameObject* thud = b.Object("Thud", boss, Vector3(1.7f, -0.75f, -0.01f));
    b.Sprite(thud, plank);
    b.Box(thud, Vector2(size.x - 0.1f, 0.2f), Vector3(0.0f, size.y / 2.0f - 0.13f, 0.0f));
    b.Audio(thud, folder + "boss01_crash.wav", 0.6f);
    b.Add<Platform>(thud)->delay = 1.0f;
    return boss;
}

namespace {

// The glass around the second boss (also its own prefab, made again as it regrows).
GameObject* BossShield(LevelBuilder& b, GameObject* parent)
{
    GameObject* shield = b.Object("Shield", parent);
    b.Sprite(shield, "Assets/Common/Shield.png", White, true);
    b.SetScale(shield, Vector3(2.1f, 2.1f, 1.0f));
    b.Box(shield, Vector2(1.5f, 1.5f), {}, true);
    b.Audio(shield, "Assets/Book 02/book02_playerTurretHitAnywhere.ogg", 0.8f);
    EnemyShield* glass = b.Add<EnemyShield>(shield);
    glass->shieldMaxHealth = 3;
    glass->shieldHealth = 3;
    glass->maxFrames = 8;
    glass->prefabShieldExplosion = "Assets/Prefabs/Explosion.prefab";
    return shield;
}

// A beam's picture with its firing loop playing (its charge is the boss's own business).
void LitBeam(LevelBuilder& b, GameObject* beam, const std::string& image, bool flip)
{
    SpriteRenderer* sprite = b.Add<SpriteRenderer>(beam);
    sprite->spritePath = image;
    sprite->isFlip[0] = flip;
    if (b.art.Has(image))
        for (const SheetState& state : b.art.Get(image).states)
            if (state.name == "Fire") {
                AnimationState& fire = sprite->animation.AddAnimationState(state.name, state.first, state.last);
                fire.isLoop = true;
                fire.secondsPerFrame = state.secondsPerFrame;
                sprite->animation.playOnAwake = true;
            }
}

} // namespace

GameObject* TimedLaser(LevelBuilder& b, GameObject* parent, const std::string& name, Vector3 at, bool vertical,
                       float length, float delay, float interval, float duration, unsigned damage)
{
    const std::string image = vertical ? "Assets/Book 02/Boss/Laser.png" : "Assets/Book 02/Boss/Wall Laser.png";
    const Vector2 size = b.art.SizeOf(image, vertical ? Vector2(0.6f, 8.0f) : Vector2(8.0f, 0.5f));
    GameObject* beam = b.Object(name, parent, at);
    LitBeam(b, beam, image, !vertical && at.x > 0.0f);
    const float scale = length / (vertical ? size.y : size.x);
    b.SetScale(beam, vertical ? Vector3(1.0f, scale, 1.0f) : Vector3(scale, 1.0f, 1.0f));
    // The box in the picture's own units (the scale stretches it with the picture).
    SpriteCollider* box = b.Box(beam, vertical ? Vector2(0.35f, size.y) : Vector2(size.x, 0.3f), {}, true);
    box->SetEnabled(interval == 0.0f ? false : true);
    LaserHazard* laser = b.Add<LaserHazard>(beam);
    laser->delay = delay;
    laser->interval = interval;
    laser->duration = duration;
    laser->damage = damage;
    return beam;
}

GameObject* Boss02Object(LevelBuilder& b, GameObject* parent)
{
    const std::string folder = "Assets/Book 02/Boss/";
    GameObject* boss = b.Object("Boss02", parent, Boss02Start);
    b.Sprite(boss, folder + "Boss02.png");
    // Its head: the top of the armour, 2.2 above the floor once it has landed (within a
    // jump); every box of the machine is a ghost.
    b.Box(boss, Vector2(2.2f, 0.5f), Vector3(0.0f, 0.73f, 0.0f), true);
    b.Body(boss, Rigidbody::Kinematic, false, 10.0f);
    b.Audio(boss, "", 1.0f);
    Boss02* machine = b.Add<Boss02>(boss);
    const Boss02Layout& at = Boss02Arena;
    machine->leftPositionX = at.left;
    machine->middlePositionX = at.middle;
    machine->rightPositionX = at.right;
    machine->aboveBorderPositionY = at.aboveBorder;
    machine->topPositionY = at.top;
    machine->bottomPositionY = at.bottom;
    machine->belowBorderPositionY = at.belowBorder;

    BossShield(b, boss);
    GameObject* panel = b.Object("Panel", boss, Vector3(0.0f, -0.66f, -0.02f));
    b.Sprite(panel, folder + "Panel.png", White, true);
    panel->SetActive(false);
    // Two turrets under it, half a column's width to each side: from between two columns
    // their lasers come down on both.
    const float half = (at.middle - at.left) / 2.0f;
    GameObject* turrets = b.Object("Turrets", boss);
    GameObject* lasers = b.Object("Lasers", boss);
    b.Audio(lasers, "", 1.0f);
    for (float side : {-1.0f, 1.0f}) {
        GameObject* turret = b.Object("Turret", turrets, Vector3(side * half, -1.2f, -0.01f));
        b.Sprite(turret, folder + "Turret.png");
        turret->SetActive(false);
        // Its beam, from the turret down to the floor from the top height.
        const float length = (at.top - 1.5f) - (at.bottom - 1.3f);
        GameObject* beam = b.Object("Laser", lasers, Vector3(side * half, -1.5f - length / 2.0f, -0.01f));
        b.Sprite(beam, folder + "Laser.png");
        b.SetScale(beam, Vector3(1.0f, length / 8.0f, 1.0f));
        SpriteCollider* box = b.Box(beam, Vector2(0.35f, 8.0f), {}, true);
        box->SetEnabled(false);
        LaserHazard* hurt = b.Add<LaserHazard>(beam);
        hurt->damage = 2;
        beam->SetActive(false);
    }
    // The spikes it crushes with, under its foot plate.
    GameObject* spikes = b.Object("Spikes", boss);
    GameObject* spike = b.Object("Spike", spikes, Vector3(0.0f, -1.55f, -0.01f));
    b.Sprite(spike, folder + "Spikes.png");
    b.SetScale(spike, Vector3(1.8f, 1.0f, 1.0f));
    SpriteCollider* points = b.Box(spike, Vector2(1.1f, 0.5f), {}, true);
    points->SetEnabled(false);
    b.Add<LaserHazard>(spike)->damage = 2;
    spike->SetActive(false);
    return boss;
}

GameObject* InkMonster(LevelBuilder& b, GameObject* parent, Vector3 at)
{
    // The feet stand 0.52 below the frame's centre.
    GameObject* blob = b.Object("Enemy", parent, at);
    b.Sprite(blob, "Assets/Book 01/Enemies/Enemy01.png");
    b.Box(blob, Vector2(0.95f, 0.9f), Vector3(0.0f, -0.07f, 0.0f), true);
    b.Box(blob, Vector2(0.7f, 0.4f), Vector3(0.0f, -0.32f, 0.0f));
    Rigidbody* body = b.Body(blob, Rigidbody::Dynamic, true, 1.0f);
    body->friction = 0.0f;
    b.Audio(blob, "Assets/Common/Enemy Death.wav", 0.8f);
    Enemy01* monster = b.Add<Enemy01>(blob);
    monster->canIdle = true;
    monster->canMove = true;
    monster->leftBoundary = -7.5f;
    monster->rightBoundary = 7.5f;
    return blob;
}

void WritePrefabs(const Art& art)
{
    const std::string folder = "Assets/Prefabs/";

    // The turret the player collects: it floats behind the player's back; its first
    // child shows the charges left (by frame, no animation).
    Write(art, folder + "Player Turret.prefab", [](LevelBuilder& b) {
        GameObject* turret = b.Object("Player Turret");
        b.Sprite(turret, "Assets/Player/Player Turret.png");
        b.Audio(turret, "Assets/Player/PLAYER - Shoot.ogg", 0.6f);
        b.Audio(turret, "Assets/Book 02/book02_playerTurretHitAnywhere.ogg", 0.7f);
        b.Add<PlayerTurret>(turret);
        GameObject* charges = b.Object("Charge Indicator", turret);
        b.Sprite(charges, "Assets/Player/Turret Charge.png", White, true);
        return turret;
    });
    // The player's shot.
    Write(art, folder + "Bullet.prefab", [](LevelBuilder& b) {
        GameObject* bullet = b.Object("Projectile");
        b.Sprite(bullet, "Assets/Player/ForwardProjectile.png");
        b.Body(bullet, Rigidbody::Dynamic, false, 1.0f);
        b.Box(bullet, Vector2(0.3f, 0.16f), {}, true);
        b.Add<PlayerBullet>(bullet);
        return bullet;
    });
    // The enemy turrets' shot.
    Write(art, folder + "TurretProjectile.prefab", [](LevelBuilder& b) {
        GameObject* shot = b.Object("EnemyProjectile");
        b.Sprite(shot, "Assets/Book 02/Props/Turret Projectile.png");
        b.Body(shot, Rigidbody::Kinematic, false, 1.0f);
        b.Box(shot, Vector2(0.22f, 0.22f), {}, true);
        b.Add<TurretProjectile>(shot);
        return shot;
    });
    Write(art, folder + "ProjectileFeedback.prefab", [](LevelBuilder& b) {
        return Splash(b, "ProjectileFeedback", "Assets/Common/Projectile Feedback.png",
                      "Assets/Book 01/Projectile Destroy.wav", 0.5f);
    });
    Write(art, folder + "Explosion.prefab", [](LevelBuilder& b) {
        return Splash(b, "Explosion", "Assets/Common/Explosion.png", "Assets/Common/SFX - Ink Splat 1.wav", 0.6f);
    });

    // What a stomped ink blob leaves on the ground.
    // (it soaks in and removes itself, so that the blobs' group empties when they are gone).
    Write(art, folder + "InkSplatterDual.prefab", [](LevelBuilder& b) {
        return Splash(b, "InkSplatterDual", "Assets/Common/Ink Splatter Dual.png", "Assets/Common/SFX - Ink Splat 1.wav",
                      0.6f);
    });

    // Falling hazards.
    Write(art, folder + "FallingBucket.prefab", [](LevelBuilder& b) {
        return Drop(b, "FallingBucket", "Assets/Book 02/Props/Bucket.png", "Assets/Book 01/Boss/boss01_crash.wav",
                    false);
    });
    Write(art, folder + "Ink Drip.prefab", [](LevelBuilder& b) {
        return Drop(b, "Ink Drip", "Assets/Book 01/Props/Drip.png", "Assets/Common/SFX - Ink Splat 2.wav", false);
    });
    Write(art, folder + "Hot Rivet.prefab", [](LevelBuilder& b) {
        return Drop(b, "Hot Rivet", "Assets/Book 02/Props/Drip.png", "Assets/Common/SFX - Ink Splat 3.wav", false);
    });

    // The first boss, its shot, the monsters its shots leave, the rain of its stun.
    Write(art, folder + "Boss01.prefab", [](LevelBuilder& b) { return Boss01Object(b, nullptr); });
    Write(art, folder + "Projectile.prefab", [](LevelBuilder& b) {
        GameObject* shot = b.Object("EnemyProjectile");
        b.Sprite(shot, "Assets/Book 01/Boss/Boss Projectile.png");
        b.Body(shot, Rigidbody::Kinematic, false, 1.0f);
        b.Box(shot, Vector2(0.45f, 0.35f), Vector3(0.06f, 0.0f, 0.0f), true);
        b.Audio(shot, "Assets/Book 01/Projectile Destroy.wav", 0.7f);
        b.Add<Boss1Projectile>(shot);
        return shot;
    });
    Write(art, folder + "Enemy1.prefab", [](LevelBuilder& b) { return InkMonster(b, nullptr, Vector3()); });
    for (int i = 1; i <= 5; ++i) {
        const std::string name = "FallingSpammable" + std::to_string(i);
        Write(art, folder + name + ".prefab", [&](LevelBuilder& b) {
            const std::string image = "Assets/Book 01/Boss/Spammable" + std::to_string(i) + ".png";
            GameObject* thing = b.Object(name);
            b.Sprite(thing, image);
            b.Box(thing, b.art.SizeOf(image, Vector2(0.6f, 0.6f)) * 0.8f, {}, true);
            b.Body(thing, Rigidbody::Dynamic, true, 1.0f);
            b.Audio(thing, "Assets/Common/SFX - Ink Splat " + std::to_string(1 + i % 3) + ".wav", 0.5f);
            b.Add<FallingSpammables>(thing);
            return thing;
        });
    }
    // The second boss, its regrowing shield and its effects.
    Write(art, folder + "Boss02.prefab", [](LevelBuilder& b) { return Boss02Object(b, nullptr); });
    Write(art, folder + "Shield.prefab", [](LevelBuilder& b) { return BossShield(b, nullptr); });
    Write(art, folder + "SquareShieldRecover.prefab", [](LevelBuilder& b) {
        GameObject* glow = b.Object("SquareShieldRecover");
        b.Sprite(glow, "Assets/Book 02/Boss/Shield Recover.png");
        b.Add<ProjectileFeedback>(glow);
        return glow;
    });
    Write(art, folder + "BossFeedback.prefab", [](LevelBuilder& b) {
        return Splash(b, "BossFeedback", "Assets/Book 02/Boss/Boss Feedback.png",
                      "Assets/Book 02/book02_bulletsCollideEachOther_Laser.wav", 0.7f);
    });
    Write(art, folder + "BossExplosion.prefab", [](LevelBuilder& b) {
        return Splash(b, "BossExplosion", "Assets/Book 02/Boss/Boss Explosion.png",
                      "Assets/Book 02/book02_smallRocketsExplode.ogg", 1.0f);
    });
    Write(art, folder + "Speedlines.prefab", [](LevelBuilder& b) {
        GameObject* lines = b.Object("Speedlines");
        b.Sprite(lines, "Assets/Book 01/Boss/Speedlines.png");
        b.Add<ProjectileFeedback>(lines);
        return lines;
    });
    Write(art, folder + "InkSplatter.prefab", [](LevelBuilder& b) {
        return Splash(b, "InkSplatter", "Assets/Common/Ink Splatter Dual.png", "Assets/Common/SFX - Ink Splat 2.wav",
                      0.6f);
    });
}

} // namespace Content
