/*
 * Checks sprite-collider collision in the physics engine, starting with one-off narrow-phase tests
 * and moving on to scenes stepped through the engine's loop. The parameterised suites each feed a
 * table of cases into a single test body. Probes on objects record each hook raised on a behaviour
 * as an Event; the tests compare those events by hook, by receiver and by normal. Further tests
 * cover bounding boxes, layer names, the triangular collision matrix, the event rules for each
 * body kind, and how restitution and friction are combined.
 */
#include "PhysicsFixture.h"

#include <memory>

using namespace PhysicsTesting;

namespace {

using Names = std::vector<std::string>;

// Compares x, y and z separately, each within the tolerance, so a rounding error on any one axis
// does not fail the check.
bool Near(const Vector3& a, const Vector3& b, float tolerance = 1e-5f)
{
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance;
}

// Returns the first recorded event in order whose hook and receiver both match, or nullptr. The
// callers dereference the result, so the event must already have been raised.
const Event* FindEvent(const std::string& hook, const std::string& self)
{
    for (const Event& event : Events())
        if (event.hook == hook && event.self == self) return &event;
    return nullptr;
}

// ----------------------------------------------------------------------------- narrow phase

struct NarrowCase {
    const char* name;
    Vector3 moverPosition;
    Vector2 moverSize;
    Vector3 targetPosition;
    Vector2 targetSize;
    float targetRotation; // degrees about z
    // Whether DetectCollision reports the pair; when it is false, normal and penetration are not
    // checked.
    bool contact;
    Vector3 normal; // from the target towards the mover
    // Depth of the overlap along the separating axis that the collider picks.
    float penetration;
};

class NarrowPhaseTest : public PhysicsTest, public ::testing::WithParamInterface<NarrowCase> {};

} // namespace

// The target has no body and the mover is Dynamic. The call is made on the target's collider with
// the mover as argument, yet the contact stores the mover as side A.
TEST_P(NarrowPhaseTest, ContactNormalPenetrationAndEvents)
{
    const NarrowCase& c = GetParam();
    GameObject* mover = Box("O", c.moverPosition, Body::Dynamic, false, c.moverSize);
    GameObject* target = Box("T", c.targetPosition, Body::None, false, c.targetSize);
    // Only the target turns, so in the Rotated case the mover's two world axes plus the target's
    // two turned axes are the candidates.
    target->transform->SetWorldRotation(Vector3(0.0f, 0.0f, c.targetRotation));
    AddProbe(mover);
    AddProbe(target);
    auto contacts = std::make_unique<ContactSet>();
    // The direct call both fills the contact set and raises the enter hooks, with no step of the
    // engine in between.
    const bool recorded = ColliderOf(target)->DetectCollision(ColliderOf(mover), contacts.get());
    ASSERT_EQ(recorded, c.contact);
    // A miss must leave no record, no event and an empty touching list on the mover.
    if (!c.contact) {
        EXPECT_EQ(contacts->count, 0u);
        EXPECT_TRUE(Events().empty());
        EXPECT_TRUE(ColliderOf(mover)->touching.empty());
        return;
    }
    ASSERT_EQ(contacts->count, 1u);
    const Contact& contact = contacts->records[0];
    EXPECT_EQ(contact.objectA, mover);
    EXPECT_EQ(contact.objectB, target);
    EXPECT_EQ(contact.colliderA, ColliderOf(mover));
    EXPECT_EQ(contact.colliderB, ColliderOf(target));
    // Only x and y are printed because every case is flat in z.
    EXPECT_TRUE(Near(contact.normal, c.normal)) << contact.normal.x << " " << contact.normal.y;
    EXPECT_NEAR(contact.penetration, c.penetration, 1e-5f);
    // The target's behaviours first, with the normal towards the mover; then the
    // mover's, with the opposite one.
    ASSERT_EQ(EventsOf("Enter"), (Names{"T<-O", "O<-T"}));
    EXPECT_TRUE(Near(Events()[0].normal, c.normal));
    EXPECT_TRUE(Near(Events()[1].normal, -c.normal));
    // Each collider lists only the other as touching, so the pairing is recorded on both sides.
    EXPECT_EQ(ColliderOf(mover)->touching, std::vector<Collider*>{ColliderOf(target)});
    EXPECT_EQ(ColliderOf(target)->touching, std::vector<Collider*>{ColliderOf(mover)});
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, NarrowPhaseTest,
    ::testing::Values(
        // Overlaps 0.1 on x and 0.5 on y: the x axis wins.
        NarrowCase{"TwoUnitBoxes", {0, 0, 0}, {1, 1}, {0.9f, 0.5f, 0}, {1, 1}, 0, true, {-1, 0, 0}, 0.1f},
        NarrowCase{"Landing", {0, 0.95f, 0}, {1, 1}, {0, 0, 0}, {4, 1}, 0, true, {0, 1, 0}, 0.05f},
        NarrowCase{"OnlyTouching", {0, 0, 0}, {1, 1}, {1, 0, 0}, {1, 1}, 0, false, {0, 0, 0}, 0},
        NarrowCase{"Apart", {0, 0, 0}, {1, 1}, {3, 3, 0}, {1, 1}, 0, false, {0, 0, 0}, 0},
        // Same centre: the smaller half-sum (x on a tie) and no direction.
        NarrowCase{"SameCentreTie", {2, 2, 0}, {1, 1}, {2, 2, 0}, {1, 1}, 0, true, {0, 0, 0}, 1.0f},
        NarrowCase{"SameCentreTaller", {2, 2, 0}, {1, 3}, {2, 2, 0}, {2, 1}, 0, true, {0, 0, 0}, 1.5f},
        // A target turned 45 degrees: four axes, the world x axis overlaps least.
        NarrowCase{"Rotated", {0, 0, 0}, {1, 1}, {1.2f, 0, 0}, {1, 1}, 45, true, {-1, 0, 0}, 0.0071068f}),
    [](const ::testing::TestParamInfo<NarrowCase>& info) { return std::string(info.param.name); });

