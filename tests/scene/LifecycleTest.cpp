/*
 * Tests of when and in what order Awake, Start, Update and OnDestroy run as levels load, reload,
 * stack additively and change during a frame. SetUp writes LevelA (P holding C1 and C2, plus Q),
 * Hud (H1, H2) and LevelB (B), giving every object a TestRecorder that logs events of the form
 * "Phase:Name". Actions(), keyed by such an event, runs test code inside that callback, which is
 * how loads, spawns and removals are set off in the middle of a pass. Frames(n) advances the
 * engine, and log checks count records from a mark taken before the step under test.
 */
#include "SceneFixture.h"

#include "ai/BehaviorTree.h"
#include "core/LumoraEngine.h"
#include "platform/Platform.h"

using namespace SceneTesting;

namespace {

using Names = std::vector<std::string>;

// A component that refuses to be attached in its Awake.
class Refuser : public Behaviour {
    // Makes AddComponent's failure path reachable: Awake throws, and the tests expect the
    // component to be dropped and the text to be logged.
    LUMORA_OBJECT(Refuser, "TestRefuser")

public:
    // Only the pointer is stored, so the text passed in must outlive the component; the tests pass
    // literals.
    explicit Refuser(const char* message_ = "") : message(message_) {}
    Refuser(const Refuser&) = default;
    const char* message;

protected:
    void Awake() override { throw std::runtime_error(message); }
};

class LifecycleTest : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        WriteLevel(folder / "a.lumora", "LevelA",
                   {Node("P", {"TestRecorder"}, {Node("C1", {"TestRecorder"}), Node("C2", {"TestRecorder"})}),
                    Node("Q", {"TestRecorder"})});
        WriteLevel(folder / "hud.lumora", "Hud", {Node("H1", {"TestRecorder"}), Node("H2", {"TestRecorder"})});
        WriteLevel(folder / "b.lumora", "LevelB", {Node("B", {"TestRecorder"})});
    }
    std::string Path(const char* name) { return (folder / name).string(); }
};

// Leaf callback for the behaviour tree; the "Tick" event shows where the tick falls relative to
// Update. It always succeeds.
BT_Node::State Succeed(BlackBoard*)
{
    Events().push_back("Tick");
    return BT_Node::Success;
}

} // namespace

// Reflection hooks: serialisation passes straight to Behaviour, and no fields are exposed for
// reflection.
LUMORA_OBJECT_IMPL(Refuser)
void Refuser::Serialise(Serialisation::Serialiser& serialiser) { Behaviour::Serialise(serialiser); }
void Refuser::InitReflection(Reflection::Type&) {}

TEST_F(LifecycleTest, LevelLoadAwakensThenStartsThenUpdatesFromTheNextFrame)
{
    LevelManager::LoadLevel(Path("a.lumora"));
    // LoadLevel only requests the change; the state stays Unloading until the next frame carries
    // it out.
    EXPECT_EQ(SystemEngine::gameState, Unloading);
    EXPECT_EQ(CountLogged(logMark, "Level File Load Time: 0.000000 Sec"), 1u);
    Frames(1);
    EXPECT_EQ(SystemEngine::gameState, Running);
    // Awake reaches children before their parent (C1, C2, then P), while Start walks the tree
    // parent first.
    EXPECT_EQ(Events(),
              (Names{"Awake:C1", "Awake:C2", "Awake:P", "Awake:Q", "Start:P", "Start:C1", "Start:C2", "Start:Q"}));
    for (const char* line :
         {"Level Unload Time: 0.000000 Sec", "Level Load Time: 0.000000 Sec", "Behaviour Load Time: 0.000000 Sec"})
        EXPECT_EQ(CountLogged(logMark, line), 1u) << line;
    Events().clear();
    // Update begins on the frame after the load and runs once per frame in tree order, so two
    // frames give the sequence twice.
    Frames(2);
    EXPECT_EQ(Events(), (Names{"Update:P", "Update:C1", "Update:C2", "Update:Q", "Update:P", "Update:C1", "Update:C2",
                               "Update:Q"}));
}

