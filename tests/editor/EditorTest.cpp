// The editor's operations on a SystemEngine without a window: the level commands,
// the undo history, the Assets-folder rule for picked paths, play and stop, the
// command script and the component check at awake.

#include "core/Debug.h"
#include "core/SystemEngine.h"
#include "editor/Editor.h"
#include "reflection/Document.h"
#include "reflection/Serialiser.h"
#include "scene/Behaviour.h"
#include "scene/GameObject.h"
#include "scene/Level.h"
#include "scene/Transform.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <list>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Moves its object one unit to the right every game frame.
class TestWalker : public Behaviour {
    LUMORA_OBJECT(TestWalker, "TestWalker")

public:
    TestWalker() = default;
    TestWalker(const TestWalker&) = default;

protected:
    // Each call adds exactly 1 to the world x and keeps y and z, so a test can count game frames
    // by reading x. In the play test, four editor updates leave x at 3, because the first game
    // frame only starts the behaviour.
    void Update() override
    {
        Vector3 position = GetGameObject()->transform->GetWorldPosition();
        GetGameObject()->transform->SetWorldPosition(position.x + 1.0f, position.y, position.z);
    }
};

// A component that refers to two objects, as level scripts do.
class TestLink : public Behaviour {
    LUMORA_OBJECT(TestLink, "TestLink")

public:
    TestLink() = default;
    TestLink(const TestLink&) = default;

    // Set in the copy-and-paste test to an object outside the holder, which must still be referred
    // to by the pasted copy, or left null once that object is deleted.
    GameObject* target = nullptr;
    // Set to a child of the holder. A pasted copy must point at its own copied child, not at the
    // original's.
    GameObject* inner = nullptr;
    // May name the same object more than once. The deletion test puts First in twice and expects
    // both entries to go when First is deleted.
    std::list<GameObject*> group;
};

// Destroys its object when the game starts.
class TestVanisher : public Behaviour {
    LUMORA_OBJECT(TestVanisher, "TestVanisher")

public:
    TestVanisher() = default;
    TestVanisher(const TestVanisher&) = default;

protected:
    // Removes its object in the first game frame. The selection test relies on this so that an
    // object placed before the selected ones disappears during play.
    void Start() override { GameObject::Destroy(GetGameObject()); }
};

// A component type whose objects do not carry the component mark.
class TestForgery : public Component {
    LUMORA_OBJECT(TestForgery, "TestForgery")

public:
    // Clearing the mark that every Component normally carries is what makes EditorAwake throw
    // "Fake Component" once this type is registered.
    TestForgery() { magic = 0; }
    TestForgery(const TestForgery&) = default;
};

} // namespace

// The walker, vanisher and forgery add nothing to serialisation beyond their base class and
// reflect no members of their own.
LUMORA_OBJECT_IMPL(TestWalker)
void TestWalker::Serialise(Serialisation::Serialiser& serialiser) { Behaviour::Serialise(serialiser); }
void TestWalker::InitReflection(Reflection::Type&) {}

LUMORA_OBJECT_IMPL(TestLink)
void TestLink::Serialise(Serialisation::Serialiser& serialiser)
{
    // The base class's fields are written first, then the three references under the same names
    // that InitReflection registers below.
    Behaviour::Serialise(serialiser);
    serialiser.Element("Target", target);
    serialiser.Element("Inner", inner);
    serialiser.Element("Group", group);
}
void TestLink::InitReflection(Reflection::Type& type)
{
    // Each member is registered with its byte offset in TestLink, under the same string the
    // serialiser uses as its element name.
    type.AddMember<GameObject*>("Target", LUMORA_OFFSET(TestLink, target));
    type.AddMember<GameObject*>("Inner", LUMORA_OFFSET(TestLink, inner));
    type.AddMember<std::list<GameObject*>>("Group", LUMORA_OFFSET(TestLink, group));
}

LUMORA_OBJECT_IMPL(TestVanisher)
void TestVanisher::Serialise(Serialisation::Serialiser& serialiser) { Behaviour::Serialise(serialiser); }
void TestVanisher::InitReflection(Reflection::Type&) {}

LUMORA_OBJECT_IMPL(TestForgery)
void TestForgery::Serialise(Serialisation::Serialiser& serialiser) { Component::Serialise(serialiser); }
void TestForgery::InitReflection(Reflection::Type&) {}

class EditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test types must be registered before EditorAwake runs, because awake checks the
        // registered component types (see the forged-type test).
        Reflection::RegisterType<TestWalker>("TestWalker");
        Reflection::RegisterType<TestLink>("TestLink");
        Reflection::RegisterType<TestVanisher>("TestVanisher");
        // Remembered so that TearDown can return to it, since every test changes the working
        // directory.
        home = fs::current_path();
        // Each test gets its own folder named after the test, so files saved by one test are never
        // seen by another.
        folder = TestSupport::FreshFolder(std::string("editor_") +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Level paths are resolved relative to the working directory and must stay under Assets.
        // Saving into a folder that does not exist fails, so Assets/Levels is created up front.
        fs::create_directories(folder / "LumoraLib");
        fs::create_directories(folder / "Assets" / "Levels");
        fs::current_path(folder);
        // The game state is a global shared by all tests. It is reset before the engine is built
        // so that a previous test's Running or Unloading value does not carry over.
        SystemEngine::gameState = Stopped;
        // Taken before the engine and editor exist, so the TearDown check covers every tracked
        // object they create.
        baseline = Reflection::LiveObjectCount();
        SystemEngine::system = new SystemEngine();
        SystemEngine::system->config.Resolution = Vector2(320.0f, 180.0f);
        editor = new Editor();
        // Awake must come before NewLevel. NewLevel then leaves exactly one history entry, which
        // the first test checks.
        editor->EditorAwake();
        editor->NewLevel();
        // Marked after setup, so Logged() reports only messages produced by the test body and not
        // those from awake or the first level.
        logMark = Debug::GetRecordCount();
    }

    void TearDown() override
    {
        // Teardown runs in the reverse order of SetUp: the editor is released before the engine it
        // uses, and the engine global is cleared so nothing can reach the freed object.
        editor->EditorDestroy();
        delete editor;
        delete SystemEngine::system;
        SystemEngine::system = nullptr;
        SystemEngine::gameState = Stopped;
        // Restored before the count check, so the next test's SetUp starts from the same directory
        // whatever happened here.
        fs::current_path(home);
        // Any object made during the test and not freed by the editor or engine shows up here as a
        // difference from the baseline.
        EXPECT_EQ(Reflection::LiveObjectCount(), baseline) << "tracked objects left behind";
    }

    // Returns root objects in hierarchy order. Tests compare whole vectors, so both order and
    // duplicate names matter.
    std::vector<std::string> TopLevelNames() const
    {
        std::vector<std::string> names;
        for (GameObject* object : editor->GetLevel()->GetRootGameObjectList()) names.push_back(object->GetName());
        return names;
    }

    // Runs a line of the editor's command script; a refused one fails the test.
    void Run(const std::string& command)
    {
        std::string error;
        // EXPECT rather than ASSERT: a refused command is reported with its error text, and the
        // test goes on.
        EXPECT_TRUE(editor->RunCommand(command, error)) << command << ": " << error;
    }

    // Searches root objects only, never their children. With duplicate names the first match wins,
    // and null means no root object has that name.
    GameObject* TopLevel(const std::string& name) const
    {
        for (GameObject* object : editor->GetLevel()->GetRootGameObjectList())
            if (object->GetName() == name) return object;
        return nullptr;
    }

    std::string Logged() const
    {
        std::string text;
        // One message per line, so tests can count how often a message text appears since the
        // mark.
        for (const Debug& record : Debug::GetRecordsSince(logMark)) text += record.GetMessage() + "\n";
        return text;
    }

    // The document LevelManager's file writing produces for a level.
    static std::string Written(Level* level)
    {
        Serialisation::Serialiser writer;
        // The level is written under the root element name "Serialiser". A saved file must match
        // this text exactly for the save test to pass.
        writer.Element("Serialiser", level);
        return writer.GetText();
    }

    // The home and test folders, the object-count baseline, the log mark and the editor under
    // test. SetUp fills them all, and TearDown uses them to restore and check.
    fs::path home;
    fs::path folder;
    std::size_t baseline = 0;
    std::size_t logMark = 0;
    Editor* editor = nullptr;
};

TEST_F(EditorTest, NewLevelHoldsTheDefaultObjectsAndOneHistoryEntry)
{
    ASSERT_NE(editor->GetLevel(), nullptr);
    EXPECT_EQ(editor->GetLevel()->GetName(), "New Level");
    EXPECT_EQ(TopLevelNames(), (std::vector<std::string>{"Main Camera", "GameObject"}));
    ASSERT_EQ(editor->GetHistoryCount(), 1u);
    EXPECT_EQ(editor->GetHistory()[0].label, "New Level");
    EXPECT_FALSE(editor->HasUnsavedChanges());
    // With no level path, the title ends with an empty path after the separator.
    EXPECT_EQ(editor->GetWindowTitle(), "Lumora - ");
    // The level is live (its camera is registered) but the game does not run.
    EXPECT_EQ(SystemEngine::system->graphics.cameras.size(), 1u);
    // A level that is loaded but not playing reports Unloading, the same state Stop returns to.
    EXPECT_EQ(SystemEngine::gameState.load(), Unloading);
}

TEST_F(EditorTest, CreateRenameUndoRedoWalkTheHistory)
{
    GameObject* created = editor->CreateEmpty();
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(editor->GetSelected(), created);
    ASSERT_TRUE(editor->RenameSelected("Lamp"));
    EXPECT_EQ(TopLevelNames(), (std::vector<std::string>{"Main Camera", "GameObject", "Lamp"}));
    // History entries: the new level, the created object, and the rename, which is recorded under
    // the label of a string value change.
    ASSERT_EQ(editor->GetHistoryCount(), 3u);
    EXPECT_EQ(editor->GetHistory()[1].label, "Create Empty GameObject");
    EXPECT_EQ(editor->GetHistory()[2].label, "String Value Change");
    EXPECT_TRUE(editor->HasUnsavedChanges());
    EXPECT_EQ(editor->GetWindowTitle(), "Lumora* - ");

    // Undo rebuilds the level from the stored document of entry 1. The object therefore reverts to
    // its default name, and the level document equals that entry's text.
    ASSERT_TRUE(editor->Undo());
    EXPECT_EQ(TopLevelNames(), (std::vector<std::string>{"Main Camera", "GameObject", "GameObject"}));
    EXPECT_EQ(editor->GetLevelDocument(), editor->GetHistory()[1].document);
    // The selection follows the restored level (same place in the hierarchy).
    ASSERT_NE(editor->GetSelected(), nullptr);
    EXPECT_EQ(editor->GetSelected(), editor->GetLevel()->GetRootGameObjectList().back());

    ASSERT_TRUE(editor->Redo());
    EXPECT_EQ(TopLevelNames(), (std::vector<std::string>{"Main Camera", "GameObject", "Lamp"}));
    EXPECT_FALSE(editor->Redo());
    ASSERT_TRUE(editor->Undo());
    ASSERT_TRUE(editor->Undo());
    EXPECT_EQ(TopLevelNames(), (std::vector<std::string>{"Main Camera", "GameObject"}));
    // Two undos reach entry 0, which is the state the level was last marked saved in, so the
    // unsaved flag clears.
    EXPECT_FALSE(editor->HasUnsavedChanges()) << "back at the state of the new level";
    EXPECT_FALSE(editor->Undo());

    // A new edit drops the entries that could be redone.
    editor->CreateEmpty();
    EXPECT_EQ(editor->GetHistoryCount(), 2u);
    EXPECT_FALSE(editor->Redo());
    const std::string log = Logged();
    // The rename was undone twice and redone once in the steps above, so the log holds two undo
    // messages and one redo message for it.
    EXPECT_EQ(TestSupport::CountOccurrences(log, "Undo String Value Change"), 2u) << log;
    EXPECT_EQ(TestSupport::CountOccurrences(log, "Redo String Value Change"), 1u) << log;
}

