#include "PhysicsFixture.h"

#include "core/LumoraEngine.h"

#include <atomic>
#include <chrono>
#include <thread>

using namespace PhysicsTesting;

namespace {

using Names = std::vector<std::string>;

// Callbacks that remove colliders, rigid bodies or whole levels while the step still
// holds their pairs and contacts (run under the sanitisers to catch any use of freed
// memory).
class SafetyTest : public PhysicsTest {
protected:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        ground = Box("Ground", Vector3(5.0f, 0.0f, 0.0f), Body::None, false, Vector2(20.0f, 1.0f));
        AddProbe(ground);
        for (int i = 0; i < 5; ++i) {
            std::string name = "B";
            name += std::to_string(i);
            GameObject* box = Box(name, Vector3(2.0f * static_cast<float>(i), 0.9f, 0.0f), Body::Dynamic);
            AddProbe(box);
            boxes.push_back(box);
        }
    }
    GameObject* ground = nullptr;
    std::vector<GameObject*> boxes;
};

} // namespace

TEST_F(SafetyTest, RemovingCollidersAndBodiesFromAnEnterCallback)
{
    GameObject* b0 = boxes[0];
    GameObject* b2 = boxes[2];
    GameObject* b3 = boxes[3];
    Actions()["Enter:Ground"] = [b0, b2, b3](Probe&, Collider& other) {
        if (other.GetGameObject() != b0) return;
        // The collider whose event is being delivered, one whose pair comes later,
        // and a rigid body whose pair comes later.
        b0->RemoveComponent(&other);
        b2->RemoveComponent(b2->GetComponent<SpriteCollider>());
        b3->RemoveComponent(b3->rigidbody);
    };
    Steps(1);
    // B0 heard nothing (its collider went before its turn), B2 and B3 never met the
    // ground; B1 and B4 did and were lifted.
    EXPECT_EQ(EventsOf("Enter"), (Names{"Ground<-B0", "Ground<-B1", "B1<-Ground", "Ground<-B4", "B4<-Ground"}));
    EXPECT_EQ(Physics().contacts.count, 3u);
    EXPECT_EQ(Position(b0).y, 0.9f);
    EXPECT_GT(Position(boxes[1]).y, 0.95f);
    EXPECT_EQ(Position(b2).y, 0.9f);
    EXPECT_GT(Position(boxes[4]).y, 0.95f);
    EXPECT_EQ(ColliderOf(ground)->touching.size(), 2u);
    Steps(2);
    EXPECT_TRUE(EventsOf("Exit").empty());
}

TEST_F(SafetyTest, RemovingCollidersFromExitCallbacks)
{
    Steps(1);
    // Every box leaves; the first exit callback removes the ground's collider and a
    // box's collider that is still to be visited by the exit pass.
    for (GameObject* box : boxes) {
        box->transform->SetWorldPosition(box->transform->GetWorldPosition() + Vector3(0.0f, 10.0f, 0.0f));
    }
    GameObject* g = ground;
    GameObject* b4 = boxes[4];
    Actions()["Exit:B1"] = [g, b4](Probe&, Collider&) {
        Actions().erase("Exit:B1");
        g->RemoveComponent(g->GetComponent<SpriteCollider>());
        b4->RemoveComponent(b4->GetComponent<SpriteCollider>());
    };
    Events().clear();
    Steps(1);
    // The ground's pass comes first: B0's pair exits; B1's exit removes the ground
    // (and B4), so nothing follows: the boxes' own passes find nothing left.
    EXPECT_EQ(EventsOf("Exit"), (Names{"Ground<-B0", "B0<-Ground", "Ground<-B1", "B1<-Ground"}));
    for (GameObject* box : boxes) {
        if (SpriteCollider* collider = ColliderOf(box)) {
            EXPECT_TRUE(collider->touching.empty());
        }
    }
    Steps(1);
}

TEST_F(SafetyTest, RemovingAComponentOfTheCallingBehaviourAndTheBehaviourItself)
{
    GameObject* b1 = boxes[1];
    Actions()["Enter:B1"] = [b1](Probe& self, Collider&) {
        b1->RemoveComponent(b1->GetComponent<SpriteCollider>());
        b1->RemoveComponent(&self); // the behaviour that is running
    };
    Steps(1);
    EXPECT_EQ(EventsOf("Enter").size(), 2u * 5u);
    Events().clear();
    Steps(1);
    EXPECT_EQ(EventsOf("Persist").size(), 2u * 4u);
}

TEST_F(SafetyTest, UnloadingEverythingFromACallback)
{
    Steps(1);
    Actions()["Persist:Ground"] = [](Probe&, Collider&) { SystemEngine::system->UnloadAll(); };
    Events().clear();
    Steps(1); // every object is destroyed inside the step
    EXPECT_EQ(EventsOf("Persist"), (Names{"Ground<-B0"}));
    EXPECT_TRUE(Physics().colliders.empty());
    EXPECT_TRUE(Physics().rigidbodies.empty());
    EXPECT_TRUE(SystemEngine::system->loadedLevels.empty());
    Steps(1);
}

TEST_F(SafetyTest, DestroyingAnObjectFromACallbackActsAtTheEndOfTheFrame)
{
    GameObject* b2 = boxes[2];
    Actions()["Enter:B2"] = [b2](Probe&, Collider&) { GameObject::Destroy(b2); };
    SystemEngine::system->time.deltaTime = PhysicEngine::StepTime * 1.5f;
    Frames(1);
    EXPECT_FALSE(GameObject::IsAlive(b2));
    EXPECT_EQ(ColliderOf(ground)->touching.size(), 4u);
    Events().clear();
    Frames(1);
    EXPECT_EQ(EventsOf("Persist").size(), 8u);
    EXPECT_TRUE(EventsOf("Exit").empty());
}

// A hit starts a timed sequence: collision callbacks start tasks, which wait, look the
// hit object up and destroy it while the frames go on stepping the physics (run in the
// ThreadSanitizer build too).
TEST_F(SafetyTest, TasksStartedByCollisionCallbacksDestroyWhatWasHit)
{
    std::atomic<int> finished{0};
    Actions()["Enter:Ground"] = [&finished](Probe&, Collider& other) {
        GameObject* hit = other.GetGameObject();
        const std::string name = hit->GetName();
        SystemEngine::system->StartTask("Test::Hit", [&finished, hit, name] {
            WaitForSeconds(0.01f);
            if (GameObject::Find(name) == hit) GameObject::Destroy(hit);
            ++finished;
        });
    };
    // Every frame lasts a little more than a physics step.
    SystemEngine::system->time.deltaTime = 0.02f;
    for (int frame = 0; frame < 5000 && finished.load() < 5; ++frame) {
        Frames(1);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    SystemEngine::system->SweepTasks(true);
    Frames(1); // the objects destroyed by the last tasks go
    EXPECT_EQ(finished.load(), 5);
    EXPECT_EQ(EventsOf("Enter").size(), 10u);
    for (int i = 0; i < 5; ++i) {
        std::string name = "B";
        name += std::to_string(i);
        EXPECT_EQ(GameObject::Find(name), nullptr) << name;
    }
    EXPECT_TRUE(ColliderOf(ground)->touching.empty());
}
