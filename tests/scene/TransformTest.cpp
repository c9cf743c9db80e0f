#include "SceneFixture.h"

#include "reflection/Serialiser.h"

#include <cmath>

using namespace SceneTesting;

namespace {

class TransformTest : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        WriteLevel(folder / "t.lumora", "T", {});
        Load(folder / "t.lumora");
        parent = GameObject::InstantiateEmpty("Parent");
        child = GameObject::InstantiateEmpty("Child");
        grandChild = GameObject::InstantiateEmpty("GrandChild");
        parent->AddChildren(child);
        child->AddChildren(grandChild);
    }
    Transform& P() { return *parent->transform; }
    Transform& C() { return *child->transform; }
    Transform& G() { return *grandChild->transform; }

    GameObject* parent = nullptr;
    GameObject* child = nullptr;
    GameObject* grandChild = nullptr;
};

void ExpectNear(const Vector3& actual, const Vector3& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

} // namespace

TEST_F(TransformTest, WorldRotationIsKeptBelowAFullTurn)
{
    const struct {
        float in, out;
    } cases[] = {{370, 10}, {-370, -10}, {450, 90}, {-90, -90}, {720, 0}, {359.5f, 359.5f}};
    for (const auto& c : cases) {
        P().SetWorldRotation(0, 0, c.in);
        EXPECT_FLOAT_EQ(P().GetWorldRotation().z, c.out) << c.in;
        EXPECT_FLOAT_EQ(C().GetWorldRotation().z, c.out) << c.in; // the child follows
        EXPECT_FLOAT_EQ(C().GetLocalRotation().z, 0.0f) << c.in;
    }
    P().SetWorldRotation(0, 0, 0);
    C().SetWorldRotation(0, 0, 30);
    P().SetWorldRotation(0, 0, 350);
    EXPECT_FLOAT_EQ(C().GetWorldRotation().z, 20.0f); // 350 + 30 wraps
    // The local value is derived again from the world one: 20 - 350.
    EXPECT_FLOAT_EQ(C().GetLocalRotation().z, -330.0f);
    EXPECT_FLOAT_EQ(G().GetWorldRotation().z, 20.0f);
    EXPECT_FLOAT_EQ(G().GetLocalRotation().z, 0.0f);
}

TEST_F(TransformTest, ParentRotationDoesNotMoveChildren)
{
    P().SetWorldPosition(5, 0, 0);
    C().SetLocalPosition(1, 0, 0);
    P().SetWorldRotation(0, 0, 90);
    EXPECT_EQ(C().GetWorldPosition(), Vector3(6, 0, 0));
    EXPECT_EQ(C().GetWorldRotation(), Vector3(0, 0, 90));
}

TEST_F(TransformTest, ZeroScaleIsReplacedAndChildrenFollow)
{
    C().SetLocalScale(2, 2, 2);
    P().SetWorldScale(0, 2, 1);
    EXPECT_EQ(P().GetWorldScale(), Vector3(0.001f, 2, 1));
    ExpectNear(C().GetWorldScale(), Vector3(0.002f, 4, 2), "child");
    ExpectNear(G().GetWorldScale(), Vector3(0.002f, 4, 2), "grandchild");
    EXPECT_EQ(C().GetLocalScale(), Vector3(2, 2, 2));
    // A local value is relative to the parent.
    G().SetWorldScale(Vector3(0.004f, 8, 4));
    ExpectNear(G().GetLocalScale(), Vector3(2, 2, 2), "grandchild local");
}

TEST_F(TransformTest, MovingAParentMovesDescendantsByTheSameOffset)
{
    C().SetLocalPosition(1, 1, 0);
    G().SetLocalPosition(0, 2, 0);
    P().SetWorldPosition(10, 0, 0);
    EXPECT_EQ(C().GetWorldPosition(), Vector3(11, 1, 0));
    EXPECT_EQ(G().GetWorldPosition(), Vector3(11, 3, 0));
    EXPECT_EQ(C().GetLocalPosition(), Vector3(1, 1, 0));
    EXPECT_EQ(G().GetLocalPosition(), Vector3(0, 2, 0));
    // Many small moves leave the local offsets exactly as they were.
    for (int i = 0; i < 1000; ++i) parent->Translate(Vector3(0.013f, -0.007f, 0));
    EXPECT_EQ(C().GetLocalPosition(), Vector3(1, 1, 0));
    EXPECT_FLOAT_EQ(G().GetLocalPosition().y, 2.0f);
    ExpectNear(G().GetWorldPosition() - P().GetWorldPosition(), Vector3(1, 3, 0), "offset");
    // A local set reads back.
    G().SetLocalPosition(0.3f, -7.1f, 2.5f);
    ExpectNear(G().GetLocalPosition(), Vector3(0.3f, -7.1f, 2.5f), "local");
}

