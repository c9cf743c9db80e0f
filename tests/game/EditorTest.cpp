// The editor's inspector over the game's classes and the engine's: drawing a class's
// members must leave the object as it was, whatever kinds its members are (lists of
// reflected classes, lists of object pointers, kinds without a widget of their own).

#include "GameTypes.h"

#include "core/Debug.h"
#include "core/SystemEngine.h"
#include "platform/ImGuiBackend.h"
#include "reflection/Reflection.h"
#include "reflection/Serialiser.h"
#include "scene/Component.h"
#include "scene/GameObject.h"
#include "scene/Level.h"
#include "support/EditorFixture.h"
#include "support/TestSupport.h"

#include <imgui.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// An object's bytes (its whole tracked block) and, for a component, its document.
struct Snapshot {
    void* block = nullptr;
    std::vector<unsigned char> bytes;
    std::string document;
};

void* BlockOf(const void* object)
{
    std::lock_guard<std::mutex> lock(Reflection::MemoryMutex());
    auto after = Reflection::memoryTables.upper_bound(reinterpret_cast<std::uintptr_t>(object));
    if (after == Reflection::memoryTables.begin()) return nullptr;
    return std::prev(after)->second.second;
}

Snapshot Take(Component* component)
{
    Snapshot snapshot;
    snapshot.block = BlockOf(component);
    if (!snapshot.block) return snapshot;
    const auto* bytes = static_cast<const unsigned char*>(snapshot.block);
    snapshot.bytes.assign(bytes, bytes + TestSupport::AllocatedBytes(snapshot.block));
    Serialisation::Serialiser writer;
    writer.Element("Serialiser", component);
    snapshot.document = writer.GetText();
    return snapshot;
}

// True when the component is as it was; otherwise reports it and puts the bytes back,
// so that a damaged object fails the test instead of crashing what follows.
bool Unchanged(Component* component, const Snapshot& before, const std::string& where)
{
    if (!before.block) {
        ADD_FAILURE() << where << ": " << component->GetTypeName() << " is not a tracked object";
        return false;
    }
    if (std::memcmp(before.block, before.bytes.data(), before.bytes.size()) != 0) {
        std::string offsets;
        for (std::size_t i = 0; i < before.bytes.size(); ++i)
            if (static_cast<const unsigned char*>(before.block)[i] != before.bytes[i])
                offsets += " " + std::to_string(i);
        ADD_FAILURE() << where << ": drawing " << component->GetTypeName() << " wrote into it at" << offsets;
        std::memcpy(before.block, before.bytes.data(), before.bytes.size());
        return false;
    }
    Serialisation::Serialiser writer;
    writer.Element("Serialiser", component);
    EXPECT_EQ(writer.GetText(), before.document) << where << ": " << component->GetTypeName();
    return writer.GetText() == before.document;
}

void Collect(GameObject* parent, std::vector<GameObject*>& out)
{
    for (GameObject* child : parent->GetChildrens()) {
        if (child == parent) continue;
        out.push_back(child);
        Collect(child, out);
    }
}

class EditorInspector : public EditorTesting::EditorTest {
protected:
    // Shows the object in the inspector for one frame and checks that none of its
    // components changed. A frame without it in the inspector goes first: the views'
    // drawing settles what renderers keep of their first drawing.
    void Inspect(GameObject* object, const std::string& where)
    {
        editor->Select(nullptr);
        Frames(1);
        std::vector<std::pair<Component*, Snapshot>> before;
        for (Component* component : object->GetAllComponents()) before.emplace_back(component, Take(component));
        editor->Select(object);
        Frames(1);
        for (auto& [component, snapshot] : before) {
            inspected.insert(component->GetTypeName());
            Unchanged(component, snapshot, where + " (" + object->GetName() + ")");
        }
    }

    std::set<std::string> inspected;
};

