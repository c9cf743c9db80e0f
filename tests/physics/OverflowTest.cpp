#include "PhysicsFixture.h"

using namespace PhysicsTesting;

namespace {

class OverflowTest : public PhysicsTest {
protected:
    // A long static ground and `count` dynamic boxes (gravity off) each sunk 0.1 into
    // it, far enough apart not to touch each other: one contact per box.
    void Build(int count)
    {
        ground = Box("Ground", Vector3(static_cast<float>(count), 0.0f, 0.0f), Body::None, false,
                     Vector2(2.0f * static_cast<float>(count) + 2.0f, 1.0f));
        AddProbe(ground);
        boxes.clear();
        for (int i = 0; i < count; ++i)
            boxes.push_back(Box("Box" + std::to_string(i), Vector3(2.0f * static_cast<float>(i) + 1.0f, 0.9f, 0.0f),
                                Body::Dynamic));
    }
    std::size_t Lifted() const
    {
        std::size_t lifted = 0;
        for (GameObject* box : boxes)
            if (box->transform->GetWorldPosition().y > 0.95f) ++lifted;
        return lifted;
    }

    GameObject* ground = nullptr;
    std::vector<GameObject*> boxes;
};

const char* const kOverflow = "Max contacts. Too many colliding objects.";

} // namespace

TEST_F(OverflowTest, TheFirst1024ContactsAreKeptAndTheStepFinishes)
{
    Build(1100);
    Steps(1);
    EXPECT_EQ(Physics().contacts.count, ContactSet::Capacity);
    EXPECT_EQ(Physics().contacts.skipped, 76u);
    // The kept contacts were resolved and published; the skipped pairs got nothing.
    EXPECT_EQ(Lifted(), 1024u);
    EXPECT_EQ(EventsOf("Enter").size(), 1024u);
    EXPECT_EQ(EventsOf("Enter").front(), "Ground<-Box0");
    EXPECT_EQ(EventsOf("Enter").back(), "Ground<-Box1023");
    EXPECT_EQ(ColliderOf(ground)->touching.size(), 1024u);
    EXPECT_TRUE(ColliderOf(boxes[1050])->touching.empty());

    // Still full. The waiting boxes now sit lowest, so their pairs come first and
    // enter; 76 of the old pairs are skipped in turn but stay touching: no exit.
    Events().clear();
    Steps(1);
    EXPECT_EQ(EventsOf("Enter").size(), 76u);
    EXPECT_EQ(EventsOf("Persist").size(), 1024u - 76u);
    EXPECT_TRUE(EventsOf("Exit").empty());
    EXPECT_EQ(ColliderOf(ground)->touching.size(), 1100u);
    EXPECT_EQ(Lifted(), 1100u);
    EXPECT_EQ(CountLogged(logMark, kOverflow), 1u);

    // With room again every pair is in the step.
    for (int i = 0; i < 100; ++i) {
        GameObject* box = boxes[static_cast<std::size_t>(i)];
        box->RemoveComponent(ColliderOf(box));
    }
    Events().clear();
    Steps(1);
    EXPECT_EQ(Physics().contacts.count, 1000u);
    EXPECT_EQ(Physics().contacts.skipped, 0u);
    EXPECT_EQ(EventsOf("Persist").size(), 1000u);
    EXPECT_TRUE(EventsOf("Enter").empty());
    EXPECT_EQ(CountLogged(logMark, kOverflow), 1u);
}

TEST_F(OverflowTest, APairThatKeepsTouchingThroughAFullStepDoesNotExit)
{
    Build(1000);
    Steps(1);
    ASSERT_EQ(EventsOf("Enter").size(), 1000u);
    // More pairs arrive ahead of the old ones (a second, lower-starting ground under
    // the first 50 boxes): the step fills up before the last old pairs are reached.
    GameObject* under = Box("Under", Vector3(50.0f, 0.0f, 0.0f), Body::None, false, Vector2(100.0f, 1.0f));
    ColliderOf(under)->offset = Vector3(0.0f, 0.05f, 0.0f);
    AddProbe(under);
    Events().clear();
    Steps(1);
    EXPECT_EQ(Physics().contacts.count, ContactSet::Capacity);
    EXPECT_EQ(Physics().contacts.skipped, 26u);
    EXPECT_TRUE(EventsOf("Exit").empty());
    EXPECT_EQ(ColliderOf(ground)->touching.size(), 1000u);
}

TEST_F(OverflowTest, TheOverflowIsReportedOncePerLevel)
{
    Build(1030);
    Steps(3);
    EXPECT_EQ(CountLogged(logMark, kOverflow), 1u);
    Load(folder / "empty.lumora");
    EXPECT_TRUE(Physics().colliders.empty());
    Build(1030);
    Steps(2);
    EXPECT_EQ(CountLogged(logMark, kOverflow), 2u);
}
