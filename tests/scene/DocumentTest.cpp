/*
 * Checks how scene documents are written and read through the Serialiser. It covers byte-exact
 * prefab text, object references written by number, unknown or skipped element types, and missing
 * or damaged level and prefab files. It also checks the live copy made from a pending level.
 * TestGateSwitch, a Behaviour with two GameObject pointers that Serialise writes and
 * InitReflection registers, supplies the references, and the fixture registers it before the base
 * setup runs. Most tests write and load a level, then edit its written text and read it back
 * through LevelManager, Prefab::Instantiate or ReadDocumentFile. Reflection::LiveObjectCount shows
 * nothing is left alive, and CountLogged checks the logged messages.
 */
#include "SceneFixture.h"

#include "reflection/Serialiser.h"
#include "scene/Prefab.h"
#include "support/TestSupport.h"

#include <sstream>

using namespace SceneTesting;

namespace {

// A component with two object references, as level scripts have them.
class TestGateSwitch : public Behaviour {
    // The name given here is the one documents carry in type attributes, as in the Item
    // type="TestGateSwitch" element the reference test looks for.
    LUMORA_OBJECT(TestGateSwitch, "TestGateSwitch")

public:
    TestGateSwitch() = default;
    TestGateSwitch(const TestGateSwitch&) = default;

