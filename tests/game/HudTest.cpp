#include "GameFixture.h"

#include "common/GameCommon.h"
#include "graphics/Text.h"
#include "menus/PauseMenu.h"
#include "player/Player.h"
#include "scene/Transform.h"
#include "ui/UIManager.h"
#include "core/Random.h"

#include <cstdlib>

namespace GameTesting {
namespace {

class HudTest : public GameTest {
protected:
    void LoadHud()
    {
        Load([](Content::LevelBuilder& b) {
            Scenes::Camera(b);
            Scenes::Hud(b);
            Scenes::Ground(b, -20.0f, 20.0f, -1.0f);
            Scenes::Player(b, Vector3(0.0f, -0.45f, 0.0f));
        });
        ui = Get<UIManager>("Canvas");
        ASSERT_NE(ui, nullptr);
        Step(70); // the start animations (health and ink filling up) are over
    }
    UIManager* ui = nullptr;
};

TEST_F(HudTest, HealthBarOverlayGrowsWhileTheBarShakesAndReturns)
{
    LoadHud();
    GameObject* hp = Find("HP");
    GameObject* overlay = Find("HP Damaged");
    const Vector3 home = Game::WorldPosition(hp);
    EXPECT_NEAR(overlay->transform->GetLocalScale().x, 0.0f, 0.0011f); // full health: empty overlay
    ui->UpdateHealth(10, 7);
    Step(10);
    EXPECT_GT(overlay->transform->GetLocalScale().x, 0.01f);
    EXPECT_LT(overlay->transform->GetLocalScale().x, 0.29f);
    Step(45); // 51 steps of 0.01 s, one per frame
    EXPECT_NEAR(overlay->transform->GetLocalScale().x, 0.3f, 1e-4f);
    EXPECT_NEAR(overlay->transform->GetLocalPosition().x, 1.538f - 300.0f * 0.00138f, 1e-4f);
    EXPECT_EQ(Game::WorldPosition(hp), home);
}

TEST_F(HudTest, BarShakeLeavesTheGamesRandomSequenceAlone)
{
    // The animation runs as a task beside the frames: a draw of its own from the random sequence would
    // interleave with the frame's draws differently from run to run, and a replayed game
    // would part from its recording.
    LoadHud();
    Random::Seed(7);
    const int expected = Random::Next();
    Random::Seed(7);
    ui->UpdateHealth(10, 7);
    Step(60);
    EXPECT_NEAR(Find("HP Damaged")->transform->GetLocalScale().x, 0.3f, 1e-4f);
    EXPECT_EQ(Random::Next(), expected);
}

TEST_F(HudTest, EqualValuesAndAnEmptyMaximumAnimateNothing)
{
    LoadHud();
    const std::size_t before = SystemEngine::system->TaskCount();
    ui->UpdateHealth(10, 10);
    ui->UpdateBar(1, 2, 0, Find("HP Damaged"), 1.0f, 0.001f);
    EXPECT_EQ(SystemEngine::system->TaskCount(), before);
}

TEST_F(HudTest, InkIsCappedAndTheFullMarkHidesBelowTheTop)
{
    LoadHud();
    EXPECT_EQ(ui->ink, 7);
    ui->AddInk(100);
    EXPECT_EQ(ui->ink, 7);
    EXPECT_TRUE(Find("Ink Full")->GetIsActive());
    ui->AddInk(-2);
    EXPECT_EQ(ui->ink, 5);
    EXPECT_FALSE(Find("Ink Full")->GetIsActive());
}

TEST_F(HudTest, TimedHintFallsBackToTheStandingHint)
{
    LoadHud();
    Text* text = Find("Instructions")->FindInChildren("Text", false)->GetComponent<Text>();
    ui->ShowInstruction("standing", 0.0f);
    ui->ShowInstruction("brief", 1.0f);
    EXPECT_EQ(text->text, "brief");
    Step(50);
    EXPECT_EQ(text->text, "brief");
    Step(20);
    EXPECT_EQ(text->text, "standing");
    EXPECT_TRUE(Find("Instructions")->GetIsActive());
    // The pop-up settles at its normal size.
    Step(30);
    EXPECT_EQ(Find("Instructions")->transform->GetWorldScale(), Vector3(1.0f, 1.0f, 1.0f));
    // An empty hint hides the panel but keeps the standing one.
    ui->ShowInstruction("", 0.0f);
    EXPECT_FALSE(Find("Instructions")->GetIsActive());
    EXPECT_EQ(ui->standingInstruction, "standing");
}

TEST_F(HudTest, EscapeOpensAndClosesThePauseMenuButNotDuringItsFade)
{
    LoadHud();
    GameObject* pause = Find("Pause Menu");
    Tap(Input::Escape);
    EXPECT_TRUE(pause->GetIsActive());
    EXPECT_EQ(Time::GetTime().timeScale, 0.0f);
    // Mid-fade Escape is ignored.
    Step(5);
    Tap(Input::Escape);
    EXPECT_TRUE(pause->GetIsActive());
    Step(40);
    EXPECT_FALSE(pause->GetComponent<PauseMenu>()->transitioning);
    Tap(Input::Escape);
    EXPECT_EQ(Time::GetTime().timeScale, 1.0f);
    ASSERT_TRUE(StepUntil([&] { return !pause->GetIsActive(); }, 60));
    // Not while the respawn menu shows.
    Find("Respawn Menu")->SetActive(true);
    Tap(Input::Escape);
    EXPECT_FALSE(pause->GetIsActive());
}

TEST_F(HudTest, CinematicBarsSlideInAndGiveControlBackOnceOut)
{
    LoadHud();
    Player* player = Get<Player>("Player");
    Transform* bars = Find("CinematicEffect")->transform;
    ui->hpWasActive = true;
    ui->instructionsWasActive = false;
    Find("HP")->SetActive(false);
    player->canControl = false;
    ui->dialogMode = true;
    ASSERT_TRUE(StepUntil([&] { return ui->cinematicShown; }, 60));
    EXPECT_EQ(bars->GetLocalScale().x, 1.0f);
    ui->dialogMode = false;
    Step(10);
    EXPECT_FALSE(player->canControl);
    ASSERT_TRUE(StepUntil([&] { return !ui->cinematicShown; }, 60));
    EXPECT_EQ(bars->GetLocalScale().x, 1.5f);
    EXPECT_TRUE(player->canControl);
    EXPECT_TRUE(Find("HP")->GetIsActive());
}

} // namespace
} // namespace GameTesting