TEST_F(LifecycleTest, InactiveObjectsAndDisabledBehavioursGetNoUpdate)
{
    WriteLevel(folder / "i.lumora", "I",
               {Node("Off", {"TestRecorder"}, {Node("Below", {"TestRecorder"})}, false), Node("On", {"TestRecorder"})});
    Load(folder / "i.lumora");
    // Start reaches every object whatever its flags, but the first frame updates only On, the one
    // object active in the hierarchy.
    EXPECT_EQ(EventsOf("Start"), (Names{"Off", "Below", "On"})); // started regardless of the flags
    Frames(1);
    EXPECT_EQ(EventsOf("Update"), (Names{"On"}));
    // Disabling On's behaviour and switching Off on swaps which objects update; Below follows its
    // parent Off.
    GameObject::Find("On")->behaviours.front()->isEnabled = false;
    GameObject::Find("Off")->SetActive(true);
    Events().clear();
    Frames(1);
    EXPECT_EQ(Events(), (Names{"Update:Off", "Update:Below"}));
}

TEST_F(LifecycleTest, AddComponentWhileRunningAwakensAndStartsAtOnce)
{
    Load(folder / "b.lumora");
    Events().clear();
    GameObject* b = GameObject::Find("B");
    b->AddComponent(Recorder("new"));
    // While the game runs, AddComponent calls Awake and Start at once, and the new behaviour
    // updates after the existing one.
    EXPECT_EQ(Events(), (Names{"Awake:B#new", "Start:B#new"}));
    EXPECT_EQ(b->behaviours.size(), 2u);
    Events().clear();
    Frames(1);
    EXPECT_EQ(Events(), (Names{"Update:B", "Update:B#new"}));
}

TEST_F(LifecycleTest, RefusedComponentsAreDroppedWithTheirMessage)
{
    // Registration puts the type in the reflection table under its name, where the engine can look
    // it up.
    Reflection::RegisterType<Refuser>("TestRefuser");
    Load(folder / "b.lumora");
    GameObject* b = GameObject::Find("B");
    struct Case {
        const char* what;
        std::function<void()> add;
        const char* message;
    };
    Reflection::Type::Value* plainKind = Reflection::typeTable.at("Component").GetValue();
    // A bare Component made through its reflection entry; AddComponent refuses it with the message
    // given below.
    Component* plain = static_cast<Component*>(plainKind->New());
    const Case cases[] = {
        {"plain component", [&] { b->AddComponent(*plain); }, "This component may not be added!"},
        {"second transform", [&] { b->AddComponent(*b->transform); }, "No Multiple transform"},
        {"awake throws", [&] { b->AddComponent(Refuser("Refused here")); }, "Refused here"},
        {"empty message", [&] { b->AddComponent(Refuser("")); }, "Unknown exception"},
    };
    for (const Case& c : cases) {
        const std::size_t mark = Debug::GetRecordCount();
        c.add();
        EXPECT_EQ(CountLogged(mark, c.message), 1u) << c.what;
        // Two components remain on B in every case: its transform and its recorder.
        EXPECT_EQ(b->GetAllComponents().size(), 2u) << c.what;
        EXPECT_EQ(b->behaviours.size(), 1u) << c.what; // a refused behaviour is not left recorded
    }
    // plain was never attached, so the test frees it through the same type value that created it.
    plainKind->Delete(plain);
    Frames(2); // the recorded list holds only live behaviours
    EXPECT_EQ(EventsOf("Update"), (Names{"B", "B"}));
}

TEST_F(LifecycleTest, RemovingBehavioursDuringUpdateKeepsThePassValid)
{
    Load(folder / "b.lumora");
    GameObject* b = GameObject::Find("B");
    b->AddComponent(Recorder("second"));
    b->AddComponent(Recorder("third"));
    // The first removes itself and the second; the third still runs.
    Actions()["Update:B"] = [b](Recorder& self) {
        // Only the recorder with no label acts; the labelled ones fall through.
        if (!self.label.empty()) return;
        // The second entry in the behaviour list is the one labelled "second".
        b->RemoveComponent(*std::next(b->behaviours.begin()));
        b->RemoveComponent(&self);
    };
    Events().clear();
    Frames(1);
    // Removal calls OnDestroy at once, and the pass still goes on to the third behaviour without
    // skipping it.
    EXPECT_EQ(Events(), (Names{"Update:B", "OnDestroy:B#second", "OnDestroy:B", "Update:B#third"}));
    Events().clear();
    Frames(1);
    EXPECT_EQ(Events(), (Names{"Update:B#third"}));
    // B keeps its transform and the third recorder.
    EXPECT_EQ(b->GetAllComponents().size(), 2u);
}

