#pragma once

#include "reflection/Reflection.h"
#include "scene/Component.h"
#include "scene/Vector.h"

#include <list>
#include <string>

class Level;
class Transform;
class Renderer;
class Rigidbody;
class Collider;
class Behaviour;
class Matrix4;
class SystemEngine;
class LevelManager;
class Prefab;
class Editor;

// A named node of a level's scene: an ordered list of children and an ordered list of
// components, one of which is its Transform. A level owns its root object; an object
// owns its components and children.
//
// Objects are created only through InstantiateEmpty, Instantiate, documents and Clone
// (the constructors and the destructor are private), and destroyed by Destroy (at the
// end of the frame) or with their level.
//
// Threads: the reparenting operations (and MoveChild*) lock SystemEngine::mutex while
// they edit child lists; Find, FindAll, Instantiate and Destroy lock the engine's
// objectsMutex around the name index and the destroy queue, so tasks may call them.
class LUMORA_API GameObject final {
    LUMORA_OBJECT(GameObject, "GameObject")

public:
    const std::string& GetName() const { return name; }
    const std::string& GetTag() const { return tag; }
    void SetTag(const std::string& value) { tag = value; }
    bool GetIsActive() const { return isActive; }
    // Sets the flag only; no callbacks are made.
    void SetActive(bool active) { isActive = active; }
    // True when this object and every ancestor up to the top object are active.
    bool GetActiveInHierachy() const;
    GameObject* GetParent() const { return parent; }
    // The level the object belongs to (null before it is awakened or placed).
    Level* GetLevel() const { return level; }
    void SetParent(GameObject* newParent);
    // The root object of the last loaded level adopts this object.
    void AddToCurrentLevel();

    const std::list<GameObject*>& GetChildrens() const { return childrens; }
    // The first child with that name; with `recursive`, depth first (pre-order).
    GameObject* FindInChildren(const std::string& childName, bool recursive);

    // Reparenting. Each does nothing when the child is null, is this object, already
    // has this object as parent, or is an ancestor of this object. The child keeps
    // its place in the world: its world scale, rotation and position are re-applied
    // against the new parent.
    void AddChildren(GameObject* child);
    // Before `reference`; at the front when it is null, at the end when it is not a
    // child.
    void InsertInChildrenBefore(GameObject* reference, GameObject* child);
    // Before the child at `index` (0-based); at the end when index >= the count.
    void InsertInChildrenAt(unsigned index, GameObject* child);
    // After `reference`; at the end when it is not a child.
    void InsertInChildrenAfter(GameObject* reference, GameObject* child);

    // Reordering among the current children (the reparenting operations ignore
    // objects that already are children). Each does nothing unless `child` is a
    // child of this object. MoveChildTo puts it at position `index` of the
    // resulting list (the end when index is past it).
    void MoveChildTo(GameObject* child, unsigned index);
    // Before / after `reference` (front / end when reference is null or not a child).
    void MoveChildBefore(GameObject* reference, GameObject* child);
    void MoveChildAfter(GameObject* reference, GameObject* child);

    const std::list<Component*>& GetAllComponents() const { return components; }
    // Attaches an awakened clone of the template; a component whose ComponentAwake
    // refuses is dropped and its message logged as an error.
    void AddComponent(const Component& component);
    // Runs its ComponentDestroy, detaches and destroys it.
    void RemoveComponent(Component* component);
    // The first component whose registered type name equals `typeName` exactly.
    Component* GetComponent(const std::string& typeName) const;
    // The first component that is a T, or failing that whose type name is T's.
    template <class T> T* GetComponent() const;

    // World position += d.
    void Translate(const Vector3& d);
    // World scale *= s, per component.
    void Scale(const Vector3& s);
    // Turns the object by -degrees about one axis (a positive angle turns clockwise
    // seen from the positive end of the axis); with `aroundParent` the object also
    // orbits its parent. Descendants orbit the object; their rotations are unchanged.
    void Rotate(float degrees, Vector3::Direction axis, bool aroundParent);

    // A new object holding only a transform, at the top of the last loaded level.
    static GameObject* InstantiateEmpty(const std::string& name);
    // A deep copy named source name + " (Clone)" at the top of the last loaded level.
    static GameObject* Instantiate(GameObject* source);
    static GameObject* Instantiate(GameObject* source, const std::string& name);
    // The first / every object registered under the name's hash (objects of loaded
    // levels, awakened or instantiated while Loading or Running).
    static GameObject* Find(const std::string& name);
    static std::list<GameObject*> FindAll(const std::string& name);
    // Queues the object for destruction at the end of the current game frame. Null,
    // already queued or no longer existing objects, level roots and calls while the
    // game is Stopped are ignored.
    static void Destroy(GameObject* object);
    static void DontDestroyOnLoad(GameObject*) {}

    // True while `object` is a game object that has not been destroyed.
    static bool IsAlive(const GameObject* object);

private:
    GameObject();
    GameObject(const GameObject& other);
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    void OnAwake();
    void OnDestroy();
    void RotateChild(const std::list<GameObject*>& children, const Matrix4& rotation);

    enum class Placement { End, Before, At, After };
    void Reparent(GameObject* child, Placement placement, GameObject* reference, unsigned index);
    void Reorder(GameObject* child, Placement placement, GameObject* reference, unsigned index);
    void Register();
    void Unregister();
    // Sets the level of this object and of every descendant (mutex held).
    void SetLevelOfSubtree(Level* newLevel);
    // Builds a deep copy without placing it in the level's top-level list.
    static GameObject* Build(GameObject* source, const std::string& name, Level* level);
    // Runs the destruction of `object` (hooks included), detaches it from its parent
    // and releases it.
    static void DestroyNow(GameObject* object);
    // End of the game frame: destroys every queued object, last queued first.
    static void DestroyQueued();
    // While held, objects and components that are destroyed have their hooks run and
    // leave their lists as usual, but their memory is kept until ReleaseHeld: a level
    // change runs every destruction hook, joins the tasks (which may still read the
    // objects, for instance a flag set by OnDestroy), and only then frees them.
    static void HoldReleases();
    // Frees what was kept, components before their objects, and stops holding.
    static void ReleaseHeld();
    static void Release(Component* component);
    static void Release(GameObject* object);

    Level* level = nullptr;
    GameObject* parent = nullptr;
    std::string name = "GameObject";
    std::list<Component*> components;
    std::list<GameObject*> childrens;

public:
    // Caches kept by the components themselves when they are awakened.
    Transform* transform = nullptr;
    Renderer* renderer = nullptr;
    Rigidbody* rigidbody = nullptr;
    std::list<Collider*> colliders;   // not owning
    std::list<Behaviour*> behaviours; // not owning; the logic update order

private:
    bool isActive = true;
    std::string tag;
    // Engine bookkeeping: in the name index / in the destroy queue (both guarded by
    // the engine's objectsMutex); not (or no longer) in its parent's child list
    // (guarded by SystemEngine::mutex).
    bool registered = false;
    bool queuedForDestroy = false;
    bool unlisted = false;

    friend class Level;
    friend class LevelManager;
    friend class Prefab;
    friend class SystemEngine;
    friend class Transform;
    friend class Editor;
};

template <class T> T* GameObject::GetComponent() const
{
    for (Component* component : components)
        if (T* typed = dynamic_cast<T*>(component)) return typed;
    const std::string typeName = T::ReflectedTypeName;
    for (Component* component : components)
        if (component->GetTypeName() == typeName) return static_cast<T*>(component);
    return nullptr;
}
