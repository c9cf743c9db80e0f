/*
 * Checks the game's registrations in the reflection type table. Each of the 49 listed classes must
 * be present, the bases Enemy and Dialog must be absent, and registering again must keep the first
 * entry. Each class must also make and free an instance, and a level holding one component of each
 * must write the same text after loading. A last test checks that documents use the stored field
 * names and that object references written into a level resolve to the loaded objects.
 */
#include "GameFixture.h"

#include "GameTypes.h"
#include "books/BookManager.h"
#include "enemies/EnemyActivator.h"
#include "reflection/Serialiser.h"
#include "scene/Level.h"
#include "scene/LevelManager.h"
#include "support/TestSupport.h"

#include <set>

namespace GameTesting {
namespace {

// These are the names the type table is keyed by. The first test pins their count.
const char* const GameClasses[] = {"UIManager",
                                   "CameraController",
                                   "CameraZone",
                                   "CameraFollowZone",
                                   "Player",
                                   "Pickup",
                                   "PlayerTurret",
                                   "PlayerBullet",
                                   "Portal",
                                   "Platform",
                                   "PushBox",
                                   "KillZone",
                                   "EnemyActivator",
                                   "FallingProps",
                                   "FallingObjects",
                                   "FallingSpammables",
                                   "GateSwitch",
                                   "Breakables",
                                   "PanelActivator",
                                   "Activator",
                                   "MovingPlatform",
                                   "PlatformTrigger",
                                   "Turret",
                                   "TurretProjectile",
                                   "EnemyShield",
                                   "Generator",
                                   "ProjectileFeedback",
                                   "MainMenu_New",
                                   "PauseMenu",
                                   "MenuButtonSystem",
                                   "Cheats",
                                   "DialogManager",
                                   "ObjectiveDialogManager",
                                   "CutSceneDialogManager",
                                   "CutScenePanel",
                                   "CutSceneManager",
                                   "Page",
                                   "BookManager",
                                   "RespawnMenu",
                                   "EndGameMenu",
                                   "LaserHazard",
                                   "DirectionGuide",
                                   "ClickParticle",
                                   "Enemy01",
                                   "Enemy02",
                                   "Boss01",
                                   "Boss1Projectile",
                                   "Boss02",
                                   "BobbingObject"};

using RegistrationTest = GameTest;

TEST_F(RegistrationTest, EveryGameClassIsRegisteredAndTheBasesAreNot)
{
    // Pins the list length, so a name added or removed without changing this count fails here.
    EXPECT_EQ(std::size(GameClasses), 49u);
    // The table holds a name at most once, so the count is 0 or 1. The streamed name shows which
    // class is missing.
    for (const char* name : GameClasses) EXPECT_EQ(Reflection::typeTable.count(name), 1u) << name;
    EXPECT_EQ(Reflection::typeTable.count("Enemy"), 0u);
    EXPECT_EQ(Reflection::typeTable.count("Dialog"), 0u);
    // Registering again keeps the first registration.
    const Reflection::Type* before = &Reflection::typeTable.at("Player");
    // The address taken before this second registration must stay the same, which shows the entry
    // was not replaced.
    RegisterGameTypes();
    EXPECT_EQ(&Reflection::typeTable.at("Player"), before);
}

TEST_F(RegistrationTest, EveryClassWritesWhatItReadsBack)
{
    for (const char* name : GameClasses) {
        // The type's value gives a way to make and free a bare instance; every listed class must
        // make one.
        Reflection::Type::Value* kind = Reflection::typeTable.at(name).GetValue();
        void* made = kind->New();
        ASSERT_NE(made, nullptr) << name;
        kind->Delete(made);
    }
    // A level that holds one of each component, written, read and written again.
    Write("Assets/Levels/All.lumora", [](Content::LevelBuilder& b) {
        GameObject* holder = b.Object("Holder");
        for (const char* name : GameClasses) {
            const std::string type = name;
            // Page and CutScenePanel are not added as components. Page appears instead as a value
            // in BookManager's page list in the last test.
            if (type == "Page" || type == "CutScenePanel") continue;
            GameObject* object = b.Object(type, holder);
            b.AddByName(object, type);
        }
    });
    // This is the text the builder wrote, taken before any load touches the file.
    const std::string first = TestSupport::ReadFile("Assets/Levels/All.lumora");
    LevelManager::LoadLevel("Assets/Levels/All.lumora");
    // One update runs before the game state is checked.
    SystemEngine::system->Update();
    ASSERT_EQ(SystemEngine::gameState, Running);
    Serialisation::Serialiser writer;
    // The level is written under the same root element as the file, so the two texts can be
    // compared whole.
    writer.Element("Serialiser", SystemEngine::system->loadedLevels.front());
    EXPECT_EQ(writer.GetText(), first);
    // Classes that write nothing have no "IsEnabled" of their own.
    for (const char* silent : {"PlayerTurret", "PlayerBullet", "PushBox", "Boss1Projectile"}) {
        // Each of these classes must appear as an item whose opening tag is followed only by a
        // newline and its closing tag.
        const std::size_t at = first.find(std::string("<Item type=\"") + silent + "\">");
        ASSERT_NE(at, std::string::npos) << silent;
        const std::string empty = std::string("<Item type=\"") + silent + "\">\n</Item>";
        EXPECT_EQ(first.compare(at, empty.size(), empty), 0) << silent;
    }
}

TEST_F(RegistrationTest, DocumentKeysAreTheStoredNames)
{
    Write("Assets/Levels/Keys.lumora", [](Content::LevelBuilder& b) {
        GameObject* enemy = b.Object("Enemy");
        GameObject* activator = b.Object("Activator");
        // The same enemy is listed twice, and both references must come back after loading.
        b.Add<EnemyActivator>(activator)->enemies = {enemy, enemy};
        GameObject* logic = b.Object("Game Logic");
        BookManager* book = b.Add<BookManager>(logic);
        Page page;
        page.page = enemy;
        page.audioPath = "Assets/x.ogg";
        book->pages.push_back(page);
    });
    const std::string text = TestSupport::ReadFile("Assets/Levels/Keys.lumora");
    EXPECT_NE(text.find("<Enemies>"), std::string::npos);
    // The key is the stored name "Enemies", never the longer label.
    EXPECT_EQ(text.find("Enemies to activate"), std::string::npos);
    // Stored names with spaces and dots appear as they are in the element names.
    for (const char* key : {"<Page List>", "<Item type=\"Page\">", "<Player L.Pos type=\"Vector3\">",
                            "<Camera W.Pos type=\"Vector3\">", "<Audio Path type=\"std::string\">Assets/x.ogg"})
        EXPECT_NE(text.find(key), std::string::npos) << key;
    LevelManager::LoadLevel("Assets/Levels/Keys.lumora");
    SystemEngine::system->Update();
    EnemyActivator* activator = Get<EnemyActivator>("Activator");
    ASSERT_NE(activator, nullptr);
    ASSERT_EQ(activator->enemies.size(), 2u);
    // A reference written into the file must resolve to the object found by name after loading.
    EXPECT_EQ(activator->enemies.front(), Find("Enemy"));
    EXPECT_EQ(Get<BookManager>("Game Logic")->pages.at(0).page, Find("Enemy"));
}

} // namespace
} // namespace GameTesting
