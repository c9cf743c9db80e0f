/*
 * Checks how the physics engine turns game frame times into fixed steps, how each step integrates
 * a body, and how bodies register and serialise. FrameTest counts steps with a kinematic box
 * moving one unit per second, so its x position times 60 is the step count. Its Frame sets the
 * game's delta time before one physics Update. IntegrationTest runs one table row per case: a box
 * at (2, 3) gets the row's mass, drag, velocity and one added force, is stepped directly, and its
 * velocity, pending force and position are compared. The remaining tests use the plain fixture and
 * call the engine's Step or the game frame.
 */
#include "PhysicsFixture.h"

#include <cmath>

using namespace PhysicsTesting;

namespace {

class FrameTest : public PhysicsTest {
protected:
    // A kinematic body moving one unit per second along x: each step moves it by
    // exactly 1/60, so its position counts the steps.
    void SetUp() override
    {
        // The base set-up must come first: it creates the engine and loads the empty level the box
        // is added to.
        PhysicsTest::SetUp();
        counter = Box("Counter", Vector3(0.0f, 0.0f, 0.0f), Body::Kinematic);
        counter->rigidbody->velocity = Vector3(1.0f, 0.0f, 0.0f);
    }
    // Rounding rather than truncating absorbs float drift in the summed moves: after three steps x
    // is about 0.05, and 0.05 × 60 gives 3 even if x is a hair under.
    int StepsSoFar() const { return static_cast<int>(std::lround(counter->transform->GetWorldPosition().x * 60.0f)); }
    // One physics frame after a game frame of `dt` seconds; true when it stepped.
    bool Frame(float dt)
    {
        // Only tells whether at least one step ran, not how many, since any step moves x.
        const int before = StepsSoFar();
        SystemEngine::system->time.deltaTime = dt;
        // Calls the physics frame alone, so the delta time set just before is the only time it
        // sees.
        Physics().Update();
        return StepsSoFar() != before;
    }

    GameObject* counter = nullptr;
};

} // namespace

TEST_F(FrameTest, TenMillisecondFramesStepThreeFramesInFive)
{
    // The first frame (0.010 s) runs no step, the second (0.020 s > 1/60 s) does.
    const bool expected[] = {false, true, false, true, false, true, true, false, true, false};
    // With one step every 1/60 s, the kept time after each frame runs 0.010, 0.0033 (stepped),
    // 0.0133, 0.0067 (stepped), then about 0.0167 where the table expects no step. It then runs
    // 0.010 and 0.0033 (both stepped), 0.0133, 0.0067 (stepped) and again about 0.0167 with no
    // step, so the pattern repeats every five frames.
    for (int frame = 0; frame < 10; ++frame) EXPECT_EQ(Frame(0.010f), expected[frame]) << "frame " << frame + 1;
    for (int frame = 10; frame < 500; ++frame) Frame(0.010f);
    // 500 frames of 0.010 s are 5 s, which is 300 steps at 60 a second; the tolerance of one
    // covers the time still waiting in the accumulator.
    EXPECT_NEAR(StepsSoFar(), 300, 1);
}

TEST_F(FrameTest, ALongFrameIsCappedAndPaidBackOneStepPerFrame)
{
    // Half a second would be 30 steps, but only 1/12 s (five steps) is kept, and this frame runs
    // just one of them.
    EXPECT_TRUE(Frame(0.5f));
    // 1/12 s was kept: four more frames without time each run one step.
    for (int frame = 0; frame < 4; ++frame) EXPECT_TRUE(Frame(0.0f)) << frame;
    // The five kept steps are used up, so a sixth frame without time does nothing.
    EXPECT_FALSE(Frame(0.0f));
    EXPECT_EQ(StepsSoFar(), 5);
    // At most one step's worth of time is left waiting.
    EXPECT_LE(Physics().timeAccumulator, PhysicEngine::StepTime);
}

TEST_F(FrameTest, ATimeScaleOfZeroStopsTheClockOfThePhysics)
{
    // With a scale of zero the 0.02 s frames add no time: the accumulator stays exactly 0, not
    // merely below a step.
    SystemEngine::system->time.timeScale = 0.0f;
    for (int frame = 0; frame < 5; ++frame) EXPECT_FALSE(Frame(0.02f));
    EXPECT_EQ(Physics().timeAccumulator, 0.0f);
    // A non-zero scale lets the same 0.02 s frame run a step again.
    SystemEngine::system->time.timeScale = 0.5f;
    EXPECT_TRUE(Frame(0.02f));
}