TEST_F(EditorTest, HistoryKeepsTheLatestHundredEntries)
{
    GameObject* object = editor->CreateEmpty();
    ASSERT_NE(object, nullptr);
    // This makes 122 entries in all: the new level, one creation and 120 renames. Only the latest
    // MaxHistory entries are kept.
    for (int i = 0; i < 120; ++i) editor->RenameSelected("Name " + std::to_string(i));
    ASSERT_EQ(editor->GetHistoryCount(), Editor::MaxHistory);
    EXPECT_EQ(editor->GetHistoryPosition(), Editor::MaxHistory - 1);
    // 122 entries were made; the first 22 went.
    EXPECT_EQ(editor->GetHistory().front().document.find("Name 19<"), std::string::npos);
    EXPECT_NE(editor->GetHistory().front().document.find("Name 20<"), std::string::npos);
    int undone = 0;
    while (editor->Undo()) ++undone;
    // Starting from the last of the 100 kept entries, undo stops at the oldest, which is 99 steps.
    EXPECT_EQ(undone, 99);
    EXPECT_EQ(TopLevelNames().back(), "Name 20");
    // The saved state (the new level) was dropped with the oldest entries.
    EXPECT_TRUE(editor->HasUnsavedChanges());
}

TEST_F(EditorTest, SaveWritesWhatTheDocumentWriterWritesAndLoadReadsItBack)
{
    editor->CreateEmpty();
    editor->RenameSelected("Lamp");
    // The picked path has no extension, and the editor appends ".lumora" before resolving and
    // writing.
    ASSERT_TRUE(editor->SavePickedLevel("Assets/Levels/Room")); // the extension is added
    EXPECT_EQ(editor->GetLevelPath(), "Assets/Levels/Room.lumora");
    EXPECT_FALSE(editor->HasUnsavedChanges());
    EXPECT_EQ(editor->GetWindowTitle(), "Lumora - Assets/Levels/Room.lumora");

    const std::string saved = TestSupport::ReadFile(folder / "Assets/Levels/Room.lumora");
    EXPECT_EQ(saved, Written(editor->GetLevel()));
    Level* reread = nullptr;
    // Reads the saved file into a newly created Level, which the caller owns and deletes below.
    Serialisation::ReadDocumentFile("Assets/Levels/Room.lumora", reread);
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(Written(reread), saved) << "a document read back is written the same";
    delete reread;

    // Another level, then the saved one again.
    editor->NewLevel();
    EXPECT_EQ(TopLevelNames(), (std::vector<std::string>{"Main Camera", "GameObject"}));
    // The level was just saved, so loading another one opens no confirmation.
    editor->LoadLevel("Assets/Levels/Room.lumora");
    EXPECT_FALSE(editor->HasOpenConfirmation());
    EXPECT_EQ(TopLevelNames(), (std::vector<std::string>{"Main Camera", "GameObject", "Lamp"}));
    EXPECT_EQ(editor->GetLevelDocument(), saved);
    EXPECT_EQ(editor->GetHistory().back().label, "Load Assets/Levels/Room.lumora");
    // The load reports its timing message exactly once in the log since the mark.
    EXPECT_EQ(TestSupport::CountOccurrences(Logged(), "Load File Time: 0.000000 Sec"), 1u);

    // Save Level on a level with a file writes it without asking.
    EXPECT_FALSE(editor->RenameSelected("Unused")) << "a load leaves nothing selected";
    GameObject* lamp = editor->GetLevel()->GetRootGameObjectList().back();
    editor->Select(lamp);
    ASSERT_TRUE(editor->RenameSelected("Lantern"));
    // The level already has a file under Assets, so Save Level writes straight to it and clears
    // the unsaved flag.
    editor->SaveLevel();
    EXPECT_NE(TestSupport::ReadFile(folder / "Assets/Levels/Room.lumora").find(">Lantern<"), std::string::npos);
    EXPECT_FALSE(editor->HasUnsavedChanges());
}

