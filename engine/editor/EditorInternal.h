#pragma once

// Engine-internal: the editor's interface state (panels, views, pickers, pop-ups).
// Only engine/editor sources include this header.

#include "core/Debug.h"
#include "core/GameConfig.h"
#include "editor/Editor.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

class Animation;
class Camera;
class Component;
class GameObject;
class Level;
class SpriteRenderer;

namespace EditorInternal {

// The live levels, in load order.
std::vector<Level*> LiveLevels();

// Number fields that write their member when let go (Enter, Tab, a click elsewhere;
// Escape drops what was typed), as the inspector's fields do; true when the member
// changed.
bool FloatField(const char* label, float& value);
bool UnsignedField(const char* label, unsigned int& value);

// An offscreen picture the engine draws into (the Game and Scene views).
struct View {
    unsigned int framebuffer = 0;
    unsigned int texture = 0;
    unsigned int depth = 0;
    int width = 0;
    int height = 0;
    // Where the picture was last shown, in window pixels.
    float screenX = 0.0f, screenY = 0.0f, screenWidth = 0.0f, screenHeight = 0.0f;
    bool shown = false;

    // (Re)creates the framebuffer at that size; false without OpenGL.
    bool Resize(int newWidth, int newHeight);
    void Release();
    // Binds it as the target and makes the engine's client size its size; Unbind
    // restores the window framebuffer and client size.
    void Bind(float& clientWidth, float& clientHeight);
    // Makes the picture opaque (the engine clears to transparent black, which the
    // panel would show through where no camera draws).
    void MakeOpaque();
};

// One file or folder of the Assets tree.
struct AssetNode {
    std::string name;
    std::string path; // "Assets/..."
    bool folder = false;
    std::vector<AssetNode> children;
};

// The file picker that stands in for the system's open and save dialogs. It lists the
// folders and ".lumora" files of one folder inside Assets and never goes above it.
struct FilePicker {
    bool open = false;
    bool shown = false;
    bool saving = false;
    std::string title;    // "Load Level File" / "New Level File"
    std::string folder;   // "Assets/..."
    char name[256] = {0}; // the typed file name (relative to folder)
    std::function<void(const std::string&)> accept;
};

// A question with Yes and No, caption "Confirmation".
struct Confirmation {
    bool open = false;
    bool shown = false;
    std::string text;
    std::function<void()> yes;
    std::function<void()> no;
};

struct Interface {
    // Dear ImGui runs (the editor has a window).
    bool imgui = false;
    // The property-widget handlers point at this editor.
    bool handlersInstalled = false;

    // Panels shown.
    bool showGame = true, showScene = true, showHierarchy = true, showInspector = true, showProject = true,
         showConsole = true, showProfiler = false, showHistory = false, showSetting = false, showPhysic = false,
         showAnimation = false, showSprite = false, showLoader = false;
    bool gameMaximised = false;
    // A panel asked for (menu, script) that comes to the front when next drawn.
    std::string focusWindow;
    // The Game panel's place before it was maximised (known once it has been shown),
    // put back on the first frame after Restore; the maximised panel takes the focus on
    // its first frame only, so panels opened later come over it.
    float gameX = 0.0f, gameY = 0.0f, gameWidth = 0.0f, gameHeight = 0.0f;
    bool gamePlaceKnown = false;
    bool gameRestorePending = false;
    bool gameFocusPending = false;
    bool muted = false;
    bool stepFrame = false;
    bool layoutDone = false;

    View game;
    View scene;
    GameObject* sceneHolder = nullptr;
    Camera* sceneCamera = nullptr;
    bool draggingObject = false;
    bool dragMoved = false;
    float dragOffsetX = 0.0f, dragOffsetY = 0.0f;

    AssetNode assets;
    std::deque<std::string> pendingAssets;
    std::size_t loaderTotal = 0;
    std::string loaderCurrent;

    FilePicker picker;
    Confirmation confirmation;

    // Milliseconds of the last frame: Editor, Game, Input, Graphic.
    float editorTime = 0.0f, gameTime = 0.0f, inputTime = 0.0f, graphicTime = 0.0f;

    // Setting panel: the configuration being edited.
    GameConfig settings;
    bool settingsLoaded = false;

    // Animation editor: the sprite renderer whose animation is open.
    SpriteRenderer* animationOwner = nullptr;
    char newStateName[64] = {0};
    // Sprite editor: the image whose cut is edited.
    std::string spritePath;
    int spriteRows = 1, spriteColumns = 1, spritePixelPerUnit = 100;

    // Component types offered by "Add Component", sorted.
    std::vector<std::string> componentTypes;
    // The component whose members the inspector is drawing (for EditorUpdate).
    Component* inspected = nullptr;
    // Inspector name field.
    char nameBuffer[256] = {0};
    char tagBuffer[256] = {0};
    GameObject* nameFor = nullptr;

    // Console: a copy of the in-memory log, refreshed when it grows.
    // The console's copy of the log: the records numbered from recordsShownFrom on
    // (Clear moves it to the count), taken when the count was recordsCopied.
    std::vector<Debug> records;
    std::size_t recordsShownFrom = 0;
    std::size_t recordsCopied = 0;
    std::size_t recordsCopiedFrom = 0;

    std::string title;
};

} // namespace EditorInternal