TEST_F(FrameTest, TheGameFrameRunsThePhysicsFrame)
{
    // Set once. Each of the three game frames runs the physics frame, and at 0.02 s a frame the
    // time kept after each step is 0.0033, 0.0067 and 0.01, so there is one step per frame.
    SystemEngine::system->time.deltaTime = 0.02f;
    Frames(3);
    EXPECT_EQ(StepsSoFar(), 3);
}

// ----------------------------------------------------------------------------- bodies

namespace {

// One row of the integration table: the body type and settings, the start velocity, a force added
// once before stepping, how many steps to run, and the velocity and pending force expected
// afterwards. The moves flag says whether the position should change at all.
struct IntegrationCase {
    const char* name;
    Body body;
    float mass, drag;
    bool gravity;
    Vector3 velocity, force;
    int steps;
    Vector3 expectedVelocity;
    Vector3 expectedForce;
    bool moves;
};

// Joins the physics fixture to the table, so each row gets a fresh engine and level.
class IntegrationTest : public PhysicsTest, public ::testing::WithParamInterface<IntegrationCase> {};

} // namespace

TEST_P(IntegrationTest, VelocityForceAndPosition)
{
    const IntegrationCase& c = GetParam();
    // Gravity is set from the row when the body is made; mass and drag are set on the body after.
    GameObject* object = Box("Body", Vector3(2.0f, 3.0f, 0.0f), c.body, false, Vector2(1.0f, 1.0f), c.gravity);
    Rigidbody& body = *object->rigidbody;
    body.mass = c.mass;
    body.drag = c.drag;
    body.velocity = c.velocity;
    // The force is added once. Rows that move expect it cleared after stepping, while the static
    // and zero-mass rows expect it still pending.
    body.AddForce(c.force);
    Vector3 expectedPosition = Position(object);
    for (int i = 0; i < c.steps; ++i) {
        Physics().Step();
        // Only the first step is checked against the velocity, since later steps change the
        // velocity the position was moved by.
        if (i == 0 && c.moves) {
            // The first step moves the body by its new velocity over one step.
            expectedPosition = Vector3(2.0f, 3.0f, 0.0f) + body.velocity * PhysicEngine::StepTime;
            EXPECT_NEAR(Position(object).x, expectedPosition.x, 1e-6f);
            EXPECT_NEAR(Position(object).y, expectedPosition.y, 1e-6f);
        }
    }
    EXPECT_NEAR(body.velocity.x, c.expectedVelocity.x, 1e-4f);
    EXPECT_NEAR(body.velocity.y, c.expectedVelocity.y, 1e-4f);
    EXPECT_TRUE(Same(body.force, c.expectedForce));
    // Rows that do not move must keep the exact start position.
    if (!c.moves) {
        EXPECT_TRUE(Same(Position(object), Vector3(2.0f, 3.0f, 0.0f)));
    }
}

