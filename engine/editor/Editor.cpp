/*
 * Runs the editor's level workflow on top of the live SystemEngine: it builds the list of addable
 * component types, creates, loads and saves levels through their serialised documents, keeps an
 * undo history of whole level documents, and handles selection and copy, paste, delete and reorder
 * of objects. Every change of level goes through MakeLive, which unloads everything on the engine
 * and installs one freshly parsed level as the only loaded level. Undo and redo parse a stored
 * document and make it live, and they carry the selection across by its path of child indices.
 * Play keeps the edited document and the selection's preorder index, then lets the engine unload
 * and load a parsed copy; Stop parses the kept document again. Menu commands, keyboard shortcuts
 * and frame-scheduled command scripts all end in the same methods.
 */
#include "editor/Editor.h"

#include "core/Clock.h"
#include "core/Debug.h"
#include "core/Input.h"
#include "core/SystemEngine.h"
#include "editor/EditorInternal.h"
#include "platform/ImGuiBackend.h"
#include "platform/Platform.h"
#include "reflection/Document.h"
#include "reflection/Serialiser.h"
#include "reflection/Widgets.h"
#include "scene/Component.h"
#include "scene/GameObject.h"
#include "scene/Level.h"
#include "scene/Transform.h"

#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <functional>
#include <unordered_map>
#include <unordered_set>

LUMORA_OBJECT_IMPL(Editor)

namespace {

// Empties the references that components outside `object`'s tree hold to it, to its
// descendants or to their components (the pointer fields their classes register), so
// that nothing refers to them once they are gone. Returns how many were emptied.
std::size_t ClearReferencesTo(GameObject* object)
{
    // The set holds every address that identifies the deleted tree: each object, and each
    // component both as its Component pointer and as its complete-object address, so a stored
    // reference is matched whichever of the two it holds.
    std::unordered_set<const void*> gone;
    std::function<void(GameObject*)> mark = [&](GameObject* current) {
        gone.insert(current);
        for (Component* component : current->GetAllComponents()) {
            if (!component) continue;
            gone.insert(component);
            gone.insert(dynamic_cast<const void*>(component));
        }
        // An object listed among its own children is skipped, which keeps the recursion finite.
        for (GameObject* child : current->GetChildrens())
            if (child && child != current) mark(child);
    };
    mark(object);
    std::size_t cleared = 0;
    // Walks every live level from its root and skips the deleted subtree itself; for every other
    // component, each reflected member's value type is asked to drop the references whose target
    // is in `gone`.
    std::function<void(GameObject*)> visit = [&](GameObject* current) {
        if (gone.count(current)) return;
        for (Component* component : current->GetAllComponents()) {
            if (!component) continue;
            std::vector<Reflection::Member> members;
            // GetType throws for a component type name that is not registered; that component's
            // fields are left alone and the walk goes on.
            try {
                members = Reflection::Type::GetType(component->GetTypeName()).GetMemberTables();
            } catch (const std::exception&) {
                continue;
            }
            // Member offsets count from the start of the complete object, so the base address is
            // the void* cast, not the Component pointer.
            auto* base = static_cast<unsigned char*>(dynamic_cast<void*>(component));
            // Pointers into the tree are emptied; lists of pointers lose those entries.
            const auto isGone = [&gone](const void* at) { return gone.count(at) != 0; };
            for (const Reflection::Member& member : members)
                if (member.type && member.type->GetValue())
                    cleared += member.type->GetValue()->DropReferences(base + member.offset, isGone);
        }
        for (GameObject* child : current->GetChildrens())
            if (child && child != current) visit(child);
    };
    for (Level* level : EditorInternal::LiveLevels()) visit(level->GetRoot());
    return cleared;
}

namespace fs = std::filesystem;

// Gives an empty string when the file cannot be opened, so WriteLevel's comparison treats an
// unreadable file as a failed save.
std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(Host::PathFromUtf8(path), std::ios::binary);
    if (!in) return std::string();
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Empty text gives null without running the serialiser.
Level* ParseLevel(const std::string& text)
{
    if (text.empty()) return nullptr;
    Serialisation::Serialiser reader(text);
    Level* level = nullptr;
    reader.Element("Serialiser", level);
    reader.DropUnowned(level);
    return level;
}

// Strips spaces, tabs and line ends from both ends, so that "  load Assets/a.lumora\r" becomes
// "load Assets/a.lumora"; text made only of these characters gives an empty string.
std::string Trim(const std::string& text)
{
    std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return std::string();
    std::size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Preorder search: each child is compared before its own subtree is searched, so the first match
// in document order wins. The parent itself is never compared, and null means no descendant has
// the name.
GameObject* FindDepthFirst(GameObject* parent, const std::string& name)
{
    for (GameObject* child : parent->GetChildrens()) {
        if (child == parent) continue;
        if (child->GetName() == name) return child;
        if (GameObject* found = FindDepthFirst(child, name)) return found;
    }
    return nullptr;
}

} // namespace

// ----------------------------------------------------------------------------- object contract

void Editor::Serialise(Serialisation::Serialiser&) {}

void Editor::InitReflection(Reflection::Type&) {}

// The interface state is created here, and the copy constructor delegates to this constructor, so
// each editor owns its own.
Editor::Editor() : ui(std::make_unique<EditorInternal::Interface>()) {}

// A copy of the editor is a fresh editor: its history, level and interface belong to
// the original.
Editor::Editor(const Editor&) : Editor() {}

Editor::~Editor()
{
    // The played copy is followed no more.
    if (playing) Level::liveCopyMade = nullptr;
    // The property widgets must not call into an editor that is gone.
    if (ui->handlersInstalled) {
        Reflection::SetWidgetChangeHandler(nullptr);
        Reflection::SetPointerWidgetHandler(nullptr);
    }
}

// ----------------------------------------------------------------------------- life

void Editor::EditorAwake()
{
    // Every registered component type must make a genuine component that belongs to
    // no object yet; the ones that may be added to objects are offered by the
    // inspector.
    ui->componentTypes.clear();
    // Names are gathered first and sorted, so componentTypes comes out in name order.
    std::vector<std::string> names;
    for (const auto& entry : Reflection::typeTable) names.push_back(entry.first);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        auto found = Reflection::typeTable.find(name);
        if (found == Reflection::typeTable.end()) throw std::runtime_error("Type not found");
        Reflection::Type::Value* kind = found->second.GetValue();
        // Pointer kinds and types that make no instance are skipped. Each probe instance is
        // deleted right after the check, so EditorAwake keeps no instance.
        if (!kind || kind->IsPointer()) continue;
        void* created = kind->New();
        if (!created) continue;
        // Upcast gives null for a registered type that is not a Component; that instance is
        // deleted and the type is left out.
        Component* component = Reflection::Upcast<Component>(*kind, created);
        if (!component) {
            kind->Delete(created);
            continue;
        }
        // A genuine component carries the magic value and has no game object yet. Any other result
        // aborts EditorAwake with an exception, after the instance has been deleted.
        const bool genuine = component->magic == Component::MagicValue && component->GetGameObject() == nullptr;
        kind->Delete(created);
        if (!genuine) throw std::runtime_error("Fake Component");
        // The bases and the transform (one per object, always present) are not added.
        if (name == "Component" || name == "Renderer" || name == "Behaviour" || name == "Collider" ||
            name == "Transform")
            continue;
        ui->componentTypes.push_back(name);
    }