TEST_F(TransformTest, ModelMatrixAndAxes)
{
    P().SetWorldScale(2, 1, 1);
    P().SetWorldRotation(0, 0, 90);
    P().SetWorldPosition(1, 2, 3);
    const Matrix4& m = P().GetModelMatrix();
    const Vector4 point = m * Vector4(1, 0, 0, 1);
    ExpectNear(Vector3(point), Vector3(1, 4, 3), "point");
    ExpectNear(P().GetAxisX(), Vector3(0, 2, 0), "x axis");
    ExpectNear(P().GetAxisY(), Vector3(-1, 0, 0), "y axis");
    ExpectNear(P().GetAxisZ(), Vector3(0, 0, 1), "z axis");
    // Rotations apply x, then y, then z to the object's own axes (T * Rx * Ry * Rz * S).
    P().SetWorldScale(1, 1, 1);
    P().SetWorldRotation(90, 0, 90);
    ExpectNear(P().GetAxisX(), Vector3(0, 0, 1), "x axis after x and z");
}

TEST_F(TransformTest, RotateTurnsTheObjectAndOrbitsItsDescendants)
{
    P().SetWorldPosition(5, 0, 0);
    C().SetLocalPosition(1, 0, 0);
    G().SetLocalPosition(1, 0, 0);
    parent->Rotate(360, Vector3::Z, false);
    EXPECT_EQ(P().GetWorldRotation(), Vector3(0, 0, 0));
    parent->Rotate(90, Vector3::Z, false);
    EXPECT_EQ(P().GetWorldRotation(), Vector3(0, 0, -90));
    EXPECT_EQ(C().GetWorldRotation(), Vector3(0, 0, -90));
    ExpectNear(C().GetWorldPosition(), Vector3(5, -1, 0), "child orbits");
    ExpectNear(G().GetWorldPosition(), Vector3(5, -2, 0), "grandchild orbits");
    ExpectNear(G().GetLocalPosition(), Vector3(0, -1, 0), "grandchild local");
    // Around the parent: the child itself moves round its parent too.
    child->Rotate(-90, Vector3::Z, true);
    ExpectNear(C().GetWorldPosition(), Vector3(6, 0, 0), "child back");
    EXPECT_FLOAT_EQ(C().GetWorldRotation().z, 0.0f);
    parent->Translate(Vector3(1, 1, 1));
    ExpectNear(C().GetWorldPosition(), Vector3(7, 1, 1), "translate");
    parent->Scale(Vector3(3, 1, 1));
    EXPECT_FLOAT_EQ(C().GetWorldScale().x, 3.0f);
}

namespace {

float Remainder360(float degrees) { return std::fmod(degrees, 360.0f); }

// The level as its document, read back into a new level.
Level* SavedAndReadBack(Level& level)
{
    Serialisation::Serialiser writer;
    Level* live = &level;
    writer.Element("Serialiser", live);
    Serialisation::Serialiser reader(writer.GetText());
    Level* copy = nullptr;
    reader.Element("Serialiser", copy);
    return copy;
}

} // namespace

// A parent turned past a full turn: the child's stored local rotation is the one that
// follows from its world rotation, and a saved level stores that value.
TEST_F(TransformTest, ChildrenOfATurnedParentStoreTheLocalRotationOfTheirWorldRotation)
{
    C().SetLocalRotation(0, 0, 20);
    C().SetLocalScale(3, 3, 3);
    P().SetWorldRotation(0, 0, 350);
    P().SetWorldScale(0, 1, 1);
    EXPECT_FLOAT_EQ(C().GetWorldRotation().z, 10.0f);
    EXPECT_FLOAT_EQ(C().GetLocalRotation().z, -340.0f);
    EXPECT_EQ(C().GetLocalScale().x, C().GetWorldScale().x / 0.001f);
    Level* copy = SavedAndReadBack(*SystemEngine::system->lastLoadedLevel);
    ASSERT_NE(copy, nullptr);
    GameObject* saved = copy->GetRoot()->FindInChildren("Child", true);
    ASSERT_NE(saved, nullptr);
    Transform* savedTransform = saved->GetComponent<Transform>();
    ASSERT_NE(savedTransform, nullptr);
    EXPECT_FLOAT_EQ(savedTransform->GetLocalRotation().z, -340.0f);
    EXPECT_FLOAT_EQ(savedTransform->GetWorldRotation().z, 10.0f);
    delete copy;
}

