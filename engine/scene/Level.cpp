// Level, and LevelManager (scene/LevelManager.h, which has no source of its own):
// level documents, live copies, level changes and additive loads.

#include "scene/Level.h"

#include "core/Clock.h"
#include "core/Debug.h"
#include "core/SystemEngine.h"
#include "reflection/Document.h"
#include "scene/LevelManager.h"
#include "scene/Transform.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <mutex>
#include <stdexcept>

// Each level's root object is its own parent. Unload skips the root when it meets it, so a walk up
// the parent chain ends at the root.
LUMORA_OBJECT_IMPL(Level)

std::function<void(Level&)> Level::liveCopyMade;

namespace {

// The label is followed directly by the seconds from Debug::EndTimer, for example "Level File Load
// Time: 0.250000 Sec". snprintf cuts anything past the 96-byte buffer.
void LogPhaseTime(const char* phase)
{
    char line[96];
    std::snprintf(line, sizeof line, "%s%f Sec", phase, static_cast<double>(Debug::EndTimer()));
    Debug::Log(line);
}

// A component of a registered type, or null when the type is unknown.
Component* NewComponent(const std::string& typeName)
{
    // A table entry with no value counts as an unknown type, the same as a missing name.
    auto found = Reflection::typeTable.find(typeName);
    if (found == Reflection::typeTable.end() || !found->second.GetValue()) return nullptr;
    Reflection::Type::Value& kind = *found->second.GetValue();
    void* created = kind.New();
    // When the new object is not a Component, it is freed through its own type's Delete, and null
    // is returned as for an unknown name.
    Component* component = Reflection::Upcast<Component>(kind, created);
    if (!component && created) kind.Delete(created);
    return component;
}

// Reads a level document. A damaged document (cut short, malformed, empty) and a
// document without a level (of another kind) are errors like a missing file; nothing
// read from them is kept. Objects of a whole document that no list holds are dropped
// (and logged). `size` receives the document's length.
Level* ReadLevel(const std::string& path, std::size_t& size)
{
    // `size` is set before the empty check, but an empty file throws, so callers only use it after
    // a successful read.
    std::string text = Serialisation::ReadDocumentText(path);
    size = text.size();
    if (text.empty()) throw Serialisation::DamagedDocument(path, "the file is empty");
    Level* level = nullptr;
    Serialisation::Serialiser reader(std::move(text));
    reader.SetDocumentName(path);
    reader.Element("Serialiser", level);
    if (reader.IsDamaged()) {
        // Objects that were partly read are discarded before the throw, so a damaged document
        // leaves nothing behind.
        reader.DiscardObjects();
        throw Serialisation::DamagedDocument(path, reader.GetDamage());
    }
    // This runs only on a whole document. Objects that no list holds are removed before the level
    // is handed on.
    reader.DropUnowned(level);
    if (!level) throw std::runtime_error("Serialisation: no level in " + path);
    return level;
}

void AppendLoaded(SystemEngine& engine, Level* level)
{
    // Appends under SystemEngine::mutex, the lock GetLevelByName and UnloadLevel take to read
    // loadedLevels.
    std::lock_guard<std::mutex> lock(SystemEngine::mutex);
    engine.loadedLevels.push_back(level);
}

} // namespace

// ----------------------------------------------------------------------------- Level

Level::Level() { root.parent = &root; }

// The copied root would still point at the other level's root, so its parent is pointed back at
// this level's own root.
Level::Level(const Level& other) : path(other.path), root(other.root), documentSize(other.documentSize)
{
    root.parent = &root;
}

Level::~Level() = default;

void Level::Serialise(Serialisation::Serialiser& serialiser) { serialiser.Element("Root", root); }

void Level::InitReflection(Reflection::Type& type) { type.AddMember<GameObject>("Root", LUMORA_OFFSET(Level, root)); }