    // Every property-widget change refreshes the inspected object and records a history entry
    // under the widget's label, which makes inspector edits undoable.
    Reflection::SetWidgetChangeHandler([this](const char* label) {
        if (ui->inspected) ui->inspected->EditorUpdate();
        SaveEditorState(label);
    });
    // The destructor clears the handlers, which capture this editor, only when this flag says they
    // were installed.
    ui->handlersInstalled = true;
    // Lists may be resized while editing; Play turns this off and Stop turns it back on.
    Reflection::SetListResizeAllowed(true);
    InitAllWindows();
}

// The assets are unloaded before they are loaded again; the title then shows the level path and
// the saved state.
void Editor::EditorStart()
{
    RefreshProjectTree();
    UnloadAssets();
    LoadAssets();
    UpdateTitle();
}

// Play is stopped first, so the edited level is live again before the interface goes. The widget
// handlers are cleared before the views are destroyed, and the Dear ImGui backend is shut down
// before its context is destroyed.
void Editor::EditorDestroy()
{
    if (playing) Stop();
    Reflection::SetWidgetChangeHandler(nullptr);
    Reflection::SetPointerWidgetHandler(nullptr);
    ui->handlersInstalled = false;
    DestroyViews();
    if (ui->imgui) {
        Host::ImGuiBackend::Shutdown();
        ImGui::DestroyContext();
        ui->imgui = false;
    }
}

// ----------------------------------------------------------------------------- menu

void Editor::OnMenuCommand(int command)
{
    switch (command) {
    case NewLevelCommand:
        NewLevel();
        break;
    case LoadLevelCommand:
        if (playing) {
            ShowWarning("Please stop the game first before loading new level!");
            break;
        }
        // The picker is reset to its defaults before it is configured, so no name or accept
        // callback from an earlier picker carries over. An accepted file goes through
        // LoadPickedLevel, which confines it to the Assets folder.
        ui->picker = EditorInternal::FilePicker();
        ui->picker.open = true;
        ui->picker.saving = false;
        ui->picker.title = "Load Level File";
        ui->picker.folder = AssetsFolder;
        ui->picker.accept = [this](const std::string& picked) { LoadPickedLevel(picked); };
        break;
    case SaveLevelCommand:
        SaveLevel();
        break;
    case SaveLevelAsCommand:
        SaveLevelAs();
        break;
    case ExitCommand:
        RequestClose();
        break;
    case CreateEmptyCommand:
        CreateEmpty();
        break;
    case SettingCommand:
        OpenWindow("Setting");
        break;
    case HistoryCommand:
        OpenWindow("History");
        break;
    case PhysicCommand:
        OpenWindow("Physic Layers");
        break;
    // Unknown command numbers are ignored.
    default:
        break;
    }
}

// ----------------------------------------------------------------------------- levels

Level* Editor::GetLevel() const
{
    // The edited level is the last entry of loadedLevels, read under SystemEngine::mutex, the lock
    // that the shown edits of that list take. Gives null when the engine is gone or no level is
    // loaded.
    SystemEngine* engine = SystemEngine::system;
    if (!engine) return nullptr;
    std::lock_guard<std::mutex> lock(SystemEngine::mutex);
    return engine->loadedLevels.empty() ? nullptr : engine->loadedLevels.back();
}

std::string Editor::GetLevelDocument() const
{
    // Gives an empty string without a level. History entries, play copies and the save check all
    // parse or compare this same text.
    Level* level = GetLevel();
    if (!level) return std::string();
    Serialisation::Serialiser writer;
    writer.Element("Serialiser", level);
    return writer.GetText();
}

void Editor::MakeLive(Level* level, const std::string& path)
{
    SystemEngine& engine = *SystemEngine::system;
    // The generation bump stops ResolveCopied from trusting stored pointers into the old level.
    // Every interface pointer into that level is dropped before UnloadAll frees it.
    ++levelGeneration;
    selected = nullptr;
    ui->nameFor = nullptr;
    ui->inspected = nullptr;
    ui->animationOwner = nullptr;
    // Everything live goes (tasks joined, registries emptied); the state stays at
    // Unloading while the editor edits.
    engine.UnloadAll();
    // The parsed root is wired up here: it belongs to the level, it is its own parent (the mark
    // the other methods test to recognise a root), and its transform is found and pointed back at
    // it.
    level->path = path;
    {
        std::lock_guard<std::mutex> lock(SystemEngine::mutex);
        engine.loadedLevels.push_back(level);
    }
    engine.lastLoadedLevel = level;
    level->root.level = level;
    level->root.parent = &level->root;
    level->root.transform = level->root.GetComponent<Transform>();
    if (level->root.transform) level->root.transform->gameObject = &level->root;
    // The top-level children are copied under the lock and awakened after it is released, so the
    // lock is not held while their awake code runs.
    std::vector<GameObject*> topLevel;
    {
        std::lock_guard<std::mutex> lock(SystemEngine::mutex);
        topLevel.assign(level->root.childrens.begin(), level->root.childrens.end());
    }
    for (GameObject* object : topLevel) {
        object->parent = &level->root;
        // An object that throws while awakening is logged, and the other objects still wake.
        try {
            object->OnAwake();
        } catch (const std::exception& error) {
            Debug::LogError(std::string("Editor: ") + error.what());
        }
    }
    levelPath = path;
}

void Editor::NewLevel()
{
    if (playing) {
        ShowWarning("Please stop the game first before creating new level!");
        return;
    }
    if (!SystemEngine::system) return;
    // AskToSaveFirst may run NewLevelNow at once or only after an answer, which is why NewLevelNow
    // checks playing and the engine again.
    AskToSaveFirst([this]() { NewLevelNow(); });
}

