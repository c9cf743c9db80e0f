/*
 * Tests Raycast against the sprite colliders of the fixture's boxes, using rays shot along +z from
 * z -10 through a point of the xy plane. The parameterised cases vary registration order, ghost
 * inclusion, ray length and crossing point, and compare the hit names in the order GetRaycastHits
 * returns them. The other tests cover disabled colliders, inactive objects, a box behind the
 * origin, a zero direction and a copied ray.
 */
#include "PhysicsFixture.h"

#include "physics/Raycast.h"

using namespace PhysicsTesting;

namespace {

using Names = std::vector<std::string>;

// Turning hits into names lets EXPECT_EQ check both content and order and print readable failures.
Names Hits(const Raycast& ray)
{
    Names names;
    for (GameObject* object : ray.GetRaycastHits()) names.push_back(object->GetName());
    return names;
}

// Rays along z pick what lies under a point.
Raycast Pick(float x, float y, float distance, bool ghosts)
{
    // The direction is a unit vector, so a box at depth z lies at t = z + 10: z 2 gives t 12 and z
    // 5 gives t 15.
    return Raycast(Vector3(x, y, -10.0f), Vector3(0.0f, 0.0f, 1.0f), distance, ghosts);
}

struct RayCase {
    const char* name;
    bool farFirst; // registration order of the two solid boxes
    bool ghosts;   // includeGhosts
    float distance;
    float x, y; // where the ray goes through the plane
    Names expected;
};

class RaycastTest : public PhysicsTest, public ::testing::WithParamInterface<RayCase> {};

} // namespace

TEST_P(RaycastTest, NearestSolidAndGhostRules)
{
    const RayCase& c = GetParam();
    // A ghost at z -1 (t = 9) in front of solid boxes at z 5 (t = 15) and z 2
    // (t = 12); another ghost off to the side.
    Box("Ghost", Vector3(0.0f, 0.0f, -1.0f), Body::None, true);
    if (c.farFirst) {
        Box("Far", Vector3(0.0f, 0.0f, 5.0f));
        Box("Near", Vector3(0.0f, 0.0f, 2.0f));
    } else {
        Box("Near", Vector3(0.0f, 0.0f, 2.0f));
        Box("Far", Vector3(0.0f, 0.0f, 5.0f));
    }
    Box("Side", Vector3(5.0f, 0.0f, 0.0f), Body::None, true);
    EXPECT_EQ(Hits(Pick(c.x, c.y, c.distance, c.ghosts)), c.expected);
}

// Distance 11 reaches only the ghost at t 9, while 13 adds Near at t 12 but not Far at t 15. Point
// x 0.7 misses the unit boxes centred at x 0, and x 5.2 crosses only Side.
INSTANTIATE_TEST_SUITE_P(
    Rays, RaycastTest,
    ::testing::Values(RayCase{"NearerSolidRegisteredSecond", true, false, 100.0f, 0.1f, 0.2f, {"Near"}},
                      RayCase{"NearerSolidRegisteredFirst", false, false, 100.0f, 0.1f, 0.2f, {"Near"}},
                      RayCase{"OtherTriangle", false, false, 100.0f, -0.3f, -0.2f, {"Near"}},
                      // The ghost is hit and does not shorten the ray.
                      RayCase{"GhostsIncluded", true, true, 100.0f, 0.1f, 0.2f, {"Ghost", "Near"}},
                      RayCase{"GhostsIncludedShort", false, true, 11.0f, 0.1f, 0.2f, {"Ghost"}},
                      RayCase{"TooShort", true, false, 11.0f, 0.1f, 0.2f, {}},
                      RayCase{"OnlyTheNear", true, false, 13.0f, 0.1f, 0.2f, {"Near"}},
                      RayCase{"Missed", true, true, 100.0f, 0.7f, 0.0f, {}},
                      RayCase{"GhostAlone", true, true, 100.0f, 5.2f, 0.3f, {"Side"}},
                      RayCase{"GhostIgnored", true, false, 100.0f, 5.2f, 0.3f, {}}),
    [](const ::testing::TestParamInfo<RayCase>& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, RaysHitDisabledAndInactiveCollidersButNotWhatLiesBehindTheOrigin)
{
    EXPECT_TRUE(Pick(0.0f, 0.0f, 100.0f, true).GetRaycastHits().empty()); // nothing registered
    GameObject* off = Box("Off", Vector3(0.0f, 0.0f, 0.0f));
    ColliderOf(off)->isEnabled = false;
    GameObject* inactive = Box("Inactive", Vector3(3.0f, 0.0f, 0.0f));
    inactive->SetActive(false);
    // At z -20 this box lies at t -10, behind the origin, so its ray at x 6.1 expects no hit.
    Box("Behind", Vector3(6.0f, 0.0f, -20.0f));
    EXPECT_EQ(Hits(Pick(0.1f, 0.1f, 100.0f, false)), (Names{"Off"}));
    EXPECT_EQ(Hits(Pick(3.1f, 0.1f, 100.0f, false)), (Names{"Inactive"}));
    EXPECT_EQ(Hits(Pick(6.1f, 0.1f, 100.0f, false)), (Names{}));
}

TEST_F(PhysicsTest, AZeroDirectionHitsNothing)
{
    Box("Box", Vector3(0.0f, 0.0f, 0.0f));
    Raycast ray(Vector3(0.0f, 0.0f, -10.0f), Vector3(0.0f, 0.0f, 0.0f), 100.0f, true);
    EXPECT_TRUE(ray.GetRaycastHits().empty());
    // The copy must report no hits either.
    Raycast copy = ray;
    EXPECT_TRUE(copy.GetRaycastHits().empty());
}
