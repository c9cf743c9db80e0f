#include "PhysicsFixture.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>

using namespace PhysicsTesting;

namespace {

// Every numeric example runs through the fast solvers and through the plain scans.
class SolverTest : public PhysicsTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        set = std::make_unique<ContactSet>();
    }
    bool Reference() const { return GetParam(); }
    void Penetrations()
    {
        if (Reference()) set->ResolvePenetrationsReference();
        else set->ResolvePenetrations();
    }
    void Velocities()
    {
        if (Reference()) set->ResolveVelocitiesReference(PhysicEngine::StepTime);
        else set->ResolveVelocities(PhysicEngine::StepTime);
    }
    // A body as the solvers see it after an integration: inverse mass set.
    GameObject* Dynamic(const std::string& name, const Vector3& position, float mass = 1.0f)
    {
        GameObject* object = Box(name, position, Body::Dynamic);
        object->rigidbody->mass = mass;
        object->rigidbody->inverseMass = 1.0f / mass;
        return object;
    }
    Contact& Add(GameObject* a, GameObject* b, const Vector3& normal, float penetration, float restitution = 0.0f,
                 float friction = 0.0f)
    {
        Contact contact;
        contact.objectA = a;
        contact.objectB = b;
        contact.colliderA = ColliderOf(a);
        contact.colliderB = ColliderOf(b);
        contact.normal = normal;
        contact.penetration = penetration;
        contact.restitution = restitution;
        contact.friction = friction;
        EXPECT_TRUE(set->Append(contact));
        return set->records[set->count - 1];
    }

    std::unique_ptr<ContactSet> set;
};

const Vector3 kUp(0.0f, 1.0f, 0.0f);

} // namespace

TEST_P(SolverTest, ABoxSunkIntoTheGroundIsLiftedOnce)
{
    GameObject* box = Dynamic("Box", Vector3(0.0f, 0.4f, 0.0f));
    GameObject* ground = Box("Ground", Vector3(0.0f, 0.0f, 0.0f));
    Contact& contact = Add(box, ground, kUp, 0.1f);
    Penetrations();
    EXPECT_FLOAT_EQ(box->rigidbody->position.y, 0.4f + 0.0995f);
    EXPECT_FLOAT_EQ(contact.movementA.y, 0.0995f);
    EXPECT_TRUE(Same(contact.movementB, Vector3(0.0f, 0.0f, 0.0f)));
    EXPECT_NEAR(contact.penetration, 0.0005f, 1e-6f);
    EXPECT_EQ(box->rigidbody->position.x, 0.0f);
    EXPECT_EQ(box->rigidbody->position.z, 0.0f);
}

TEST_P(SolverTest, TwoEqualBodiesShareTheCorrection)
{
    GameObject* a = Dynamic("A", Vector3(0.0f, 0.95f, 0.0f));
    GameObject* b = Dynamic("B", Vector3(0.0f, 0.0f, 0.0f));
    Add(a, b, kUp, 0.1f);
    Penetrations();
    EXPECT_FLOAT_EQ(a->rigidbody->position.y, 0.95f + 0.04975f);
    EXPECT_FLOAT_EQ(b->rigidbody->position.y, -0.04975f);
}

TEST_P(SolverTest, APenetrationOfExactlyEpsilonIsLeftAlone)
{
    GameObject* box = Dynamic("Box", Vector3(0.0f, 0.4f, 0.0f));
    GameObject* ground = Box("Ground", Vector3(0.0f, 0.0f, 0.0f));
    Add(box, ground, kUp, 0.005f);
    Penetrations();
    EXPECT_EQ(box->rigidbody->position.y, 0.4f);
}

TEST_P(SolverTest, AStackPassesCorrectionsUpward)
{
    // Ground, then two boxes each sunk 0.2 into the one below.
    GameObject* ground = Box("Ground", Vector3(0.0f, 0.0f, 0.0f));
    GameObject* low = Dynamic("Low", Vector3(0.0f, 0.8f, 0.0f));
    GameObject* high = Dynamic("High", Vector3(0.0f, 1.6f, 0.0f));
    Contact& bottom = Add(low, ground, kUp, 0.2f);
    Contact& top = Add(high, low, kUp, 0.2f);
    Penetrations();
    EXPECT_LE(bottom.penetration, 0.005f);
    EXPECT_LE(top.penetration, 0.005f);
    EXPECT_GT(low->rigidbody->position.y, 0.99f);
    EXPECT_GT(high->rigidbody->position.y, 1.99f);
}