void Editor::NewLevelNow()
{
    if (playing || !SystemEngine::system) return;
    // The made level goes through its document, as every live level does, so its
    // objects are awakened from the state a file would give them.
    Level* made = Level::CreateDefault("New Level");
    std::string document;
    {
        Serialisation::Serialiser writer;
        writer.Element("Serialiser", made);
        document = writer.GetText();
    }
    // The default level is deleted once it is written; only the parsed copy becomes live.
    delete made;
    Level* level = ParseLevel(document);
    if (!level) return;
    MakeLive(level, "");
    // The new level is recorded and marked saved, so an untouched new level asks no save question
    // when it is replaced.
    SaveEditorState("New Level");
    MarkSaved();
}

void Editor::LoadLevel(const std::string& path)
{
    if (playing) {
        ShowWarning("Please stop the game first before loading new level!");
        return;
    }
    AskToSaveFirst([this, path]() { LoadLevelNow(path, false); });
}

void Editor::AskToSaveFirst(std::function<void()> then)
{
    // The question is skipped when nothing is unsaved or when the history holds a single entry.
    if (!(HasUnsavedChanges() && history.size() > 1)) {
        then();
        return;
    }
    Ask(
        "You have unsaved level.\nDo you want to save?",
        [this, then]() {
            // With a file, the level is saved and `then` runs only if nothing is unsaved
            // afterwards, so a failed write keeps the current level. Answering no runs `then`
            // without saving.
            if (!levelPath.empty()) {
                SaveLevel();
                if (!HasUnsavedChanges()) then();
                return;
            }
            // A level without a file asks for one first.
            OpenSavePicker("New Level File", then);
        },
        then);
}

void Editor::OpenSavePicker(const std::string& title, std::function<void()> then)
{
    ui->picker = EditorInternal::FilePicker();
    ui->picker.open = true;
    ui->picker.saving = true;
    ui->picker.title = title;
    ui->picker.folder = AssetsFolder;
    // `then` runs only after the picked path was written and read back successfully; a null `then`
    // only saves.
    ui->picker.accept = [this, then](const std::string& picked) {
        if (SavePickedLevel(picked) && then) then();
    };
}

bool Editor::LoadLevelNow(const std::string& path, bool quiet)
{
    Level* level = nullptr;
    // On any read error the partly made level is deleted and false is returned; quiet mode logs a
    // warning instead of showing a message box.
    try {
        Serialisation::ReadDocumentFile(path, level);
        if (!level) throw std::runtime_error("Serialisation: no level in " + path);
    } catch (const std::exception& error) {
        delete level;
        if (quiet) {
            Debug::LogWarning(std::string("Editor: ") + error.what() + "; a new level is made");
        } else {
            Debug::LogException(error);
            ShowWarning(error.what());
        }
        return false;
    }
    MakeLive(level, path);
    char line[96];
    std::snprintf(line, sizeof line, "Load File Time: %f Sec", static_cast<double>(Debug::EndTimer()));
    Debug::Log(line);
    // A loaded level is appended to the history as one entry and marked saved.
    SaveEditorState("Load " + path);
    MarkSaved();
    return true;
}

void Editor::SaveLevel()
{
    if (playing) {
        ShowWarning("Please stop the game first before saving level!");
        return;
    }
    if (!GetLevel()) return;
    if (levelPath.empty()) {
        OpenSavePicker("New Level File", nullptr);
        return;
    }
    // A level may have come from anywhere (the configuration's default level): it is
    // written only inside Assets.
    std::string assetPath;
    if (!ResolveAssetPath(levelPath, assetPath)) {
        Debug::LogError(RefusedPathMessage);
        return;
    }
    WriteLevel(assetPath);
}

void Editor::SaveLevelAs()
{
    if (playing) {
        ShowWarning("Please stop the game first before saving level!");
        return;
    }
    if (!GetLevel()) return;
    OpenSavePicker("Save Level As", nullptr);
    // The picker opens where the level's file is, with its name to change.
    std::string assetPath;
    // When the current path does not resolve inside Assets, the picker keeps the Assets folder set
    // by OpenSavePicker and an empty name.
    if (!levelPath.empty() && ResolveAssetPath(levelPath, assetPath)) {
        const fs::path file = Host::PathFromUtf8(assetPath);
        ui->picker.folder = Host::Utf8FromPath(file.parent_path(), true);
        // Only the stem is filled in; SavePickedLevel adds the .lumora extension back.
        std::snprintf(ui->picker.name, sizeof ui->picker.name, "%s", Host::Utf8FromPath(file.stem()).c_str());
    }
}

bool Editor::LoadPickedLevel(const std::string& picked)
{
    if (playing) {
        ShowWarning("Please stop the game first before loading new level!");
        return false;
    }
    std::string assetPath;
    if (!ResolveAssetPath(picked, assetPath)) {
        Debug::LogError(RefusedPathMessage);
        return false;
    }
    LoadLevel(assetPath);
    return true;
}

bool Editor::SavePickedLevel(const std::string& picked)
{
    if (playing) {
        ShowWarning("Please stop the game first before saving level!");
        return false;
    }
    std::string path = picked;
    const std::string extension = ".lumora";
    // The extension is appended unless the name already ends with it: "Assets/Main" becomes
    // "Assets/Main.lumora", while "Assets/Main.lumora" stays as it is.
    if (path.size() < extension.size() ||
        path.compare(path.size() - extension.size(), extension.size(), extension) != 0)
        path += extension;
    std::string assetPath;
    if (!ResolveAssetPath(path, assetPath)) {
        Debug::LogError(RefusedPathMessage);
        return false;
    }
    return WriteLevel(assetPath);
}

bool Editor::WriteLevel(const std::string& path)
{
    Level* level = GetLevel();
    if (!level) return false;
    Serialisation::WriteDocumentFile(path, level);
    // The writing procedure reports nothing: the file is read back to know.
    if (ReadWholeFile(path) != GetLevelDocument()) {
        Debug::LogError("Level could not be saved: " + path);
        ShowWarning("Level could not be saved: " + path);
        return false;
    }
    // The paths, the history entry, the saved mark and the project tree change only after the
    // read-back matched.
    level->path = path;
    levelPath = path;
    Debug::Log(("Level saved: " + path).c_str());
    SaveEditorState("Saved " + path);
    MarkSaved();
    RefreshProjectTree();
    return true;
}

bool Editor::ResolveAssetPath(const std::string& picked, std::string& assetPath)
{
    std::error_code error;
    const fs::path here = fs::current_path(error);
    // Fails when the working directory cannot be read or nothing was picked, and also when the
    // Assets folder is not a directory.
    if (error || picked.empty()) return false;
    const fs::path root = fs::weakly_canonical(here / AssetsFolder, error);
    if (error || !fs::is_directory(root, error)) return false;
    fs::path path = Host::PathFromUtf8(Serialisation::NativePath(picked));
    // A relative pick is taken from the working directory, not from Assets.
    // "Assets/Levels/A.lumora" resolves, while a bare "A.lumora" lands beside Assets and is
    // refused.
    if (path.is_relative()) path = here / path;
    // Symbolic links of the existing part are followed; the rest is normalised.
    const fs::path resolved = fs::weakly_canonical(path, error);
    if (error) return false;
    const fs::path inside = resolved.lexically_relative(root);
    // A target outside Assets (its relative path starts with "..") or the Assets folder itself is
    // refused. On success the result is AssetsFolder joined with the part inside, such as
    // Levels/A.lumora.
    if (inside.empty() || inside == "." || *inside.begin() == "..") return false;
    assetPath = Host::Utf8FromPath(fs::path(AssetsFolder) / inside, true);
    return true;
}