// Worked values: one step of gravity gives -9.81 / 60, about -0.1635. A force of 60 over mass 2
// for one step of 1/60 s gives 0.5, and later steps add nothing. The drag rows fit a per-second
// factor: 4 × 0.5 over 60 steps (one second) is 2, drag 1 keeps 4, and drag 0 leaves 0 after one
// step. The kinematic row keeps its velocity against gravity and force, and the static and
// zero-mass rows change nothing.
INSTANTIATE_TEST_SUITE_P(Bodies, IntegrationTest,
                         ::testing::Values(IntegrationCase{"FallsUnderGravity",
                                                           Body::Dynamic,
                                                           1.0f,
                                                           1.0f,
                                                           true,
                                                           {0, 0, 0},
                                                           {0, 0, 0},
                                                           1,
                                                           {0.0f, -9.81f / 60.0f, 0.0f},
                                                           {0, 0, 0},
                                                           true},
                                           IntegrationCase{"DragHalfHalvesInOneSecond",
                                                           Body::Dynamic,
                                                           1.0f,
                                                           0.5f,
                                                           false,
                                                           {4, 0, 0},
                                                           {0, 0, 0},
                                                           60,
                                                           {2.0f, 0.0f, 0.0f},
                                                           {0, 0, 0},
                                                           true},
                                           IntegrationCase{"DragOneKeepsVelocity",
                                                           Body::Dynamic,
                                                           1.0f,
                                                           1.0f,
                                                           false,
                                                           {4, 0, 0},
                                                           {0, 0, 0},
                                                           60,
                                                           {4.0f, 0.0f, 0.0f},
                                                           {0, 0, 0},
                                                           true},
                                           IntegrationCase{"DragZeroStopsAtOnce",
                                                           Body::Dynamic,
                                                           1.0f,
                                                           0.0f,
                                                           false,
                                                           {4, 0, 0},
                                                           {0, 0, 0},
                                                           1,
                                                           {0.0f, 0.0f, 0.0f},
                                                           {0, 0, 0},
                                                           true},
                                           IntegrationCase{"ForceActsOnceOverMass",
                                                           Body::Dynamic,
                                                           2.0f,
                                                           1.0f,
                                                           false,
                                                           {0, 0, 0},
                                                           {60, 0, 0},
                                                           3,
                                                           {0.5f, 0.0f, 0.0f},
                                                           {0, 0, 0},
                                                           true},
                                           IntegrationCase{"KinematicIgnoresGravityAndForces",
                                                           Body::Kinematic,
                                                           1.0f,
                                                           1.0f,
                                                           true,
                                                           {1, 0, 0},
                                                           {60, 60, 0},
                                                           1,
                                                           {1.0f, 0.0f, 0.0f},
                                                           {0, 0, 0},
                                                           true},
                                           IntegrationCase{"StaticKeepsEverything",
                                                           Body::Static,
                                                           1.0f,
                                                           1.0f,
                                                           true,
                                                           {1, 0, 0},
                                                           {5, 0, 0},
                                                           3,
                                                           {1.0f, 0.0f, 0.0f},
                                                           {5, 0, 0},
                                                           false},
                                           IntegrationCase{"MassZeroIsInert",
                                                           Body::Dynamic,
                                                           0.0f,
                                                           1.0f,
                                                           true,
                                                           {1, 0, 0},
                                                           {5, 0, 0},
                                                           3,
                                                           {1.0f, 0.0f, 0.0f},
                                                           {5, 0, 0},
                                                           false}),
                         [](const ::testing::TestParamInfo<IntegrationCase>& info) {
                             // Each row's name becomes the test name suffix, so it must stay
                             // unique and use only letters, digits or underscores.
                             return std::string(info.param.name);
                         });

TEST_F(PhysicsTest, ADisabledOrInactiveBodyKeepsItsVelocityAndResumesFromTheTransform)
{
    GameObject* object = Box("Body", Vector3(0.0f, 0.0f, 0.0f), Body::Dynamic, false, Vector2(1.0f, 1.0f), true);
    Rigidbody& body = *object->rigidbody;
    // A disabled body is skipped: three steps under gravity leave both its position and its
    // velocity untouched.
    body.isEnabled = false;
    Steps(3);
    EXPECT_TRUE(Same(Position(object), Vector3(0.0f, 0.0f, 0.0f)));
    EXPECT_EQ(body.velocity.y, 0.0f);
    body.isEnabled = true;
    // An inactive object is skipped too, even with its body enabled again.
    object->SetActive(false);
    Steps(3);
    EXPECT_TRUE(Same(Position(object), Vector3(0.0f, 0.0f, 0.0f)));
    // Moved by game code meanwhile: integration starts from the transform.
    object->SetActive(true);
    object->transform->SetWorldPosition(Vector3(5.0f, 0.0f, 0.0f));
    Steps(1);
    EXPECT_EQ(Position(object).x, 5.0f);
    EXPECT_LT(Position(object).y, 0.0f);
    // The position kept from before the step is the moved transform, not the one from before
    // deactivation.
    EXPECT_TRUE(Same(body.previousPosition, Vector3(5.0f, 0.0f, 0.0f)));
}