struct BounceCase {
    float restitution, friction, expectedUp, expectedSide;
};

TEST_P(SolverTest, ABallBouncesWithRestitutionAndFrictionDamping)
{
    const BounceCase cases[] = {
        {0.5f, 0.0f, 1.475f, 2.0f},               // 0.5 x 3 x 59/60
        {0.5f, 6.0f, 1.475f * 0.9f, 2.0f * 0.9f}, // then scaled by 1 - 6/60
        {0.0f, 0.0f, 0.0f, 2.0f},                 // the approach is removed
        {0.5f, 60.0f, 0.0f, 0.0f},                // f = 1: everything stops
    };
    for (const BounceCase& c : cases) {
        set->count = 0;
        GameObject* ball = Dynamic("Ball", Vector3(0.0f, 0.5f, 0.0f));
        GameObject* ground = Box("Ground", Vector3(0.0f, 0.0f, 0.0f));
        ball->rigidbody->velocity = Vector3(2.0f, -3.0f, 0.0f);
        Contact& contact = Add(ball, ground, kUp, 0.0f, c.restitution, c.friction);
        Velocities();
        EXPECT_NEAR(ball->rigidbody->velocity.y, c.expectedUp, 1e-5f) << c.restitution << " " << c.friction;
        EXPECT_NEAR(ball->rigidbody->velocity.x, c.expectedSide, 1e-5f) << c.restitution << " " << c.friction;
        EXPECT_FLOAT_EQ(contact.separatingVelocity, c.friction >= 60.0f ? 0.0f : c.expectedUp);
        ball->RemoveComponent(ColliderOf(ball));
        ground->RemoveComponent(ColliderOf(ground));
    }
}

TEST_P(SolverTest, GhostContactsNeverMoveOrSlowAnything)
{
    GameObject* box = Dynamic("Box", Vector3(0.0f, 0.4f, 0.0f));
    GameObject* zone = Box("Zone", Vector3(0.0f, 0.0f, 0.0f), Body::None, true);
    box->rigidbody->velocity = Vector3(1.0f, -3.0f, 0.0f);
    Add(box, zone, kUp, 0.3f, 0.5f, 60.0f);
    Penetrations();
    Velocities();
    EXPECT_EQ(box->rigidbody->position.y, 0.4f);
    EXPECT_TRUE(Same(box->rigidbody->velocity, Vector3(1.0f, -3.0f, 0.0f)));
}

TEST_P(SolverTest, AContactThatCanMoveNothingDoesNotStarveTheOthers)
{
    // A kinematic platform deep in a wall (neither can move) and a box sunk into the
    // ground: the box is still lifted, and nothing becomes infinite.
    GameObject* platform = Box("Platform", Vector3(0.0f, 5.0f, 0.0f), Body::Kinematic);
    GameObject* wall = Box("Wall", Vector3(0.2f, 5.0f, 0.0f));
    GameObject* frozen = Box("Frozen", Vector3(3.0f, 0.4f, 0.0f), Body::Dynamic); // never integrated: inverse mass 0
    frozen->rigidbody->velocity = Vector3(0.0f, -2.0f, 0.0f);
    GameObject* box = Dynamic("Box", Vector3(0.0f, 0.4f, 0.0f));
    GameObject* ground = Box("Ground", Vector3(0.0f, 0.0f, 0.0f));
    Add(platform, wall, Vector3(-1.0f, 0.0f, 0.0f), 0.8f);
    Add(frozen, ground, kUp, 0.6f);
    Add(box, ground, kUp, 0.1f);
    box->rigidbody->velocity = Vector3(0.0f, -1.0f, 0.0f);
    Penetrations();
    Velocities();
    EXPECT_FLOAT_EQ(box->rigidbody->position.y, 0.4f + 0.0995f);
    EXPECT_FLOAT_EQ(box->rigidbody->velocity.y, 0.0f);
    EXPECT_TRUE(std::isfinite(frozen->rigidbody->position.y));
    EXPECT_TRUE(Same(frozen->rigidbody->velocity, Vector3(0.0f, -2.0f, 0.0f)));
    EXPECT_TRUE(Same(platform->rigidbody->position, Vector3(0.0f, 5.0f, 0.0f)));
}