// ----------------------------------------------------------------------------- history

void Editor::SaveEditorState(const std::string& label)
{
    if (playing) return;
    if (!GetLevel()) return;
    // Recording after an undo drops the redo branch; a saved mark that pointed into the dropped
    // branch matches no entry any more.
    if (!history.empty() && historyPosition + 1 < history.size()) {
        history.erase(history.begin() + static_cast<std::ptrdiff_t>(historyPosition + 1), history.end());
        if (savedValid && savedPosition > historyPosition) savedValid = false;
    }
    // The snapshot is taken on this thread: a task reading the level while the
    // interface edits it would see half-made changes.
    history.push_back(HistoryEntry{label, GetLevelDocument(), levelPath, EngineClock::Now()});
    historyPosition = history.size() - 1;
    // Beyond MaxHistory the oldest entries go, and the position and the saved mark shift down by
    // one each time. When the saved entry itself falls off, the level counts as unsaved.
    while (history.size() > MaxHistory) {
        history.pop_front();
        --historyPosition;
        if (savedValid) {
            if (savedPosition == 0) savedValid = false;
            else --savedPosition;
        }
    }
    // The selection's child-index path is refreshed on every record so that RestoreHistory can
    // reselect the same place.
    selectedPath = PathOf(selected);
    UpdateTitle();
}

void Editor::MarkSaved()
{
    if (history.empty()) return;
    savedPosition = historyPosition;
    savedValid = true;
    UpdateTitle();
}

bool Editor::HasUnsavedChanges() const
{
    if (history.empty()) return false;
    // An empty history counts as saved. Otherwise the level is saved only while the current entry
    // is the marked one: marked at 2, an undo to 1 is unsaved and a redo back to 2 is saved again.
    return !(savedValid && savedPosition == historyPosition);
}

void Editor::UpdateTitle()
{
    // The asterisk marks unsaved changes.
    title = std::string(HasUnsavedChanges() ? "Lumora* - " : "Lumora - ") + levelPath;
    if (ui->imgui) Host::ImGuiBackend::SetWindowTitle(title);
}

bool Editor::KeyDown(int key) const
{
    // With its interface up the editor reads the keys Dear ImGui sees, which include
    // presses shorter than a frame; the engine's tables miss those.
    if (ui->imgui) return Host::ImGuiBackend::IsKeyDown(key);
    SystemEngine* engine = SystemEngine::system;
    // Without the interface, the engine's key table is read, and keys outside its range read as
    // up.
    return engine && key >= 0 && key < InputEngine::KeyCount && engine->input.currentKeys[key];
}

bool Editor::InputSpamCheck(int key)
{
    SystemEngine* engine = SystemEngine::system;
    // Without an engine, or for keys outside 0 to 255, the method always gives false.
    if (!engine || key < 0 || key >= 256) return false;
    KeyRepeat& repeat = keyRepeat[key];
    const bool down = KeyDown(key);
    if (!down) {
        repeat.held = false;
        return false;
    }
    const auto now = EngineClock::Now();
    // Key repeat: true on the first call that sees the key down, then once 400 ms have passed,
    // then every 100 ms while held. With the key held from t=0 and polled each frame, the calls
    // return true at 0, about 400, 500, 600 and so on.
    if (!repeat.held) {
        repeat.held = true;
        repeat.next = now + std::chrono::milliseconds(400);
        return true;
    }
    if (now >= repeat.next) {
        repeat.next = now + std::chrono::milliseconds(100);
        return true;
    }
    return false;
}

void Editor::UndoRedo()
{
    if (playing || !SystemEngine::system) return;
    // Both keys are polled before Control is tested, so their repeat state follows releases even
    // on frames without Control.
    const bool control = KeyDown(Input::Control);
    const bool undo = InputSpamCheck(Input::Z);
    const bool redo = InputSpamCheck(Input::Y);
    if (!control) return;
    if (undo) Undo();
    else if (redo) Redo();
}

bool Editor::Undo()
{
    if (playing || history.empty() || historyPosition == 0) return false;
    // The label logged is the label of the entry being left, that is, of the change undone; Redo
    // logs the label of the entry it reaches.
    const std::string label = history[historyPosition].label;
    if (!RestoreHistory(historyPosition - 1)) return false;
    Debug::Log(("Undo " + label).c_str());
    return true;
}

bool Editor::Redo()
{
    if (playing || historyPosition + 1 >= history.size()) return false;
    if (!RestoreHistory(historyPosition + 1)) return false;
    Debug::Log(("Redo " + history[historyPosition].label).c_str());
    return true;
}

bool Editor::RestoreHistory(std::size_t index)
{
    if (playing || index >= history.size() || !SystemEngine::system) return false;
    Level* level = nullptr;
    try {
        // The document is parsed before anything live changes, so a failed parse leaves the live
        // level as it was.
        level = ParseLevel(history[index].document);
    } catch (const std::exception& error) {
        delete level;
        Debug::LogError(std::string("Editor: ") + error.what());
        return false;
    }
    if (!level) return false;
    // The path is copied first because MakeLive clears the selection. The position is set after
    // MakeLive, and a restore adds no entry of its own.
    const std::vector<int> keep = selectedPath;
    MakeLive(level, history[index].path);
    historyPosition = index;
    Select(FindByPath(keep));
    selectedPath = keep;
    UpdateTitle();
    return true;
}

void Editor::ClearEditorHistory()
{
    if (history.empty()) return;
    // Only the current entry is kept, and it stays marked saved only if it was the saved one.
    HistoryEntry current = history[historyPosition];
    const bool clean = !HasUnsavedChanges();
    history.clear();
    history.push_back(std::move(current));
    historyPosition = 0;
    savedValid = clean;
    savedPosition = 0;
    UpdateTitle();
}

// ----------------------------------------------------------------------------- objects

