#pragma once

#include "scene/GameObject.h"

#include <functional>
#include <list>
#include <string>

// One scene: a root game object (its own parent, named after the level, holding an
// identity transform) whose children are the level's top-level objects. Levels are
// read from documents (".lumora"); the engine keeps the parsed level as a template
// and plays a live copy of it.
//
// SystemEngine::loadedLevels is appended to and emptied under SystemEngine::mutex
// (additive loads may run in tasks); walks of the live levels from the main thread
// take a copy of the list, and of each child list, under that lock.
class LUMORA_API Level final {
    LUMORA_OBJECT(Level, "Level")

public:
    // Destroys every object of the level without running destruction hooks.
    ~Level();

    // The root object's name.
    const std::string& GetName() const { return root.GetName(); }
    // The top-level objects (the root object's children).
    std::list<GameObject*>& GetRootGameObjectList() { return root.childrens; }
    GameObject* GetRoot() { return &root; }
    // The file the level came from.
    const std::string& GetPath() const { return path; }

private:
    Level();
    Level(const Level& other);

    // Makes a live copy (through the document format), appends it to the loaded
    // levels and awakens its objects.
    void Load();
    // Destroys the top-level objects, last first, with their destruction hooks.
    void Unload();
    // The editor's new level: "Main Camera" (camera and audio listener when those
    // types are registered) and an empty "GameObject".
    static Level* CreateDefault(const std::string& name);

    // Called on the main thread with each live copy Load makes, before any of its
    // objects is awakened (the editor follows the played level's objects by it).
    static std::function<void(Level& copy)> liveCopyMade;

    std::string path;
    GameObject root;
    // Length of the document the level was read from (0: not read from a file); the
    // live copy's text is written into a buffer of about that size.
    std::size_t documentSize = 0;

    friend class SystemEngine;
    friend class LevelManager;
    friend class GameObject;
    friend class Editor;
};
