#pragma once

#include "ai/BehaviorTree.h"
#include "scene/Component.h"

#include <list>

class GameObject;
// Defined by the physics system.
class Collider;
struct Collision;

// Base of every scripted component. The engine calls Awake when the behaviour is
// awakened, Start once before its first Update, Update every game frame while it is
// enabled and its object active (after ticking its behaviour tree, when the tree has
// a root), the collision hooks from the physics step and OnDestroy when it is
// destroyed.
//
// Virtual slots, in order: the seven object-contract operations, the destructor,
// ComponentAwake, ComponentDestroy, EditorUpdate (Component's), then
// Equal(const Behaviour&), Awake, OnEnabled, Start, Update, OnCollisionEnter,
// OnCollisionPersist, OnCollisionExit, OnGhostCollisionEnter,
// OnGhostCollisionPersist, OnGhostCollisionExit, OnApplicationClose, OnDisabled,
// OnDestroy. Derived classes add theirs after these.
class LUMORA_API Behaviour : public Component {
    LUMORA_OBJECT(Behaviour, "Behaviour")

public:
    ~Behaviour() override = default;

    // True once Start has run for this behaviour.
    bool IsStarted() const { return started; }

protected:
    Behaviour() = default;
    // A copy shares the source's tree and has not been started.
    Behaviour(const Behaviour& other) : Component(other), tree(other.tree), started(false) {}
    Behaviour& operator=(const Behaviour& other)
    {
        Component::operator=(other);
        tree = other.tree;
        return *this;
    }

    virtual void Awake() {}
    virtual void OnEnabled() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionPersist(const Collision&) {}
    virtual void OnCollisionExit(Collider&) {}
    virtual void OnGhostCollisionEnter(Collider&) {}
    virtual void OnGhostCollisionPersist(Collider&) {}
    virtual void OnGhostCollisionExit(Collider&) {}
    virtual void OnApplicationClose() {}
    virtual void OnDisabled() {}
    virtual void OnDestroy() {}

    // Script helpers.
    // Shows (true) or hides the cursor; counted like the system's cursor display
    // counter. Nothing while the editor runs.
    void ToggleCursor(bool show);
    // Blocks the calling task until the next frame has begun, or returns as soon as
    // the state leaves Running (a task started while a level loads waits for the
    // first frame of that level). Outside the frames it returns at once, so a task
    // may loop on it until its object's OnDestroy sets a flag: a level change runs
    // OnDestroy before it joins the tasks. For tasks only: on the main thread it
    // would wait for ever while the game runs.
    void WaitForEndOfFrame();
    // The top-level objects of this behaviour's level.
    std::list<GameObject*>& GetRootChildrens();
    bool IsFullScreen() const;
    void ToggleFullScreen(bool fullScreen) const;
    // Whether the running level was entered through LevelManager::Restart.
    bool IsRestarted() const;
    // Ends the frame loop (exit code 0). Nothing while the editor runs.
    void QuitGame() const;

    // The behaviour's tree, ticked by the engine before Update when it has a root.
    BehaviorTree tree;

private:
    void ComponentAwake() override;
    void ComponentDestroy() override;

    bool started = false;

    friend struct BehaviourEvents;
};

// The engine's entry points into the protected hooks of behaviours (the logic and
// start passes, the physics system's collision events).
struct LUMORA_API BehaviourEvents {
    static void Start(Behaviour& behaviour)
    {
        behaviour.started = true;
        behaviour.Start();
    }
    static void Update(Behaviour& behaviour) { behaviour.Update(); }
    static bool HasTree(const Behaviour& behaviour) { return behaviour.tree.GetRoot() != nullptr; }
    static void TickTree(Behaviour& behaviour) { behaviour.tree.Tick(); }
    static void CollisionEnter(Behaviour& behaviour, const Collision& collision)
    {
        behaviour.OnCollisionEnter(collision);
    }
    static void CollisionPersist(Behaviour& behaviour, const Collision& collision)
    {
        behaviour.OnCollisionPersist(collision);
    }
    static void CollisionExit(Behaviour& behaviour, Collider& other) { behaviour.OnCollisionExit(other); }
    static void GhostCollisionEnter(Behaviour& behaviour, Collider& other) { behaviour.OnGhostCollisionEnter(other); }
    static void GhostCollisionPersist(Behaviour& behaviour, Collider& other)
    {
        behaviour.OnGhostCollisionPersist(other);
    }
    static void GhostCollisionExit(Behaviour& behaviour, Collider& other) { behaviour.OnGhostCollisionExit(other); }
};