TEST_P(SolverTest, AContactWithoutADirectionDoesNotStarveTheOthers)
{
    // Two boxes with one centre have a contact without a normal, the deepest of the step;
    // so does a pair whose positions are no longer numbers (its depth the largest
    // float). Resolving them moves nothing and leaves them as deep as before: were they
    // chosen, they would be chosen every iteration, and the box sunk into the ground
    // would never be lifted.
    const float none = std::numeric_limits<float>::max();
    GameObject* a = Dynamic("A", Vector3(5.0f, 5.0f, 0.0f));
    GameObject* b = Dynamic("B", Vector3(5.0f, 5.0f, 0.0f));
    GameObject* lostA = Dynamic("Lost A", Vector3(9.0f, 5.0f, 0.0f));
    GameObject* lostB = Dynamic("Lost B", Vector3(9.0f, 5.0f, 0.0f));
    GameObject* box = Dynamic("Box", Vector3(0.0f, 0.4f, 0.0f));
    GameObject* ground = Box("Ground", Vector3(0.0f, 0.0f, 0.0f));
    Add(a, b, Vector3(0.0f, 0.0f, 0.0f), 0.5f);
    Add(lostA, lostB, Vector3(0.0f, 0.0f, 0.0f), none);
    Add(lostA, ground, kUp, none); // a depth no body can be moved by
    Contact& sunk = Add(box, ground, kUp, 0.1f);
    box->rigidbody->velocity = Vector3(0.0f, -1.0f, 0.0f);
    Penetrations();
    Velocities();
    EXPECT_FLOAT_EQ(box->rigidbody->position.y, 0.4f + 0.0995f);
    EXPECT_LE(sunk.penetration, 0.005f);
    EXPECT_FLOAT_EQ(box->rigidbody->velocity.y, 0.0f);
    EXPECT_EQ(set->penetrationIterations, 1u) << "only the sunk box's contact can be resolved";
    for (GameObject* still : {a, b, lostA, lostB})
        EXPECT_TRUE(Same(still->rigidbody->position, Vector3(still == a || still == b ? 5.0f : 9.0f, 5.0f, 0.0f)))
            << still->GetName();
}

TEST_P(SolverTest, ASqueezeThatCannotBeResolvedEndsAtTheIterationLimit)
{
    // A box pressed from both sides: every correction deepens the other contact, so
    // only the limit of 10 x 2 iterations ends the loop.
    GameObject* box = Dynamic("Box", Vector3(0.0f, 0.0f, 0.0f));
    GameObject* left = Box("Left", Vector3(-1.0f, 0.0f, 0.0f));
    GameObject* right = Box("Right", Vector3(1.0f, 0.0f, 0.0f));
    Contact& fromLeft = Add(box, left, Vector3(1.0f, 0.0f, 0.0f), 0.5f);
    Contact& fromRight = Add(box, right, Vector3(-1.0f, 0.0f, 0.0f), 0.5f);
    Penetrations();
    EXPECT_TRUE(std::isfinite(box->rigidbody->position.x));
    EXPECT_LT(std::fabs(box->rigidbody->position.x), 1.0f);
    // The last correction was the right one's (even count, the left one first).
    EXPECT_LE(fromRight.penetration, 0.005f);
    EXPECT_GT(fromLeft.penetration, 0.9f);
}

INSTANTIATE_TEST_SUITE_P(Solvers, SolverTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "PlainScan" : "RankedBlocks");
                         });

// A body resting on a floor one unit thick, while elsewhere in the scene two bodies
// sit in each other with one centre (or have fallen so far that their positions are no
// longer numbers): it stays on the floor. Their contact used to be chosen at every
// iteration of every step, so that no other contact was ever resolved, and the body
// sank through the floor (a player beside the first boss's ink monsters, one of which
// had fallen out of the world).
TEST_F(PhysicsTest, ABodyOnTheFloorStaysThereBesideBodiesThatCannotBeParted)
{
    const float lost = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* what;
        Vector3 at;
    } cases[] = {{"two bodies with one centre", Vector3(6.0f, 3.0f, 0.0f)},
                 {"two bodies whose positions are no numbers", Vector3(lost, lost, 0.0f)},
                 {"two bodies fallen to minus infinity", Vector3(6.0f, -std::numeric_limits<float>::infinity(), 0.0f)}};
    for (const auto& c : cases)
        for (bool reference : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (reference ? ", plain scans" : ", ranked blocks"));
            Load(folder / "empty.lumora");
            Physics().useReferenceSolvers = reference;
            Box("Floor", Vector3(0.0f, -0.5f, 0.0f), Body::None, false, Vector2(10.0f, 1.0f));
            GameObject* resting =
                Box("Resting", Vector3(0.0f, 0.5f, 0.0f), Body::Dynamic, false, Vector2(0.5f, 1.0f), true);
            Box("Stuck A", c.at, Body::Dynamic);
            Box("Stuck B", c.at, Body::Dynamic);
            Steps(600); // ten seconds
            const float bottom = resting->rigidbody->position.y - 0.5f;
            EXPECT_NEAR(bottom, 0.0f, 0.01f) << "the resting body sank into the floor";
            EXPECT_TRUE(std::isfinite(resting->rigidbody->position.x));
        }
}