    // Both references start null. A null reference is still written with an id of its own, as the
    // reference test checks.
    GameObject* gate = nullptr;
    GameObject* enemy = nullptr;
};

// Writes one Vector3 element in the layout the byte-for-byte test compares against: a line per
// tag, with each float in fixed notation.
std::string Vector(const std::string& name, float x, float y, float z)
{
    std::ostringstream text;
    // Fixed notation with precision 6 turns 1 into "1.000000" and 0 into "0.000000".
    text.setf(std::ios::fixed);
    text.precision(6);
    text << "<" << name << " type=\"Vector3\">\n<X type=\"float\">" << x << "</X>\n<Y type=\"float\">" << y
         << "</Y>\n<Z type=\"float\">" << z << "</Z>\n</" << name << ">\n";
    return text.str();
}

// The prefab document of an active object "Box" with one transform at (1, 2, 0).
std::string BoxDocument()
{
    // The writer's output is compared as a whole string, so the six vectors must stay in exactly
    // this order and spelling.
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

// Makes a GameObject through its reflection entry's New, outside any Load. DeleteDetachedObject
// frees it through the same type table.
GameObject* NewDetachedObject()
{
    // at throws std::out_of_range if GameObject is not in the type table.
    Reflection::Type::Value* kind = Reflection::typeTable.at("GameObject").GetValue();
    return static_cast<GameObject*>(kind->New());
}

void DeleteDetachedObject(GameObject* object) { Reflection::Type::DeleteType(object, "GameObject"); }

class DocumentTest : public SceneTest {
protected:
    void SetUp() override
    {
        // Registered before SceneTest::SetUp, so the type is already in the table when the base
        // setup and later level reads run.
        Reflection::RegisterType<TestGateSwitch>("TestGateSwitch");
        SceneTest::SetUp();
    }
};

} // namespace

LUMORA_OBJECT_IMPL(TestGateSwitch)

void TestGateSwitch::Serialise(Serialisation::Serialiser& serialiser)
{
    // The Behaviour part is written first. That puts the IsEnabled element before the two
    // references in the written item.
    Behaviour::Serialise(serialiser);
    // The element names contain a space, and the tags keep it as written, e.g. <Gate Object ...>.
    serialiser.Element("Gate Object", gate);
    serialiser.Element("Enemy Object", enemy);
}

void TestGateSwitch::InitReflection(Reflection::Type& type)
{
    // These member names match the element names Serialise writes above.
    type.AddMember<GameObject*>("Gate Object", LUMORA_OFFSET(TestGateSwitch, gate));
    type.AddMember<GameObject*>("Enemy Object", LUMORA_OFFSET(TestGateSwitch, enemy));
}

TEST_F(DocumentTest, BoxPrefabIsWrittenByteForByteAndReadBack)
{
    // Starting from an empty level leaves Box and its prefab copy as the only objects named Box,
    // which the count of 2 at the end relies on.
    WriteLevel(folder / "empty.lumora", "Empty", {});
    Load(folder / "empty.lumora");
    GameObject* box = GameObject::InstantiateEmpty("Box");
    // Gives the (1, 2, 0) that BoxDocument holds for the positions.
    box->transform->SetWorldPosition(1, 2, 0);

    Serialisation::Serialiser writer;
    // The root name "Serialiser" yields the <Serialiser type="GameObject"> root element that
    // BoxDocument begins with.
    writer.Element("Serialiser", *box);
    const std::string expected = BoxDocument();
    EXPECT_EQ(writer.GetText(), expected);
    // 41 lines, no line break after the last one.
    EXPECT_EQ(std::count(expected.begin(), expected.end(), '\n'), 40);

    // Read back into a detached object and as a prefab file.
    GameObject* read = NewDetachedObject();
    Serialisation::Serialiser reader(expected);
    // Reading into an object made outside any level shows the document alone is enough to rebuild
    // Box.
    reader.Element("Serialiser", *read);
    EXPECT_EQ(read->GetName(), "Box");
    EXPECT_TRUE(read->GetIsActive());
    EXPECT_TRUE(read->GetChildrens().empty());
    // ASSERT ends the test here, so front() below is never taken on an empty list.
    ASSERT_EQ(read->GetAllComponents().size(), 1u);
    // dynamic_cast gives null if the one component read is not a Transform, which the next ASSERT
    // catches.
    auto* transform = dynamic_cast<Transform*>(read->GetAllComponents().front());
    ASSERT_NE(transform, nullptr);
    EXPECT_EQ(transform->GetWorldPosition(), Vector3(1, 2, 0));
    EXPECT_EQ(transform->GetLocalScale(), Vector3(1, 1, 1));
    Serialisation::Serialiser again;
    again.Element("Serialiser", *read);
    // Writing the read object again must give the same text, so a read loses nothing the writer
    // puts out.
    EXPECT_EQ(again.GetText(), expected);
    // This object belongs to no level, so the test frees it itself.
    DeleteDetachedObject(read);

    TestSupport::WriteFile(folder / "Box.prefab", expected);
    // The same text read as a prefab file must put a live copy into the loaded level.
    GameObject* spawned = Prefab::Instantiate((folder / "Box.prefab").string());
    ASSERT_NE(spawned, nullptr);
    EXPECT_EQ(spawned->GetName(), "Box"); // a prefab copy keeps its name
    EXPECT_EQ(spawned->transform->GetWorldPosition(), Vector3(1, 2, 0));
    // The object made first and the prefab copy.
    EXPECT_EQ(GameObject::FindAll("Box").size(), 2u);
}

TEST_F(DocumentTest, ObjectReferencesAreWrittenByNumberAndNullKeepsItsNumber)
{
    // Gate has no listed components. Switch carries the TestGateSwitch whose references are
    // written.
    WriteLevel(folder / "gates.lumora", "Gates", {Node("Gate"), Node("Switch", {"TestGateSwitch"})});
    Load(folder / "gates.lumora");
    GameObject* gate = GameObject::Find("Gate");
    GameObject* gateSwitch = GameObject::Find("Switch");
    ASSERT_NE(gate, nullptr);
    ASSERT_NE(gateSwitch, nullptr);
    auto* component = gateSwitch->GetComponent<TestGateSwitch>();
    ASSERT_NE(component, nullptr);
    // Only gate is set; enemy stays null, so the written item shows both a set and a null
    // reference.
    component->gate = gate;

    Level* live = gate->GetLevel();
    Serialisation::Serialiser writer;
    // The whole level is written through its pointer, so the gate and switch are numbered as the
    // writer meets them.
    writer.Element("Serialiser", live);
    const std::string text = writer.GetText();
    // A set reference is an id with a single-space body. The null one still gets an id, with a
    // lone line break as its body.
    const std::string item = "<Item type=\"TestGateSwitch\">\n"
                             "<IsEnabled type=\"bool\">1</IsEnabled>\n"
                             "<Gate Object type=\"GameObject\" id=\"1\"> </Gate Object>\n"
                             "<Enemy Object type=\"GameObject\" id=\"6\">\n"
                             "</Enemy Object>\n"
                             "</Item>";
    // On failure the whole written text is printed to show what was produced.
    EXPECT_NE(text.find(item), std::string::npos) << text;

    // Reading it back links the new switch to the new gate; the null stays null.
    TestSupport::WriteFile(folder / "written.lumora", text);
    // An additive load builds new objects from the written file beside the level already loaded.
    Level* added = LevelManager::LoadLevelAdditive((folder / "written.lumora").string());
    ASSERT_NE(added, nullptr);
    ASSERT_EQ(added->GetRootGameObjectList().size(), 2u);
    // Root order follows the written order, Gate then Switch, so front and back pick them out.
    GameObject* newGate = added->GetRootGameObjectList().front();
    GameObject* newSwitch = added->GetRootGameObjectList().back();
    auto* copy = newSwitch->GetComponent<TestGateSwitch>();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->gate, newGate);
    // The copy's reference points at the newly read gate, not at the gate it was written from.
    EXPECT_NE(copy->gate, gate);
    EXPECT_EQ(copy->enemy, nullptr);
}