void Level::Load()
{
    SystemEngine& engine = *SystemEngine::system;
    // The live copy goes through the document format, so this template is never
    // changed and can be loaded again.
    Serialisation::Serialiser writer;
    // Reserves the document's length plus one sixteenth: a 16000-byte document reserves 17000
    // bytes.
    writer.Reserve(documentSize + documentSize / 16);
    Level* self = this;
    writer.Element("Serialiser", self);
    Serialisation::Serialiser reader(std::move(writer).GetText());
    Level* copy = nullptr;
    reader.Element("Serialiser", copy);
    if (!copy) throw std::runtime_error("Level: the live copy of " + path + " could not be made");

    // This is set before any object wakes, so objects made by InstantiateEmpty or Instantiate
    // during OnAwake join the copy.
    engine.lastLoadedLevel = copy;
    AppendLoaded(engine, copy);
    // Only the root is serialised, so the path, the root's level, its self-parent and its
    // Transform cache are restored by hand.
    copy->path = path;
    copy->root.level = copy;
    copy->root.parent = &copy->root;
    copy->root.transform = copy->root.GetComponent<Transform>();
    if (copy->root.transform) copy->root.transform->gameObject = &copy->root;
    // The hook sees the complete copy before any of its objects is awakened.
    if (liveCopyMade) liveCopyMade(*copy);
    std::vector<GameObject*> topLevel;
    {
        std::lock_guard<std::mutex> lock(SystemEngine::mutex);
        // OnAwake of a child may add or move top objects. Iterating over a snapshot keeps the loop
        // valid while the list changes.
        topLevel.assign(copy->root.childrens.begin(), copy->root.childrens.end());
    }
    for (GameObject* object : topLevel) {
        object->parent = &copy->root;
        object->OnAwake();
    }
}

