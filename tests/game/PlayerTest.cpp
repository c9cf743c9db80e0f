#include "GameFixture.h"

#include "common/GameCommon.h"
#include "graphics/SpriteRenderer.h"
#include "menus/RespawnMenu.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "player/Player.h"
#include "props/Platform.h"
#include "scene/Transform.h"

#include <cmath>

namespace GameTesting {
namespace {

class PlayerTest : public GameTest {
protected:
    // The player standing on a long floor, with the HUD and menus.
    void LoadPlayground()
    {
        Load([](Content::LevelBuilder& b) {
            Scenes::Camera(b);
            Scenes::Hud(b);
            Scenes::Ground(b, -20.0f, 20.0f, -1.0f);
            Scenes::Player(b, Vector3(0.0f, -0.45f, 0.0f));
        });
        player = Get<Player>("Player");
        ASSERT_NE(player, nullptr);
        Step(30); // settles on the floor
    }
    Rigidbody& Body() { return *player->rigidbody; }
    Player* player = nullptr;
};

TEST_F(PlayerTest, StartFillsHealthAndLandsOnTheFloor)
{
    LoadPlayground();
    EXPECT_EQ(player->health, 10);
    EXPECT_TRUE(player->grounded);
    EXPECT_NEAR(Game::WorldPosition(player->GetGameObject()).y, -0.5f, 0.05f);
    EXPECT_TRUE(Game::IsState(player->spriteRenderer, "Idle"));
}

TEST_F(PlayerTest, ChangeHealthCapsFloorsAndRespectsGodMode)
{
    LoadPlayground();
    struct Case {
        int start, delta;
        bool god;
        int expected;
        bool dying;
    };
    const Case cases[] = {
        {4, 100, false, 10, false}, {4, 100, true, 4, false}, {5, -4, false, 1, false},
        {1, -1, false, 0, true},    {3, -5, false, 0, true},  {3, -5, true, 3, false},
    };
    for (const Case& c : cases) {
        player->health = c.start;
        player->dying = false;
        player->godMode = c.god;
        player->ChangeHealth(c.delta);
        EXPECT_EQ(player->health, c.expected) << c.start << " + " << c.delta << (c.god ? " in god mode" : "");
        EXPECT_EQ(player->dying, c.dying) << c.start << " + " << c.delta;
    }
}

TEST_F(PlayerTest, HitsWithinTheInvulnerableTimeAreIgnored)
{
    LoadPlayground();
    player->TakeHit(1.0f, 1.0f, 2, Vector3(1.0f, 0.0f, 0.0f));
    GameObject* effect = player->GetGameObject()->FindInChildren("HitEffect", false);
    EXPECT_TRUE(effect->GetIsActive());
    EXPECT_EQ(player->health, 8);
    Step(1);
    // The knockback pushed right and up: Δv = force / 60 for a body of mass 1.
    EXPECT_GT(Body().velocity.x, 1.5f);
    EXPECT_GT(Body().velocity.y, 1.5f);
    const Vector3 before = Body().velocity;
    player->TakeHit(1.0f, 1.0f, 2, Vector3(-1.0f, 0.0f, 0.0f));
    EXPECT_EQ(player->health, 8);
    EXPECT_EQ(Body().velocity.x, before.x);

    // After the invulnerable second the blinking has ended and a hit counts again.
    Step(70);
    EXPECT_FALSE(player->invulnerable);
    EXPECT_FALSE(effect->GetIsActive());
    EXPECT_EQ(player->spriteRenderer->color.a, 255);
    player->TakeHit(1.0f, 1.0f, 2, Vector3(-1.0f, 0.0f, 0.0f));
    EXPECT_EQ(player->health, 6);
}

TEST_F(PlayerTest, DeathOpensTheRespawnMenuWithTheEarnedHealth)
{
    LoadPlayground();
    player->health = 3;
    player->TakeHit(0.0f, 0.0f, 5, Vector3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(player->health, 0);
    EXPECT_TRUE(Game::IsState(player->spriteRenderer, "Die"));
    GameObject* menu = Find("Respawn Menu");
    ASSERT_TRUE(StepUntil([&] { return menu->GetIsActive(); }, 240));
    EXPECT_GE(player->spriteRenderer->animation.GetIndex(), Player::DeathFrame);
    EXPECT_EQ(player->deathCount, 1u);
    // min(10, truncate(10 + 2.5 + 0.5 x 1)) = 10
    EXPECT_EQ(menu->GetComponent<RespawnMenu>()->respawnAmount, 10.0f);
    EXPECT_FALSE(player->GetGameObject()->GetIsActive());
    // The death is not started again while the menu shows.
    Step(120);
    EXPECT_EQ(player->deathCount, 1u);
}

TEST_F(PlayerTest, LeftWinsOverRightAndReleasingStopsAtOnce)
{
    LoadPlayground();
    Press(Input::Left);
    Press(Input::Right);
    Step(30);
    EXPECT_LT(Body().velocity.x, 0.0f);
    EXPECT_FALSE(player->facingRight);
    EXPECT_TRUE(player->spriteRenderer->isFlip[0]);
    EXPECT_TRUE(Game::IsState(player->spriteRenderer, "Walk"));
    Release(Input::Left);
    Release(Input::Right);
    // Faster than the cap with no input: the speed drops to 0 in one frame.
    Body().velocity.x = -5.0f;
    Step(1);
    EXPECT_EQ(Body().velocity.x, 0.0f);
}

TEST_F(PlayerTest, AJumpRisesAsLongAsSpaceIsHeldAndLandsAgain)
{
    // Space held for `frames` frames from the take-off: the longer the hold, the higher
    // the jump, up to the whole jump (Δv = 430 / 60 ≈ 7.2 units/s under gravity 9.81:
    // about 2.6 units up, its top after about 44 frames). A tap still leaves the ground.
    const struct {
        int frames;
        float low, high; // the height reached
    } cases[] = {{1, 0.7f, 1.2f}, {12, 1.6f, 2.1f}, {40, 2.4f, 2.8f}, {80, 2.4f, 2.8f}};
    float previous = 0.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames);
        LoadPlayground();
        Step(10);
        const float y0 = Game::WorldPosition(player->GetGameObject()).y;
        Press(Input::Space);
        float highest = y0;
        int top = 0;
        for (int i = 0; i < 150; ++i) {
            if (i == c.frames) Release(Input::Space);
            Step();
            if (i == 0) {
                EXPECT_FALSE(player->grounded);
            }
            const float y = Game::WorldPosition(player->GetGameObject()).y;
            if (y > highest) {
                highest = y;
                top = i;
            }
        }
        EXPECT_GE(highest - y0, c.low);
        EXPECT_LE(highest - y0, c.high);
        EXPECT_GE(highest - y0, previous - 0.01f) << "a longer hold jumped lower";
        previous = highest - y0;
        if (c.frames >= 40) {
            EXPECT_NEAR(top, 43, 3) << "the whole jump's top";
        }
        EXPECT_TRUE(player->grounded);
    }
}

TEST_F(PlayerTest, StandingStillFiveSecondsPlaysTheSecondIdleOnce)
{
    LoadPlayground();
    ASSERT_TRUE(StepUntil([&] { return Game::IsState(player->spriteRenderer, "Idle 2"); }, 6 * 60));
    EXPECT_GE(player->idleTime, 5.0f);
    ASSERT_TRUE(StepUntil([&] { return Game::IsState(player->spriteRenderer, "Idle"); }, 3 * 60));
    EXPECT_LT(player->idleTime, 0.1f);
}

TEST_F(PlayerTest, DownAndSpaceDropsThroughAPlatformWithTwoColliders)
{
    Load([](Content::LevelBuilder& b) {
        Scenes::Camera(b);
        Scenes::Hud(b);
        Scenes::Ground(b, -20.0f, 20.0f, -3.0f);
        GameObject* ledge = b.Object("Drop-through Platform", nullptr, Vector3(0.0f, -1.1f, 0.0f));
        b.Box(ledge, Vector2(6.0f, 0.2f));
        b.Box(ledge, Vector2(6.0f, 0.6f), Vector3(0.0f, -0.4f, 0.0f), true);
        b.Add<Platform>(ledge);
        Scenes::Player(b, Vector3(0.0f, -0.45f, 0.0f));
    });
    player = Get<Player>("Player");
    Step(30);
    ASSERT_TRUE(player->grounded);
    const float top = Game::WorldPosition(player->GetGameObject()).y;
    Press(Input::Down);
    Step(1);
    Tap(Input::Space);
    Release(Input::Down);
    Step(60);
    // Through the ledge onto the floor below, and the ledge is solid again behind it.
    EXPECT_LT(Game::WorldPosition(player->GetGameObject()).y, top - 1.5f);
    EXPECT_FALSE(Find("Drop-through Platform")->colliders.front()->isGhost);
}

TEST_F(PlayerTest, LeavingALongerPlatformNameKeepsGrounded)
{
    Load([](Content::LevelBuilder& b) {
        Scenes::Camera(b);
        Scenes::Hud(b);
        Scenes::Ground(b, -1.0f, 1.0f, -1.0f, nullptr, "Stone Platform");
        Scenes::Player(b, Vector3(0.0f, -0.45f, 0.0f));
    });
    player = Get<Player>("Player");
    Step(30);
    ASSERT_TRUE(player->grounded);
    // Walk off the edge: only an object named exactly "Platform" ungrounds on exit.
    Press(Input::Right);
    ASSERT_TRUE(StepUntil([&] { return Game::WorldPosition(player->GetGameObject()).y < -2.0f; }, 240));
    EXPECT_TRUE(player->grounded);
}

} // namespace
} // namespace GameTesting