TEST_F(LifecycleTest, InstantiateAndAdditiveLoadsDuringUpdate)
{
    Load(folder / "b.lumora");
    GameObject* b = GameObject::Find("B");
    const std::string hud = Path("hud.lumora");
    Actions()["Update:B"] = [b, hud](Recorder&) {
        Actions().erase("Update:B");
        for (int i = 0; i < 50; ++i) GameObject::Instantiate(b, "Copy");
        LevelManager::LoadLevelAdditive(hud);
    };
    Events().clear();
    Frames(1);
    // All 50 copies and both HUD objects are awakened and started within this frame, yet only B
    // updates in it.
    EXPECT_EQ(EventsOf("Start").size(), 52u); // 50 copies and two HUD objects, at once
    EXPECT_EQ(EventsOf("Update"), (Names{"B"}));
    ASSERT_NE(LevelManager::GetLevelByName("Hud"), nullptr);
    // The additive level becomes the last loaded level, and its root object is registered for
    // Find.
    EXPECT_EQ(LevelManager::GetLevelByName("Hud"), SystemEngine::system->lastLoadedLevel);
    EXPECT_EQ(GameObject::Find("Hud"),
              LevelManager::GetLevelByName("Hud")->GetRoot()); // the additive root is registered
    // Level names are matched with case, so "hud" does not find "Hud".
    EXPECT_EQ(LevelManager::GetLevelByName("hud"), nullptr);
    Events().clear();
    Frames(1);
    // 53 updates: B, its 50 copies, H1 and H2.
    EXPECT_EQ(EventsOf("Update").size(), 53u);
}

TEST_F(LifecycleTest, AdditiveLoadAndInstantiateDuringTheStartPass)
{
    const std::string hud = Path("hud.lumora");
    Actions()["Start:Q"] = [hud](Recorder&) {
        LevelManager::LoadLevelAdditive(hud);
        GameObject* spawned = GameObject::Instantiate(GameObject::Find("C1"), "Spawned");
        // The additive load has finished by the time Instantiate runs, so the copy lands in the
        // HUD level, now the last loaded.
        EXPECT_EQ(spawned->GetLevel(), LevelManager::GetLevelByName("Hud"));
    };
    Load(folder / "a.lumora");
    EXPECT_EQ(SystemEngine::gameState, Running);
    // The HUD objects and the spawned copy are awakened and started in the same load, after Q.
    EXPECT_EQ(EventsOf("Awake"), (Names{"C1", "C2", "P", "Q", "H1", "H2", "Spawned"}));
    EXPECT_EQ(EventsOf("Start"), (Names{"P", "C1", "C2", "Q", "H1", "H2", "Spawned"}));
    Events().clear();
    Frames(1);
    EXPECT_EQ(EventsOf("Update"), (Names{"P", "C1", "C2", "Q", "H1", "H2", "Spawned"}));
    // Nothing is started twice: the frame brings updates only.
    EXPECT_TRUE(EventsOf("Start").empty());
}

TEST_F(LifecycleTest, RestartReloadsAFreshCopyOfThePendingLevel)
{
    Load(folder / "a.lumora");
    GameObject* before = GameObject::Find("P");
    Recorder* firstRecorder = static_cast<Recorder*>(before->behaviours.front());
    EXPECT_FALSE(firstRecorder->IsRestarted());
    // With the file gone, a successful restart shows the level is rebuilt from what was read
    // before.
    std::filesystem::remove(folder / "a.lumora"); // a restart reads no file
    LevelManager::Restart();
    EXPECT_EQ(SystemEngine::gameState, Unloading);
    Events().clear();
    Frames(1);
    EXPECT_EQ(SystemEngine::gameState, Running);
    // The old objects are destroyed in the order Q, P, C2, C1 before the fresh ones start.
    EXPECT_EQ(EventsOf("OnDestroy"), (Names{"Q", "P", "C2", "C1"}));
    EXPECT_EQ(EventsOf("Start"), (Names{"P", "C1", "C2", "Q"}));
    GameObject* after = GameObject::Find("P");
    ASSERT_NE(after, nullptr);
    // The rebuilt recorders report a restart, and only one level is loaded.
    EXPECT_TRUE(static_cast<Recorder*>(after->behaviours.front())->IsRestarted());
    EXPECT_EQ(SystemEngine::system->loadedLevels.size(), 1u);
    // A following LoadLevel clears the flag.
    LevelManager::LoadLevel(Path("b.lumora"));
    Frames(1);
    EXPECT_FALSE(static_cast<Recorder*>(GameObject::Find("B")->behaviours.front())->IsRestarted());
}