TEST_F(EditorTest, PickedPathsMustStayInsideAssets)
{
    fs::create_directories(folder / "Outside");
    TestSupport::WriteFile(folder / "Outside" / "Secret.lumora", "not a level");
    // Links out of Assets, where the system makes them.
    const bool links =
        TestSupport::MakeSymlink(folder / "Outside", folder / "Assets" / "Linked", true) &&
        TestSupport::MakeSymlink(folder / "Outside" / "Secret.lumora", folder / "Assets" / "Shortcut.lumora", false);
    fs::create_directories(folder / "AssetsCopy");

    struct Case {
        std::string picked;
        const char* expected; // null: refused
    } cases[] = {
        {"Assets/Levels/A.lumora", "Assets/Levels/A.lumora"},
        {"Assets\\Levels\\A.lumora", "Assets/Levels/A.lumora"},
        {"Assets/Levels/../B.lumora", "Assets/B.lumora"},
        {"./Assets/New/C.lumora", "Assets/New/C.lumora"},
        {(folder / "Assets/Levels/D.lumora").string(), "Assets/Levels/D.lumora"},
        {"Assets/../Outside/E.lumora", nullptr},
        {"../E.lumora", nullptr},
        {"Assets/Levels/../../E.lumora", nullptr},
        {(folder / "Outside/E.lumora").string(), nullptr},
        {"/tmp/E.lumora", nullptr},
        {"Assets/Linked/E.lumora", nullptr},
        {"Assets/Shortcut.lumora", nullptr},
        {"AssetsCopy/E.lumora", nullptr},
        {"Assets", nullptr},
        {"Assets/", nullptr},
        {"", nullptr},
    };
    // A case that needs a symlink is skipped when links could not be made.
    for (const Case& c : cases) {
        if (!links && (c.picked.find("Linked") != std::string::npos || c.picked.find("Shortcut") != std::string::npos))
            continue;
        std::string resolved;
        const bool accepted = Editor::ResolveAssetPath(c.picked, resolved);
        if (c.expected) {
            EXPECT_TRUE(accepted) << c.picked;
            EXPECT_EQ(resolved, c.expected) << c.picked;
        } else {
            EXPECT_FALSE(accepted) << c.picked << " became " << resolved;
        }
    }

    // Refused saves write nothing and leave the history alone; refused loads too.
    const std::size_t entries = editor->GetHistoryCount();
    std::vector<std::string> escapes = {"../Escaped", (folder / "Outside/Escaped").string()};
    if (links) escapes.push_back("Assets/Linked/Escaped");
    // Each refused save must leave no file, no history entry and no change of level path.
    for (const std::string& picked : escapes) EXPECT_FALSE(editor->SavePickedLevel(picked)) << picked;
    EXPECT_FALSE(fs::exists(folder / "Escaped.lumora"));
    EXPECT_FALSE(fs::exists(folder / "Outside/Escaped.lumora"));
    if (links) {
        EXPECT_FALSE(editor->LoadPickedLevel("Assets/Shortcut.lumora"));
    }
    EXPECT_FALSE(editor->LoadPickedLevel("../Outside/Secret.lumora"));
    EXPECT_EQ(editor->GetHistoryCount(), entries);
    // Each refused save or load logs the message once. Without links that is two saves and one
    // load, giving 3; with links it is three saves and two loads, giving 5.
    EXPECT_EQ(TestSupport::CountOccurrences(Logged(), "Level file not in the root folder"), links ? 5u : 3u)
        << Logged();
    // Refusing the load must not touch the file outside Assets.
    EXPECT_EQ(TestSupport::ReadFile(folder / "Outside" / "Secret.lumora"), "not a level");
}

TEST_F(EditorTest, LevelFromOutsideAssetsIsNotWrittenBack)
{
    // A level read from elsewhere (the configuration's default level may be) is
    // edited, but Save Level refuses to write it where it came from.
    fs::create_directories(folder / "Elsewhere");
    ASSERT_TRUE(editor->SavePickedLevel("Assets/Levels/Base.lumora"));
    fs::copy_file(folder / "Assets/Levels/Base.lumora", folder / "Elsewhere/Base.lumora");
    // The loaded path is kept as given, even though it lies outside Assets, so the level remembers
    // where it came from.
    editor->LoadLevel("Elsewhere/Base.lumora");
    ASSERT_EQ(editor->GetLevelPath(), "Elsewhere/Base.lumora");
    editor->CreateEmpty();
    const std::string before = TestSupport::ReadFile(folder / "Elsewhere/Base.lumora");
    // Save Level resolves that path, is refused, logs the message once, and leaves both the file
    // and the unsaved flag unchanged.
    editor->SaveLevel();
    EXPECT_EQ(TestSupport::ReadFile(folder / "Elsewhere/Base.lumora"), before);
    EXPECT_TRUE(editor->HasUnsavedChanges());
    EXPECT_EQ(TestSupport::CountOccurrences(Logged(), "Level file not in the root folder"), 1u);
}

TEST_F(EditorTest, SaveIntoAMissingFolderIsReportedNotRecorded)
{
    const std::size_t entries = editor->GetHistoryCount();
    // The path already has its extension, so the failure message names it exactly as picked.
    EXPECT_FALSE(editor->SavePickedLevel("Assets/NoSuchFolder/Level.lumora"));
    EXPECT_FALSE(fs::exists(folder / "Assets/NoSuchFolder/Level.lumora"));
    EXPECT_EQ(editor->GetHistoryCount(), entries);
    EXPECT_EQ(editor->GetLevelPath(), "");
    EXPECT_EQ(TestSupport::CountOccurrences(Logged(), "Level could not be saved: Assets/NoSuchFolder/Level.lumora"),
              1u);
}