// Root children are destroyed last first.
void Level::Unload()
{
    // A destruction hook that throws ends its own object's destruction; the other
    // objects still go, then the first failure is passed on.
    std::exception_ptr failure;
    for (;;) {
        GameObject* object = nullptr;
        {
            std::lock_guard<std::mutex> lock(SystemEngine::mutex);
            // Emptiness is checked again on every pass, because destruction hooks may put new
            // children under the root.
            if (root.childrens.empty()) break;
            object = root.childrens.back();
            root.childrens.pop_back();
            // The object has already left the root's list, so this flag keeps DestroyNow from
            // searching for it there. The lock is released before DestroyNow because the hooks may
            // reparent, which locks this mutex again.
            object->unlisted = true;
        }
        if (object == &root) continue;
        try {
            GameObject::DestroyNow(object);
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    }
    if (failure) std::rethrow_exception(failure);
}

// The objects and components are built directly, without OnAwake or ComponentAwake. The second
// child keeps the default name "GameObject".
Level* Level::CreateDefault(const std::string& name)
{
    Level* level = new Level();
    level->root.name = name;
    auto attachTransform = [](GameObject* object) {
        Transform* transform = new Transform();
        transform->gameObject = object;
        object->transform = transform;
        object->components.push_back(transform);
        return transform;
    };
    attachTransform(&level->root);

    GameObject* camera = new GameObject();
    camera->name = "Main Camera";
    Transform* cameraTransform = attachTransform(camera);
    // Both the local and world positions are set, then ComputeMatrix brings the transform's matrix
    // into line with them.
    cameraTransform->localPosition = Vector3(0.0f, 0.0f, -10.0f);
    cameraTransform->worldPosition = Vector3(0.0f, 0.0f, -10.0f);
    cameraTransform->ComputeMatrix();
    for (const char* typeName : {"Camera", "AudioListener"})
        if (Component* component = NewComponent(typeName)) {
            component->gameObject = camera;
            camera->components.push_back(component);
        }

    GameObject* empty = new GameObject();
    attachTransform(empty);

    for (GameObject* object : {camera, empty}) {
        object->parent = &level->root;
        level->root.childrens.push_back(object);
    }
    return level;
}

// ----------------------------------------------------------------------------- LevelManager

void LevelManager::LoadLevel(const std::string& path)
{
    SystemEngine* engine = SystemEngine::system;
    if (!engine) {
        Debug::LogError("LevelManager::LoadLevel: the engine is not running", 0);
        return;
    }
    // Restarted is cleared so that the level change loads this new document instead of replaying
    // the old one.
    engine->config.Restarted = false;
    if (engine->currentLevel) {
        // The old template is deleted before the read. If ReadLevel throws, currentLevel stays
        // null.
        delete engine->currentLevel;
        engine->currentLevel = nullptr;
    }
    std::size_t size = 0;
    Level* level = ReadLevel(path, size);
    level->path = path;
    level->documentSize = size;
    engine->currentLevel = level;
    // Only the template is stored here. The change itself happens once the engine sees the
    // Unloading state.
    SystemEngine::gameState = Unloading;
    LogPhaseTime("Level File Load Time: ");
}

void LevelManager::LoadLevelAsync(const std::string& path)
{
    SystemEngine* engine = SystemEngine::system;
    // Requests are dropped while the engine is missing or Stopped.
    if (!engine || SystemEngine::gameState == Stopped) return;
    engine->StartTask("Load Level", &LevelManager::LoadLevel, path);
}

Level* LevelManager::LoadLevelAdditive(const std::string& path)
{
    SystemEngine* engine = SystemEngine::system;
    if (!engine) {
        Debug::LogError("LevelManager::LoadLevelAdditive: the engine is not running", 0);
        return nullptr;
    }
    std::size_t size = 0;
    Level* level = ReadLevel(path, size);
    level->path = path;
    level->documentSize = size;
    // Here the template itself is awakened, not a live copy. lastLoadedLevel is set first so that
    // objects instantiated while it wakes land in it.
    engine->lastLoadedLevel = level;
    // From a task the level is completed before the main thread can see it; on the
    // main thread it is listed first, so its own behaviours find it while they wake.
    const bool fromTask = TaskScheduler::InTask();
    if (!fromTask) AppendLoaded(*engine, level);
    try {
        level->root.OnAwake();
    } catch (...) {
        // The level is listed even when waking fails, so on either path it ends up in
        // loadedLevels.
        if (fromTask) AppendLoaded(*engine, level);
        throw;
    }
    if (fromTask) AppendLoaded(*engine, level);
    Debug::Log(Debug::GetStats().c_str());
    return level;
}

void LevelManager::LoadLevelAsyncAdditive(const std::string& path)
{
    SystemEngine* engine = SystemEngine::system;
    if (!engine || SystemEngine::gameState == Stopped) return;
    engine->StartTask("Load Level Addictive", &LevelManager::LoadLevelAdditive, path);
}

void LevelManager::Restart()
{
    SystemEngine* engine = SystemEngine::system;
    if (!engine) return;
    if (!engine->currentLevel) {
        Debug::LogError("LevelManager::Restart: no level has been loaded", 0);
        return;
    }
    // Restarted is set to true, and the next Unloading pass takes the stored currentLevel
    // template.
    engine->config.Restarted = true;
    SystemEngine::gameState = Unloading;
}

void LevelManager::Quit()
{
    SystemEngine* engine = SystemEngine::system;
    if (engine) engine->config.Restarted = false;
    SystemEngine::gameState = Stopped;
}

Level* LevelManager::GetLevelByName(const std::string& name)
{
    SystemEngine* engine = SystemEngine::system;
    if (!engine) return nullptr;
    std::lock_guard<std::mutex> lock(SystemEngine::mutex);
    // Levels are searched in load order, and the first one with that name wins.
    for (Level* level : engine->loadedLevels)
        if (level->GetName() == name) return level;
    return nullptr;
}

void LevelManager::UnloadLevel(Level* level)
{
    if (!level) return;
    SystemEngine* engine = SystemEngine::system;
    if (engine) {
        // The current level is only a template; its live copy is a separate object, so it can be
        // deleted at once.
        if (level == engine->currentLevel) {
            engine->currentLevel = nullptr;
            delete level;
            return;
        }
        std::lock_guard<std::mutex> lock(SystemEngine::mutex);
        // A level that is still listed is refused. Unlisted levels, and any level when there is no
        // engine, are deleted.
        if (std::find(engine->loadedLevels.begin(), engine->loadedLevels.end(), level) != engine->loadedLevels.end()) {
            Debug::LogError("LevelManager::UnloadLevel: a live level is unloaded by the next level change only", 0);
            return;
        }
    }
    delete level;
}