std::vector<int> Editor::PathOf(GameObject* object) const
{
    std::vector<int> path;
    if (!object) return path;
    // Walks up until an object has no parent or is its own parent, inserting each object's index
    // among its siblings at the front: the second child of the first top-level object gives {0,
    // 1}. Null and roots give an empty path, and so does an object missing from its parent's list.
    for (GameObject* current = object; current->parent && current->parent != current; current = current->parent) {
        int index = 0;
        bool found = false;
        for (GameObject* sibling : current->parent->GetChildrens()) {
            if (sibling == current) {
                found = true;
                break;
            }
            ++index;
        }
        if (!found) return std::vector<int>();
        path.insert(path.begin(), index);
    }
    return path;
}

GameObject* Editor::FindByPath(const std::vector<int>& path) const
{
    Level* level = GetLevel();
    // An empty path gives null, not the root; any index out of range also gives null.
    if (!level || path.empty()) return nullptr;
    GameObject* current = level->GetRoot();
    for (int index : path) {
        const auto& children = current->GetChildrens();
        if (index < 0 || static_cast<std::size_t>(index) >= children.size()) return nullptr;
        current = *std::next(children.begin(), index);
    }
    return current;
}

void Editor::Select(GameObject* object)
{
    selected = object;
    selectedPath = PathOf(object);
    ui->nameFor = nullptr;
    if (playing) {
        // An object of the played copy stands for the edited object at its place; one
        // the game made stands for none.
        auto found = object ? playIdentity.find(object) : playIdentity.end();
        // During play, selectedIdentity is the object's preorder index in the played copy, and
        // only while its name still matches the name recorded at copy time; -1 marks an object
        // with no edited counterpart.
        selectedIdentity = found != playIdentity.end() && found->second.second == object->GetName()
                               ? static_cast<long>(found->second.first)
                               : -1;
    }
}

void Editor::ObjectsInOrder(GameObject* root, std::vector<GameObject*>& objects)
{
    // Preorder, parents before their children, root excluded; Play, FollowPlayedCopy and Stop all
    // index into this order.
    for (GameObject* child : root->GetChildrens()) {
        if (!child || child == root) continue;
        objects.push_back(child);
        ObjectsInOrder(child, objects);
    }
}

void Editor::FollowPlayedCopy(Level& copy)
{
    // The copy is made from the edited level's document, so its objects in document
    // order stand for the edited ones in the same order.
    std::vector<GameObject*> objects;
    ObjectsInOrder(copy.GetRoot(), objects);
    playIdentity.clear();
    // Each played object maps to its index and its name at copy time.
    for (std::size_t i = 0; i < objects.size(); ++i) playIdentity[objects[i]] = {i, objects[i]->GetName()};
    // The selection goes on with the played object.
    if (selectedIdentity >= 0 && static_cast<std::size_t>(selectedIdentity) < objects.size()) {
        selected = objects[static_cast<std::size_t>(selectedIdentity)];
        selectedPath = PathOf(selected);
        ui->nameFor = nullptr;
    }
}

GameObject* Editor::CreateEmpty()
{
    // A new object is selected and recorded as one history entry; a failed instantiation gives
    // null and records nothing.
    GameObject* object = GameObject::InstantiateEmpty("GameObject");
    if (!object) return nullptr;
    Select(object);
    SaveEditorState("Create Empty GameObject");
    return object;
}

bool Editor::RenameSelected(const std::string& name)
{
    if (!selected || !GameObject::IsAlive(selected) || name.empty() || name == selected->name) return false;
    // Unregister runs before the name changes and Register after it, and Register runs only for an
    // object that was registered before, so its registration follows the new name.
    const bool listed = selected->registered;
    selected->Unregister();
    selected->name = name;
    if (listed) selected->Register();
    SaveEditorState("String Value Change");
    return true;
}

GameObject* Editor::LiveSelection()
{
    // The game may have destroyed the selected object while playing.
    if (selected && !GameObject::IsAlive(selected)) selected = nullptr;
    return selected;
}

void Editor::Copy()
{
    if (!LiveSelection() || selected->parent == selected) return;
    // Where each object of the live levels outside the copied tree stands: its game
    // object and the component's place in that object's list (-1: the object itself).
    struct Place {
        GameObject* holder;
        int component;
    };
    std::unordered_map<const void*, Place> outside;
    std::unordered_map<const GameObject*, std::string> levelOf;
    // Everything in the live levels outside the copied tree is indexed: objects by their own
    // address and components by their complete-object address. Null components still take a
    // position, so each index matches the component's place in GetAllComponents.
    std::function<void(GameObject*, const std::string&)> collect = [&](GameObject* object, const std::string& level) {
        if (object == selected) return;
        outside[object] = {object, -1};
        levelOf[object] = level;
        int index = 0;
        for (Component* component : object->GetAllComponents())
            if (component) outside[dynamic_cast<const void*>(component)] = {object, index++};
            else ++index;
        for (GameObject* child : object->GetChildrens())
            if (child && child != object) collect(child, level);
    };
    for (Level* level : EditorInternal::LiveLevels()) collect(level->GetRoot(), level->GetName());

    Serialisation::Serialiser writer;
    // The writer is told which addresses lie outside, and it lists the outside references it
    // wrote, each with its number and target.
    writer.SetOutside([&](const void* object) { return outside.count(object) > 0; });
    GameObject* top = selected;
    writer.Element("Serialiser", top);
    copied = writer.GetText();
    copiedReferences.clear();
    for (const Serialisation::Serialiser::OutsideReference& written : writer.GetOutsideReferences()) {
        const Place& place = outside.at(written.object);
        CopiedReference reference;
        reference.number = written.number;
        reference.object = written.object;
        reference.holder = place.holder;
        reference.component = place.component;
        // The holder's path, name, type name and level name let ResolveCopied find a matching
        // object after the level has been reloaded or restored.
        reference.path = PathOf(place.holder);
        reference.name = place.holder->GetName();
        if (place.component < 0) {
            reference.typeName = place.holder->GetTypeName();
        } else {
            const Component* component = *std::next(place.holder->GetAllComponents().begin(), place.component);
            reference.typeName = component->GetTypeName();
        }
        reference.levelName = levelOf[place.holder];
        copiedReferences.push_back(std::move(reference));
    }
    // The generation lets ResolveCopied tell whether the stored pointers still belong to the same
    // live level.
    copiedGeneration = levelGeneration;
}

