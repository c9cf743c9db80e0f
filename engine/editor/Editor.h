#pragma once

#include "reflection/Reflection.h"

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class Component;
class GameObject;
class Level;

namespace EditorInternal {
struct Interface;
}

// The in-engine level editor: Dear ImGui panels on the engine's window that edit the
// live level of the SystemEngine, play and stop it, keep an undo history of level
// documents and load and save levels inside the "Assets" folder.
//
// While the game is stopped the level being edited is the engine's one live level
// (awakened, so its cameras and renderers draw, but its behaviours get no hooks) and
// the game state stays at Unloading. Play hands a copy of it to the state machine;
// Stop puts the edited level back as it was before Play.
//
// Every edit ends with SaveEditorState(label), which appends the level's document to
// the history (at most MaxHistory entries). Undo and redo restore those documents.
//
// The operations below are the ones the menu, the panels and the keyboard call; the
// editor's command script (--editor-script) calls them too, so a scripted run goes
// through the same code as a user.
class LUMORA_API Editor {
    LUMORA_OBJECT(Editor, "Editor")

public:
    Editor();
    virtual ~Editor();

    // Menu command ids of the main menu bar.
    enum Command : int {
        NewLevelCommand = 0,
        LoadLevelCommand = 1,
        SaveLevelCommand = 2,
        ExitCommand = 3,
        CreateEmptyCommand = 4,
        SettingCommand = 5,
        HistoryCommand = 6,
        PhysicCommand = 7,
        SaveLevelAsCommand = 8,
    };

    struct HistoryEntry {
        std::string label;
        std::string document; // the level's document text
        std::string path;     // the level's file when the entry was made
        std::chrono::steady_clock::time_point time;
    };

    static constexpr std::size_t MaxHistory = 100;
    static constexpr const char* AssetsFolder = "Assets";
    static constexpr const char* RefusedPathMessage = "Level file not in the root folder";

    // ----------------------------------------------------------------- life
    // Checks every registered component type, then (with a window) starts Dear ImGui
    // and the views. Throws "Fake Component" for a component type whose prototype is
    // not a genuine, unattached component.
    void EditorAwake();
    // Scans the Assets folder and queues its files for the loader.
    void EditorStart();
    // One editor frame: interface, script commands, keyboard, the game frame while
    // playing, the views, drawing.
    void EditorUpdate();
    void EditorDestroy();

    // ----------------------------------------------------------------- menu
    // Runs a menu command by id (the ids of Command).
    void OnMenuCommand(int command);

    // ----------------------------------------------------------------- levels
    // Replaces the live level with Level::CreateDefault("New Level"). While playing it
    // only warns; with unsaved changes it asks whether to save first.
    void NewLevel();
    // Loads a level file (a path inside Assets) as the live level. While playing it
    // only warns; with unsaved changes it asks whether to save first.
    void LoadLevel(const std::string& path);
    // Writes the live level to its file; a level without a file asks for one.
    void SaveLevel();
    // Asks for a file (the picker, "Save Level As") and writes the live level there; the
    // level is that file's from then on.
    void SaveLevelAs();
    // Load Level / Save Level with a path picked by the user (or given by a script).
    // The path is resolved (.., symbolic links, absolute paths) and refused with
    // "Level file not in the root folder" when it leaves the Assets folder. Save adds
    // the extension ".lumora" when it is missing. True when the path was accepted.
    bool LoadPickedLevel(const std::string& picked);
    bool SavePickedLevel(const std::string& picked);
    // The path inside the Assets folder ("Assets/...") that `picked` (relative to the
    // working folder, or absolute) names once resolved; false when it leaves Assets or
    // is Assets itself.
    static bool ResolveAssetPath(const std::string& picked, std::string& assetPath);

    Level* GetLevel() const;
    const std::string& GetLevelPath() const { return levelPath; }
    // The live level's document text (what a save writes).
    std::string GetLevelDocument() const;