// ----------------------------------------------------------------------------- oracle

namespace {

struct BodyState {
    Vector3 position, velocity;
};

// A random scene: `bodies` dynamic boxes of random sizes, masses, restitution and
// friction dropped on a static floor between walls (a yard 20 wide for 60 bodies,
// wider in proportion for more), with kinematic movers, ghost zones and a few turned
// boxes; stepped `steps` times. Returns the bodies' final states; `resolutions` and
// `mostContacts` tell what the solvers had to do.
std::vector<BodyState> RunRandomScene(PhysicsTest& test, unsigned seed, int count, bool reference, int steps,
                                      unsigned long& resolutions, unsigned int& mostContacts)
{
    PhysicEngine& physics = test.Physics();
    auto make = [&test](const std::string& name, const Vector3& position, Body body, bool ghost, const Vector2& size,
                        bool gravity) { return test.Box(name, position, body, ghost, size, gravity); };
    physics.useReferenceSolvers = reference;
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const float half = 10.0f * static_cast<float>(count) / 60.0f;
    std::vector<GameObject*> bodies;
    make("Floor", Vector3(0.0f, -0.5f, 0.0f), Body::Static, false, Vector2(4.0f * half, 1.0f), false);
    make("WallL", Vector3(-half - 0.5f, 5.0f, 0.0f), Body::None, false, Vector2(1.0f, 12.0f), false);
    make("WallR", Vector3(half + 0.5f, 5.0f, 0.0f), Body::None, false, Vector2(1.0f, 12.0f), false);
    for (int i = 0; i < count / 10; ++i)
        make("Zone", Vector3(1.0f - half + 0.35f * half * static_cast<float>(i), 2.0f, 0.0f), Body::None, true,
             Vector2(2.0f, 2.0f), false);
    for (int i = 0; i < count; ++i) {
        const Vector2 size(0.5f + unit(random), 0.5f + unit(random));
        const Vector3 position(1.0f - half + 2.0f * (half - 1.0f) * unit(random), 0.5f + 8.0f * unit(random), 0.0f);
        const bool kinematic = i % 15 == 7;
        GameObject* object = make("Body" + std::to_string(i), position, kinematic ? Body::Kinematic : Body::Dynamic,
                                  i % 11 == 5, size, true);
        Rigidbody& body = *object->rigidbody;
        body.mass = 0.5f + 2.0f * unit(random);
        body.restitution = 0.6f * unit(random);
        body.friction = 12.0f * unit(random);
        body.drag = 0.8f + 0.2f * unit(random);
        body.velocity = Vector3(4.0f * unit(random) - 2.0f, 2.0f * unit(random) - 1.0f, 0.0f);
        if (i % 9 == 4) object->transform->SetWorldRotation(Vector3(0.0f, 0.0f, 90.0f * unit(random)));
        bodies.push_back(object);
    }
    resolutions = 0;
    mostContacts = 0;
    for (int i = 0; i < steps; ++i) {
        physics.Step();
        resolutions += physics.contacts.penetrationIterations + physics.contacts.velocityIterations;
        mostContacts = std::max(mostContacts, physics.contacts.count);
    }
    std::vector<BodyState> states;
    for (GameObject* object : bodies)
        states.push_back({object->transform->GetWorldPosition(), object->rigidbody->velocity});
    return states;
}

} // namespace