void Editor::ResolveCopied(const CopiedReference& reference, void*& object, Reflection::Type::Value*& kind) const
{
    object = nullptr;
    kind = nullptr;
    // The same object while the level is the one it was copied from (it may have moved);
    // otherwise the object at its place, if it is still the one of that name.
    GameObject* holder = nullptr;
    // The stored holder is used only while the level is unchanged, the object is alive and its
    // name is the same.
    if (copiedGeneration == levelGeneration && GameObject::IsAlive(reference.holder) &&
        reference.holder->GetName() == reference.name)
        holder = reference.holder;
    Level* level = GetLevel();
    // Otherwise the object at the same child path is used, and only in a level of the copied one's
    // name and while that object still has the copied name.
    if (!holder && level && level->GetName() == reference.levelName) {
        holder = reference.path.empty() ? level->GetRoot() : FindByPath(reference.path);
        if (holder && holder->GetName() != reference.name) holder = nullptr;
    }
    if (!holder) return;
    const void* found = nullptr;
    if (reference.component < 0) {
        found = holder;
    } else {
        const std::list<Component*>& components = holder->GetAllComponents();
        // On the original holder the component is first searched by address, since it may have
        // moved in the list; otherwise the component at the recorded position is used if its type
        // name matches.
        for (const Component* component : components)
            if (component && holder == reference.holder && dynamic_cast<const void*>(component) == reference.object)
                found = reference.object;
        if (!found && reference.component < static_cast<int>(components.size())) {
            const Component* component = *std::next(components.begin(), reference.component);
            if (component && component->GetTypeName() == reference.typeName)
                found = dynamic_cast<const void*>(component);
        }
    }
    if (!found) return;
    // The value type comes from the recorded type name; an unregistered name leaves the reference
    // unresolved.
    auto registered = Reflection::typeTable.find(reference.typeName);
    if (registered == Reflection::typeTable.end() || !registered->second.GetValue()) return;
    object = const_cast<void*>(found);
    kind = registered->second.GetValue();
}

void Editor::Paste(GameObject* parent)
{
    Level* level = GetLevel();
    if (copied.empty() || !level) return;
    std::map<int, Serialisation::Serialiser::OutsideObject> outside;
    std::size_t gone = 0;
    for (const CopiedReference& reference : copiedReferences) {
        // Each outside reference is resolved by its number; unresolved ones stay null and are
        // counted, so the pasted copy leaves them empty.
        Serialisation::Serialiser::OutsideObject& object = outside[reference.number];
        ResolveCopied(reference, object.object, object.kind);
        if (!object.object) ++gone;
    }
    GameObject* copy = nullptr;
    try {
        Serialisation::Serialiser reader(copied);
        reader.SetDocumentName("the copied object");
        reader.SetOutsideObjects(std::move(outside));
        reader.Element("Serialiser", copy);
        reader.DropUnowned(copy);
    } catch (const std::exception& error) {
        Debug::LogError(std::string("Editor: ") + error.what());
    }
    // A copy that fails to parse is logged and nothing is pasted.
    if (!copy) return;
    if (gone > 0)
        Debug::LogWarning("Editor: the pasted copy of \"" + copy->GetName() + "\" refers to " + std::to_string(gone) +
                          (gone == 1 ? " object" : " objects") +
                          " outside it that no longer exist; those references are left empty");
    copy->name += " (Clone)";
    // The copy joins the level at its top, awakened as a loaded level's objects are,
    // where its original stood in the world; then it goes under `parent`.
    {
        // The copy is linked under the level root while the lock is held, as every child-list edit
        // is.
        std::lock_guard<std::mutex> lock(SystemEngine::mutex);
        copy->parent = level->GetRoot();
        copy->level = level;
        level->GetRoot()->childrens.push_back(copy);
    }
    try {
        copy->OnAwake();
    } catch (const std::exception& error) {
        Debug::LogError(std::string("Editor: ") + error.what());
    }
    if (Transform* transform = copy->transform) {
        const Vector3 scale = transform->GetWorldScale();
        const Vector3 rotation = transform->GetWorldRotation();
        const Vector3 position = transform->GetWorldPosition();
        transform->SetWorldScale(scale);
        transform->SetWorldRotation(rotation);
        transform->SetWorldPosition(position);
    }
    // The copy moves under `parent` only when that is a live object other than a root; otherwise
    // it stays at the level's top.
    if (parent && parent->parent != parent && GameObject::IsAlive(parent)) parent->AddChildren(copy);
    Select(copy);
    SaveEditorState("Paste GameObject");
}

void Editor::Delete(GameObject*& object)
{
    if (!object || !GameObject::IsAlive(object) || object->parent == object) return;
    // The selection goes with the object when it is the object or lies below it.
    for (GameObject* current = selected; current; current = current->parent) {
        if (current == object) {
            selected = nullptr;
            break;
        }
        if (current->parent == current) break;
    }
    ui->nameFor = nullptr;
    ui->inspected = nullptr;
    ui->animationOwner = nullptr;
    // While playing, the game's own Destroy is used; in edit mode the object is destroyed at once
    // and the change is recorded.
    if (playing) {
        GameObject::Destroy(object);
    } else {
        // What refers to the object from outside its tree is left empty: the level is
        // written right after (and saved later) without pointers to freed objects.
        if (const std::size_t cleared = ClearReferencesTo(object))
            Debug::LogWarning(std::to_string(cleared) + " reference(s) to \"" + Debug::Printable(object->GetName()) +
                              "\" or what it holds left empty");
        GameObject::DestroyNow(object);
        SaveEditorState("Delete GameObject");
    }
    // The caller's pointer is emptied through the reference.
    object = nullptr;
}

void Editor::MoveSelectedObject(int steps)
{
    if (!LiveSelection() || !selected->parent || selected->parent == selected || steps == 0) return;
    GameObject* parent = selected->parent;
    int index = 0;
    for (GameObject* sibling : parent->GetChildrens()) {
        if (sibling == selected) break;
        ++index;
    }
    // The target is clamped at 0 only: index 2 moved by -5 goes to 0, and an index past the end is
    // passed on unchanged.
    const int target = std::max(0, index + steps);
    if (target == index) return;
    parent->MoveChildTo(selected, static_cast<unsigned>(target));
    SaveEditorState("Move GameObject");
}

void Editor::CheckKeyboard()
{
    SystemEngine* engine = SystemEngine::system;
    if (!engine) return;
    // Keys typed into a field belong to the field.
    if (ui->imgui && ImGui::GetIO().WantTextInput) return;
    // Undo and redo are checked first and return at once while playing; the shortcuts below work
    // only in edit mode.
    UndoRedo();
    if (playing) return;
    const bool control = KeyDown(Input::Control);
    // All three keys are polled every frame, with or without Control, so their repeat state
    // follows releases.
    const bool copy = InputSpamCheck(Input::C);
    const bool paste = InputSpamCheck(Input::V);
    const bool remove = InputSpamCheck(Input::Delete);
    if (control && copy) Copy();
    // A paste goes beside the selection, under its parent, or to the level's top when nothing is
    // selected.
    if (control && paste) Paste(LiveSelection() ? selected->parent : nullptr);
    if (remove && LiveSelection()) {
        GameObject* object = selected;
        Delete(object);
    }
}

// ----------------------------------------------------------------------------- game

