/*
 * Checks the debug keys handled by a Cheats component in a level with a camera, HUD, ground,
 * player and a player turret with a charge display. Each test taps a function key and reads the
 * effects on the player, the ink count, the turret, the camera or the game state. F1 toggles god
 * mode, F4 refills health, ink and charges, F6 toggles free flight and F5 restarts the level. F6
 * is expected to do nothing while the player is inactive.
 */
#include "GameFixture.h"

#include "cheats/Cheats.h"
#include "common/GameCommon.h"
#include "graphics/SpriteRenderer.h"
#include "menus/PauseMenu.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "player/Player.h"
#include "projectiles/PlayerTurret.h"
#include "ui/UIManager.h"

namespace GameTesting {
namespace {

class CheatsTest : public GameTest {
protected:
    void LoadCheats()
    {
        Load([](Content::LevelBuilder& b) {
            b.Add<Cheats>(b.Object("Game Logic"));
            Scenes::Camera(b);
            Scenes::Hud(b);
            Scenes::Ground(b, -20.0f, 20.0f, -1.0f);
            Scenes::Player(b, Vector3(0.0f, -0.45f, 0.0f));
            GameObject* turret = b.Object("Player Turret");
            b.Add<PlayerTurret>(turret);
            // The Charges sprite shows the turret's charge count as an animation frame.
            b.Sprite(b.Object("Charges", turret), GameTest::Sheet, 0xFFFFFFFFu, true);
        });
        player = Get<Player>("Player");
        // Twenty frames let the player settle on the ground and the turret add its free charge
        // before any key is tapped.
        Step(20);
    }
    Player* player = nullptr;
};

TEST_F(CheatsTest, F1TogglesGodModeAndItsMarker)
{
    LoadCheats();
    Tap(Input::F1);
    EXPECT_TRUE(player->godMode);
    EXPECT_TRUE(Find("GodMode")->GetIsActive());
    // With god mode on the damage is ignored and health stays at the full 10.
    player->ChangeHealth(-5);
    EXPECT_EQ(player->health, 10);
    Tap(Input::F1);
    EXPECT_FALSE(player->godMode);
    EXPECT_FALSE(Find("GodMode")->GetIsActive());
}

TEST_F(CheatsTest, F4RefillsHealthInkAndCharges)
{
    LoadCheats();
    player->ChangeHealth(-6);
    Get<UIManager>("Canvas")->AddInk(-5);
    PlayerTurret* turret = Get<PlayerTurret>("Player Turret");
    turret->AddCharges(-7); // full: the first frame added the free charge
    EXPECT_EQ(turret->charges, 0.0f);
    // With no charges left the display shows frame 7; after a refill to 7 it shows frame 0.
    EXPECT_EQ(Find("Charges")->GetComponent<SpriteRenderer>()->animation.GetIndex(), 7u);
    Tap(Input::F4);
    EXPECT_EQ(player->health, 10);
    EXPECT_EQ(Get<UIManager>("Canvas")->ink, 7);
    EXPECT_EQ(turret->charges, 7.0f);
    EXPECT_EQ(Find("Charges")->GetComponent<SpriteRenderer>()->animation.GetIndex(), 0u);
}

TEST_F(CheatsTest, F6FliesThroughWallsWithTheCameraAndLandsAgain)
{
    LoadCheats();
    Tap(Input::F6);
    // Free flight takes control away and turns off the rigidbody and collider so the player passes
    // through walls.
    EXPECT_FALSE(player->canControl);
    EXPECT_FALSE(player->GetGameObject()->rigidbody->GetIsEnabled());
    EXPECT_FALSE(player->collider->GetIsEnabled());
    Press(Input::Down);
    Step(30);
    Release(Input::Down);
    const Vector3 at = Game::WorldPosition(player->GetGameObject());
    EXPECT_LT(at.y, -2.5f); // through the floor
    Step();
    // The camera follows the flying player one frame later, pulled back to z -20.
    EXPECT_EQ(Game::WorldPosition(Find("Main Camera")), Vector3(at.x, at.y, -20.0f));
    // The player is drawn translucent while flying and fully opaque after landing.
    EXPECT_EQ(player->spriteRenderer->color.a, 120);
    Tap(Input::F6);
    EXPECT_TRUE(player->canControl);
    EXPECT_TRUE(player->collider->GetIsEnabled());
    EXPECT_TRUE(player->GetGameObject()->rigidbody->GetIsEnabled());
    EXPECT_EQ(player->spriteRenderer->color.a, 255);
}

TEST_F(CheatsTest, F6DoesNothingWhileThePlayerIsOutOfPlay)
{
    // On a picture page (or during a turn) the player is hidden: free flight would take
    // the camera off the page to where the player waits.
    LoadCheats();
    const Vector3 camera = Game::WorldPosition(Find("Main Camera"));
    player->GetGameObject()->SetActive(false);
    Tap(Input::F6);
    Step(5);
    // Control still on shows that F6 never started free flight.
    EXPECT_TRUE(player->canControl);
    EXPECT_EQ(Game::WorldPosition(Find("Main Camera")), camera);
    EXPECT_TRUE(player->GetGameObject()->rigidbody->GetIsEnabled());
}

TEST_F(CheatsTest, F5RestartsTheLevel)
{
    LoadCheats();
    player->ChangeHealth(-4);
    Tap(Input::F5);
    // Two frames let the reload finish; the player is fetched again because the level has been
    // rebuilt.
    Step(2);
    ASSERT_EQ(SystemEngine::gameState, Running);
    EXPECT_EQ(Get<Player>("Player")->health, 10);
}

} // namespace
} // namespace GameTesting
