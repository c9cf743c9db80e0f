/*
 * Checks how the camera controller moves, shakes and reacts to camera zones by building small
 * levels through the GameTest fixture, stepping frames on its virtual clock and reading the
 * camera's world position and move mode. Most tests load a level holding only the camera, which
 * rests at (0, 0, -10). The zone and guide tests add a HUD, ground and player, then drive the
 * player with simulated input. A move asked from a task must wait for the next main-thread frame,
 * and its warning is logged once per camera.
 */
#include "GameFixture.h"

#include "camera/CameraController.h"
#include "camera/CameraZone.h"
#include "common/GameCommon.h"
#include "core/Debug.h"
#include "core/SystemEngine.h"
#include "graphics/Text.h"
#include "player/Player.h"
#include "scene/Transform.h"
#include "ui/DirectionGuide.h"

#include <atomic>
#include <cmath>

namespace GameTesting {
namespace {

class CameraTest : public GameTest {
protected:
    // Builds a level holding only the camera, keeps its controller and steps once so later moves
    // start from a known frame time.
    void LoadCamera()
    {
        Load([](Content::LevelBuilder& b) { Scenes::Camera(b); });
        camera = Get<CameraController>("Main Camera");
        ASSERT_NE(camera, nullptr);
        Step(1); // the frame time is known from here on
    }
    // World position of the camera's object, the value each check compares.
    Vector3 At() const { return Game::WorldPosition(camera->GetGameObject()); }
    CameraController* camera = nullptr;
};

TEST_F(CameraTest, LerpFactorIsClamped)
{
    LoadCamera();
    struct Case {
        float factor;
        float expectedFactor;
        bool arrivesNextFrame;
    };
    // Factors above 1 clamp to 1 and land on the target in one frame, negative ones clamp to 0 and
    // do not move, and 0.5 moves only part of the way.
    for (const Case& c : {Case{1.5f, 1.0f, true}, Case{-0.2f, 0.0f, false}, Case{0.5f, 0.5f, false}}) {
        camera->MoveLerp(c.factor, Vector3(4.0f, 2.0f, -10.0f));
        EXPECT_EQ(camera->lerpFactor, c.expectedFactor);
        Step(1);
        EXPECT_EQ(At() == Vector3(4.0f, 2.0f, -10.0f), c.arrivesNextFrame) << c.factor;
        EXPECT_EQ(camera->GetMoveMode(), CameraController::LerpMode) << c.factor;
        // Put the camera back at its rest point and stop it, so each case starts from the same
        // place and mode.
        Game::SetWorldPosition(camera->GetGameObject(), Vector3(0.0f, 0.0f, -10.0f));
        camera->SetMoveMode(CameraController::None);
    }
}

TEST_F(CameraTest, LinearMoveArrivesInItsDurationAndStops)
{
    LoadCamera();
    camera->MoveLinear(0.5f, Vector3(6.0f, 0.0f, -10.0f));
    // The test expects 15 frames to be about half of the 0.5 s move, so x should be near half of
    // 6.
    Step(15);
    EXPECT_NEAR(At().x, 3.0f, 0.25f);
    // 35 frames in all is well past the duration: the move must end exactly on its target and drop
    // back to None.
    Step(20);
    EXPECT_EQ(At(), Vector3(6.0f, 0.0f, -10.0f));
    EXPECT_EQ(camera->GetMoveMode(), CameraController::None);
    // Shorter than a frame: one step, not a division by zero.
    camera->MoveLinear(0.001f, Vector3(0.0f, 1.0f, -10.0f));
    Step(3);
    EXPECT_EQ(At(), Vector3(0.0f, 1.0f, -10.0f));
}

TEST_F(CameraTest, LinearMoveEndsOnItsTargetOnceItsStepsAreTakenAndTheWalkInGoesOn)
{
    // So far off that the rounding of its steps keeps the move from coming within 0.001.
    const Vector3 far(1.0e6f, 0.0f, -10.0f);
    Load([](Content::LevelBuilder& b) {
        Scenes::Camera(b);
        Scenes::Hud(b);
        Scenes::Ground(b, -20.0f, 20.0f, -1.0f);
        Scenes::Player(b, Vector3(0.0f, -0.45f, 0.0f));
    });
    camera = Get<CameraController>("Main Camera");
    Player* hero = Get<Player>("Player");
    Step(1);
    camera->MoveLinear(1.0f, far);
    hero->MoveIntoFrame(camera);
    int frames = 0;
    // The 200-frame cap turns a move that never ends into a failure instead of a hang; 62 frames
    // allows a one-second move a small margin.
    while (camera->GetMoveMode() != CameraController::None && frames < 200) {
        Step();
        ++frames;
    }
    EXPECT_LE(frames, 62);
    EXPECT_EQ(At(), far);
    EXPECT_EQ(camera->GetMoveMode(), CameraController::None);
    // The player's walk into frame must still finish and give control back after the camera stops.
    EXPECT_TRUE(StepUntil([&] { return hero->canControl.load(); }, 120));
}

TEST_F(CameraTest, MoveAskedFromATaskIsMadeOnTheMainThread)
{
    LoadCamera();
    const std::size_t mark = Debug::GetRecordCount();
    const Vector3 target(6.0f, 0.0f, -10.0f);
    // Starts at -1 so a task that never ran cannot pass as None.
    std::atomic<int> seen{-1};
    // (The task runs to its end before StartTask returns: the clock is virtual.)
    SystemEngine::system->StartTask("Test::MoveCamera", [this, target, &seen]() {
        camera->MoveLinear(0.5f, target);
        seen = camera->GetMoveMode();
    });
    // Inside the task the move is only queued, so neither the task nor the test sees a mode change
    // yet.
    EXPECT_EQ(seen.load(), CameraController::None);
    EXPECT_EQ(camera->GetMoveMode(), CameraController::None);
    Step(1);
    // The queued move starts on the next main-thread frame.
    EXPECT_EQ(camera->GetMoveMode(), CameraController::Linear);
    Step(40);
    EXPECT_EQ(At(), target);
    // Said once for the camera.
    SystemEngine::system->StartTask("Test::ShakeCamera", [this]() { camera->Shake(0.1f, Vector2(1.0f, 1.0f), 0.1f); });
    // A shake asked from a task is deferred in the same way.
    EXPECT_EQ(camera->shakeTime, 0.0f);
    Step(1);
    EXPECT_GT(camera->shakeTime, 0.0f);
    EXPECT_EQ(SceneTesting::CountLogged(mark, "camera move asked from a task"), 1u);
}

TEST_F(CameraTest, ShakeOffsetsAlongADiagonalThenComesBack)
{
    LoadCamera();
    // The test bounds each offset by the 0.5 passed here and expects the shake to be over within 8
    // frames.
    camera->Shake(0.1f, Vector2(1.0f, 1.0f), 0.5f);
    bool moved = false;
    for (int i = 0; i < 6; ++i) {
        Step(1);
        const Vector3 at = At();
        EXPECT_NEAR(at.x, at.y, 1e-5f); // one random draw for both axes
        EXPECT_LE(std::fabs(at.x), 0.5f);
        moved = moved || at.x != 0.0f;
    }
    EXPECT_TRUE(moved);
    // Eight frames in all is past the 0.1 s shake: the camera must be exactly at rest with no
    // shake time left.
    Step(2);
    EXPECT_EQ(At(), Vector3(0.0f, 0.0f, -10.0f));
    EXPECT_EQ(camera->shakeTime, 0.0f);
}

TEST_F(CameraTest, AModeOutsideTheTableDoesNothing)
{
    LoadCamera();
    // 7 matches no move mode; two frames later the camera must still be at rest.
    camera->SetMoveMode(7);
    Step(2);
    EXPECT_EQ(At(), Vector3(0.0f, 0.0f, -10.0f));
}

TEST_F(CameraTest, ZoneMovesTheCameraShowsItsHintAndPointsTheGuide)
{
    Load([](Content::LevelBuilder& b) {
        Scenes::Camera(b);
        Scenes::Hud(b);
        Scenes::Ground(b, -20.0f, 20.0f, -1.0f);
        // The zone sits at x = 3 and its portal child at local (2, 1, 0), so the guide should aim
        // at world (5, 1, 0).
        GameObject* zone = b.Object("Camera Zone", nullptr, Vector3(3.0f, 0.0f, 0.0f));
        b.Box(zone, Vector2(2.0f, 6.0f), Vector3(), true);
        CameraZone* behaviour = b.Add<CameraZone>(zone);
        behaviour->cameraTranslation = Vector3(3.0f, 1.0f, -10.0f);
        behaviour->instruction = "Jump!";
        behaviour->displayOnce = true;
        b.Object("D.Portal", zone, Vector3(2.0f, 1.0f, 0.0f));
        Scenes::Player(b, Vector3(0.0f, -0.45f, 0.0f));
    });
    Step(20);
    Press(Input::Right);
    // Walking right until the player takes the zone's camera offset shows the player has entered
    // the zone.
    ASSERT_TRUE(StepUntil([&] { return Get<Player>("Player")->cameraOffset == Vector3(3.0f, 1.0f, -10.0f); }, 120));
    Release(Input::Right);
    GameObject* guide = Find("Player")->FindInChildren("Direction Guide", false);
    EXPECT_TRUE(guide->GetIsActive());
    EXPECT_EQ(guide->GetComponent<DirectionGuide>()->target, Vector3(5.0f, 1.0f, 0.0f));
    EXPECT_TRUE(Find("Instructions")->GetIsActive());
    EXPECT_EQ(Find("Instructions")->FindInChildren("Text", false)->GetComponent<Text>()->text, "Jump!");
    // After 120 more frames the camera has had time to reach the zone's x of 3.
    Step(120);
    EXPECT_NEAR(Game::WorldPosition(Find("Main Camera")).x, 3.0f, 0.05f);
    // Leaving hides the hint; coming back (display once) does not show it again.
    Press(Input::Right);
    ASSERT_TRUE(StepUntil([&] { return !Find("Instructions")->GetIsActive(); }, 120));
    Release(Input::Right);
    Press(Input::Left);
    // Walks back left into the zone; with display-once set, the hint must stay hidden.
    ASSERT_TRUE(StepUntil([&] { return Game::WorldPosition(Find("Player")).x < 2.5f; }, 240));
    Release(Input::Left);
    EXPECT_FALSE(Find("Instructions")->GetIsActive());
}

TEST_F(CameraTest, GuidePointsAtItsTargetEvenStraightAbove)
{
    Load([](Content::LevelBuilder& b) {
        Scenes::Camera(b);
        Scenes::Hud(b);
        Scenes::Player(b, Vector3(0.0f, 0.0f, 0.0f));
    });
    GameObject* guideObject = Find("Player")->FindInChildren("Direction Guide", false);
    DirectionGuide* guide = guideObject->GetComponent<DirectionGuide>();
    struct Case {
        Vector3 target;
        float angle;
    };
    // A target to the right gives -90, to the left 90 and straight above 180; a target on the
    // player must also give 180 and no NaN.
    for (const Case& c : {Case{Vector3(5.0f, 0.0f, 0.0f), -90.0f}, Case{Vector3(-5.0f, 0.0f, 0.0f), 90.0f},
                          Case{Vector3(0.0f, 5.0f, 0.0f), 180.0f}, Case{Vector3(0.0f, 0.0f, 0.0f), 180.0f}}) {
        Game::SetWorldPosition(Find("Player"), Vector3());
        guide->target = c.target;
        guide->Update();
        const float angle = guideObject->transform->GetWorldRotation().z;
        EXPECT_FALSE(std::isnan(angle));
        // Adding 360 before fmod maps -90 and 270 to the same value, so equal headings compare
        // equal.
        EXPECT_NEAR(std::fmod(angle + 360.0f, 360.0f), std::fmod(c.angle + 360.0f, 360.0f), 0.01f)
            << c.target.x << "," << c.target.y;
    }
}

} // namespace
} // namespace GameTesting