TEST_F(EditorInspector, DrawingEveryRegisteredClassLeavesItAsItWas)
{
    RegisterGameTypes();
    Open(1280, 720);
    TestSupport::CopyTree(TestSupport::SourceDir() / "data" / "Assets", root / "Assets");

    // Each class as the shipped levels use it: in every level, the instance that holds
    // the most (the longest document), so that its lists have elements.
    for (const char* file : {"Main Menu", "UICanvas", "Book 01", "Book 02"}) {
        const std::string path = std::string("Assets/Levels/") + file + ".lumora";
        editor->LoadLevel(path);
        ASSERT_EQ(editor->GetLevelPath(), path);
        Frames(1);
        std::vector<GameObject*> objects;
        Collect(editor->GetLevel()->GetRoot(), objects);
        std::map<std::string, std::pair<std::size_t, GameObject*>> richest;
        for (GameObject* object : objects)
            for (Component* component : object->GetAllComponents()) {
                const std::size_t size = Take(component).document.size();
                auto& best = richest[component->GetTypeName()];
                if (size > best.first) best = {size, object};
            }
        std::set<GameObject*> shown;
        for (const auto& entry : richest)
            if (shown.insert(entry.second.second).second) Inspect(entry.second.second, path);
    }

    // Every registered component class, fresh, on an object of a new level.
    editor->NewLevel();
    std::vector<std::string> names;
    for (const auto& entry : Reflection::typeTable) names.push_back(entry.first);
    std::sort(names.begin(), names.end());
    std::size_t components = 0;
    for (const std::string& name : names) {
        Reflection::Type::Value* kind = Reflection::typeTable.at(name).GetValue();
        if (!kind || kind->IsPointer()) continue;
        void* created = kind->New();
        if (!created) continue;
        Component* prototype = Reflection::Upcast<Component>(*kind, created);
        if (!prototype || name == "Transform") {
            kind->Delete(created);
            continue;
        }
        GameObject* object = GameObject::InstantiateEmpty(name + " holder");
        ASSERT_NE(object, nullptr);
        object->AddComponent(*prototype);
        kind->Delete(created);
        ++components;
        Inspect(object, "fresh");
    }
    EXPECT_GT(components, 60u) << "the game's and the engine's component classes";

    // The other registered classes, drawn through their own bound views.
    std::size_t others = 0;
    for (const std::string& name : names) {
        Reflection::Type::Value* kind = Reflection::typeTable.at(name).GetValue();
        if (!kind || kind->IsPointer() || Reflection::typeTable.at(name).GetMemberTables().empty()) continue;
        void* created = kind->New();
        if (!created) continue;
        if (Component* component = Reflection::Upcast<Component>(*kind, created)) {
            (void)component;
            kind->Delete(created);
            continue;
        }
        void* block = BlockOf(created);
        std::vector<unsigned char> bytes;
        if (block)
            bytes.assign(static_cast<unsigned char*>(block),
                         static_cast<unsigned char*>(block) + TestSupport::AllocatedBytes(block));
        // Each member's widget on the member's place in the object, as a bound view of
        // the class draws them.
        Host::ImGuiBackend::NewFrame(1.0f / 60.0f);
        ImGui::NewFrame();
        ImGui::Begin("Probe");
        for (const Reflection::Member& member : Reflection::typeTable.at(name).GetMemberTables()) {
            Reflection::Type::Value* value = member.GetType().GetValue()->Clone();
            value->SetAddress(static_cast<char*>(created) + member.offset);
            Reflection::Type(value, member.GetType().GetName()).IMGUI();
        }
        ImGui::End();
        ImGui::EndFrame();
        if (block) {
            EXPECT_EQ(std::memcmp(block, bytes.data(), bytes.size()), 0) << "drawing " << name << " wrote into it";
        }
        kind->Delete(created);
        ++others;
    }
    EXPECT_GT(others, 5u);

    for (const char* name : {"CutSceneManager", "BookManager", "MovingPlatform", "EnemyActivator", "PlatformTrigger",
                             "SpriteRenderer", "Player"})
        EXPECT_TRUE(inspected.count(name)) << name << " was not inspected";
}

} // namespace