TEST_F(EditorTest, LoadWithUnsavedChangesAsksFirst)
{
    // First holds the two default objects. Second also holds "Unsaved", for three objects in all.
    ASSERT_TRUE(editor->SavePickedLevel("Assets/Levels/First.lumora"));
    editor->CreateEmpty();
    editor->RenameSelected("Unsaved");
    ASSERT_TRUE(editor->SavePickedLevel("Assets/Levels/Second.lumora"));
    // The level was just saved as Second, so this load asks nothing. The creation that follows is
    // the unsaved edit that the later loads must ask about.
    editor->LoadLevel("Assets/Levels/First.lumora");
    editor->CreateEmpty();

    // No: the change is dropped.
    editor->LoadLevel("Assets/Levels/Second.lumora");
    ASSERT_TRUE(editor->HasOpenConfirmation());
    // The pending load waits for the answer. The level still shows First's two objects plus the
    // new one.
    EXPECT_EQ(TopLevelNames().size(), 3u) << "nothing happens before the answer";
    // No drops the edit and goes ahead with the load. First keeps its two objects on disk.
    ASSERT_TRUE(editor->AnswerConfirmation(false));
    EXPECT_EQ(TopLevelNames().back(), "Unsaved");
    const std::string first = TestSupport::ReadFile(folder / "Assets/Levels/First.lumora");
    EXPECT_EQ(TestSupport::CountOccurrences(first, "<Item type=\"GameObject\">"), 2u);

    // Yes: the level is saved first.
    editor->CreateEmpty();
    editor->LoadLevel("Assets/Levels/First.lumora");
    // Yes first saves the current level to its own file, so Second gains the fourth object, and
    // only then loads First.
    ASSERT_TRUE(editor->AnswerConfirmation(true));
    EXPECT_EQ(TopLevelNames().size(), 2u);
    EXPECT_EQ(TestSupport::CountOccurrences(TestSupport::ReadFile(folder / "Assets/Levels/Second.lumora"),
                                            "<Item type=\"GameObject\">"),
              4u);
    // With no question open, answering returns false.
    EXPECT_FALSE(editor->AnswerConfirmation(true));
}

TEST_F(EditorTest, CloseAsksOnlyWithUnsavedChanges)
{
    // The fixture's level has no edits, so closing quits at once without asking.
    editor->RequestClose();
    EXPECT_TRUE(editor->ShouldQuit());
    // A second editor, never awoken, used only to see the question that an edited level raises on
    // close.
    Editor second;
    second.NewLevel();
    second.CreateEmpty();
    second.RequestClose();
    EXPECT_FALSE(second.ShouldQuit());
    ASSERT_TRUE(second.HasOpenConfirmation());
    // After No, ShouldQuit stays false. After the second request, Yes makes it true.
    second.AnswerConfirmation(false);
    EXPECT_FALSE(second.ShouldQuit());
    second.RequestClose();
    second.AnswerConfirmation(true);
    EXPECT_TRUE(second.ShouldQuit());
}

TEST_F(EditorTest, PlayRunsACopyAndStopPutsTheEditedLevelBack)
{
    GameObject* walker = editor->CreateEmpty();
    ASSERT_NE(walker, nullptr);
    const std::string document = editor->GetLevelDocument();
    // Added through its document, the way a saved level brings it.
    std::string withWalker = document;
    // Closes the last component of the last top-level object, then its component list, that
    // object, and the root's child list. rfind picks the last such place in the document.
    const std::string marker = "</Item>\n</Components>\n</Item>\n</Childrens>";
    const std::size_t at = withWalker.rfind(marker);
    ASSERT_NE(at, std::string::npos);
    // Inserted after the first closing tag of the marker, so the walker becomes the last component
    // of the object created above, which is the last root object.
    withWalker.insert(at + std::string("</Item>\n").size(),
                      "<Item type=\"TestWalker\">\n<IsEnabled type=\"bool\">1</IsEnabled>\n</Item>\n");
    TestSupport::WriteFile(folder / "Assets/Levels/Walk.lumora", withWalker);
    editor->LoadLevel("Assets/Levels/Walk.lumora");
    // CreateEmpty left an unsaved edit, so the load may ask. No drops that edit and loads the
    // file.
    if (editor->HasOpenConfirmation()) editor->AnswerConfirmation(false);
    // Kept so the test can check that Stop restores exactly this document and that no history was
    // added during play.
    const std::string edited = editor->GetLevelDocument();
    const std::size_t entries = editor->GetHistoryCount();

    editor->Play();
    EXPECT_TRUE(editor->IsPlaying());
    // Frame 1 starts the walker and frames 2 to 4 each move it by 1, giving x = 3.
    for (int i = 0; i < 4; ++i) editor->EditorUpdate();
    EXPECT_EQ(SystemEngine::gameState.load(), Running);
    GameObject* moving = editor->GetLevel()->GetRootGameObjectList().back();
    EXPECT_FLOAT_EQ(moving->transform->GetWorldPosition().x, 3.0f) << "started in frame 1, updated in 2 to 4";
    // Edits while playing are not history.
    editor->CreateEmpty();
    EXPECT_EQ(editor->GetHistoryCount(), entries);

    // Pause stops the game frame; Next Frame runs exactly one.
    editor->Pause();
    editor->EditorUpdate();
    EXPECT_FLOAT_EQ(moving->transform->GetWorldPosition().x, 3.0f);
    // Next Frame lets one game frame through. The second EditorUpdate runs no further frame, so x
    // moves from 3 to 4 only.
    editor->NextFrame();
    editor->EditorUpdate();
    editor->EditorUpdate();
    EXPECT_FLOAT_EQ(moving->transform->GetWorldPosition().x, 4.0f);

    // Levels cannot be changed while playing.
    editor->NewLevel();
    editor->OnMenuCommand(Editor::NewLevelCommand);
    EXPECT_FALSE(editor->SavePickedLevel("Assets/Levels/During.lumora"));
    EXPECT_FALSE(fs::exists(folder / "Assets/Levels/During.lumora"));

    // Stop restores the document and path from before Play, returns the state to Unloading and
    // clears the pause set above.
    editor->Stop();
    EXPECT_FALSE(editor->IsPlaying());
    EXPECT_EQ(editor->GetLevelDocument(), edited);
    EXPECT_EQ(editor->GetLevelPath(), "Assets/Levels/Walk.lumora");
    EXPECT_EQ(SystemEngine::gameState.load(), Unloading);
    EXPECT_FALSE(SystemEngine::system->time.paused);
}

