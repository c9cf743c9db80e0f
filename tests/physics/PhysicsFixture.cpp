/*
 * Shared test support for the physics tests. Events and Actions are function-local statics that
 * outlive single tests and are cleared by set-up. Probe::Record appends one Event per collision
 * hook it is called with, then runs any action stored under "hook:self". PhysicsTest::SetUp
 * registers the probe type, creates a fresh folder and engine, writes and loads an empty level and
 * marks the log. TearDown deletes the engine and checks that the tracked object count is back to
 * the baseline.
 */
#include "PhysicsFixture.h"

#include "reflection/Serialiser.h"
#include "support/TestSupport.h"

LUMORA_OBJECT_IMPL(PhysicsTesting::Probe)

namespace PhysicsTesting {

std::vector<Event>& Events()
{
    static std::vector<Event> events;
    return events;
}

std::vector<std::string> EventsOf(const std::string& hook)
{
    std::vector<std::string> found;
    for (const Event& event : Events())
        if (event.hook == hook) found.push_back(event.self + "<-" + event.other);
    return found;
}

std::map<std::string, Action>& Actions()
{
    static std::map<std::string, Action> actions;
    return actions;
}

void Probe::Serialise(Serialisation::Serialiser& serialiser) { Behaviour::Serialise(serialiser); }
void Probe::InitReflection(Reflection::Type&) {}

void Probe::Record(const char* hook, Collider& other, const Vector3& normal)
{
    Event event;
    event.hook = hook;
    event.self = gameObject->GetName();
    // An other collider without a game object is recorded with an empty name.
    event.other = other.GetGameObject() ? other.GetGameObject()->GetName() : std::string();
    event.normal = normal;
    Events().push_back(event);
    // Actions are keyed hook:self, for example "Enter:Crate".
    auto found = Actions().find(event.hook + ":" + event.self);
    if (found != Actions().end() && found->second) {
        Action action = found->second; // the action may replace itself
        action(*this, other);
    }
}

void PhysicsTest::SetUp()
{
    Reflection::RegisterType<Probe>("PhysicsProbe");
    std::filesystem::create_directories("LumoraLib");
    folder = TestSupport::FreshFolder(std::string("physics_") +
                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
    Events().clear();
    Actions().clear();
    SystemEngine::gameState = Stopped;
    // Taken before the engine exists, so TearDown sees any object that the engine or the test
    // leaves behind.
    baseline = Reflection::LiveObjectCount();
    SystemEngine::system = new SystemEngine();
    TestSupport::WriteFile(folder / "empty.lumora",
                           "<Serialiser type=\"Level\">\n<Root type=\"GameObject\">\n<Name type=\"std::string\">Empty"
                           "</Name>\n<Tag type=\"std::string\"></Tag>\n<IsActive type=\"bool\">1</IsActive>\n"
                           "<Childrens> </Childrens>\n<Components> </Components>\n</Root>\n</Serialiser>");
    // Loading completes in the following game frame, after which the state must be Running.
    Load(folder / "empty.lumora");
    ASSERT_EQ(SystemEngine::gameState.load(), Running);
    // Log lines before this mark belong to set-up and earlier tests; later counts start from here.
    logMark = Debug::GetRecordCount();
}

void PhysicsTest::TearDown()
{
    delete SystemEngine::system;
    SystemEngine::system = nullptr;
    SystemEngine::gameState = Stopped;
    EngineClock::SetDeterministic(false);
    Actions().clear();
    EXPECT_EQ(Reflection::LiveObjectCount(), baseline) << "tracked objects left behind";
}

GameObject* PhysicsTest::Box(const std::string& name, const Vector3& position, Body body, bool ghost,
                             const Vector2& size, bool gravity)
{
    GameObject* object = GameObject::InstantiateEmpty(name);
    object->transform->SetWorldPosition(position);
    // Body::None gives a collider with no Rigidbody.
    if (body != Body::None) {
        Rigidbody rigidbody;
        rigidbody.bodyType = body == Body::Static    ? Rigidbody::Static
                             : body == Body::Dynamic ? Rigidbody::Dynamic
                                                     : Rigidbody::Kinematic;
        rigidbody.useGravity = gravity;
        object->AddComponent(rigidbody);
    }
    SpriteCollider collider;
    collider.isGhost = ghost;
    collider.size = size;
    object->AddComponent(collider);
    return object;
}

void PhysicsTest::AddProbe(GameObject* object) { object->AddComponent(Probe()); }

void PhysicsTest::Steps(int n)
{
    for (int i = 0; i < n; ++i) Physics().Step();
}

void PhysicsTest::Frames(int n)
{
    for (int i = 0; i < n; ++i) SystemEngine::system->Update();
}

void PhysicsTest::Load(const std::filesystem::path& path)
{
    LevelManager::LoadLevel(path.string());
    // One game frame lets the level change take effect.
    Frames(1);
}

} // namespace PhysicsTesting