namespace {

// The editor program on Book 01, with the mouse: the cut-scene object of the second
// closing page selected (its inspector shows the panel list), a panel added to the
// list and removed again, both undone with Ctrl+Z, then Play and Stop in the Game
// panel, File > Save Level and File > Exit. The level is saved as it was loaded, and
// the editor closes through Exit, with nothing leaked. The positions are those of the
// editor's layout in a 1280 x 720 window (the test's screen).
TEST(EditorReplay, CutSceneSelectedThenPlayStopSaveExit)
{
    const fs::path data = TestSupport::MakeDataFolder("editor_replay_book01");
    TestSupport::CopyTree(TestSupport::SourceDir() / "data/Assets", data / "Assets");
    TestSupport::WriteFile(data / "script.txt", "2 load Assets/Levels/Book 01.lumora\n"
                                                "4 select Outro 2 Page/Cut Scene\n");
    std::string input;
    unsigned frame = 8;
    auto click = [&](int x, int y) {
        input += std::to_string(frame) + " mouse " + std::to_string(x) + " " + std::to_string(y) + "\n";
        input += std::to_string(frame + 1) + " button left down\n";
        input += std::to_string(frame + 2) + " button left up\n";
        frame += 4;
    };
    auto undo = [&]() {
        for (const char* line : {"key Ctrl down", "key Z down", "key Z up", "key Ctrl up"})
            input += std::to_string(frame) + " " + line + "\n";
        frame += 3;
    };
    click(1003, 353); // the panel list's Add
    click(996, 353);  // the new panel's remove button
    undo();
    undo();
    click(631, 55); // Play
    frame += 30;
    click(631, 55); // Stop
    click(25, 9);   // File
    click(60, 68);  // Save Level
    click(25, 9);   // File
    click(60, 102); // Exit (below Save Level As)
    TestSupport::WriteFile(data / "input.txt", input);
    const unsigned limit = frame + 20;
    const auto result =
        TestSupport::RunGame({"--data", data.string(), "--editor", "--deterministic", "--editor-script",
                              (data / "script.txt").string(), "--input", (data / "input.txt").string(), "--frames",
                              std::to_string(limit), "--screenshot", "6:" + (data / "selected.png").string(),
                              "--screenshot", std::to_string(limit) + ":" + (data / "late.png").string()});
    ASSERT_EQ(result.status, 0) << result.output;
    const std::string log = TestSupport::ReadFile(data / "LumoraLib/LumoraEngine.log");
    EXPECT_EQ(TestSupport::CountOccurrences(log, "Editor script line"), 0u) << log;
    EXPECT_EQ(TestSupport::CountOccurrences(log, "\"Level Load Time: "), 1u) << "Play did not run the level\n" << log;
    EXPECT_EQ(TestSupport::CountOccurrences(log, "\"Undo Remove List Item\""), 1u) << log;
    EXPECT_EQ(TestSupport::CountOccurrences(log, "\"Undo Add List Item\""), 1u) << log;
    EXPECT_EQ(TestSupport::CountOccurrences(log, "\"Level saved: Assets/Levels/Book 01.lumora\""), 1u) << log;
    EXPECT_EQ(TestSupport::CountOccurrences(log, "\"Memory Leaks: 0\""), 1u) << log;
    EXPECT_FALSE(fs::exists(data / "late.png")) << "the editor did not close through File > Exit";
    EXPECT_TRUE(fs::exists(data / "selected.png"));
    EXPECT_TRUE(TestSupport::ReadFile(data / "Assets/Levels/Book 01.lumora") ==
                TestSupport::ReadFile(TestSupport::SourceDir() / "data/Assets/Levels/Book 01.lumora"))
        << "the saved level differs from the one loaded";
}

} // namespace