TEST_F(LifecycleTest, RestartOrLoadingWithoutPendingLevelDoNothing)
{
    LevelManager::Restart();
    // With nothing pending, Restart logs a message and leaves the game Stopped.
    EXPECT_EQ(SystemEngine::gameState, Stopped);
    EXPECT_EQ(CountLogged(logMark, "no level has been loaded"), 1u);
    SystemEngine::gameState = Loading;
    // Forcing Loading with no pending level still moves the game to Running, with no level loaded.
    Frames(1);
    EXPECT_EQ(SystemEngine::gameState, Running);
    EXPECT_TRUE(SystemEngine::system->loadedLevels.empty());
    // With no level loaded, InstantiateEmpty returns null.
    EXPECT_EQ(GameObject::InstantiateEmpty("Nowhere"), nullptr);
    Frames(2);
}

TEST_F(LifecycleTest, LevelChangesRequestedByStartAreKept)
{
    const std::string b = Path("b.lumora");
    // A LoadLevel asked for inside Start is kept: the game is left Unloading, and the next frame
    // swaps LevelA for LevelB.
    Actions()["Start:Q"] = [b](Recorder&) { LevelManager::LoadLevel(b); };
    Load(folder / "a.lumora");
    EXPECT_EQ(SystemEngine::gameState, Unloading);
    Actions().clear();
    Frames(1);
    EXPECT_EQ(SystemEngine::gameState, Running);
    EXPECT_NE(GameObject::Find("B"), nullptr);
    EXPECT_EQ(GameObject::Find("P"), nullptr);

    // Quit asked for inside Start during the restart leaves the game Stopped, and later frames run
    // no callbacks.
    Actions()["Start:B"] = [](Recorder&) { LevelManager::Quit(); };
    LevelManager::Restart();
    Frames(1);
    EXPECT_EQ(SystemEngine::gameState, Stopped);
    Events().clear();
    Frames(3);
    EXPECT_TRUE(Events().empty());
}

TEST_F(LifecycleTest, TwoLoadsInOneFrameLoadTheSecond)
{
    Load(folder / "a.lumora");
    LevelManager::LoadLevelAdditive(Path("hud.lumora"));
    // Only the last request counts; both live levels are destroyed: 4 objects in LevelA and 2 in
    // Hud make the 6 OnDestroy events.
    LevelManager::LoadLevel(Path("a.lumora"));
    LevelManager::LoadLevel(Path("b.lumora"));
    Events().clear();
    Frames(1);
    EXPECT_EQ(EventsOf("OnDestroy").size(), 6u); // both live levels went
    EXPECT_EQ(EventsOf("Start"), (Names{"B"}));
    EXPECT_EQ(SystemEngine::system->loadedLevels.size(), 1u);
    EXPECT_EQ(LevelManager::GetLevelByName("LevelB"), SystemEngine::system->lastLoadedLevel);
}

TEST_F(LifecycleTest, TreeIsTickedBeforeUpdate)
{
    Load(folder / "b.lumora");
    Behaviour* behaviour = GameObject::Find("B")->behaviours.front();
    BT_RootNode* root = BehaviorTree::CreateRootNode();
    BT_LeafNode* leaf = BehaviorTree::CreateLeafNode();
    leaf->SetFunctionPtr(&Succeed);
    root->SetChild(leaf);
    static_cast<Recorder*>(behaviour)->tree.SetRoot(root);
    Events().clear();
    Frames(2);
    // Each frame ticks the behaviour's tree before its Update.
    EXPECT_EQ(Events(), (Names{"Tick", "Update:B", "Tick", "Update:B"}));
    // A disabled behaviour gets neither the tick nor the update.
    behaviour->isEnabled = false;
    Events().clear();
    Frames(1);
    EXPECT_TRUE(Events().empty());
    delete root;
}