// Small scenes (a few blocks of records) and mixed yards of more than 300 contacts
// (ten blocks and more), whose busy steps order the records by islands.
TEST_F(PhysicsTest, TheFastSolversMatchThePlainScansBitForBit)
{
    struct Case {
        unsigned seed;
        int bodies, steps;
        unsigned int mostContacts; // at least
    };
    for (const Case& scene : {Case{1u, 60, 150, 10u}, Case{2u, 60, 150, 10u}, Case{3u, 60, 150, 10u},
                              Case{4u, 400, 60, 300u}, Case{5u, 400, 60, 300u}}) {
        std::vector<BodyState> runs[2];
        std::size_t contacts[2] = {0, 0};
        unsigned long resolutions[2] = {0, 0};
        unsigned int most[2] = {0, 0};
        for (int run = 0; run < 2; ++run) {
            Load(folder / "empty.lumora"); // a fresh level each time
            runs[run] =
                RunRandomScene(*this, scene.seed, scene.bodies, run == 1, scene.steps, resolutions[run], most[run]);
            contacts[run] = Physics().contacts.count;
        }
        ASSERT_EQ(runs[0].size(), runs[1].size());
        EXPECT_GT(contacts[0], 10u) << "seed " << scene.seed;
        EXPECT_EQ(contacts[0], contacts[1]) << "seed " << scene.seed;
        EXPECT_GE(most[0], scene.mostContacts) << "seed " << scene.seed;
        // The same contacts were resolved, as often.
        EXPECT_GT(resolutions[0], 10ul * static_cast<unsigned long>(scene.steps)) << "seed " << scene.seed;
        EXPECT_EQ(resolutions[0], resolutions[1]) << "seed " << scene.seed;
        for (std::size_t i = 0; i < runs[0].size(); ++i) {
            EXPECT_TRUE(Same(runs[0][i].position, runs[1][i].position)) << "seed " << scene.seed << " body " << i;
            EXPECT_TRUE(Same(runs[0][i].velocity, runs[1][i].velocity)) << "seed " << scene.seed << " body " << i;
        }
    }
}

// A body that stops being Dynamic between two steps, while the contacts of the step
// name the same objects in the same order as the step before: the solvers must see
// the change.
TEST_F(PhysicsTest, TheFastSolversSeeABodyThatChangedTypeBetweenSteps)
{
    std::vector<BodyState> runs[2];
    for (int run = 0; run < 2; ++run) {
        Load(folder / "empty.lumora");
        Physics().useReferenceSolvers = run == 1;
        Box("Ground", Vector3(0.0f, -0.5f, 0.0f), Body::Static, false, Vector2(10.0f, 1.0f));
        std::vector<GameObject*> tower;
        for (int k = 0; k < 4; ++k) {
            std::string name = "T";
            name += std::to_string(k);
            tower.push_back(Box(name, Vector3(0.0f, 0.45f + 0.95f * static_cast<float>(k), 0.0f), Body::Dynamic, false,
                                Vector2(1.0f, 1.0f), true));
        }
        Steps(3);
        std::vector<std::pair<GameObject*, GameObject*>> before;
        for (unsigned int i = 0; i < Physics().contacts.count; ++i)
            before.emplace_back(Physics().contacts.records[i].objectA, Physics().contacts.records[i].objectB);
        tower[1]->rigidbody->bodyType = Rigidbody::Kinematic;
        tower[1]->rigidbody->velocity = Vector3(0.0f, 0.0f, 0.0f);
        Steps(1);
        ASSERT_EQ(Physics().contacts.count, before.size());
        for (unsigned int i = 0; i < Physics().contacts.count; ++i) {
            EXPECT_EQ(Physics().contacts.records[i].objectA, before[i].first) << "record " << i;
            EXPECT_EQ(Physics().contacts.records[i].objectB, before[i].second) << "record " << i;
        }
        Steps(3);
        for (GameObject* box : tower) runs[run].push_back({box->rigidbody->position, box->rigidbody->velocity});
    }
    for (std::size_t i = 0; i < runs[0].size(); ++i) {
        EXPECT_TRUE(Same(runs[0][i].position, runs[1][i].position)) << "box " << i;
        EXPECT_TRUE(Same(runs[0][i].velocity, runs[1][i].velocity)) << "box " << i;
    }
}

namespace {

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool SameBits(const Vector3& a, const Vector3& b)
{
    return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z);
}

// Every value a solver writes in a record.
::testing::AssertionResult SameRecord(const Contact& fast, const Contact& plain)
{
    if (!SameBits(fast.penetration, plain.penetration)) return ::testing::AssertionFailure() << "penetration";
    if (!SameBits(fast.movementA, plain.movementA)) return ::testing::AssertionFailure() << "movement A";
    if (!SameBits(fast.movementB, plain.movementB)) return ::testing::AssertionFailure() << "movement B";
    if (!SameBits(fast.separatingVelocity, plain.separatingVelocity))
        return ::testing::AssertionFailure() << "separating velocity";
    if (!SameBits(fast.impulse, plain.impulse)) return ::testing::AssertionFailure() << "impulse";
    return ::testing::AssertionSuccess();
}

