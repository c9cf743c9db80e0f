#include "SceneFixture.h"

#include "reflection/Serialiser.h"
#include "scene/Prefab.h"
#include "support/TestSupport.h"

#include <sstream>

using namespace SceneTesting;

namespace {

// A component with two object references, as level scripts have them.
class TestGateSwitch : public Behaviour {
    LUMORA_OBJECT(TestGateSwitch, "TestGateSwitch")

public:
    TestGateSwitch() = default;
    TestGateSwitch(const TestGateSwitch&) = default;

    GameObject* gate = nullptr;
    GameObject* enemy = nullptr;
};

std::string Vector(const std::string& name, float x, float y, float z)
{
    std::ostringstream text;
    text.setf(std::ios::fixed);
    text.precision(6);
    text << "<" << name << " type=\"Vector3\">\n<X type=\"float\">" << x << "</X>\n<Y type=\"float\">" << y
         << "</Y>\n<Z type=\"float\">" << z << "</Z>\n</" << name << ">\n";
    return text.str();
}

// The prefab document of an active object "Box" with one transform at (1, 2, 0).
std::string BoxDocument()
{
    return "<Serialiser type=\"GameObject\">\n"
           "<Name type=\"std::string\">Box</Name>\n"
           "<Tag type=\"std::string\"></Tag>\n"
           "<IsActive type=\"bool\">1</IsActive>\n"
           "<Childrens> </Childrens>\n"
           "<Components>\n"
           "<Item type=\"Transform\">\n"
           "<IsEnabled type=\"bool\">1</IsEnabled>\n" +
           Vector("LocalPosition", 1, 2, 0) + Vector("WorldPosition", 1, 2, 0) + Vector("LocalRotation", 0, 0, 0) +
           Vector("WorldRotation", 0, 0, 0) + Vector("LocalScale", 1, 1, 1) + Vector("WorldScale", 1, 1, 1) +
           "</Item>\n"
           "</Components>\n"
           "</Serialiser>";
}

GameObject* NewDetachedObject()
{
    Reflection::Type::Value* kind = Reflection::typeTable.at("GameObject").GetValue();
    return static_cast<GameObject*>(kind->New());
}

void DeleteDetachedObject(GameObject* object) { Reflection::Type::DeleteType(object, "GameObject"); }

class DocumentTest : public SceneTest {
protected:
    void SetUp() override
    {
        Reflection::RegisterType<TestGateSwitch>("TestGateSwitch");
        SceneTest::SetUp();
    }
};

} // namespace

LUMORA_OBJECT_IMPL(TestGateSwitch)

void TestGateSwitch::Serialise(Serialisation::Serialiser& serialiser)
{
    Behaviour::Serialise(serialiser);
    serialiser.Element("Gate Object", gate);
    serialiser.Element("Enemy Object", enemy);
}

void TestGateSwitch::InitReflection(Reflection::Type& type)
{
    type.AddMember<GameObject*>("Gate Object", LUMORA_OFFSET(TestGateSwitch, gate));
    type.AddMember<GameObject*>("Enemy Object", LUMORA_OFFSET(TestGateSwitch, enemy));
}

TEST_F(DocumentTest, BoxPrefabIsWrittenByteForByteAndReadBack)
{
    WriteLevel(folder / "empty.lumora", "Empty", {});
    Load(folder / "empty.lumora");
    GameObject* box = GameObject::InstantiateEmpty("Box");
    box->transform->SetWorldPosition(1, 2, 0);

    Serialisation::Serialiser writer;
    writer.Element("Serialiser", *box);
    const std::string expected = BoxDocument();
    EXPECT_EQ(writer.GetText(), expected);
    // 41 lines, no line break after the last one.
    EXPECT_EQ(std::count(expected.begin(), expected.end(), '\n'), 40);

    // Read back into a detached object and as a prefab file.
    GameObject* read = NewDetachedObject();
    Serialisation::Serialiser reader(expected);
    reader.Element("Serialiser", *read);
    EXPECT_EQ(read->GetName(), "Box");
    EXPECT_TRUE(read->GetIsActive());
    EXPECT_TRUE(read->GetChildrens().empty());
    ASSERT_EQ(read->GetAllComponents().size(), 1u);
    auto* transform = dynamic_cast<Transform*>(read->GetAllComponents().front());
    ASSERT_NE(transform, nullptr);
    EXPECT_EQ(transform->GetWorldPosition(), Vector3(1, 2, 0));
    EXPECT_EQ(transform->GetLocalScale(), Vector3(1, 1, 1));
    Serialisation::Serialiser again;
    again.Element("Serialiser", *read);
    EXPECT_EQ(again.GetText(), expected);
    DeleteDetachedObject(read);

    TestSupport::WriteFile(folder / "Box.prefab", expected);
    GameObject* spawned = Prefab::Instantiate((folder / "Box.prefab").string());
    ASSERT_NE(spawned, nullptr);
    EXPECT_EQ(spawned->GetName(), "Box"); // a prefab copy keeps its name
    EXPECT_EQ(spawned->transform->GetWorldPosition(), Vector3(1, 2, 0));
    EXPECT_EQ(GameObject::FindAll("Box").size(), 2u);
}

