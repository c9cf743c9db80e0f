/*
 * Builds level documents as text from Node descriptions, records the hooks of Recorder behaviours
 * in a process-wide event list with optional actions, and creates and deletes a SystemEngine
 * around each scene test. LevelDocument wraps a root object whose body ObjectBody writes
 * recursively: each object gets a Transform item first, then one bare item per listed component
 * type. Recorder::Hook appends to Events() and looks up Actions() by the same "Hook:name" key.
 * SetUp clears both lists and records the live-object baseline that TearDown checks.
 */
#include "SceneFixture.h"

#include "reflection/Serialiser.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <cstdio>

LUMORA_OBJECT_IMPL(SceneTesting::Recorder)

namespace SceneTesting {

namespace {
std::string Float(float value)
{
    char text[64];
    // "%f" always writes six decimals, so 1.5f becomes "1.500000".
    std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
    return text;
}

std::string VectorElement(const std::string& name, const Vector3& v)
{
    return "<" + name + " type=\"Vector3\">\n<X type=\"float\">" + Float(v.x) + "</X>\n<Y type=\"float\">" +
           Float(v.y) + "</Y>\n<Z type=\"float\">" + Float(v.z) + "</Z>\n</" + name + ">\n";
}

std::string TransformItem(const Vector3& local, const Vector3& world)
{
    return "<Item type=\"Transform\">\n<IsEnabled type=\"bool\">1</IsEnabled>\n" +
           VectorElement("LocalPosition", local) + VectorElement("WorldPosition", world) +
           VectorElement("LocalRotation", Vector3(0, 0, 0)) + VectorElement("WorldRotation", Vector3(0, 0, 0)) +
           VectorElement("LocalScale", Vector3(1, 1, 1)) + VectorElement("WorldScale", Vector3(1, 1, 1)) + "</Item>\n";
}

std::string ObjectBody(const std::string& name, bool active, const std::vector<Node>& children,
                       const std::vector<std::string>& components, const Vector3& local, const Vector3& world)
{
    std::string text = "<Name type=\"std::string\">" + name + "</Name>\n<Tag type=\"std::string\"></Tag>\n";
    text += std::string("<IsActive type=\"bool\">") + (active ? "1" : "0") + "</IsActive>\n";
    if (children.empty()) {
        text += "<Childrens> </Childrens>\n";
    } else {
        text += "<Childrens>\n";
        for (const Node& child : children) {
            text += "<Item type=\"GameObject\">\n";
            // A child's world position is its parent's world position plus its own position. For
            // example, parent (1,0,0) and child (0,2,0) give (1,2,0). This sum is exact only
            // because rotation is always written as zero and scale as one.
            text += ObjectBody(child.name, child.active, child.children, child.components, child.position,
                               world + child.position);
            text += "</Item>\n";
        }
        text += "</Childrens>\n";
    }
    text += "<Components>\n" + TransformItem(local, world);
    for (const std::string& type : components)
        text += "<Item type=\"" + type + "\">\n<IsEnabled type=\"bool\">1</IsEnabled>\n</Item>\n";
    text += "</Components>\n";
    return text;
}
} // namespace

std::vector<std::string>& Events()
{
    static std::vector<std::string> events;
    return events;
}

std::vector<std::string> EventsOf(const std::string& hook)
{
    std::vector<std::string> names;
    const std::string prefix = hook + ":";
    for (const std::string& event : Events())
        if (event.rfind(prefix, 0) == 0) names.push_back(event.substr(prefix.size()));
    return names;
}

void Recorder::Serialise(Serialisation::Serialiser& serialiser) { Behaviour::Serialise(serialiser); }
void Recorder::InitReflection(Reflection::Type&) {}

std::map<std::string, Action>& Actions()
{
    static std::map<std::string, Action> actions;
    return actions;
}

void Recorder::Hook(const char* hook)
{
    const std::string key = std::string(hook) + ":" + gameObject->GetName();
    // The label goes into the event only, not into the action key, so every Recorder on one object
    // runs the same action.
    Events().push_back(label.empty() ? key : key + "#" + label);
    auto found = Actions().find(key);
    if (found != Actions().end() && found->second) {
        // Running a copy keeps the callable alive even if the action reassigns or erases its own
        // map entry while it runs.
        Action action = found->second; // the action may replace itself
        action(*this);
    }
}

std::string LevelDocument(const std::string& levelName, const std::vector<Node>& objects)
{
    std::string text = "<Serialiser type=\"Level\">\n<Root type=\"GameObject\">\n";
    // The root object is named after the level, is active, and has only a Transform at the origin.
    text += ObjectBody(levelName, true, objects, {}, Vector3(0, 0, 0), Vector3(0, 0, 0));
    text += "</Root>\n</Serialiser>";
    return text;
}

void WriteLevel(const std::filesystem::path& path, const std::string& levelName, const std::vector<Node>& objects)
{
    TestSupport::WriteFile(path, LevelDocument(levelName, objects));
}

std::vector<Node> Forest(int count, int depth, int fanOut, const std::string& prefix, const std::string& component)
{
    std::vector<Node> trees;
    int serial = 0;
    // The lambda recurses by taking itself as an argument. The serial number increments before the
    // children are built, so numbering follows pre-order. For example, Forest(1,2,2,"S") gives S0
    // with children S1 and S2, and depth 4 with fan-out 3 gives 40 objects per tree. A depth of 0
    // or 1 gives a single node.
    auto make = [&](auto& self, int level) -> Node {
        Node node(prefix + std::to_string(serial++), {component});
        if (level + 1 < depth)
            for (int i = 0; i < fanOut; ++i) node.children.push_back(self(self, level + 1));
        return node;
    };
    for (int i = 0; i < count; ++i) trees.push_back(make(make, 0));
    return trees;
}

void SceneTest::SetUp()
{
    Reflection::RegisterType<Recorder>("TestRecorder");
    std::filesystem::create_directories("LumoraLib");
    folder = TestSupport::FreshFolder(std::string("scene_") +
                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Events and actions live in statics, so anything left by an earlier test is cleared here.
    Events().clear();
    Actions().clear();
    SystemEngine::gameState = Stopped;
    // The baseline is taken before the engine is created, so TearDown's check also covers every
    // object the engine itself creates.
    baseline = Reflection::LiveObjectCount();
    SystemEngine::system = new SystemEngine();
    logMark = Debug::GetRecordCount();
}

void SceneTest::TearDown()
{
    // Deleting a null pointer does nothing, so a test that deletes the engine itself must reset
    // the pointer to null.
    delete SystemEngine::system;
    SystemEngine::system = nullptr;
    SystemEngine::gameState = Stopped;
    // Actions are cleared only after the engine is deleted, so hooks run during its deletion still
    // find them.
    Actions().clear();
    EXPECT_EQ(Reflection::LiveObjectCount(), baseline) << "tracked objects left behind";
}

void SceneTest::Frames(int n)
{
    for (int i = 0; i < n; ++i) SystemEngine::system->Update();
}

void SceneTest::Load(const std::filesystem::path& path)
{
    LevelManager::LoadLevel(path.string());
    Frames(1);
}

} // namespace SceneTesting