// The size is the world extent of the scaled and turned box. The z component stays 0 for a flat
// sprite.
TEST_F(PhysicsTest, BoundingBoxSizeFollowsScaleAndRotation)
{
    GameObject* box = Box("Box", Vector3(0.0f, 0.0f, 0.0f), Body::None, false, Vector2(2.0f, 1.0f));
    box->transform->SetWorldScale(Vector3(2.0f, 3.0f, 1.0f));
    // Scale multiplies the collider size: 2 * 2 = 4 wide and 1 * 3 = 3 high.
    EXPECT_TRUE(Near(ColliderOf(box)->GetBoundingBoxSize(), Vector3(4.0f, 3.0f, 0.0f)));
    box->transform->SetWorldScale(Vector3(1.0f, 1.0f, 1.0f));
    box->transform->SetWorldRotation(Vector3(0.0f, 0.0f, 90.0f));
    // A quarter turn swaps the extents, so 2 x 1 becomes 1 x 2.
    EXPECT_TRUE(Near(ColliderOf(box)->GetBoundingBoxSize(), Vector3(1.0f, 2.0f, 0.0f)));
    box->transform->SetWorldRotation(Vector3(0.0f, 0.0f, 45.0f));
    // At 45 degrees each extent is (2 + 1) * cos 45, the sum of the width and the height projected
    // onto the axis.
    const float diagonal = 3.0f * 0.70710677f;
    EXPECT_TRUE(Near(ColliderOf(box)->GetBoundingBoxSize(), Vector3(diagonal, diagonal, 0.0f)));
}