TEST_F(DocumentTest, UnknownComponentTypeIsSkippedAndTheRestOfTheLevelLoads)
{
    WriteLevel(folder / "unknown.lumora", "Unknown",
               {Node("A", {"NoSuchComponent", "TestRecorder"}), Node("B", {"TestRecorder"})});
    Load(folder / "unknown.lumora");
    // The unknown type is only logged; the load still reaches Running.
    EXPECT_EQ(SystemEngine::gameState, Running);
    // Counted from logMark, so exactly one log line names the missing type.
    EXPECT_EQ(CountLogged(logMark, "NoSuchComponent"), 1u);
    GameObject* a = GameObject::Find("A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetAllComponents().size(), 2u); // transform and recorder
    EXPECT_NE(a->GetComponent("TestRecorder"), nullptr);
    // Start reaches both objects, so neither A's unknown component nor B is skipped.
    EXPECT_EQ(EventsOf("Start"), (std::vector<std::string>{"A", "B"}));
}

TEST_F(DocumentTest, MissingOrBrokenPrefabLogsAndReturnsNull)
{
    WriteLevel(folder / "empty.lumora", "Empty", {});
    Load(folder / "empty.lumora");
    // The empty prefab file exists but holds nothing; missing.prefab is never written. The two
    // failures must look the same to a caller.
    TestSupport::WriteFile(folder / "empty.prefab", "");
    for (const char* name : {"missing.prefab", "empty.prefab"}) {
        // The mark is taken per name, so each count covers only that one Instantiate call.
        std::size_t mark = Debug::GetRecordCount();
        EXPECT_EQ(Prefab::Instantiate((folder / name).string()), nullptr) << name;
        EXPECT_EQ(CountLogged(mark, "Prefab not found"), 1u) << name;
    }
    // Neither failed Instantiate left an object in the level.
    EXPECT_TRUE(SystemEngine::system->lastLoadedLevel->GetRootGameObjectList().empty());
}

TEST_F(DocumentTest, MissingLevelFileThrowsAndLeavesNoPendingLevel)
{
    WriteLevel(folder / "a.lumora", "A", {});
    // This load succeeds and leaves a pending level.
    LevelManager::LoadLevel((folder / "a.lumora").string());
    try {
        LevelManager::LoadLevel((folder / "nope.lumora").string());
        FAIL() << "no exception";
    } catch (const std::exception& error) {
        // The message names the missing path in full.
        EXPECT_EQ(std::string(error.what()), "Serialisation File Not Found: " + (folder / "nope.lumora").string());
    }
    // After the failed call no level is pending, although the first call had just loaded a.lumora.
    EXPECT_EQ(SystemEngine::system->currentLevel, nullptr);
    // The frame that follows loads nothing instead of failing.
    std::size_t mark = Debug::GetRecordCount();
    // Setting Loading by hand makes the next frame try to load a pending level that is not there.
    SystemEngine::gameState = Loading;
    Frames(1);
    EXPECT_EQ(SystemEngine::gameState, Running);
    // That frame logs the absence once and returns to Running instead of throwing.
    EXPECT_EQ(CountLogged(mark, "no level is pending"), 1u);
    EXPECT_TRUE(SystemEngine::system->loadedLevels.empty());
}

TEST_F(DocumentTest, LiveCopyIsMadeThroughTheDocumentAndLeavesThePendingLevelUntouched)
{
    // X carries a recorder and a child Y, so the copy has both components and a nested object
    // whose links can be checked.
    WriteLevel(folder / "a.lumora", "A", {Node("X", {"TestRecorder"}, {Node("Y")}, true, Vector3(2, 0, 0))});
    Load(folder / "a.lumora");
    Level* pending = SystemEngine::system->currentLevel;
    Level* live = SystemEngine::system->lastLoadedLevel;
    ASSERT_NE(pending, live);
    Serialisation::Serialiser a, b;
    // Writing both levels and comparing the text shows the live copy holds exactly what the
    // pending level's document holds.
    a.Element("Serialiser", pending);
    b.Element("Serialiser", live);
    EXPECT_EQ(a.GetText(), b.GetText());
    EXPECT_EQ(live->GetPath(), (folder / "a.lumora").string());
    GameObject* x = live->GetRootGameObjectList().front();
    // Same text but different objects: the live level is built from the document, not by reusing
    // the pending level's objects.
    EXPECT_NE(x, pending->GetRootGameObjectList().front());
    // Parent, level and child links point into the live copy, including the top-level object's
    // link to the live root.
    EXPECT_EQ(x->GetParent(), live->GetRoot());
    EXPECT_EQ(x->GetLevel(), live);
    // The root's transform member points at the Transform component it holds.
    EXPECT_EQ(live->GetRoot()->transform, live->GetRoot()->GetComponent<Transform>());
    EXPECT_EQ(x->GetChildrens().front()->GetParent(), x);
    // The pending level was never awakened.
    EXPECT_TRUE(pending->GetRootGameObjectList().front()->behaviours.empty());
}

namespace {

// The document of the live level holding `object`.
std::string LiveLevelText(GameObject* object)
{
    Level* live = object->GetLevel();
    Serialisation::Serialiser writer;
    // The level is reached through the object, so any object of a live level gives its whole
    // document.
    writer.Element("Serialiser", live);
    return writer.GetText();
}

// The text with the type of the game object element named `name` replaced.
std::string Retyped(std::string text, const std::string& name, const std::string& type)
{
    // Matches a full GameObject element as the writer lays it out. Items written as references
    // carry an id attribute, so they cannot match.
    const std::string from = "<Item type=\"GameObject\">\n<Name type=\"std::string\">" + name + "</Name>";
    const std::size_t at = text.find(from);
    // A name not found fails the test and leaves the text unchanged, so the caller still gets a
    // usable document.
    EXPECT_NE(at, std::string::npos) << name;
    if (at == std::string::npos) return text;
    // Only the first match is changed: the type attribute is swapped while the name and the rest
    // of the element stay.
    return text.replace(at, from.size(),
                        "<Item type=\"" + type + "\">\n<Name type=\"std::string\">" + name + "</Name>");
}

} // namespace

// An element of an unregistered type is skipped; the objects written inside it took
// numbers all the same, so the references after it still find their own objects.
TEST_F(DocumentTest, ReferencesAfterASkippedElementHoldingObjectsFindTheirObjects)
{
    WriteLevel(folder / "six.lumora", "Six",
               {Node("p"), Node("hidden", {}, {Node("inner")}), Node("q"), Node("r"), Node("s"),
                Node("t", {"TestGateSwitch"})});
    Load(folder / "six.lumora");
    GameObject* t = GameObject::Find("t");
    ASSERT_NE(t, nullptr);
    // t's gate points at r, which comes after the skipped element.
    t->GetComponent<TestGateSwitch>()->gate = GameObject::Find("r");
    // HiddenThing is in no type table, so reading skips hidden and everything inside it.
    const std::string text = Retyped(LiveLevelText(t), "hidden", "HiddenThing");

    const std::size_t mark = Debug::GetRecordCount();
    TestSupport::WriteFile(folder / "skipped.lumora", text);
    Level* added = LevelManager::LoadLevelAdditive((folder / "skipped.lumora").string());
    ASSERT_NE(added, nullptr);
    std::vector<std::string> names;
    for (GameObject* object : added->GetRootGameObjectList()) names.push_back(object->GetName());
    // hidden and inner are gone; the other roots keep their order.
    EXPECT_EQ(names, (std::vector<std::string>{"p", "q", "r", "s", "t"}));
    GameObject* readT = added->GetRootGameObjectList().back();
    auto* link = readT->GetComponent<TestGateSwitch>();
    ASSERT_NE(link, nullptr);
    ASSERT_NE(link->gate, nullptr);
    // The reference still lands on r, so the numbers taken inside the skipped element were
    // counted.
    EXPECT_EQ(link->gate->GetName(), "r");
    EXPECT_EQ(link->enemy, nullptr);
    EXPECT_EQ(CountLogged(mark, "HiddenThing"), 1u);
    // With every type inside the skipped element known, no warning about numbering is given.
    EXPECT_EQ(CountLogged(mark, "may be numbered wrongly"), 0u);

    // Inside it an element of an unknown type too: whether the writer numbered it
    // cannot be told, and the log says so once, naming it.
    const std::string unknownInside = Retyped(text, "inner", "InnerThing");
    const std::size_t before = Debug::GetRecordCount();
    TestSupport::WriteFile(folder / "unknown_inside.lumora", unknownInside);
    ASSERT_NE(LevelManager::LoadLevelAdditive((folder / "unknown_inside.lumora").string()), nullptr);
    EXPECT_EQ(CountLogged(before, "element \"Item\" of unknown type \"InnerThing\" inside a skipped element: the "
                                  "references after it may be numbered wrongly"),
              1u);
}

// A whole document can hold objects that no list takes: written in full where only a
// reference belongs, or left out of their list when a reference was changed. Reading
// drops them (nothing is left behind), empties the references to them and logs them;
// a reference to a number that no object has reads as empty and moves no number.
TEST_F(DocumentTest, ObjectsNoListHoldsAreDroppedAndReferencesToThemLeftEmpty)
{
    WriteLevel(folder / "base.lumora", "Base", {Node("Pre"), Node("Switch", {"TestGateSwitch"}), Node("Gate")});
    Load(folder / "base.lumora");
    auto* link = GameObject::Find("Switch")->GetComponent<TestGateSwitch>();
    ASSERT_NE(link, nullptr);
    link->gate = GameObject::Find("Pre");
    // Switch comes before Gate in the level, so the writer meets the gate first through this
    // reference.
    link->enemy = GameObject::Find("Gate"); // met first here: written in full inside the switch
    const std::string whole = LiveLevelText(GameObject::Find("Gate"));
    // The pending level is freed and cleared here so LiveObjectCount reflects only what each read
    // creates and leaves.
    delete SystemEngine::system->currentLevel;
    SystemEngine::system->currentLevel = nullptr;
    // Pre is number 1; the gate is written in full inside the switch and listed by number.
    const std::string gateNumber = "6";
    const std::string listed = "<Item type=\"GameObject\" id=\"" + gateNumber + "\"> </Item>";
    ASSERT_NE(whole.find(listed), std::string::npos) << whole;
    const std::string preReference = "<Gate Object type=\"GameObject\" id=\"1\"> </Gate Object>";
    ASSERT_NE(whole.find(preReference), std::string::npos) << whole;
    // The gate's full element is taken from the inline reference, up to but not including its
    // closing tag.
    const std::size_t inlineAt = whole.find("<Enemy Object type=\"GameObject\">");
    const std::size_t inlineEnd = whole.find("</Enemy Object>", inlineAt);
    ASSERT_NE(inlineEnd, std::string::npos);
    // The gate's element as its list would hold it in full.
    std::string fullGate = whole.substr(inlineAt, inlineEnd - inlineAt);
    // Renaming the opening tag and appending </Item> turns it into the list entry the gate would
    // have if its list held it in full.
    fullGate.replace(0, std::string("<Enemy Object").size(), "<Item");
    fullGate += "</Item>";
    // Each call works on a fresh copy of whole, so every case edits only the text as written.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = whole;
        text.replace(text.find(from), from.size(), to);
        return text;
    };

    // In the first case Pre's reference points nowhere. The second lists Pre where the gate stood,
    // leaving the gate in no list. The third writes the gate in full in both places.
    const struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> names;
        bool gateKept;       // the switch's reference to the gate stays
        bool preKept;        // the switch's reference to Pre stays
        const char* message; // logged once
    } cases[] = {
        {"a reference to a number no object has",
         replaced(preReference, "<Gate Object type=\"GameObject\" id=\"99999\"> </Gate Object>"),
         {"Pre", "Switch", "Gate"},
         true,
         false,
         "to object 99999 names no object"},
        {"the list's reference changed to another object",
         replaced(listed, "<Item type=\"GameObject\" id=\"1\"> </Item>"),
         {"Pre", "Switch"},
         false,
         true,
         "1 object written in full where only a reference belongs"},
        {"an object written in full twice",
         replaced(listed, fullGate),
         {"Pre", "Switch", "Gate"},
         false,
         true,
         "The first: the GameObject \"Gate\" of element \"Enemy Object\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = (folder / "odd.lumora").string();
        TestSupport::WriteFile(path, c.text);
        // Counts are taken per case, after the file is written, so only this read is measured.
        const std::size_t live = Reflection::LiveObjectCount();
        const std::size_t mark = Debug::GetRecordCount();
        Level* level = nullptr;
        // The file is read straight into a Level pointer, without LevelManager, so no frame or
        // load state is involved.
        Serialisation::ReadDocumentFile(path, level);
        ASSERT_NE(level, nullptr);
        std::vector<std::string> names;
        for (GameObject* object : level->GetRootGameObjectList()) names.push_back(object->GetName());
        EXPECT_EQ(names, c.names);
        // In every case Switch is the second root, so its component is found there.
        auto* read = (*std::next(level->GetRootGameObjectList().begin()))->GetComponent<TestGateSwitch>();
        ASSERT_NE(read, nullptr);
        // When Pre's reference is lost it must be null, not pointing at another object.
        EXPECT_EQ(read->gate == level->GetRootGameObjectList().front(), c.preKept);
        if (!c.preKept) {
            EXPECT_EQ(read->gate, nullptr);
        }
        EXPECT_EQ(read->enemy, c.gateKept ? level->GetRootGameObjectList().back() : nullptr);
        EXPECT_EQ(CountLogged(mark, c.message), 1u);
        // Deleting the level must bring the live count back, including any object dropped during
        // the read.
        delete level;
        EXPECT_EQ(Reflection::LiveObjectCount(), live) << "objects left behind";
    }
}