    // ----------------------------------------------------------------- history
    // Appends a snapshot of the live level (ignored while playing).
    void SaveEditorState(const std::string& label);
    // Ctrl+Z / Ctrl+Y from the keyboard tables (repeat-limited).
    void UndoRedo();
    bool Undo();
    bool Redo();
    // Makes entry `index` the live level.
    bool RestoreHistory(std::size_t index);
    void ClearEditorHistory();
    std::size_t GetHistoryCount() const { return history.size(); }
    std::size_t GetHistoryPosition() const { return historyPosition; }
    const std::deque<HistoryEntry>& GetHistory() const { return history; }
    // True when the live level differs from the last one loaded, created or saved.
    bool HasUnsavedChanges() const;
    // "Lumora - " (or "Lumora* - " with unsaved changes) followed by the level's file.
    const std::string& GetWindowTitle() const { return title; }

    // ----------------------------------------------------------------- objects
    void Select(GameObject* object);
    GameObject* GetSelected() const { return selected; }
    // Menu "Create Empty": a new object "GameObject" in the live level.
    GameObject* CreateEmpty();
    // The inspector's name field: renames the selected object.
    bool RenameSelected(const std::string& name);
    // Copy keeps the selected object's tree. Paste puts a copy of it (named with
    // " (Clone)") into the live level, under `parent` when given, at the same place in
    // the world. References from the copy to objects outside the copied tree keep
    // pointing at those objects (only the copied tree is created); a reference whose
    // object is gone by then is left empty, and logged.
    void Copy();
    void Paste(GameObject* parent);
    void Delete(GameObject*& object);
    // Moves the selected object up (negative) or down among its siblings.
    void MoveSelectedObject(int steps);
    void CheckKeyboard();

    // ----------------------------------------------------------------- game
    void Play();
    void Stop();
    void Pause();
    void NextFrame();
    void ToggleMute();
    // The Game panel's "Maximize" / "Restore": the panel covers the editor's window, or
    // goes back to where it was.
    void ToggleMaximise();
    bool IsGameMaximised() const;
    bool IsPlaying() const { return playing; }

    // ----------------------------------------------------------------- window
    // The window's close request: quits at once without unsaved changes, otherwise
    // asks "You have unsaved level.\nAre you sure you want to exit?".
    void RequestClose();
    bool ShouldQuit() const { return quit; }
    // Answers the open confirmation (Yes or No); false when none is open.
    bool AnswerConfirmation(bool yes);
    bool HasOpenConfirmation() const;
    // Opens a panel by its window name ("Setting", "History", "Physic Layers", ...).
    bool OpenWindow(const std::string& name);

    // ----------------------------------------------------------------- script
    // Reads an editor command script: one command per line, "<frame> <command>
    // [argument]", run at the start of that editor frame (frames count from 1), with
    // blank lines and '#' comments. False with "line N: reason" for a bad line.
    bool LoadCommandScript(const std::string& path, std::string& error);
    // One line of a command script: the frame it runs at, its line number, the command.
    struct ScriptLine {
        unsigned frame = 0;
        int line = 0;
        std::string command;
    };
    // Parses a command script's text into its lines, sorted by frame (lines of one
    // frame keep their order). False with "line N: reason" for a bad line.
    static bool ParseCommandScript(const std::string& script, std::vector<ScriptLine>& lines, std::string& error);
    // Runs one command (the line without its frame number); false with a reason when
    // the command is unknown or fails.
    bool RunCommand(const std::string& command, std::string& error);
    // The frame the editor loop is in (set by the loop, used by the script).
    void SetFrame(unsigned value) { frame = value; }

private:
    Editor(const Editor& other);