// Both solvers of one kind run on a copy of `set`, and the bodies they leave; the
// bodies are put back as they were. The fast solvers run as after a quiet step or
// after a busy one (a set whose last runs made many resolutions has its records
// ordered by islands).
struct SolverRun {
    std::unique_ptr<ContactSet> set;
    std::vector<BodyState> bodies;
};

enum class Solvers { Plain, FastAfterQuietStep, FastAfterBusyStep };

SolverRun RunSolvers(const ContactSet& set, const std::vector<GameObject*>& dynamic, Solvers solvers,
                     float epsilon = 0.005f)
{
    std::vector<BodyState> start;
    for (GameObject* object : dynamic) start.push_back({object->rigidbody->position, object->rigidbody->velocity});
    SolverRun run{std::make_unique<ContactSet>(set), {}};
    run.set->penetrationIterations = solvers == Solvers::FastAfterBusyStep ? 10 * set.count : 0;
    run.set->velocityIterations = 0;
    if (solvers == Solvers::Plain) {
        run.set->ResolvePenetrationsReference(epsilon);
        run.set->ResolveVelocitiesReference(PhysicEngine::StepTime);
    } else {
        run.set->ResolvePenetrations(epsilon);
        run.set->ResolveVelocities(PhysicEngine::StepTime);
    }
    for (std::size_t i = 0; i < dynamic.size(); ++i) {
        run.bodies.push_back({dynamic[i]->rigidbody->position, dynamic[i]->rigidbody->velocity});
        dynamic[i]->rigidbody->position = start[i].position;
        dynamic[i]->rigidbody->velocity = start[i].velocity;
    }
    return run;
}

// The fast runs of both kinds left every body and every record value as the plain
// scans did, bit for bit, with the same number of resolutions. Returns the plain
// scans' penetration resolutions.
unsigned int ExpectFastAsPlain(const ContactSet& set, const std::vector<GameObject*>& dynamic, const std::string& where,
                               float epsilon = 0.005f)
{
    const SolverRun plain = RunSolvers(set, dynamic, Solvers::Plain, epsilon);
    for (Solvers solvers : {Solvers::FastAfterQuietStep, Solvers::FastAfterBusyStep}) {
        const SolverRun fast = RunSolvers(set, dynamic, solvers, epsilon);
        const std::string run =
            where + (solvers == Solvers::FastAfterBusyStep ? ", after a busy step" : ", after a quiet step");
        EXPECT_EQ(fast.set->penetrationIterations, plain.set->penetrationIterations) << run;
        EXPECT_EQ(fast.set->velocityIterations, plain.set->velocityIterations) << run;
        for (std::size_t i = 0; i < dynamic.size(); ++i) {
            EXPECT_TRUE(SameBits(fast.bodies[i].position, plain.bodies[i].position)) << run << ", body " << i;
            EXPECT_TRUE(SameBits(fast.bodies[i].velocity, plain.bodies[i].velocity)) << run << ", body " << i;
        }
        for (unsigned int i = 0; i < set.count; ++i)
            EXPECT_TRUE(SameRecord(fast.set->records[i], plain.set->records[i])) << run << ", record " << i;
    }
    return plain.set->penetrationIterations;
}

} // namespace