// The game turns a book's pages by turning their spine half a turn about y, a step
// per frame: every page and what lies on it turns and orbits with the spine, and
// every stored pair of values stays consistent (local = world - parent's world,
// within a turn), also in the saved level.
TEST_F(TransformTest, PageFlipsTurnWholePagesUnderTheSpine)
{
    GameObject* spine = parent;
    GameObject* pageA = child;
    GameObject* picture = grandChild;
    GameObject* pageB = GameObject::InstantiateEmpty("PageB");
    spine->AddChildren(pageB);
    spine->transform->SetWorldPosition(2, 0, 0);
    pageA->transform->SetLocalPosition(1, 0, 0);
    pageA->transform->SetLocalRotation(0, 20, 0);
    picture->transform->SetLocalPosition(0.5f, 0.25f, 0);
    picture->transform->SetLocalRotation(0, -30, 0);
    pageB->transform->SetLocalPosition(-1, 0, 0);
    pageB->transform->SetLocalRotation(0, 180, 0);
    // The book lies open at 350 degrees.
    spine->transform->SetWorldRotation(0, 350, 0);

    struct Pair {
        GameObject* object;
        GameObject* parent;
        float turn; // the object's rotation relative to its parent, in degrees
    };
    const Pair pairs[] = {{pageA, spine, 20}, {picture, pageA, -30}, {pageB, spine, 180}};
    auto expectConsistent = [&](const std::string& when) {
        for (const Pair& pair : pairs) {
            const float world = pair.object->transform->GetWorldRotation().y;
            const float parentWorld = pair.parent->transform->GetWorldRotation().y;
            const float local = pair.object->transform->GetLocalRotation().y;
            const std::string what = when + ", " + pair.object->GetName();
            EXPECT_EQ(local, Remainder360(world - parentWorld)) << what;
            // Same direction as parent + turn.
            EXPECT_NEAR(std::remainder(world - parentWorld - pair.turn, 360.0f), 0.0f, 1e-3f) << what;
            EXPECT_LT(std::fabs(world), 360.0f) << what;
        }
    };
    expectConsistent("open");
    EXPECT_FLOAT_EQ(pageA->transform->GetLocalRotation().y, -340.0f);
    EXPECT_FLOAT_EQ(pageB->transform->GetLocalRotation().y, -180.0f);

    for (int step = 1; step <= 12; ++step) {
        spine->Rotate(-15, Vector3::Y, false);
        expectConsistent("step " + std::to_string(step));
    }
    EXPECT_FLOAT_EQ(spine->transform->GetWorldRotation().y, 170.0f);
    EXPECT_FLOAT_EQ(pageA->transform->GetWorldRotation().y, -170.0f);
    EXPECT_FLOAT_EQ(picture->transform->GetWorldRotation().y, 160.0f); // -200 wraps
    EXPECT_FLOAT_EQ(pageB->transform->GetWorldRotation().y, -10.0f);
    // Half a turn about y mirrors the pages' offsets across the spine.
    ExpectNear(pageA->transform->GetWorldPosition(), Vector3(1, 0, 0), "page A");
    ExpectNear(picture->transform->GetWorldPosition(), Vector3(0.5f, 0.25f, 0), "picture");
    ExpectNear(pageB->transform->GetWorldPosition(), Vector3(3, 0, 0), "page B");

    // The saved level holds the same values and reloads into the same turned book.
    Level* copy = SavedAndReadBack(*SystemEngine::system->lastLoadedLevel);
    ASSERT_NE(copy, nullptr);
    for (GameObject* object : {spine, pageA, picture, pageB}) {
        GameObject* saved = copy->GetRoot()->FindInChildren(object->GetName(), true);
        ASSERT_NE(saved, nullptr) << object->GetName();
        const Transform* savedTransform = saved->GetComponent<Transform>();
        ASSERT_NE(savedTransform, nullptr);
        EXPECT_TRUE(savedTransform->GetWorldRotation().Equal(object->transform->GetWorldRotation()))
            << object->GetName();
        EXPECT_TRUE(savedTransform->GetLocalRotation().Equal(object->transform->GetLocalRotation()))
            << object->GetName();
        ExpectNear(savedTransform->GetWorldPosition(), object->transform->GetWorldPosition(), "saved position");
    }
    delete copy;
}

// A move writes only the translation while the rotation and scale are those the
// matrix was made with: their components decide, not the other bytes of the vectors
// (a transform in reused memory has other bytes in its padding).
TEST_F(TransformTest, AMoveOnlyWritesTheTranslationWhateverTheBytesAroundTheComponents)
{
    P().SetWorldRotation(0, 0, 30);
    P().SetWorldScale(2, 1, 1);
    for (const Vector3* value : {&P().GetWorldRotation(), &P().GetWorldScale()}) {
        auto* bytes = reinterpret_cast<unsigned char*>(const_cast<Vector3*>(value));
        const std::size_t end = sizeof(Vector3);
        const std::size_t after = static_cast<std::size_t>(reinterpret_cast<const unsigned char*>(&value->z) -
                                                           reinterpret_cast<const unsigned char*>(value)) +
                                  sizeof(float);
        for (std::size_t i = after; i < end; ++i) bytes[i] = 0xA5;
    }
    // A mark in the rotation column shows whether a move rebuilt it.
    Matrix4& matrix = const_cast<Matrix4&>(P().GetModelMatrix());
    const Vector4 turned = matrix[0];
    matrix[0] = Vector4(7, 7, 7, 7);
    P().SetWorldPosition(3, 4, 0);
    EXPECT_EQ(P().GetModelMatrix()[0], Vector4(7, 7, 7, 7));
    EXPECT_EQ(P().GetModelMatrix()[3], Vector4(3, 4, 0, 1));
    // A turn rebuilds it.
    P().SetWorldRotation(0, 0, 30.5f);
    EXPECT_NE(P().GetModelMatrix()[0], Vector4(7, 7, 7, 7));
    EXPECT_NE(P().GetModelMatrix()[0], turned);
}