// A level file cut short or malformed fails as a missing file does, with its path and
// where it is damaged, and leaves no object behind: not the level, not the objects
// written inside references that no list took yet.
TEST_F(DocumentTest, ADamagedLevelFileFailsLikeAMissingOneAndLeavesNothing)
{
    WriteLevel(folder / "a.lumora", "A", {Node("Switch", {"TestGateSwitch"}), Node("Gate")});
    Load(folder / "a.lumora");
    GameObject* gate = GameObject::Find("Gate");
    ASSERT_NE(gate, nullptr);
    // The gate is met first in the switch, so it is written in full there.
    GameObject::Find("Switch")->GetComponent<TestGateSwitch>()->gate = gate;
    const std::string whole = LiveLevelText(gate);
    // The gate's full element inside the switch comes before the first list item written by
    // number, so cuts can fall between the two.
    ASSERT_LT(whole.find("<Gate Object type=\"GameObject\">"), whole.find("<Item type=\"GameObject\" id="));
    // The pending level goes at the first LoadLevel; it is let go now, so that what
    // stays alive can be counted.
    delete SystemEngine::system->currentLevel;
    SystemEngine::system->currentLevel = nullptr;

    const struct Case {
        const char* what;
        std::string text;
        const char* damage;
    } cases[] = {
        {"cut after the switch", whole.substr(0, whole.find("<Item type=\"GameObject\" id=")),
         "is not closed: the document ends at line"},
        {"cut in half", whole.substr(0, whole.size() / 2), "the document ends"},
        {"an element that lost its closing tag",
         [&] {
             std::string text = whole;
             // Erasing 12 characters removes exactly "</IsEnabled>" (2 + 9 + 1 characters),
             // leaving that element unclosed.
             return text.erase(text.find("</IsEnabled>"), 12);
         }(),
         "the element \"IsEnabled\" opened at line"},
        {"garbage", "not a level at all", "text before the root element at line 1 (byte 0)"},
        {"empty", "", "the file is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = (folder / "damaged.lumora").string();
        TestSupport::WriteFile(path, c.text);
        const std::size_t live = Reflection::LiveObjectCount();
        // Each damaged file goes through the three ways a level is read: LoadLevel,
        // LoadLevelAdditive and ReadDocumentFile directly.
        for (int form = 0; form < 3; ++form) {
            try {
                if (form == 0) LevelManager::LoadLevel(path);
                else if (form == 1) LevelManager::LoadLevelAdditive(path);
                else {
                    Level* level = nullptr;
                    Serialisation::ReadDocumentFile(path, level);
                    // Reached only if no exception came, which the next line then reports as a
                    // failure.
                    delete level;
                }
                ADD_FAILURE() << "no exception, form " << form;
            } catch (const Serialisation::DamagedDocument& error) {
                const std::string message = error.what();
                // rfind at position 0 returns 0 only when the message starts with the path prefix.
                EXPECT_EQ(message.rfind("Serialisation: damaged document " + path + ": ", 0), 0u) << message;
                EXPECT_NE(message.find(c.damage), std::string::npos) << message;
            }
            // Each form must leave the live count where it was, including objects read inside
            // references before the damage.
            EXPECT_EQ(Reflection::LiveObjectCount(), live) << "form " << form;
        }
        // No form leaves a pending level behind.
        EXPECT_EQ(SystemEngine::system->currentLevel, nullptr);
    }
}

TEST_F(DocumentTest, ADamagedPrefabIsNamedAndGivesNothing)
{
    WriteLevel(folder / "empty.lumora", "Empty", {});
    Load(folder / "empty.lumora");
    const std::string whole = BoxDocument();
    TestSupport::WriteFile(folder / "cut.prefab", whole.substr(0, whole.rfind("</Components>")));
    const std::size_t live = Reflection::LiveObjectCount();
    const std::size_t mark = Debug::GetRecordCount();
    EXPECT_EQ(Prefab::Instantiate((folder / "cut.prefab").string()), nullptr);
    // Instantiate logs the general failure and the damage message instead of throwing, and returns
    // null.
    EXPECT_EQ(CountLogged(mark, "Prefab not found"), 1u);
    EXPECT_EQ(CountLogged(mark, "Serialisation: damaged document " + (folder / "cut.prefab").string() +
                                    ": the element \"Components\" opened at line 6 is not closed"),
              1u);
    // Nothing read from the cut prefab stays alive.
    EXPECT_EQ(Reflection::LiveObjectCount(), live);
    EXPECT_TRUE(SystemEngine::system->lastLoadedLevel->GetRootGameObjectList().empty());
}