// The base Collider's bounding-box, drawing and detection methods all throw runtime_error, so only
// derived colliders can collide.
TEST_F(PhysicsTest, APlainColliderCannotTakePartInThePhysics)
{
    GameObject* box = Box("Box", Vector3(0.0f, 0.0f, 0.0f), Body::Dynamic);
    // Made through reflection by type name, and the test owns and deletes the result.
    Collider* plain = static_cast<Collider*>(Reflection::Type::GetType("Collider").GetValue()->New());
    ASSERT_NE(plain, nullptr);
    auto contacts = std::make_unique<ContactSet>();
    EXPECT_THROW(plain->GetBoundingBoxSize(), std::runtime_error);
    EXPECT_THROW(plain->DebugDraw(nullptr), std::runtime_error);
    EXPECT_THROW(plain->DetectCollision(ColliderOf(box), contacts.get()), std::runtime_error);
    // Checks the exception's message as well as its type.
    try {
        plain->GetBoundingBoxSize();
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "Error");
    }
    delete plain;
    // The sprite collider's outline is a copy of the graphic engine's unit quad.
    const Mesh& mesh = ColliderOf(box)->mesh;
    // Mesh 0 of the graphic engine is the quad that the collider's outline is compared with: six
    // vertices with the same buffers.
    const Mesh& quad = SystemEngine::system->graphics.meshes[0];
    EXPECT_EQ(mesh.VertexCount(), 6u);
    EXPECT_EQ(mesh.vertices, quad.vertices);
    EXPECT_EQ(mesh.directions, quad.directions);
    EXPECT_EQ(mesh.uvs, quad.uvs);
    EXPECT_EQ(mesh.buffers[0], quad.buffers[0]);
    EXPECT_EQ(mesh.buffers[1], quad.buffers[1]);
    ColliderOf(box)->DebugDraw(nullptr); // no OpenGL context: nothing is drawn
}

// Unit boxes are checked throughout. The test also shows the check is symmetric, since the last
// call is made from b towards a.
TEST_F(PhysicsTest, BoundingBoxCheckIsInclusiveAndNeedsTheSamePlane)
{
    GameObject* a = Box("A", Vector3(0.0f, 0.0f, 0.0f), Body::Dynamic);
    GameObject* b = Box("B", Vector3(1.0f, 1.0f, 0.0f));
    // At (1, 1) the boxes share only a corner. An inclusive comparison counts that as overlapping.
    EXPECT_TRUE(ColliderOf(a)->BoundingBoxCheck(ColliderOf(b)));
    b->transform->SetWorldPosition(Vector3(1.01f, 0.0f, 0.0f));
    EXPECT_FALSE(ColliderOf(a)->BoundingBoxCheck(ColliderOf(b)));
    // Overlapping in x and y but 0.006 apart in z fails, while 0.004 passes, so the plane
    // tolerance lies between the two.
    b->transform->SetWorldPosition(Vector3(0.5f, 0.0f, 0.006f));
    EXPECT_FALSE(ColliderOf(a)->BoundingBoxCheck(ColliderOf(b)));
    b->transform->SetWorldPosition(Vector3(0.5f, 0.0f, 0.004f));
    EXPECT_TRUE(ColliderOf(b)->BoundingBoxCheck(ColliderOf(a)));
}

// Layer names map to indices in the physics engine's layerNames.
TEST_F(PhysicsTest, LayerNamesAndIndices)
{
    GameObject* box = Box("Box", Vector3(0.0f, 0.0f, 0.0f));
    SpriteCollider& collider = *ColliderOf(box);
    EXPECT_EQ(collider.GetLayerName(), "Default");
    collider.SetLayerName("Layer 2");
    EXPECT_EQ(collider.layer, 2u);
    // An unknown name leaves the layer index as it was.
    collider.SetLayerName("No Such Layer");
    EXPECT_EQ(collider.layer, 2u);
    // Setting an index with no name gives an empty name, yet it leaves an entry for 7 in
    // layerNames.
    collider.SetLayerIndex(7);
    EXPECT_EQ(collider.GetLayerName(), "");
    EXPECT_EQ(Physics().layerNames.count(7), 1u);
}

// ----------------------------------------------------------------------------- stepped scenes