    // Level plumbing.
    void MakeLive(Level* level, const std::string& path);
    void NewLevelNow();
    // With unsaved changes, asks "Do you want to save?" and runs `then` after a save
    // (a level without a file asks for one first) or at once on No; without, runs it.
    void AskToSaveFirst(std::function<void()> then);
    void OpenSavePicker(const std::string& title, std::function<void()> then);
    bool LoadLevelNow(const std::string& path, bool quiet);
    bool WriteLevel(const std::string& path);
    void UpdateTitle();
    void MarkSaved();
    GameObject* FindByPath(const std::vector<int>& path) const;
    // The selected object, or null (and no selection) once it no longer exists.
    GameObject* LiveSelection();
    std::vector<int> PathOf(GameObject* object) const;
    // Keys: accepted on the press, then repeated while held (0.4 s, then every 0.1 s).
    bool InputSpamCheck(int key);
    // Whether a key (Windows virtual-key code) is down this frame.
    bool KeyDown(int key) const;

    void ShowWarning(const std::string& text);
    void Ask(const std::string& text, std::function<void()> yes, std::function<void()> no);

    // Interface (EditorPanels.cpp).
    void InitAllWindows();
    void ShowAllFreeWindow();
    void MainMenu();
    void Game();
    void Scene();
    void Hierarchy();
    void Inspector();
    void Project();
    void Console();
    void Profiler();
    void History();
    void Setting();
    void PhysicEditor();
    void AnimationEditor();
    void SpriteEditor();
    void Loader();
    void Popups();
    void HandleDragObject(GameObject* target);
    // The inspector's widgets of asset and object pointers and of animations.
    void DrawPointerWidget(const Reflection::Type& type, Reflection::WidgetKind kind, void* address);
    GameObject* SceneRayCast(float worldX, float worldY) const;

    // Assets (EditorAssets.cpp).
    void RefreshProjectTree();
    void LoadAssets();
    void UnloadAssets();
    bool PreloadNextAsset();

    // Views (EditorViews.cpp).
    void CreateViews();
    void DestroyViews();
    void RenderViews();
    void RunGameFrame(bool draw);
    void DrawColliders();

    bool playing = false;
    bool quit = false;
    unsigned frame = 0;
    GameObject* selected = nullptr;
    std::vector<int> selectedPath;
    // Play and Stop keep the selection by object: the selected object's place in the
    // edited level's objects taken in document order (-1: none, or an object the game
    // made), and the played copy's objects with their places (made when the copy is).
    long selectedIdentity = -1;
    std::unordered_map<const GameObject*, std::pair<std::size_t, std::string>> playIdentity;
    void FollowPlayedCopy(Level& copy);
    static void ObjectsInOrder(GameObject* root, std::vector<GameObject*>& objects);
    std::string levelPath;
    std::string playDocument;
    std::string playPath;
    // The copied tree's document (its top object read through a pointer), and the
    // objects outside it that it refers to: by identity while the live level is the one
    // they were copied from (levelGeneration), by their place in the level otherwise.
    std::string copied;
    struct CopiedReference {
        int number = 0;               // the document's number for it
        const void* object = nullptr; // the object or component (most derived address)
        GameObject* holder = nullptr; // the game object (the component's owner)
        int component = -1;           // the component's place in the holder's list (-1: the holder)
        std::vector<int> path;        // the holder's place in its level (empty: the level's root)
        std::string name;             // the holder's name
        std::string typeName;         // the object's class
        std::string levelName;
    };
    std::vector<CopiedReference> copiedReferences;
    unsigned copiedGeneration = 0;
    // Changes whenever the live level's objects are all replaced (load, undo, play).
    unsigned levelGeneration = 0;
    // The object a copied reference names now: the object's most derived address and
    // its class, or nulls when it is gone.
    void ResolveCopied(const CopiedReference& reference, void*& object, Reflection::Type::Value*& kind) const;

    std::deque<HistoryEntry> history;
    std::size_t historyPosition = 0;
    // The history entry of the last load, new level or save (history.size(): none).
    std::size_t savedPosition = 0;
    bool savedValid = false;

    struct KeyRepeat {
        bool held = false;
        std::chrono::steady_clock::time_point next;
    };
    KeyRepeat keyRepeat[256];

    std::vector<ScriptLine> script;
    std::size_t scriptNext = 0;

    std::string title;
    std::unique_ptr<EditorInternal::Interface> ui;

    friend struct EditorInternal::Interface;
    friend class LumoraEngine;
};