void Editor::Play()
{
    SystemEngine* engine = SystemEngine::system;
    if (playing || !engine || !GetLevel()) return;
    // The edited level's document and path are kept for Stop. A parsed copy replaces any pending
    // level and is what the engine loads.
    playDocument = GetLevelDocument();
    playPath = levelPath;
    Level* pending = ParseLevel(playDocument);
    if (!pending) return;
    pending->path = levelPath;
    if (engine->currentLevel) delete engine->currentLevel;
    engine->currentLevel = pending;
    engine->config.Restarted = false;
    engine->time.paused = false;
    // The selection is kept by its place among the level's objects.
    selectedIdentity = -1;
    // The selection is kept by its preorder index, because the copy's objects are new.
    if (LiveSelection()) {
        std::vector<GameObject*> objects;
        ObjectsInOrder(GetLevel()->GetRoot(), objects);
        auto found = std::find(objects.begin(), objects.end(), selected);
        if (found != objects.end()) selectedIdentity = static_cast<long>(found - objects.begin());
    }
    playIdentity.clear();
    Level::liveCopyMade = [this](Level& copy) {
        FollowPlayedCopy(copy);
        // Only the first copy (a restart makes others, which have the game's own life).
        Level::liveCopyMade = nullptr;
    };
    // Pointers into the edited level are dropped, because the coming unload frees it.
    ++levelGeneration;
    selected = nullptr;
    ui->nameFor = nullptr;
    ui->inspected = nullptr;
    ui->animationOwner = nullptr;
    playing = true;
    Reflection::SetListResizeAllowed(false);
    // The next frame unloads the edited level and loads a fresh copy of it.
    SystemEngine::gameState = Unloading;
}

void Editor::Stop()
{
    SystemEngine* engine = SystemEngine::system;
    if (!playing || !engine) return;
    playing = false;
    Reflection::SetListResizeAllowed(true);
    engine->time.paused = false;
    ui->stepFrame = false;
    Level::liveCopyMade = nullptr;
    playIdentity.clear();
    // A fresh parse of the document kept by Play becomes live again, so the changes made while
    // playing are discarded. The played selection's index reselects the edited object at the same
    // place.
    Level* level = ParseLevel(playDocument);
    if (!level) return;
    const long keep = selectedIdentity;
    MakeLive(level, playPath);
    GameObject* reselected = nullptr;
    if (keep >= 0) {
        std::vector<GameObject*> objects;
        ObjectsInOrder(level->GetRoot(), objects);
        if (static_cast<std::size_t>(keep) < objects.size()) reselected = objects[static_cast<std::size_t>(keep)];
    }
    Select(reselected);
    selectedIdentity = -1;
    UpdateTitle();
}

void Editor::Pause()
{
    SystemEngine* engine = SystemEngine::system;
    if (!engine) return;
    engine->time.paused = !engine->time.paused;
}

void Editor::NextFrame()
{
    SystemEngine* engine = SystemEngine::system;
    if (!engine || !playing) return;
    // Stepping always leaves the game paused and sets stepFrame, which Stop clears.
    if (!engine->time.paused) engine->time.paused = true;
    ui->stepFrame = true;
}

void Editor::ToggleMute()
{
    SystemEngine* engine = SystemEngine::system;
    if (!engine) return;
    ui->muted = !ui->muted;
    // The mute state is kept by the editor and applied to the master group on each toggle.
    engine->audio.masterGroup.setMute(ui->muted);
}

void Editor::ToggleMaximise()
{
    ui->gameMaximised = !ui->gameMaximised;
    ui->showGame = true;
    // Maximising asks for focus on the game view and restoring asks for the layout back; the game
    // view is shown either way.
    ui->gameFocusPending = ui->gameMaximised;
    ui->gameRestorePending = !ui->gameMaximised;
}

bool Editor::IsGameMaximised() const { return ui->gameMaximised; }

// ----------------------------------------------------------------------------- window

void Editor::ShowWarning(const std::string& text) { Host::ShowMessageBox(text, "Warning"); }

void Editor::Ask(const std::string& text, std::function<void()> yes, std::function<void()> no)
{
    ui->confirmation = EditorInternal::Confirmation();
    ui->confirmation.open = true;
    ui->confirmation.text = text;
    ui->confirmation.yes = std::move(yes);
    ui->confirmation.no = std::move(no);
}

bool Editor::HasOpenConfirmation() const { return ui->confirmation.open; }

bool Editor::AnswerConfirmation(bool yes)
{
    if (!ui->confirmation.open) return false;
    // The question is moved out and reset before its callback runs, so a callback may open a new
    // question.
    EditorInternal::Confirmation answered = std::move(ui->confirmation);
    ui->confirmation = EditorInternal::Confirmation();
    if (yes && answered.yes) answered.yes();
    if (!yes && answered.no) answered.no();
    return true;
}

void Editor::RequestClose()
{
    // With unsaved changes, quitting waits for a yes, and a no leaves the editor open.
    if (!HasUnsavedChanges()) {
        quit = true;
        return;
    }
    Ask(
        "You have unsaved level.\nAre you sure you want to exit?", [this]() { quit = true; }, nullptr);
}

bool Editor::OpenWindow(const std::string& name)
{
    struct Entry {
        const char* name;
        bool EditorInternal::Interface::*flag;
    } entries[] = {
        {"Game", &EditorInternal::Interface::showGame},
        {"Scene", &EditorInternal::Interface::showScene},
        {"Hierarchy", &EditorInternal::Interface::showHierarchy},
        {"Inspector", &EditorInternal::Interface::showInspector},
        {"Project", &EditorInternal::Interface::showProject},
        {"Console", &EditorInternal::Interface::showConsole},
        {"Profiler", &EditorInternal::Interface::showProfiler},
        {"History", &EditorInternal::Interface::showHistory},
        {"Setting", &EditorInternal::Interface::showSetting},
        {"Physic Layers", &EditorInternal::Interface::showPhysic},
        {"Animation Editor", &EditorInternal::Interface::showAnimation},
        {"Sprite Editor", &EditorInternal::Interface::showSprite},
        {"Loader", &EditorInternal::Interface::showLoader},
    };
    for (const Entry& entry : entries) {
        if (name != entry.name) continue;
        // The matching show flag is set through its member pointer; names must match exactly.
        // Opening Setting also marks its values to be read again.
        ui.get()->*entry.flag = true;
        if (name == "Setting") ui->settingsLoaded = false;
        // It comes to the front, over a panel that hid it.
        ui->focusWindow = name;
        return true;
    }
    return false;
}

// ----------------------------------------------------------------------------- script