TEST_F(PhysicsTest, ABoxLandsOnTheGroundAndRestsWithEnterThenPersist)
{
    GameObject* ground = Box("Ground", Vector3(0.0f, 0.0f, 0.0f), Body::None, false, Vector2(10.0f, 1.0f));
    GameObject* player = Box("Player", Vector3(0.0f, 1.5f, 0.0f), Body::Dynamic, false, Vector2(1.0f, 1.0f), true);
    AddProbe(ground);
    AddProbe(player);
    // Index of the first step that raised any event; it stays -1 until the player lands.
    int landed = -1;
    for (int step = 0; step < 180; ++step) {
        const std::size_t before = Events().size();
        Steps(1);
        // New events on a step after landing must be the Persist pair, never a second Enter.
        if (landed < 0 && Events().size() > before) {
            landed = step;
            EXPECT_EQ(EventsOf("Enter"), (Names{"Ground<-Player", "Player<-Ground"}));
            EXPECT_TRUE(Near(FindEvent("Enter", "Ground")->normal, Vector3(0.0f, 1.0f, 0.0f)));
            EXPECT_TRUE(Near(FindEvent("Enter", "Player")->normal, Vector3(0.0f, -1.0f, 0.0f)));
        } else if (landed >= 0) {
            // Persist once per step, with the same normals.
            ASSERT_EQ(Events().size(), before + 2) << "step " << step;
            EXPECT_EQ(Events()[before].hook, "Persist");
            EXPECT_EQ(Events()[before].self, "Ground");
            EXPECT_TRUE(Near(Events()[before].normal, Vector3(0.0f, 1.0f, 0.0f)));
            EXPECT_TRUE(Near(Events()[before + 1].normal, Vector3(0.0f, -1.0f, 0.0f)));
        }
    }
    // The player must land within the 180 steps at some point.
    ASSERT_GE(landed, 0);
    EXPECT_EQ(EventsOf("Enter").size(), 2u);
    EXPECT_TRUE(EventsOf("Exit").empty());
    // At rest on the ground's top (0.5) within the solver's tolerance.
    EXPECT_NEAR(Position(player).y, 1.0f, 0.01f);
    // The solver may leave a small vertical velocity, hence the wide 0.2 tolerance.
    EXPECT_NEAR(player->rigidbody->velocity.y, 0.0f, 0.2f);
    EXPECT_TRUE(Same(Position(ground), Vector3(0.0f, 0.0f, 0.0f)));
}

// A box dropped on the ground leaves it at the speed it hit it with, times the
// restitution it was given.
TEST_F(PhysicsTest, ABouncyBoxBouncesBackUp)
{
    Box("Ground", Vector3(0.0f, 0.0f, 0.0f), Body::Static, false, Vector2(10.0f, 1.0f));
    // One static ground serves all three balls in turn. Each ball starts at y = 3, two units above
    // the resting height.
    for (float restitution : {0.8f, 0.4f, 0.0f}) {
        GameObject* ball = Box("Ball", Vector3(0.0f, 3.0f, 0.0f), Body::Dynamic, false, Vector2(1.0f, 1.0f), true);
        ball->rigidbody->restitution = restitution;
        float lowest = 10.0f, impact = 0.0f, rebound = 0.0f;
        for (int step = 0; step < 120; ++step) {
            const float before = ball->rigidbody->velocity.y;
            Steps(1);
            lowest = std::min(lowest, Position(ball).y);
            const float after = ball->rigidbody->velocity.y;
            // Gravity alone changes the velocity by far less than 1.0 per step, so a jump of more
            // than 1.0 from falling marks the step of the impact.
            if (before < 0.0f && after > before + 1.0f) {
                // The step of the impact: from falling to rising (or stopped).
                impact = -before;
                rebound = after;
                break;
            }
        }
        ASSERT_GT(impact, 5.0f) << restitution; // fell about 2 units
        EXPECT_NEAR(rebound / impact, restitution, 0.05f)
            << restitution << ": hit at " << impact << ", left at " << rebound;
        // Resting height is 0.5 for the ground's top plus 0.5 for half the ball, which allows
        // sinking by at most 0.1.
        EXPECT_GT(lowest, 0.9f) << restitution; // it did not sink into the ground
        GameObject::Destroy(ball);
        Frames(1);
    }
}