TEST_F(LifecycleTest, HelpersReachTheLevelAndTheConfiguration)
{
    Load(folder / "a.lumora");
    auto* recorder = static_cast<Recorder*>(GameObject::Find("C1")->behaviours.front());
    // The helper returns the last loaded level's root list itself, not a copy, as the address
    // comparison shows; LevelA has two roots.
    EXPECT_EQ(&recorder->GetRootChildrens(), &SystemEngine::system->lastLoadedLevel->GetRootGameObjectList());
    EXPECT_EQ(recorder->GetRootChildrens().size(), 2u);

    EXPECT_FALSE(recorder->IsFullScreen());
    // The flag is written into the engine's configuration.
    recorder->ToggleFullScreen(true); // stored; without a window nothing else happens
    EXPECT_TRUE(recorder->IsFullScreen());
    EXPECT_TRUE(SystemEngine::system->config.RunInFullScreen);

    // The cursor display counter moves, except while an editor runs.
    const int base = Host::ShowCursor(true);
    recorder->ToggleCursor(false);
    // ShowCursor returns the counter after its change, so getting base back from this call shows
    // that ToggleCursor(false) had taken one off.
    EXPECT_EQ(Host::ShowCursor(true), base);
    static char editorStandIn; // never dereferenced: only its presence counts
    LumoraEngine::editor = reinterpret_cast<Editor*>(&editorStandIn);
    recorder->ToggleCursor(false);
    LumoraEngine::editor = nullptr;
    // While an editor is set, ToggleCursor leaves the counter alone, so one decrement here gives
    // base - 1.
    EXPECT_EQ(Host::ShowCursor(false), base - 1);
    Host::ShowCursor(false);

    SystemEngine::gameState = Stopped;
    // With the game Stopped, neither async request creates a task.
    LevelManager::LoadLevelAsync(Path("b.lumora"));
    LevelManager::LoadLevelAsyncAdditive(Path("b.lumora"));
    EXPECT_EQ(SystemEngine::system->TaskCount(), 0u);
}

TEST_F(LifecycleTest, AsynchronousLoads)
{
    Load(folder / "b.lumora");
    // Polls at most 5000 rounds, waiting up to 1 ms on each task's future per round, and stops
    // once every future is ready.
    auto waitForTasks = [] {
        for (int i = 0; i < 5000 && SystemEngine::system->TaskCount() > 0; ++i) {
            bool done = true;
            for (Task& task : SystemEngine::system->tasks)
                done = done && task.future.wait_for(std::chrono::milliseconds(1)) == std::future_status::ready;
            if (done) break;
        }
    };
    // Additive: the task awakens and starts the level, then lists it.
    Events().clear();
    LevelManager::LoadLevelAsyncAdditive(Path("hud.lumora"));
    // The task name is compared exactly as the engine sets it.
    ASSERT_EQ(SystemEngine::system->tasks.front().name, "Load Level Addictive");
    waitForTasks();
    ASSERT_NE(LevelManager::GetLevelByName("Hud"), nullptr);
    // The additive task takes each object through Awake and then Start before moving on to the
    // next.
    EXPECT_EQ(Events(), (Names{"Awake:H1", "Start:H1", "Awake:H2", "Start:H2"}));
    Events().clear();
    Frames(1);
    EXPECT_EQ(EventsOf("Update"), (Names{"B", "H1", "H2"}));

    // A missing file in a task is logged by the sweep; the game goes on.
    std::size_t mark = Debug::GetRecordCount();
    LevelManager::LoadLevelAsync(Path("missing.lumora"));
    waitForTasks();
    Frames(1);
    // The missing file is logged only once a frame sweeps the finished tasks; the game stays
    // Running.
    EXPECT_EQ(CountLogged(mark, "Serialisation File Not Found: " + Path("missing.lumora")), 1u);
    EXPECT_EQ(SystemEngine::gameState, Running);

    // Normal: the task parses and asks for the change; the next frame makes it.
    LevelManager::LoadLevelAsync(Path("a.lumora"));
    ASSERT_EQ(SystemEngine::system->tasks.front().name, "Load Level");
    waitForTasks();
    // The normal task only parses the file and requests the change, leaving the game Unloading
    // until the next frame.
    EXPECT_EQ(SystemEngine::gameState, Unloading);
    Events().clear();
    Frames(1);
    EXPECT_EQ(SystemEngine::gameState, Running);
    EXPECT_EQ(EventsOf("Start"), (Names{"P", "C1", "C2", "Q"}));
    EXPECT_EQ(SystemEngine::system->loadedLevels.size(), 1u);
}