TEST_F(PhysicsTest, RegistrationFollowsTheGameStateAndASecondBodyIsRefused)
{
    GameObject* object = Box("Body", Vector3(0.0f, 0.0f, 0.0f), Body::Dynamic);
    ASSERT_EQ(Physics().rigidbodies.size(), 1u);
    // The second body is refused with one log line, so the engine still holds one body and the
    // object holds one Rigidbody component.
    object->AddComponent(Rigidbody());
    EXPECT_EQ(CountLogged(logMark, "No Multiple Rigidbody"), 1u);
    EXPECT_EQ(Physics().rigidbodies.size(), 1u);
    std::size_t bodies = 0;
    // Counts the object's components that are Rigidbodies.
    for (Component* component : object->GetAllComponents()) bodies += dynamic_cast<Rigidbody*>(component) != nullptr;
    EXPECT_EQ(bodies, 1u);

    // Awakened while Stopped: never registered, never moves.
    SystemEngine::gameState = Stopped;
    GameObject* late = Box("Late", Vector3(0.0f, 0.0f, 0.0f), Body::Dynamic, false, Vector2(1.0f, 1.0f), true);
    // Switching back to Running does not register the late box afterwards, and its collider is
    // left out too.
    SystemEngine::gameState = Running;
    EXPECT_EQ(Physics().rigidbodies.size(), 1u);
    EXPECT_EQ(Physics().colliders.size(), 1u);
    Steps(2);
    EXPECT_TRUE(Same(Position(late), Vector3(0.0f, 0.0f, 0.0f)));

    // Removing the components unregisters them.
    object->RemoveComponent(object->rigidbody);
    // Removing each component drops it from the engine's list and clears the object's own
    // reference to it.
    object->RemoveComponent(ColliderOf(object));
    EXPECT_TRUE(Physics().rigidbodies.empty());
    EXPECT_TRUE(Physics().colliders.empty());
    EXPECT_EQ(object->rigidbody, nullptr);
    EXPECT_TRUE(object->colliders.empty());
}

TEST_F(PhysicsTest, DocumentsKeepTheBodyAndColliderSettings)
{
    Rigidbody body;
    body.bodyType = Rigidbody::Kinematic;
    body.mass = 2.5f;
    body.drag = 0.25f;
    body.useGravity = false;
    body.gravityScale = 3.0f;
    body.velocity = Vector3(1.0f, -2.0f, 0.5f);
    body.restitution = 0.75f;
    body.friction = 6.0f;
    Serialisation::Serialiser writer;
    // Writes the body as a document element, then reads the text back into a fresh default body.
    writer.Element("Body", body);
    Rigidbody back;
    Serialisation::Serialiser reader(writer.GetText());
    reader.Element("Body", back);
    // The body type is compared by its index.
    EXPECT_EQ(back.bodyType.index, static_cast<unsigned int>(Rigidbody::Kinematic));
    EXPECT_EQ(back.mass, 2.5f);
    EXPECT_EQ(back.drag, 0.25f);
    EXPECT_FALSE(back.useGravity);
    EXPECT_EQ(back.gravityScale, 3.0f);
    EXPECT_TRUE(Same(back.velocity, Vector3(1.0f, -2.0f, 0.5f)));
    EXPECT_EQ(back.restitution, 0.75f);
    EXPECT_EQ(back.friction, 6.0f);

    SpriteCollider collider;
    collider.isGhost = true;
    collider.layer = 3;
    collider.offset = Vector3(0.5f, -0.5f, 0.0f);
    collider.size = Vector2(2.0f, 3.0f);
    Serialisation::Serialiser colliderWriter;
    colliderWriter.Element("Collider", collider);
    const std::string text = colliderWriter.GetText();
    // The collider's elements must appear in this order in the text.
    EXPECT_LT(text.find("<IsGhost"), text.find("<Layer"));
    EXPECT_LT(text.find("<Layer"), text.find("<Offset"));
    EXPECT_LT(text.find("<Offset"), text.find("<Size"));
    SpriteCollider colliderBack;
    Serialisation::Serialiser colliderReader(text);
    colliderReader.Element("Collider", colliderBack);
    EXPECT_TRUE(colliderBack.isGhost);
    EXPECT_EQ(colliderBack.layer, 3u);
    EXPECT_TRUE(Same(colliderBack.offset, Vector3(0.5f, -0.5f, 0.0f)));
    EXPECT_EQ(colliderBack.size.x, 2.0f);
    EXPECT_EQ(colliderBack.size.y, 3.0f);
}