TEST_F(EditorTest, CopyPasteAndDeleteAreHistory)
{
    GameObject* original = editor->CreateEmpty();
    editor->RenameSelected("Crate");
    editor->Copy();
    // With a null parent, the copy goes to the top level with " (Clone)" appended to its name.
    editor->Paste(nullptr);
    EXPECT_EQ(TopLevelNames(), (std::vector<std::string>{"Main Camera", "GameObject", "Crate", "Crate (Clone)"}));
    EXPECT_EQ(editor->GetHistory().back().label, "Paste GameObject");
    // With a parent, the copy becomes that object's child, which Delete below removes along with
    // the original.
    editor->Paste(original); // as a child of the original
    EXPECT_EQ(original->GetChildrens().size(), 1u);
    GameObject* doomed = original;
    // Delete takes the pointer by reference and sets it to null once the object is freed.
    editor->Delete(doomed);
    EXPECT_EQ(doomed, nullptr);
    EXPECT_EQ(TopLevelNames(), (std::vector<std::string>{"Main Camera", "GameObject", "Crate (Clone)"}));
    EXPECT_EQ(editor->GetHistory().back().label, "Delete GameObject");
    // Undo brings back the deleted object together with its pasted child.
    ASSERT_TRUE(editor->Undo());
    EXPECT_EQ(TopLevelNames(), (std::vector<std::string>{"Main Camera", "GameObject", "Crate", "Crate (Clone)"}));
}