// A crowded contact set built by hand: one body in many contacts on either side, a
// contact of an object with itself, immovable and frozen bodies, a ghost, a record
// dropped for a departing collider, normals off the plane and zero penetrations of
// both signs. Both solvers must leave every body and every record value identical,
// bit for bit, with the same number of resolutions.
TEST_F(PhysicsTest, TheFastSolversMatchThePlainScansOnEveryRecordOfACrowdedSet)
{
    for (unsigned seed : {11u, 12u, 13u, 14u}) {
        Load(folder / "empty.lumora");
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        std::vector<GameObject*> dynamic;
        auto makeDynamic = [&](const std::string& name, float inverseMass) {
            GameObject* object = Box(name, Vector3(4.0f * unit(random), 4.0f * unit(random), 0.0f), Body::Dynamic);
            object->rigidbody->inverseMass = inverseMass;
            object->rigidbody->velocity = Vector3(4.0f * unit(random) - 2.0f, 4.0f * unit(random) - 2.0f, 0.0f);
            dynamic.push_back(object);
            return object;
        };
        GameObject* hub = makeDynamic("Hub", 0.8f);
        std::vector<GameObject*> ring;
        for (int i = 0; i < 8; ++i) ring.push_back(makeDynamic("Ring" + std::to_string(i), 0.2f + 2.0f * unit(random)));
        GameObject* frozen = makeDynamic("Frozen", 0.0f);
        GameObject* ground = Box("Ground", Vector3(0.0f, -1.0f, 0.0f), Body::Static);
        GameObject* platform = Box("Platform", Vector3(2.0f, 5.0f, 0.0f), Body::Kinematic);
        GameObject* zone = Box("Zone", Vector3(1.0f, 1.0f, 0.0f), Body::None, true);
        GameObject* leaving = Box("Leaving", Vector3(3.0f, 3.0f, 0.0f));

        ContactSet set;
        auto add = [&](GameObject* a, GameObject* b, Vector3 normal, float penetration) {
            Contact contact;
            contact.objectA = a;
            contact.objectB = b;
            contact.colliderA = ColliderOf(a);
            contact.colliderB = ColliderOf(b);
            contact.normal = normal;
            contact.penetration = penetration;
            contact.restitution = 0.6f * unit(random);
            contact.friction = 12.0f * unit(random);
            ASSERT_TRUE(set.Append(contact));
        };
        auto randomNormal = [&] {
            const float angle = 6.2831853f * unit(random);
            return Vector3(std::cos(angle), std::sin(angle), unit(random) < 0.2f ? 0.25f : 0.0f);
        };
        auto randomPenetration = [&] { return 0.5f * unit(random) - 0.05f; };
        for (std::size_t i = 0; i < ring.size(); ++i) {
            // The hub on either side of its contacts, some pairs twice.
            if (i % 2) add(hub, ring[i], randomNormal(), randomPenetration());
            else add(ring[i], hub, randomNormal(), randomPenetration());
            add(ring[i], ring[(i + 1) % ring.size()], randomNormal(), randomPenetration());
            if (i % 3 == 0) add(ring[i], ground, Vector3(0.0f, 1.0f, 0.0f), randomPenetration());
            if (i % 4 == 1) add(hub, ring[i], randomNormal(), randomPenetration());
        }
        add(hub, hub, Vector3(1.0f, 0.0f, 0.0f), 0.3f);
        add(ring[2], ring[2], randomNormal(), 0.2f);
        add(hub, ground, Vector3(0.0f, 1.0f, 0.0f), 0.4f);
        add(platform, hub, Vector3(0.0f, -1.0f, 0.0f), 0.35f);
        add(frozen, ground, Vector3(0.0f, 1.0f, 0.0f), 0.45f);
        // A frozen body slowed by the friction of a contact that approaches: its
        // contact with the ground can move nothing but its separating velocity
        // changes.
        GameObject* slowed = makeDynamic("Slowed", 0.0f);
        slowed->rigidbody->velocity = Vector3(0.0f, -2.0f, 0.0f);
        ring[7]->rigidbody->velocity = Vector3(0.0f, -30.0f, 0.0f);
        add(slowed, ground, Vector3(0.0f, 1.0f, 0.0f), 0.1f);
        add(ring[7], slowed, Vector3(0.0f, 1.0f, 0.0f), 0.1f);
        add(frozen, hub, Vector3(-0.0f, 1.0f, -0.0f), 0.25f);
        add(hub, zone, randomNormal(), 0.5f);
        add(hub, leaving, randomNormal(), 0.6f);
        add(ring[5], hub, Vector3(1.0f, -0.0f, 0.0f), -0.0f);
        add(hub, ring[6], Vector3(0.0f, 1.0f, 0.0f), 0.0f);
        set.Forget(ColliderOf(leaving));

        EXPECT_GT(ExpectFastAsPlain(set, dynamic, "seed " + std::to_string(seed)), set.count) << "seed " << seed;
    }
}

