#pragma once

// Shared fixture of the scene tests: a SystemEngine without a window, documents
// written from small descriptions, a recording behaviour and log inspection.

#include "core/Debug.h"
#include "core/SystemEngine.h"
#include "reflection/Document.h"
#include "scene/Behaviour.h"
#include "scene/GameObject.h"
#include "scene/Level.h"
#include "scene/LevelManager.h"
#include "scene/Transform.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace SceneTesting {

// Calls of the recording behaviours, as "Hook:object name", in order.
std::vector<std::string>& Events();
// The events of one hook ("Start", ...), object names only.
std::vector<std::string> EventsOf(const std::string& hook);

class Recorder;
// Actions run by the recording behaviours, keyed "Hook:object name" ("Start:Player").
using Action = std::function<void(Recorder&)>;
std::map<std::string, Action>& Actions();

// A behaviour that records its hooks as "Hook:object name" (with "#label" when it has
// a label) and runs the matching action (registered as "TestRecorder").
class Recorder : public Behaviour {
    LUMORA_OBJECT(Recorder, "TestRecorder")

public:
    Recorder() = default;
    explicit Recorder(std::string label_) : label(std::move(label_)) {}
    Recorder(const Recorder&) = default;

    // The protected helpers, for the actions.
    using Behaviour::GetRootChildrens;
    using Behaviour::IsFullScreen;
    using Behaviour::IsRestarted;
    using Behaviour::ToggleCursor;
    using Behaviour::ToggleFullScreen;
    using Behaviour::tree;
    using Behaviour::WaitForEndOfFrame;

    std::string label;

protected:
    void Awake() override { Hook("Awake"); }
    void Start() override { Hook("Start"); }
    void Update() override { Hook("Update"); }
    void OnDestroy() override { Hook("OnDestroy"); }

private:
    void Hook(const char* name);
};

// Description of an object of a level document.
struct Node {
    Node(std::string name_, std::vector<std::string> components_ = {}, std::vector<Node> children_ = {},
         bool active_ = true, Vector3 position_ = Vector3(0.0f, 0.0f, 0.0f))
        : name(std::move(name_)), components(std::move(components_)), children(std::move(children_)), active(active_),
          position(position_)
    {
    }
    std::string name;
    std::vector<std::string> components; // type names (a Transform is always first)
    std::vector<Node> children;
    bool active = true;
    Vector3 position{0.0f, 0.0f, 0.0f};
};

// The text of a level document named `levelName` with the given top-level objects.
// Components of types that are not transforms are written with their "IsEnabled"
// element only.
std::string LevelDocument(const std::string& levelName, const std::vector<Node>& objects);
// The same, written to `path` (folders created).
void WriteLevel(const std::filesystem::path& path, const std::string& levelName, const std::vector<Node>& objects);

// Trees for bigger levels: `count` top-level trees of `fanOut`-ary depth `depth`,
// objects named prefix + serial number in document order, each with one component.
std::vector<Node> Forest(int count, int depth, int fanOut, const std::string& prefix,
                         const std::string& component = "TestRecorder");

using TestSupport::CountLogged;
using TestSupport::LogSince;

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs n frame functions.
    void Frames(int n);
    // LoadLevel + one frame (which unloads, loads and starts).
    void Load(const std::filesystem::path& path);

    std::filesystem::path folder;
    std::size_t baseline = 0;
    std::size_t logMark = 0;
};

} // namespace SceneTesting