// A pasted copy is made of the copied tree alone: its references to objects outside it
// point at those objects (found again by their place once the level was replaced, left
// empty once they are gone), its references inside it at its own objects.
TEST_F(EditorTest, PastedCopiesReferToTheObjectsOutsideThem)
{
    const struct Case {
        const char* what;
        std::vector<std::string> between; // commands between copy and paste
        bool moveFar;                     // the referred object moves among its siblings
        bool targetKept;
    } cases[] = {
        {"nothing", {}, false, true},
        {"the level replaced (undo, redo)", {"undo", "redo"}, false, true},
        {"the referred object moved", {}, true, true},
        {"the referred object deleted", {"select Far", "delete"}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case left edits, so New Level may ask first. No drops them.
        Run("new-level");
        if (editor->HasOpenConfirmation()) editor->AnswerConfirmation(false);
        Run("create-empty");
        Run("rename Far");
        GameObject* holder = editor->CreateEmpty();
        GameObject* inner = GameObject::InstantiateEmpty("Inner");
        holder->AddChildren(inner);
        holder->AddComponent(TestLink());
        auto* link = holder->GetComponent<TestLink>();
        ASSERT_NE(link, nullptr);
        // The references are set directly, so they become part of the history only when the rename
        // below records the document. The undo and redo case therefore rebuilds a level that still
        // holds them.
        link->target = TopLevel("Far");
        link->inner = inner;
        editor->Select(holder);
        Run("rename Holder");
        const std::size_t objects = Reflection::LiveObjectCount();

        Run("copy");
        // Copying records what to copy but creates no tracked object until the paste.
        EXPECT_EQ(Reflection::LiveObjectCount(), objects) << "copying creates nothing";
        for (const std::string& command : c.between) Run(command);
        if (c.moveFar) {
            editor->Select(TopLevel("Far"));
            // Moves Far one place earlier among the root objects, from after "GameObject" to
            // before it, so a match by old position would find the wrong object.
            editor->MoveSelectedObject(-1);
        }
        Run("select Holder");
        // Marked just before the paste, so only messages from the paste are counted below.
        const std::size_t mark = Debug::GetRecordCount();
        Run("paste");

        GameObject* copy = TopLevel("Holder (Clone)");
        ASSERT_NE(copy, nullptr);
        ASSERT_EQ(copy->GetChildrens().size(), 1u);
        auto* copied = copy->GetComponent<TestLink>();
        ASSERT_NE(copied, nullptr);
        // The inner reference must point at the copy's own child, not at the original holder's
        // child.
        EXPECT_EQ(copied->inner, copy->GetChildrens().front());
        EXPECT_EQ(copied->target, c.targetKept ? TopLevel("Far") : nullptr);
        if (c.targetKept) {
            EXPECT_NE(copied->target, nullptr);
        }
        // When Far has been deleted, the paste logs one message about objects that no longer exist
        // and leaves the target null.
        EXPECT_EQ(TestSupport::CountLogged(mark, "that no longer exist"), c.targetKept ? 0u : 1u);
        // Only the copied tree was made: the object, its child, their components.
        std::size_t fars = 0;
        // The paste must not have recreated Far. It exists once when kept and not at all when
        // deleted.
        for (GameObject* object : editor->GetLevel()->GetRootGameObjectList()) fars += object->GetName() == "Far";
        EXPECT_EQ(fars, c.targetKept ? 1u : 0u);
        const std::string document = editor->GetLevelDocument();
        EXPECT_EQ(TestSupport::CountOccurrences(document, ">Far<"), fars);
        // The document shows Inner twice: the original holder's child and the copy's.
        EXPECT_EQ(TestSupport::CountOccurrences(document, ">Inner<"), 2u);
    }
}

// Deleting objects that another object's component names, alone or in a list, leaves
// neither a pointer nor a list entry to the freed objects: the level written right after
// names only what is left.
TEST_F(EditorTest, DeletingObjectsEmptiesPointersAndListEntriesThatNameThem)
{
    Run("create-empty");
    Run("rename First");
    Run("create-empty");
    Run("rename Second");
    GameObject* holder = editor->CreateEmpty();
    holder->AddComponent(TestLink());
    auto* link = holder->GetComponent<TestLink>();
    ASSERT_NE(link, nullptr);
    link->target = TopLevel("First");
    // First appears twice, to check that deletion removes every entry naming it and not just the
    // first.
    link->group = {TopLevel("First"), TopLevel("Second"), TopLevel("First")};
    editor->Select(holder);
    Run("rename Holder");

    Run("select First");
    Run("delete");
    // The pointer is nulled and both First entries leave the list, leaving only Second.
    EXPECT_EQ(link->target, nullptr);
    EXPECT_EQ(link->group, (std::list<GameObject*>{TopLevel("Second")}));
    std::string document = editor->GetLevelDocument();
    // The level written right after the delete names First nowhere.
    EXPECT_EQ(TestSupport::CountOccurrences(document, ">First<"), 0u);

    Run("select Second");
    Run("delete");
    EXPECT_TRUE(link->group.empty());
    document = editor->GetLevelDocument();
    EXPECT_EQ(TestSupport::CountOccurrences(document, ">Second<"), 0u);
    // The holder survives with an empty list, so the empty list is written without naming either
    // deleted object.
    EXPECT_NE(document.find(">Holder<"), std::string::npos);
}

// New Level with unsaved edits asks first, as Load Level does: No drops the edits,
// Yes saves them (a level without a file asks for one) before the new level.
TEST_F(EditorTest, NewLevelAsksToSaveUnsavedEdits)
{
    Run("create-empty");
    Run("rename Unsaved");
    Run("new-level");
    ASSERT_TRUE(editor->HasOpenConfirmation());
    EXPECT_NE(TopLevel("Unsaved"), nullptr) << "nothing happens before the answer";
    // No drops the rename and makes the new level, which starts with no unsaved changes.
    Run("answer no");
    EXPECT_EQ(TopLevel("Unsaved"), nullptr);
    EXPECT_FALSE(editor->HasUnsavedChanges());

    Run("create-empty");
    Run("rename Kept");
    Run("new-level");
    // The level has no file, so Yes opens the file picker. The pick saves to Kept.lumora with the
    // extension added, and then the new level replaces it with an empty path.
    Run("answer yes");
    Run("pick Assets/Levels/Kept");
    EXPECT_EQ(TopLevel("Kept"), nullptr);
    EXPECT_EQ(editor->GetLevelPath(), "");
    EXPECT_NE(TestSupport::ReadFile(folder / "Assets/Levels/Kept.lumora").find(">Kept<"), std::string::npos);
    // Without edits it does not ask.
    Run("new-level");
    EXPECT_FALSE(editor->HasOpenConfirmation());
}

// Save As writes the level to a new file, which the level keeps; the first file stays.
TEST_F(EditorTest, SaveAsWritesANewFileThatTheLevelKeeps)
{
    // An explicit path saves directly, without a picker.
    Run("save Assets/Levels/First.lumora");
    const std::string first = TestSupport::ReadFile(folder / "Assets/Levels/First.lumora");
    Run("create-empty");
    Run("rename Added");
    // Save As opens the picker. The picked file becomes the level's path and appears in the window
    // title.
    Run("save-as");
    Run("pick Assets/Levels/Second");
    EXPECT_EQ(editor->GetLevelPath(), "Assets/Levels/Second.lumora");
    EXPECT_EQ(editor->GetWindowTitle(), "Lumora - Assets/Levels/Second.lumora");
    Run("create-empty");
    // Plain save now writes to Second, so First keeps its earlier contents.
    Run("save");
    EXPECT_EQ(TestSupport::ReadFile(folder / "Assets/Levels/First.lumora"), first);
    const std::string second = TestSupport::ReadFile(folder / "Assets/Levels/Second.lumora");
    EXPECT_NE(second.find(">Added<"), std::string::npos);
    // The saved file holds exactly the level's current document text.
    EXPECT_EQ(second, editor->GetLevelDocument());
}

// An object selected while playing is selected after Stop (its edited original), even
// when objects before it went away during play; one selected before Play stays so.
TEST_F(EditorTest, PlayAndStopKeepTheSelectionByObject)
{
    GameObject* vanisher = editor->CreateEmpty();
    editor->RenameSelected("Vanisher");
    vanisher->AddComponent(TestVanisher());
    editor->CreateEmpty();
    editor->RenameSelected("Chosen");
    editor->CreateEmpty();
    editor->RenameSelected("Last");
    editor->SaveEditorState("Components");

    const struct Case {
        const char* what;
        const char* selectBefore;
        const char* selectDuring;
        const char* expected;
    } cases[] = {
        {"selected while playing", nullptr, "Chosen", "Chosen"},
        {"selected before playing", "Last", nullptr, "Last"},
        {"nothing selected", nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Sets or clears the selection before each play. Each Stop restores the edited level, so
        // Vanisher is present again at every play.
        editor->Select(c.selectBefore ? TopLevel(c.selectBefore) : nullptr);
        Run("play");
        // Vanisher destroys itself in the first frame, so every object after it moves up one place
        // in the played level.
        for (int i = 0; i < 3; ++i) editor->EditorUpdate();
        ASSERT_EQ(TopLevel("Vanisher"), nullptr) << "the game removed it";
        if (c.selectDuring) Run(std::string("select ") + c.selectDuring);
        // A selection made before Play carries over to the played copy with the same name.
        if (c.selectBefore) {
            ASSERT_NE(editor->GetSelected(), nullptr) << "the selection goes on with the played object";
            EXPECT_EQ(editor->GetSelected()->GetName(), c.selectBefore);
        }
        // Stop selects the edited original of the selected object, even though its place differed
        // in the played level.
        Run("stop");
        if (!c.expected) {
            EXPECT_EQ(editor->GetSelected(), nullptr);
            continue;
        }
        ASSERT_NE(editor->GetSelected(), nullptr);
        EXPECT_EQ(editor->GetSelected(), TopLevel(c.expected));
    }
}

TEST_F(EditorTest, CommandScriptLinesAreCheckedAndRunInFrameOrder)
{
    struct Bad {
        const char* text;
        const char* reason;
    } bad[] = {
        {"create-empty\n", "line 1"},
        {"# fine\n2 undo\n0 redo\n", "line 3"},
        {"3\n", "line 1: a command is missing"},
        {"x2 save\n", "line 1"},
    };
    for (const Bad& b : bad) {
        TestSupport::WriteFile(folder / "bad.txt", b.text);
        std::string error;
        EXPECT_FALSE(editor->LoadCommandScript((folder / "bad.txt").string(), error)) << b.text;
        EXPECT_NE(error.find(b.reason), std::string::npos) << error;
    }
    std::string error;
    // A missing script fails, and the error names the file.
    EXPECT_FALSE(editor->LoadCommandScript((folder / "none.txt").string(), error));
    EXPECT_NE(error.find("none.txt"), std::string::npos);

    // Lines are run by frame number, not file order. A trailing "#" comment is dropped, so the
    // rename in frame 3 follows the creation in frame 2, and the save in frame 4 adds the
    // extension.
    TestSupport::WriteFile(folder / "good.txt",
                           "3 rename Lamp   # after the object exists\n2 create-empty\n4 save Assets/Levels/S\n");
    ASSERT_TRUE(editor->LoadCommandScript((folder / "good.txt").string(), error)) << error;
    for (unsigned frame = 1; frame <= 4; ++frame) {
        // EditorUpdate runs the script commands of the frame set here.
        editor->SetFrame(frame);
        editor->EditorUpdate();
    }
    EXPECT_EQ(TopLevelNames().back(), "Lamp");
    EXPECT_TRUE(fs::exists(folder / "Assets/Levels/S.lumora"));

    struct Command {
        const char* text;
        const char* error; // null: succeeds
    } commands[] = {
        {"fly", "unknown command \"fly\""},
        {"rename", "rename needs an argument"},
        {"undo now", "undo takes no argument"},
        {"select Nobody", "no object \"Nobody\""},
        {"answer maybe", "answer needs yes or no"},
        {"answer yes", "no question is open"},
        {"pick Assets/x.lumora", "no file picker is open"},
        {"open Nowhere", "no window \"Nowhere\""},
        {"save ../Out", "save ../Out failed"},
        {"select Main Camera", nullptr},
        {"open History", nullptr},
    };
    for (const Command& c : commands) {
        std::string reason;
        const bool ran = editor->RunCommand(c.text, reason);
        if (c.error) {
            EXPECT_FALSE(ran) << c.text;
            EXPECT_EQ(reason, c.error) << c.text;
        } else {
            EXPECT_TRUE(ran) << c.text << ": " << reason;
        }
    }
    EXPECT_EQ(editor->GetSelected()->GetName(), "Main Camera");
    // Load without a path opens the picker; pick answers it.
    std::string reason;
    // Load without a path opens the picker, and the pick command answers it.
    ASSERT_TRUE(editor->RunCommand("load", reason));
    ASSERT_TRUE(editor->RunCommand("pick Assets/Levels/S.lumora", reason)) << reason;
    EXPECT_EQ(editor->GetLevelPath(), "Assets/Levels/S.lumora");
}

TEST_F(EditorTest, AwakeRefusesAForgedComponentType)
{
    // Registered only here, so the other tests' editors never see the forged type.
    Reflection::RegisterType<TestForgery>("TestForgery");
    Editor other;
    try {
        other.EditorAwake();
        ADD_FAILURE() << "no exception";
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "Fake Component");
    }
    // Removed before a second editor wakes, to show that awake succeeds once the forged type is
    // gone.
    Reflection::typeTable.erase("TestForgery");
    Editor fine;
    EXPECT_NO_THROW(fine.EditorAwake());
}