bool Editor::LoadCommandScript(const std::string& path, std::string& error)
{
    std::ifstream in(Host::PathFromUtf8(path), std::ios::binary);
    if (!in) {
        error = "cannot open the editor script \"" + path + "\"";
        return false;
    }
    std::ostringstream script;
    script << in.rdbuf();
    std::vector<ScriptLine> lines;
    // A script that fails to parse leaves the current script untouched; a loaded one starts from
    // its first line.
    if (!ParseCommandScript(script.str(), lines, error)) return false;
    this->script = std::move(lines);
    scriptNext = 0;
    return true;
}

bool Editor::ParseCommandScript(const std::string& script, std::vector<ScriptLine>& parsed, std::string& error)
{
    std::istringstream in(script);
    std::vector<ScriptLine> lines;
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        ++number;
        // A # starts a comment that runs to the end of the line.
        std::size_t comment = text.find('#');
        if (comment != std::string::npos) text.erase(comment);
        text = Trim(text);
        if (text.empty()) continue;
        std::size_t space = text.find_first_of(" \t");
        const std::string first = text.substr(0, space);
        // The frame must be 1 to 9 digits, which keeps it below a billion, so stoul and the cast
        // to unsigned cannot overflow; 0 is refused.
        bool digits = !first.empty() && first.size() <= 9 &&
                      std::all_of(first.begin(), first.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (!digits || std::stoul(first) == 0) {
            error = "line " + std::to_string(number) + ": expected \"<frame> <command>\" with a frame of 1 or more";
            return false;
        }
        if (space == std::string::npos || Trim(text.substr(space)).empty()) {
            error = "line " + std::to_string(number) + ": a command is missing";
            return false;
        }
        ScriptLine line;
        line.frame = static_cast<unsigned>(std::stoul(first));
        line.line = number;
        line.command = Trim(text.substr(space));
        lines.push_back(line);
    }
    // The stable sort keeps lines of the same frame in file order: "2 b", "1 a", "2 c" run as a,
    // b, c.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const ScriptLine& a, const ScriptLine& b) { return a.frame < b.frame; });
    parsed = std::move(lines);
    return true;
}

bool Editor::RunCommand(const std::string& line, std::string& error)
{
    const std::string text = Trim(line);
    std::size_t space = text.find_first_of(" \t");
    const std::string command = text.substr(0, space);
    const std::string argument = space == std::string::npos ? std::string() : Trim(text.substr(space));
    // Checks that the command has an argument, or that it has none, and fills `error` otherwise.
    auto needs = [&](bool withArgument) {
        if (withArgument && argument.empty()) {
            error = command + " needs an argument";
            return false;
        }
        if (!withArgument && !argument.empty()) {
            error = command + " takes no argument";
            return false;
        }
        return true;
    };

    if (command == "new-level") {
        if (!needs(false)) return false;
        OnMenuCommand(NewLevelCommand);
    } else if (command == "load") {
        if (argument.empty()) {
            OnMenuCommand(LoadLevelCommand);
        } else if (!LoadPickedLevel(argument)) {
            error = "load " + argument + " was refused";
            return false;
        }
    } else if (command == "save") {
        if (argument.empty()) {
            OnMenuCommand(SaveLevelCommand);
        } else if (!SavePickedLevel(argument)) {
            error = "save " + argument + " failed";
            return false;
        }
    } else if (command == "save-as") {
        if (!needs(false)) return false;
        OnMenuCommand(SaveLevelAsCommand);
    } else if (command == "pick") {
        if (!needs(true)) return false;
        // The open picker is accepted with the argument. The picker is reset before accept runs,
        // so accept may open another picker.
        if (!ui->picker.open || !ui->picker.accept) {
            error = "no file picker is open";
            return false;
        }
        auto accept = ui->picker.accept;
        ui->picker = EditorInternal::FilePicker();
        accept(argument);
    } else if (command == "exit") {
        if (!needs(false)) return false;
        OnMenuCommand(ExitCommand);
    } else if (command == "create-empty") {
        if (!needs(false)) return false;
        OnMenuCommand(CreateEmptyCommand);
    } else if (command == "open") {
        if (!needs(true)) return false;
        if (!OpenWindow(argument)) {
            error = "no window \"" + argument + "\"";
            return false;
        }
    } else if (command == "select") {
        if (!needs(true)) return false;
        Level* level = GetLevel();
        // A name is first searched anywhere in preorder. Only when that fails and the name holds a
        // slash is each part searched below the previous match, so "Player/Gun" finds a Gun at any
        // depth below Player.
        GameObject* found = level ? FindDepthFirst(level->GetRoot(), argument) : nullptr;
        // "Parent/Child": each name is looked for below the object the one before found.
        if (!found && level && argument.find('/') != std::string::npos) {
            found = level->GetRoot();
            std::size_t from = 0;
            // After the last part `from` passes the end and the loop stops; an empty part, as in a
            // trailing slash, gives no object.
            while (found && from <= argument.size()) {
                std::size_t slash = argument.find('/', from);
                if (slash == std::string::npos) slash = argument.size();
                const std::string part = Trim(argument.substr(from, slash - from));
                found = part.empty() ? nullptr : FindDepthFirst(found, part);
                from = slash + 1;
            }
        }
        if (!found) {
            error = "no object \"" + argument + "\"";
            return false;
        }
        Select(found);
    } else if (command == "rename") {
        if (!needs(true)) return false;
        if (!RenameSelected(argument)) {
            error = "nothing selected to rename";
            return false;
        }
    } else if (command == "undo" || command == "redo") {
        if (!needs(false)) return false;
        if (!(command == "undo" ? Undo() : Redo())) {
            error = "nothing to " + command;
            return false;
        }
    } else if (command == "copy") {
        if (!needs(false)) return false;
        Copy();
    } else if (command == "paste") {
        if (!needs(false)) return false;
        Paste(LiveSelection() ? selected->parent : nullptr);
    } else if (command == "delete") {
        if (!needs(false)) return false;
        GameObject* object = LiveSelection();
        Delete(object);
    } else if (command == "play" || command == "stop" || command == "pause" || command == "next-frame" ||
               command == "mute" || command == "maximize") {
        if (!needs(false)) return false;
        if (command == "play") Play();
        else if (command == "stop") Stop();
        else if (command == "pause") Pause();
        else if (command == "next-frame") NextFrame();
        else if (command == "mute") ToggleMute();
        else ToggleMaximise();
    } else if (command == "answer") {
        // The answer must be exactly yes or no and is given to the open question.
        if (argument != "yes" && argument != "no") {
            error = "answer needs yes or no";
            return false;
        }
        if (!AnswerConfirmation(argument == "yes")) {
            error = "no question is open";
            return false;
        }
    } else {
        error = "unknown command \"" + command + "\"";
        return false;
    }
    return true;
}