TEST_F(DocumentTest, ObjectReferencesAreWrittenByNumberAndNullKeepsItsNumber)
{
    WriteLevel(folder / "gates.lumora", "Gates", {Node("Gate"), Node("Switch", {"TestGateSwitch"})});
    Load(folder / "gates.lumora");
    GameObject* gate = GameObject::Find("Gate");
    GameObject* gateSwitch = GameObject::Find("Switch");
    ASSERT_NE(gate, nullptr);
    ASSERT_NE(gateSwitch, nullptr);
    auto* component = gateSwitch->GetComponent<TestGateSwitch>();
    ASSERT_NE(component, nullptr);
    component->gate = gate;

    Level* live = gate->GetLevel();
    Serialisation::Serialiser writer;
    writer.Element("Serialiser", live);
    const std::string text = writer.GetText();
    const std::string item = "<Item type=\"TestGateSwitch\">\n"
                             "<IsEnabled type=\"bool\">1</IsEnabled>\n"
                             "<Gate Object type=\"GameObject\" id=\"1\"> </Gate Object>\n"
                             "<Enemy Object type=\"GameObject\" id=\"6\">\n"
                             "</Enemy Object>\n"
                             "</Item>";
    EXPECT_NE(text.find(item), std::string::npos) << text;

    // Reading it back links the new switch to the new gate; the null stays null.
    TestSupport::WriteFile(folder / "written.lumora", text);
    Level* added = LevelManager::LoadLevelAdditive((folder / "written.lumora").string());
    ASSERT_NE(added, nullptr);
    ASSERT_EQ(added->GetRootGameObjectList().size(), 2u);
    GameObject* newGate = added->GetRootGameObjectList().front();
    GameObject* newSwitch = added->GetRootGameObjectList().back();
    auto* copy = newSwitch->GetComponent<TestGateSwitch>();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->gate, newGate);
    EXPECT_NE(copy->gate, gate);
    EXPECT_EQ(copy->enemy, nullptr);
}

TEST_F(DocumentTest, UnknownComponentTypeIsSkippedAndTheRestOfTheLevelLoads)
{
    WriteLevel(folder / "unknown.lumora", "Unknown",
               {Node("A", {"NoSuchComponent", "TestRecorder"}), Node("B", {"TestRecorder"})});
    Load(folder / "unknown.lumora");
    EXPECT_EQ(SystemEngine::gameState, Running);
    EXPECT_EQ(CountLogged(logMark, "NoSuchComponent"), 1u);
    GameObject* a = GameObject::Find("A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetAllComponents().size(), 2u); // transform and recorder
    EXPECT_NE(a->GetComponent("TestRecorder"), nullptr);
    EXPECT_EQ(EventsOf("Start"), (std::vector<std::string>{"A", "B"}));
}

TEST_F(DocumentTest, MissingOrBrokenPrefabLogsAndReturnsNull)
{
    WriteLevel(folder / "empty.lumora", "Empty", {});
    Load(folder / "empty.lumora");
    TestSupport::WriteFile(folder / "empty.prefab", "");
    for (const char* name : {"missing.prefab", "empty.prefab"}) {
        std::size_t mark = Debug::GetRecordCount();
        EXPECT_EQ(Prefab::Instantiate((folder / name).string()), nullptr) << name;
        EXPECT_EQ(CountLogged(mark, "Prefab not found"), 1u) << name;
    }
    EXPECT_TRUE(SystemEngine::system->lastLoadedLevel->GetRootGameObjectList().empty());
}

TEST_F(DocumentTest, MissingLevelFileThrowsAndLeavesNoPendingLevel)
{
    WriteLevel(folder / "a.lumora", "A", {});
    LevelManager::LoadLevel((folder / "a.lumora").string());
    try {
        LevelManager::LoadLevel((folder / "nope.lumora").string());
        FAIL() << "no exception";
    } catch (const std::exception& error) {
        EXPECT_EQ(std::string(error.what()), "Serialisation File Not Found: " + (folder / "nope.lumora").string());
    }
    EXPECT_EQ(SystemEngine::system->currentLevel, nullptr);
    // The frame that follows loads nothing instead of failing.
    std::size_t mark = Debug::GetRecordCount();
    SystemEngine::gameState = Loading;
    Frames(1);
    EXPECT_EQ(SystemEngine::gameState, Running);
    EXPECT_EQ(CountLogged(mark, "no level is pending"), 1u);
    EXPECT_TRUE(SystemEngine::system->loadedLevels.empty());
}

TEST_F(DocumentTest, LiveCopyIsMadeThroughTheDocumentAndLeavesThePendingLevelUntouched)
{
    WriteLevel(folder / "a.lumora", "A", {Node("X", {"TestRecorder"}, {Node("Y")}, true, Vector3(2, 0, 0))});
    Load(folder / "a.lumora");
    Level* pending = SystemEngine::system->currentLevel;
    Level* live = SystemEngine::system->lastLoadedLevel;
    ASSERT_NE(pending, live);
    Serialisation::Serialiser a, b;
    a.Element("Serialiser", pending);
    b.Element("Serialiser", live);
    EXPECT_EQ(a.GetText(), b.GetText());
    EXPECT_EQ(live->GetPath(), (folder / "a.lumora").string());
    GameObject* x = live->GetRootGameObjectList().front();
    EXPECT_NE(x, pending->GetRootGameObjectList().front());
    EXPECT_EQ(x->GetParent(), live->GetRoot());
    EXPECT_EQ(x->GetLevel(), live);
    EXPECT_EQ(live->GetRoot()->transform, live->GetRoot()->GetComponent<Transform>());
    EXPECT_EQ(x->GetChildrens().front()->GetParent(), x);
    // The pending level was never awakened.
    EXPECT_TRUE(pending->GetRootGameObjectList().front()->behaviours.empty());
}