namespace {

// Which events each side receives over enter, persist and separation.
struct RuleCase {
    const char* name;
    Body moverBody;
    bool moverGhost;
    Body targetBody;
    bool targetGhost;
    unsigned int contacts; // in the first step
    const char* enter;     // hook raised on entering ("" for none)
    const char* persist;
    const char* exit;
};

class EventRuleTest : public PhysicsTest, public ::testing::WithParamInterface<RuleCase> {};

} // namespace

// The mover starts 0.1 deep in the top of a 4 x 1 target. The case then runs one step to enter,
// one step to persist and one step after moving away.
TEST_P(EventRuleTest, EnterPersistAndTheDoubleExit)
{
    const RuleCase& c = GetParam();
    GameObject* mover = Box("O", Vector3(0.0f, 0.9f, 0.0f), c.moverBody, c.moverGhost);
    GameObject* target = Box("T", Vector3(0.0f, 0.0f, 0.0f), c.targetBody, c.targetGhost, Vector2(4.0f, 1.0f));
    AddProbe(mover);
    AddProbe(target);
    // Builds the expected sequence, with the target's event before the mover's per step, or an
    // empty list when the case expects no hook.
    auto expect = [](const char* hook, std::size_t perSide) {
        Names expected;
        if (*hook)
            for (std::size_t i = 0; i < perSide; ++i) expected.insert(expected.end(), {"T<-O", "O<-T"});
        return expected;
    };
    Steps(1);
    // A contact counts even when no event is raised, as in KinematicOnSolid.
    EXPECT_EQ(Physics().contacts.count, c.contacts);
    const bool paired = c.contacts > 0;
    EXPECT_EQ(ColliderOf(mover)->touching.size(), paired ? 1u : 0u);
    EXPECT_EQ(ColliderOf(target)->touching.size(), paired ? 1u : 0u);
    // With no expected hook the Enter list is checked to be empty. The total size check then rules
    // out any other hook.
    EXPECT_EQ(EventsOf(*c.enter ? c.enter : "Enter"), expect(c.enter, 1));
    EXPECT_EQ(Events().size(), *c.enter ? 2u : 0u);

    Events().clear();
    Steps(1);
    EXPECT_EQ(EventsOf(*c.persist ? c.persist : "Persist"), expect(c.persist, 1));
    EXPECT_EQ(Events().size(), *c.persist ? 2u : 0u);

    // Separation: each side hears of it twice in the same step, once from each
    // collider's pass (the target was registered second).
    Events().clear();
    // Both the transform and the body are moved, so the mover ends at y = 10 on both.
    mover->transform->SetWorldPosition(Vector3(0.0f, 10.0f, 0.0f));
    mover->rigidbody->SetPosition(Vector3(0.0f, 10.0f, 0.0f));
    Steps(1);
    EXPECT_EQ(EventsOf(*c.exit ? c.exit : "Exit"), (*c.exit ? Names{"O<-T", "T<-O", "T<-O", "O<-T"} : Names{}));
    EXPECT_EQ(Events().size(), *c.exit ? 4u : 0u);
    EXPECT_TRUE(ColliderOf(mover)->touching.empty());
    EXPECT_TRUE(ColliderOf(target)->touching.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Rules, EventRuleTest,
    ::testing::Values(
        RuleCase{"DynamicOnSolid", Body::Dynamic, false, Body::None, false, 1, "Enter", "Persist", "Exit"},
        RuleCase{"DynamicOnStaticBody", Body::Dynamic, false, Body::Static, false, 1, "Enter", "Persist", "Exit"},
        // Solid events need a Dynamic body: the contact and the touching lists are kept.
        RuleCase{"KinematicOnSolid", Body::Kinematic, false, Body::None, false, 1, "", "", ""},
        RuleCase{"KinematicIntoGhost", Body::Kinematic, false, Body::None, true, 1, "GhostEnter", "GhostPersist",
                 "GhostExit"},
        RuleCase{"DynamicGhostOnSolid", Body::Dynamic, true, Body::None, false, 1, "GhostEnter", "GhostPersist",
                 "GhostExit"},
        // Nothing moves: the pair is not even tested.
        RuleCase{"StaticBodyIntoGhost", Body::Static, false, Body::None, true, 0, "", "", ""},
        RuleCase{"TwoStaticBodies", Body::Static, false, Body::Static, false, 0, "", "", ""}),
    [](const ::testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, DisabledBehavioursAndDisabledBodiesGetNoEvents)
{
    // The target has no body of its own, so the Dynamic mover is the only side that moves.
    GameObject* mover = Box("O", Vector3(0.0f, 0.9f, 0.0f), Body::Dynamic);
    GameObject* target = Box("T", Vector3(0.0f, 0.0f, 0.0f));
    AddProbe(mover);
    AddProbe(target);
    // With the mover's probe disabled only the target's behaviour hears the Enter.
    mover->GetComponent<Probe>()->isEnabled = false;
    Steps(1);
    EXPECT_EQ(EventsOf("Enter"), (Names{"T<-O"}));
    // A disabled body is no mover: the pair is dropped and separates.
    Events().clear();
    // Disabling the body drops the pair in the next step: no contact is recorded, no Exit is heard
    // and the target's touching list is cleared.
    mover->rigidbody->isEnabled = false;
    Steps(1);
    EXPECT_EQ(Physics().contacts.count, 0u);
    EXPECT_EQ(EventsOf("Exit"), (Names{}));
    EXPECT_TRUE(ColliderOf(target)->touching.empty());
}

TEST_F(PhysicsTest, AnObjectStillTouchingThroughAnotherColliderGetsNoExit)
{
    // The ghost zone spans x from -1 to 3, so both walker colliders (at 0 and at 2) start inside
    // it.
    GameObject* zone = Box("Zone", Vector3(1.0f, 0.0f, 0.0f), Body::None, true, Vector2(4.0f, 1.0f));
    GameObject* walker = Box("Walker", Vector3(0.0f, 0.0f, 0.0f), Body::Kinematic);
    SpriteCollider second;
    second.offset = Vector3(2.0f, 0.0f, 0.0f);
    // AddComponent takes the local collider by reference. The walker must end up with two
    // colliders, as the next assertion checks.
    walker->AddComponent(second);
    AddProbe(zone);
    AddProbe(walker);
    ASSERT_EQ(walker->colliders.size(), 2u);
    SpriteCollider* first = ColliderOf(walker);
    Steps(1);
    // Four events means each of the two collider pairs raised one event on each side.
    EXPECT_EQ(EventsOf("GhostEnter").size(), 4u);
    // The first collider leaves the zone; the second still touches it.
    Events().clear();
    first->offset = Vector3(-10.0f, 0.0f, 0.0f);
    // Over two steps the one remaining pair persists once per step, which gives four events and no
    // exit.
    Steps(2);
    EXPECT_TRUE(EventsOf("GhostExit").empty());
    EXPECT_EQ(EventsOf("GhostPersist"), (Names{"Zone<-Walker", "Walker<-Zone", "Zone<-Walker", "Walker<-Zone"}));
    // Disabled, the second collider no longer holds the object in the zone.
    Events().clear();
    // Disabling the last collider removes the object's final contact with the zone, so the exit is
    // finally raised.
    walker->colliders.back()->isEnabled = false;
    Steps(1);
    EXPECT_FALSE(EventsOf("GhostExit").empty());
    EXPECT_TRUE(ColliderOf(zone)->touching.empty());
}

TEST_F(PhysicsTest, ACopiedColliderStartsTouchingNothing)
{
    GameObject* ground = Box("Ground", Vector3(0.0f, 0.0f, 0.0f), Body::None, false, Vector2(10.0f, 1.0f));
    GameObject* box = Box("Box", Vector3(0.0f, 0.9f, 0.0f), Body::Kinematic);
    Steps(1);
    ASSERT_EQ(ColliderOf(box)->touching.size(), 1u);
    // The original is touching the ground, yet the copy's touching list must start empty and not
    // inherit that pointer.
    GameObject* copy = GameObject::Instantiate(box);
    copy->transform->SetWorldPosition(Vector3(30.0f, 0.0f, 0.0f));
    EXPECT_TRUE(ColliderOf(copy)->touching.empty());
    AddProbe(ground);
    AddProbe(copy);
    // Destroying the ground may not leave the copy with a pointer to it.
    GameObject::Destroy(ground);
    Frames(1);
    Steps(2);
    EXPECT_TRUE(Events().empty());
    // After the ground is destroyed the original's touching list no longer holds it, and stepping
    // raises nothing.
    EXPECT_TRUE(ColliderOf(box)->touching.empty());
}

// ----------------------------------------------------------------------------- layers and planes

namespace {

struct LayerCase {
    const char* name;
    unsigned int moverLayer, targetLayer;
    float targetZ;
    float targetX;
    bool contact;
};

class LayerTest : public PhysicsTest, public ::testing::WithParamInterface<LayerCase> {};

} // namespace

// The target sits at y = 0.5, so only its x, z and layer decide a contact. Layers 1 and 2 are set
// not to collide before the objects are made.
TEST_P(LayerTest, PairsNeedCollidingLayersTheSamePlaneAndAStrictOverlap)
{
    const LayerCase& c = GetParam();
    Physics().SetLayersCollide(1, 2, false);
    GameObject* mover = Box("O", Vector3(0.0f, 0.0f, 0.0f), Body::Kinematic);
    GameObject* target = Box("T", Vector3(c.targetX, 0.5f, c.targetZ));
    ColliderOf(mover)->layer = c.moverLayer;
    ColliderOf(target)->layer = c.targetLayer;
    Steps(1);
    EXPECT_EQ(Physics().contacts.count, c.contact ? 1u : 0u);
}

// EdgeToEdgeInX needs a strict overlap, and the z cases share the bounding check's plane
// tolerance. Layers 7 and 4 lie outside the matrix on either side of the pair.
INSTANTIATE_TEST_SUITE_P(Layers, LayerTest,
                         ::testing::Values(LayerCase{"SameLayer", 0, 0, 0.0f, 0.5f, true},
                                           LayerCase{"ClearedPair", 1, 2, 0.0f, 0.5f, false},
                                           LayerCase{"ClearedPairReversed", 2, 1, 0.0f, 0.5f, false},
                                           LayerCase{"OtherPairsStillMeet", 2, 2, 0.0f, 0.5f, true},
                                           LayerCase{"LayerOneWithZero", 1, 0, 0.0f, 0.5f, true},
                                           LayerCase{"ZApartBy0006", 0, 0, 0.006f, 0.5f, false},
                                           LayerCase{"ZApartBy0004", 0, 0, 0.004f, 0.5f, true},
                                           LayerCase{"EdgeToEdgeInX", 0, 0, 0.0f, 1.0f, false},
                                           LayerCase{"LayerOutsideTheMatrix", 7, 0, 0.0f, 0.5f, false},
                                           LayerCase{"LayerOutsideTheMatrixAsTarget", 0, 4, 0.0f, 0.5f, false}),
                         [](const ::testing::TestParamInfo<LayerCase>& info) { return std::string(info.param.name); });

// A default engine is built here, apart from the fixture's system engine.
TEST_F(PhysicsTest, TheMatrixIsSymmetricAndReadsTheTriangularBit)
{
    PhysicEngine physics;
    physics.SetLayersCollide(2, 1, false);
    EXPECT_FALSE(physics.collisionMatrix[1][1]); // row 1, bit layerCount - 1 - 2
    // Over all pairs of the four layers only 1-2 and 2-1 are cleared, whichever order the setter
    // took.
    for (unsigned int a = 0; a < 4; ++a)
        for (unsigned int b = 0; b < 4; ++b) {
            EXPECT_EQ(physics.LayersCollide(a, b), physics.LayersCollide(b, a)) << a << "," << b;
            EXPECT_EQ(physics.LayersCollide(a, b), !((a == 1 && b == 2) || (a == 2 && b == 1))) << a << "," << b;
        }
    // Any layer at or past the layer count never collides, even when both sides use it.
    EXPECT_FALSE(physics.LayersCollide(0, 4));
    EXPECT_FALSE(physics.LayersCollide(99, 99));
    physics.SetLayersCollide(99, 0, false); // ignored
    EXPECT_TRUE(physics.LayersCollide(0, 0));
}

// The stray collider overlaps the mover but sits on layer 4, outside the matrix. It must be
// reported once over three steps, not once per step.
TEST_F(PhysicsTest, ALayerOutsideTheMatrixIsLoggedOnceAndMeetsNothing)
{
    GameObject* mover = Box("Mover", Vector3(0.0f, 0.0f, 0.0f), Body::Kinematic);
    GameObject* stray = Box("Stray", Vector3(0.5f, 0.0f, 0.0f));
    Box("Other", Vector3(-0.5f, 0.0f, 0.0f));
    ColliderOf(stray)->layer = 4;
    ColliderOf(mover)->layer = 0;
    Steps(3);
    // Counts the matching log lines written since logMark.
    EXPECT_EQ(CountLogged(logMark, "\"Stray\" has layer 4"), 1u);
    EXPECT_EQ(ColliderOf(mover)->touching.size(), 1u); // only "Other"
    EXPECT_EQ(ColliderOf(stray)->touching.size(), 0u);
}

// The second collider, on layer 3, lies over the first, yet the two never pair and the body is not
// pushed.
TEST_F(PhysicsTest, CollidersOfOneObjectNeverMeet)
{
    GameObject* body = Box("Body", Vector3(0.0f, 0.0f, 0.0f), Body::Dynamic);
    SpriteCollider second;
    second.layer = 3;
    body->AddComponent(second);
    Steps(2);
    EXPECT_EQ(Physics().contacts.count, 0u);
    EXPECT_TRUE(Same(Position(body), Vector3(0.0f, 0.0f, 0.0f)));
}

// ----------------------------------------------------------------------------- combination rules

namespace {

struct CombinationCase {
    const char* name;
    Body a, b;
    // Per-body inputs; the values are only written where the object has a rigidbody.
    float restitutionA, frictionA, restitutionB, frictionB;
    // Expected combined values, checked with the arguments in both orders.
    float restitution, friction;
};

class CombinationTest : public PhysicsTest, public ::testing::WithParamInterface<CombinationCase> {};

} // namespace

// Both values must come out the same whichever object is passed first.
TEST_P(CombinationTest, RestitutionAndFriction)
{
    const CombinationCase& c = GetParam();
    GameObject* a = Box("A", Vector3(0.0f, 0.0f, 0.0f), c.a);
    GameObject* b = Box("B", Vector3(5.0f, 0.0f, 0.0f), c.b);
    if (a->rigidbody) {
        a->rigidbody->restitution = c.restitutionA;
        a->rigidbody->friction = c.frictionA;
    }
    if (b->rigidbody) {
        b->rigidbody->restitution = c.restitutionB;
        b->rigidbody->friction = c.frictionB;
    }
    SpriteCollider& collider = *ColliderOf(a);
    EXPECT_FLOAT_EQ(collider.DetermineRestitution(a, b), c.restitution);
    EXPECT_FLOAT_EQ(collider.DetermineFriction(a, b), c.friction);
    EXPECT_FLOAT_EQ(collider.DetermineRestitution(b, a), c.restitution);
    EXPECT_FLOAT_EQ(collider.DetermineFriction(b, a), c.friction);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, CombinationTest,
    ::testing::Values(
        CombinationCase{"BothDynamic", Body::Dynamic, Body::Dynamic, 0.5f, 2.0f, 0.25f, 8.0f, 0.25f, 4.0f},
        CombinationCase{"OneDynamic", Body::Dynamic, Body::Kinematic, 0.5f, 2.0f, 0.9f, 9.0f, 0.5f, 2.0f},
        CombinationCase{"OneDynamicOtherPlain", Body::Dynamic, Body::None, 0.5f, 2.0f, 0, 0, 0.5f, 2.0f},
        CombinationCase{"NoneDynamic", Body::Static, Body::Kinematic, 0.5f, 2.0f, 0.9f, 9.0f, 0.0f, 0.0f}),
    [](const ::testing::TestParamInfo<CombinationCase>& info) { return std::string(info.param.name); });
