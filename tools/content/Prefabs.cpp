// The prefabs the game spawns at run time: the player's turret and its shots, the enemy
// turrets' shots, the splashes and explosions, and the falling hazards that droppers and
// panels hang. Each is one object tree written with the engine's serialiser.
#include "Prefabs.h"

#include "audio/AudioSource.h"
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
}

} // namespace Content
