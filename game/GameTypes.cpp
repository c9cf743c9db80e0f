/*
 * Registers each of the game's behaviour, manager and data classes with the reflection registry
 * under a name string, so that levels and prefabs naming a type can create it. RegisterGameTypes
 * is a flat sequence of Reflection::RegisterType calls. The headers above are included so that
 * each class is complete at its call. A renamed class needs its string kept in step with the saved
 * level documents that refer to it.
 */
#include "GameTypes.h"

#include "ui/UIManager.h"
#include "camera/CameraController.h"
#include "camera/CameraZone.h"
#include "camera/CameraFollowZone.h"
#include "player/Player.h"
#include "props/Pickup.h"
#include "projectiles/PlayerTurret.h"
#include "projectiles/PlayerBullet.h"
#include "books/Portal.h"
#include "props/Platform.h"
#include "props/PushBox.h"
#include "hazards/KillZone.h"
#include "enemies/EnemyActivator.h"
#include "hazards/FallingProps.h"
#include "hazards/FallingObjects.h"
#include "hazards/FallingSpammables.h"
#include "props/GateSwitch.h"
#include "props/Breakables.h"
#include "props/PanelActivator.h"
#include "props/Activator.h"
#include "props/MovingPlatform.h"
#include "props/PlatformTrigger.h"
#include "projectiles/Turret.h"
#include "projectiles/TurretProjectile.h"
#include "enemies/EnemyShield.h"
#include "hazards/Generator.h"
#include "projectiles/ProjectileFeedback.h"
#include "menus/MainMenu_New.h"
#include "menus/PauseMenu.h"
#include "menus/MenuButtonSystem.h"
#include "cheats/Cheats.h"
#include "dialogs/DialogManager.h"
#include "dialogs/ObjectiveDialogManager.h"
#include "dialogs/CutSceneDialogManager.h"
#include "dialogs/CutScenePanel.h"
#include "dialogs/CutSceneManager.h"
#include "books/Page.h"
#include "books/BookManager.h"
#include "menus/RespawnMenu.h"
#include "menus/EndGameMenu.h"
#include "hazards/LaserHazard.h"
#include "ui/DirectionGuide.h"
#include "ui/ClickParticle.h"
#include "enemies/Enemy01.h"
#include "enemies/Enemy02.h"
#include "bosses/Boss01.h"
#include "bosses/Boss1Projectile.h"
#include "bosses/Boss02.h"
#include "props/BobbingObject.h"

#include "reflection/Reflection.h"

// Each of the 49 calls pairs one class with one distinct name. Nothing in this function checks for
// a name that is already registered.
void RegisterGameTypes()
{
    // The template argument supplies the class and the string is the key a document uses. The two
    // are spelled identically throughout, so a class's key can be read off its name.
    Reflection::RegisterType<UIManager>("UIManager");
    Reflection::RegisterType<CameraController>("CameraController");
    Reflection::RegisterType<CameraZone>("CameraZone");
    Reflection::RegisterType<CameraFollowZone>("CameraFollowZone");
    Reflection::RegisterType<Player>("Player");
    Reflection::RegisterType<Pickup>("Pickup");
    Reflection::RegisterType<PlayerTurret>("PlayerTurret");
    Reflection::RegisterType<PlayerBullet>("PlayerBullet");
    Reflection::RegisterType<Portal>("Portal");
    Reflection::RegisterType<Platform>("Platform");
    Reflection::RegisterType<PushBox>("PushBox");
    Reflection::RegisterType<KillZone>("KillZone");
    Reflection::RegisterType<EnemyActivator>("EnemyActivator");
    Reflection::RegisterType<FallingProps>("FallingProps");
    Reflection::RegisterType<FallingObjects>("FallingObjects");
    Reflection::RegisterType<FallingSpammables>("FallingSpammables");
    Reflection::RegisterType<GateSwitch>("GateSwitch");
    Reflection::RegisterType<Breakables>("Breakables");
    Reflection::RegisterType<PanelActivator>("PanelActivator");
    Reflection::RegisterType<Activator>("Activator");
    Reflection::RegisterType<MovingPlatform>("MovingPlatform");
    Reflection::RegisterType<PlatformTrigger>("PlatformTrigger");
    Reflection::RegisterType<Turret>("Turret");
    Reflection::RegisterType<TurretProjectile>("TurretProjectile");
    Reflection::RegisterType<EnemyShield>("EnemyShield");
    Reflection::RegisterType<Generator>("Generator");
    Reflection::RegisterType<ProjectileFeedback>("ProjectileFeedback");
    // The key keeps the _New suffix of the class name, so a document that stores this menu must
    // name it exactly "MainMenu_New".
    Reflection::RegisterType<MainMenu_New>("MainMenu_New");
    Reflection::RegisterType<PauseMenu>("PauseMenu");
    Reflection::RegisterType<MenuButtonSystem>("MenuButtonSystem");
    Reflection::RegisterType<Cheats>("Cheats");
    Reflection::RegisterType<DialogManager>("DialogManager");
    Reflection::RegisterType<ObjectiveDialogManager>("ObjectiveDialogManager");
    Reflection::RegisterType<CutSceneDialogManager>("CutSceneDialogManager");
    Reflection::RegisterType<CutScenePanel>("CutScenePanel");
    Reflection::RegisterType<CutSceneManager>("CutSceneManager");
    // Page is registered here too. In BookManager it appears as the element type of the reflected
    // "Page List" vector rather than as a component on an object.
    Reflection::RegisterType<Page>("Page");
    Reflection::RegisterType<BookManager>("BookManager");
    Reflection::RegisterType<RespawnMenu>("RespawnMenu");
    Reflection::RegisterType<EndGameMenu>("EndGameMenu");
    Reflection::RegisterType<LaserHazard>("LaserHazard");
    Reflection::RegisterType<DirectionGuide>("DirectionGuide");
    Reflection::RegisterType<ClickParticle>("ClickParticle");
    Reflection::RegisterType<Enemy01>("Enemy01");
    Reflection::RegisterType<Enemy02>("Enemy02");
    Reflection::RegisterType<Boss01>("Boss01");
    // Boss1Projectile and Boss01 are spelled differently. Each key is taken verbatim from its
    // class name, so neither can be renamed to match the other without changing the documents that
    // name it.
    Reflection::RegisterType<Boss1Projectile>("Boss1Projectile");
    Reflection::RegisterType<Boss02>("Boss02");
    Reflection::RegisterType<BobbingObject>("BobbingObject");
}