// Identical towers side by side: equal penetrations and velocities in many islands
// whose records interleave (as a sweep by height lists them), over several blocks of
// the selection (3, 9, and 18: past the 16 blocks whose bests are scanned), with
// penetrations of zero and of infinity chosen too (an epsilon below zero). Every tie
// must go to the earliest record, as in the plain scan.
TEST_F(PhysicsTest, TiesAcrossIslandsGoToTheEarliestRecordLikeThePlainScan)
{
    constexpr int kHeight = 6;
    for (int towerCount : {12, 48, 96})
        for (float epsilon : {0.005f, -0.01f}) {
            Load(folder / "empty.lumora");
            GameObject* ground = Box("Ground", Vector3(0.0f, -1.0f, 0.0f), Body::Static);
            std::vector<std::vector<GameObject*>> towers(static_cast<std::size_t>(towerCount));
            std::vector<GameObject*> dynamic;
            for (int t = 0; t < towerCount; ++t)
                for (int k = 0; k < kHeight; ++k) {
                    std::string name = "T";
                    name += std::to_string(t * kHeight + k);
                    GameObject* box =
                        Box(name, Vector3(3.0f * static_cast<float>(t), static_cast<float>(k), 0.0f), Body::Dynamic);
                    box->rigidbody->inverseMass = 1.0f;
                    box->rigidbody->velocity = Vector3(0.0f, -1.0f - 0.25f * static_cast<float>(k), 0.0f);
                    towers[static_cast<std::size_t>(t)].push_back(box);
                    dynamic.push_back(box);
                }
            ContactSet set;
            auto add = [&](GameObject* a, GameObject* b, float penetration) {
                Contact contact;
                contact.objectA = a;
                contact.objectB = b;
                contact.colliderA = ColliderOf(a);
                contact.colliderB = ColliderOf(b);
                contact.normal = Vector3(0.0f, 1.0f, 0.0f);
                contact.penetration = penetration;
                contact.restitution = 0.2f;
                contact.friction = 3.0f;
                ASSERT_TRUE(set.Append(contact));
            };
            // Level by level across the towers; two contacts are infinitely deep (the
            // earlier one in the last tower, whose records come last in the solver's
            // order) and one level has no penetration at all.
            for (int k = 0; k < kHeight; ++k)
                for (int t = 0; t < towerCount; ++t) {
                    const std::vector<GameObject*>& tower = towers[static_cast<std::size_t>(t)];
                    const bool infinite = (t == towerCount - 1 && k == kHeight - 2) || (t == 0 && k == kHeight - 1);
                    const float depth = k == 2 ? 0.0f : (infinite ? INFINITY : 0.05f);
                    add(tower[static_cast<std::size_t>(k)], k == 0 ? ground : tower[static_cast<std::size_t>(k - 1)],
                        depth);
                }
            ASSERT_GT(set.count, 64u * static_cast<unsigned int>(towerCount) / 12u); // more than 2, 8 or 16 blocks
            EXPECT_GT(ExpectFastAsPlain(set, dynamic,
                                        std::to_string(towerCount) + " towers, epsilon " + std::to_string(epsilon),
                                        epsilon),
                      0u);
        }
}

// Boxes squeezed between two walls, each an island of two records that never settles:
// the first box chosen takes every resolution up to the iteration limit. The left
// contacts come first in record order and the right ones after them in reverse, so
// that the earliest of the tied, deepest right contacts belongs to the box whose
// island (and block) comes last; it must be the one chosen, over 2, 10 and 19
// blocks of records.
TEST_F(PhysicsTest, TheEarliestOfTiedRecordsIsChosenWhenItsBlockComesLast)
{
    for (int boxCount : {20, 150, 300}) {
        Load(folder / "empty.lumora");
        GameObject* left = Box("Left", Vector3(-1.0f, 0.0f, 0.0f));
        GameObject* right = Box("Right", Vector3(1.0f, 0.0f, 0.0f));
        std::vector<GameObject*> boxes;
        for (int i = 0; i < boxCount; ++i) {
            std::string name = "Box";
            name += std::to_string(i);
            GameObject* box = Box(name, Vector3(0.0f, 2.0f * static_cast<float>(i), 0.0f), Body::Dynamic);
            box->rigidbody->inverseMass = 1.0f;
            boxes.push_back(box);
        }
        ContactSet set;
        auto add = [&](GameObject* box, GameObject* wall, float x, float penetration) {
            Contact contact;
            contact.objectA = box;
            contact.objectB = wall;
            contact.colliderA = ColliderOf(box);
            contact.colliderB = ColliderOf(wall);
            contact.normal = Vector3(x, 0.0f, 0.0f);
            contact.penetration = penetration;
            ASSERT_TRUE(set.Append(contact));
        };
        for (GameObject* box : boxes) add(box, left, 1.0f, 0.4f);
        for (auto box = boxes.rbegin(); box != boxes.rend(); ++box) add(*box, right, -1.0f, 0.5f);
        const unsigned int plainResolutions =
            ExpectFastAsPlain(set, boxes, std::to_string(boxCount) + " squeezed boxes");
        EXPECT_EQ(plainResolutions, 10u * set.count);
        // The plain scan's choice: the last box, alone.
        const SolverRun plain = RunSolvers(set, boxes, Solvers::Plain);
        EXPECT_NE(plain.bodies.back().position.x, 0.0f);
        EXPECT_EQ(plain.bodies.front().position.x, 0.0f);
    }
}
