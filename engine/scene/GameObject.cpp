/*
 * Maintains the scene hierarchy: each game object owns its components and children, joins a
 * process-wide live set so Destroy can reject pointers to objects already gone, and while a level
 * loads or runs is indexed in the engine by name hash. Child lists change under
 * SystemEngine::mutex, through Reparent (which re-applies world transforms) and Reorder.
 * Instantiate builds a complete copy with Build before listing it under the level root. Destroy
 * only queues; DestroyQueued later runs DestroyNow, which calls the hooks through OnDestroy and
 * then Release, which deletes at once or, between HoldReleases and ReleaseHeld, defers the
 * deletion.
 */
#include "scene/GameObject.h"

#include "core/Debug.h"
#include "core/SystemEngine.h"
#include "reflection/Serialiser.h"
#include "scene/Level.h"
#include "scene/Matrix.h"
#include "scene/Transform.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <iterator>
#include <mutex>
#include <unordered_set>
#include <vector>

LUMORA_OBJECT_IMPL(GameObject)

namespace {

// Every game object that exists, so that Destroy can tell a live object from a
// pointer to one already destroyed.
std::mutex liveMutex;
// Only membership matters: each constructor inserts, the destructor erases and IsAlive checks, all
// under liveMutex.
Reflection::PointerTable<bool> liveObjects;

// The objects being destroyed by the current end-of-frame pass (guarded by the
// engine's objectsMutex). An entry is cleared when its object goes away early (with
// a queued ancestor).
std::vector<GameObject*> destroyBatch;

// Memory kept while releases are held, in the order it was released (a component
// always before its object).
struct HeldRelease {
    Component* component = nullptr;
    GameObject* object = nullptr;
};
std::mutex heldMutex;
// Set by HoldReleases and cleared by ReleaseHeld, both under heldMutex; while it is true, Release
// appends to held instead of deleting.
bool holding = false;
std::vector<HeldRelease> held;

bool AwakeState()
{
    GameState state = SystemEngine::gameState;
    return state == Loading || state == Running;
}

// Iterating a copy lets hooks and other threads change the list meanwhile. Child lists are copied
// under SystemEngine::mutex (lock true); component lists are copied without it.
template <class T> std::vector<T*> Snapshot(const std::list<T*>& list, bool lock)
{
    if (!lock) return std::vector<T*>(list.begin(), list.end());
    std::lock_guard<std::mutex> guard(SystemEngine::mutex);
    return std::vector<T*>(list.begin(), list.end());
}

} // namespace

// ----------------------------------------------------------------------------- life

GameObject::GameObject() : parent(this)
{
    // A fresh object is its own parent, the form that hierarchy walks stop at and that Destroy
    // refuses as a root, until something attaches it.
    std::lock_guard<std::mutex> lock(liveMutex);
    liveObjects.Insert(this);
}

// Shallow: the copy shares the source's components and children.
GameObject::GameObject(const GameObject& other)
    : level(other.level), parent(other.parent == &other ? this : other.parent), name(other.name),
      components(other.components), childrens(other.childrens), transform(other.transform), renderer(other.renderer),
      rigidbody(other.rigidbody), colliders(other.colliders), behaviours(other.behaviours), isActive(other.isActive),
      tag(other.tag)
{
    std::lock_guard<std::mutex> lock(liveMutex);
    liveObjects.Insert(this);
}

GameObject::~GameObject()
{
    // With an engine, objectsMutex is taken before liveMutex, so the live set, the destroy queue,
    // the current batch and the name index are updated as one step.
    if (SystemEngine* engine = SystemEngine::system) {
        std::lock_guard<std::recursive_mutex> lock(engine->objectsMutex);
        {
            std::lock_guard<std::mutex> live(liveMutex);
            liveObjects.Erase(this);
        }
        if (queuedForDestroy) {
            auto& queue = engine->destroyQueue;
            queue.erase(std::remove(queue.begin(), queue.end(), this), queue.end());
            // Erasing from the queue keeps a later DestroyQueued from reaching this freed pointer;
            // nulling the batch entry instead of erasing keeps the running pass's indices in
            // place, and that pass skips null entries.
            std::replace(destroyBatch.begin(), destroyBatch.end(), this, static_cast<GameObject*>(nullptr));
        }
        Unregister();
    } else {
        std::lock_guard<std::mutex> live(liveMutex);
        liveObjects.Erase(this);
    }
    // Whatever is left goes without destruction hooks, last first.
    while (!components.empty()) {
        Component* component = components.back();
        components.pop_back();
        delete component;
    }
    while (!childrens.empty()) {
        GameObject* child = childrens.back();
        childrens.pop_back();
        if (child != this) delete child;
    }
}

bool GameObject::IsAlive(const GameObject* object)
{
    if (!object) return false;
    std::lock_guard<std::mutex> lock(liveMutex);
    return liveObjects.Contains(object);
}

// ----------------------------------------------------------------------------- documents

void GameObject::Serialise(Serialisation::Serialiser& serialiser)
{
    // The serialiser reads when it is not writing. While reading, this object is open as an owner
    // for the nested entries, which lets the filter below recognise this object's ancestors.
    const bool reading = !serialiser.IsSerialising();
    if (reading) serialiser.OpenOwner(this);
    serialiser.Element("Name", name);
    serialiser.Element("Tag", tag);
    serialiser.Element("IsActive", isActive);
    serialiser.Element("Childrens", childrens);
    serialiser.Element("Components", components);
    if (reading) {
        serialiser.CloseOwner();
        // Each object and component read has one owner: null entries (the writer's form
        // of a null pointer), this object, its ancestors and objects a list of the
        // document already holds are left out.
        childrens.remove_if([&](GameObject* child) {
            // The checks run left to right, so Adopt is reached only for entries that passed the
            // others and is never called for a rejected one.
            return !child || child == this || serialiser.IsOpenOwner(child) || !serialiser.Adopt(child);
        });
        components.remove_if([&](Component* component) { return !component || !serialiser.Adopt(component); });
        // Objects read from a document know their parent and owner at once.
        for (GameObject* child : childrens) child->parent = this;
        for (Component* component : components) component->gameObject = this;
    }
}

void GameObject::InitReflection(Reflection::Type&) {}

// ----------------------------------------------------------------------------- hierarchy

bool GameObject::GetActiveInHierachy() const
{
    // Walks up through every ancestor until a null parent or a self-parented root; any inactive
    // one, the root included, makes the result false. Example: an active object under an inactive
    // parent gives false.
    if (!isActive) return false;
    const GameObject* current = this;
    while (current->parent && current->parent != current) {
        current = current->parent;
        if (!current->isActive) return false;
    }
    return true;
}

void GameObject::SetParent(GameObject* newParent)
{
    if (newParent) newParent->AddChildren(this);
}

void GameObject::AddToCurrentLevel()
{
    SystemEngine* engine = SystemEngine::system;
    if (engine && engine->lastLoadedLevel) engine->lastLoadedLevel->root.AddChildren(this);
}

GameObject* GameObject::FindInChildren(const std::string& childName, bool recursive)
{
    // Depth first: a recursive search finishes one child's subtree before the next child. Example:
    // with children A (holding a child named X) and a later child named X, the call returns A's
    // child.
    for (GameObject* child : Snapshot(childrens, true)) {
        if (child->name == childName) return child;
        if (recursive)
            if (GameObject* found = child->FindInChildren(childName, true)) return found;
    }
    return nullptr;
}

// The Add and Insert calls go through Reparent, which also moves an object from another parent;
// the Move calls go through Reorder, which only shifts an existing listed child.
void GameObject::AddChildren(GameObject* child) { Reparent(child, Placement::End, nullptr, 0); }

void GameObject::InsertInChildrenBefore(GameObject* reference, GameObject* child)
{
    Reparent(child, Placement::Before, reference, 0);
}

void GameObject::InsertInChildrenAt(unsigned index, GameObject* child)
{
    Reparent(child, Placement::At, nullptr, index);
}

void GameObject::InsertInChildrenAfter(GameObject* reference, GameObject* child)
{
    Reparent(child, Placement::After, reference, 0);
}

void GameObject::MoveChildTo(GameObject* child, unsigned index) { Reorder(child, Placement::At, nullptr, index); }

void GameObject::MoveChildBefore(GameObject* reference, GameObject* child)
{
    Reorder(child, Placement::Before, reference, 0);
}

void GameObject::MoveChildAfter(GameObject* reference, GameObject* child)
{
    Reorder(child, Placement::After, reference, 0);
}

namespace {

// InsertPosition compares the Placement value cast to int against these, so they must follow
// Placement's enumerator order.
enum : int { kEnd = 0, kBefore = 1, kAt = 2, kAfter = 3 };

// Where an entry goes in `list` (which does not hold it).
std::list<GameObject*>::iterator InsertPosition(std::list<GameObject*>& list, int placement, GameObject* reference,
                                                unsigned index)
{
    // Before with a null reference puts the entry first. A reference absent from the list yields
    // end, so Before and After then append. Example: At with index 5 on three entries also
    // appends.
    switch (placement) {
    case kBefore:
        if (!reference) return list.begin();
        return std::find(list.begin(), list.end(), reference);
    case kAt:
        if (index >= list.size()) return list.end();
        return std::next(list.begin(), static_cast<std::ptrdiff_t>(index));
    case kAfter: {
        auto found = std::find(list.begin(), list.end(), reference);
        return found == list.end() ? found : std::next(found);
    }
    default:
        return list.end();
    }
}

// Re-applies the world values, so that local values are recomputed against the
// current parent and the object keeps its place in the world.
void ReapplyWorld(Transform* transform)
{
    if (!transform) return;
    Vector3 scale, rotation, position;
    {
        // The world values are read together under the tree mutex, so a concurrent reparent cannot
        // change the parent chain between them; the setters run after it is released.
        std::lock_guard<std::mutex> lock(SystemEngine::mutex);
        scale = transform->GetWorldScale();
        rotation = transform->GetWorldRotation();
        position = transform->GetWorldPosition();
    }
    transform->SetWorldScale(scale);
    transform->SetWorldRotation(rotation);
    transform->SetWorldPosition(position);
}

} // namespace

void GameObject::SetLevelOfSubtree(Level* newLevel)
{
    std::vector<GameObject*> stack{this};
    while (!stack.empty()) {
        GameObject* current = stack.back();
        stack.pop_back();
        current->level = newLevel;
        for (GameObject* child : current->childrens)
            if (child != current) stack.push_back(child);
    }
}

void GameObject::Reparent(GameObject* child, Placement placement, GameObject* reference, unsigned index)
{
    if (!child || child == this) return;
    GameObject* oldParent = nullptr;
    {
        std::lock_guard<std::mutex> lock(SystemEngine::mutex);
        // A child already here stays in place: the placement is not applied, Reorder does that.
        if (child->parent == this) return;
        // An object never goes below itself: that would close a loop in the tree.
        for (GameObject* ancestor = this;; ancestor = ancestor->parent) {
            // Example: with A holding B holding C, C->AddChildren(A) walks C, B, A, finds A and
            // logs an error instead of moving it.
            if (ancestor == child) {
                Debug::LogError("GameObject: \"" + child->name + "\" cannot become a child of its own descendant \"" +
                                name + "\"");
                return;
            }
            if (!ancestor->parent || ancestor->parent == ancestor) break;
        }
        oldParent = child->parent;
        // The position is taken from this list before the child leaves its old one; since the
        // child's parent is not this object, the list does not hold it.
        auto position = InsertPosition(childrens, static_cast<int>(placement), reference, index);
        // An unlisted child (a Build copy not yet listed, or one being destroyed) is in no list,
        // and a self-parented object has no parent list, so neither is removed from one.
        if (!child->unlisted && oldParent && oldParent != child) oldParent->childrens.remove(child);
        childrens.insert(position, child);
        child->parent = this;
        child->unlisted = false;
        child->SetLevelOfSubtree(level);
    }
    // Outside the lock, world values are re-applied so the child keeps its world placement under
    // the new parent.
    if (this != oldParent) ReapplyWorld(child->transform);
}

void GameObject::Reorder(GameObject* child, Placement placement, GameObject* reference, unsigned index)
{
    if (!child || child == this || child == reference) return;
    std::lock_guard<std::mutex> lock(SystemEngine::mutex);
    // Only a listed child of this object moves; Reorder never reparents.
    if (child->parent != this || child->unlisted) return;
    auto found = std::find(childrens.begin(), childrens.end(), child);
    if (found == childrens.end()) return;
    // The child leaves first, so the position is found in the shortened list. Example: [A, B, C]
    // with MoveChildTo(A, 2) becomes [B, C], where index 2 is past the end, so A goes last: [B, C,
    // A].
    childrens.erase(found);
    childrens.insert(InsertPosition(childrens, static_cast<int>(placement), reference, index), child);
}

// ----------------------------------------------------------------------------- components

void GameObject::AddComponent(const Component& component)
{
    // The component added is a clone of the argument, which stays with the caller.
    Component* clone = Reflection::Access::Clone(component);
    // The owner is set before ComponentAwake so the hooks can reach this object.
    clone->gameObject = this;
    try {
        clone->ComponentAwake();
    } catch (const std::exception& error) {
        // A std::exception (such as the base Component's refusal) costs only the clone and an
        // error log; other exceptions are rethrown after the clone is deleted. Either way the
        // component is never listed.
        delete clone;
        const char* text = error.what();
        Debug::LogError(text && *text ? text : "Unknown exception");
        return;
    } catch (...) {
        delete clone;
        throw;
    }
    components.push_back(clone);
}

void GameObject::RemoveComponent(Component* component)
{
    if (!component) return;
    auto found = std::find(components.begin(), components.end(), component);
    // Only this object's own components (and each only once).
    if (found == components.end()) return;
    // The component leaves the list before its ComponentDestroy runs, and its memory goes through
    // Release, so it may be held.
    components.erase(found);
    component->ComponentDestroy();
    Release(component);
}

Component* GameObject::GetComponent(const std::string& typeName) const
{
    for (Component* component : components)
        if (component->GetTypeName() == typeName) return component;
    return nullptr;
}

// ----------------------------------------------------------------------------- moving

void GameObject::Translate(const Vector3& d)
{
    if (transform) transform->SetWorldPosition(transform->GetWorldPosition() + d);
}

void GameObject::Scale(const Vector3& s)
{
    if (transform) transform->SetWorldScale(transform->GetWorldScale() * s);
}

void GameObject::Rotate(float degrees, Vector3::Direction axis, bool aroundParent)
{
    if (!transform || axis < Vector3::X || axis > Vector3::Z) return;
    // The angle is negated and wrapped. Example: degrees 450 gives fmod(-450, 360) = -90; a whole
    // turn such as 720 gives 0 and returns early.
    const float angle = std::fmod(-degrees, 360.0f);
    if (angle == 0.0f) return;
    glm::vec3 unit(0.0f);
    unit[static_cast<int>(axis)] = 1.0f;
    const Matrix4 rotation(glm::rotate(glm::mat4(1.0f), angle * 0.017453292f, unit));

    Vector3 worldRotation = transform->GetWorldRotation();
    worldRotation[static_cast<unsigned>(axis)] += angle;
    transform->SetWorldRotation(worldRotation);
    // With aroundParent, the local position is turned by the matrix and placed relative to the
    // parent's world position, or the world origin without a parent transform, so the object
    // orbits that point.
    if (aroundParent) {
        const Transform* reference = transform->ParentTransform();
        const Vector3 origin = reference ? reference->GetWorldPosition() : Vector3(0.0f, 0.0f, 0.0f);
        transform->SetWorldPosition(origin + Vector3(rotation * Vector4(transform->GetLocalPosition())));
    }
    std::list<GameObject*> children;
    {
        std::lock_guard<std::mutex> lock(SystemEngine::mutex);
        children = childrens;
    }
    RotateChild(children, rotation);
}

void GameObject::RotateChild(const std::list<GameObject*>& children, const Matrix4& rotation)
{
    for (GameObject* child : children) {
        // A null entry, a self-entry or a child without a transform is skipped along with its
        // whole subtree.
        if (!child || child == this || !child->transform) continue;
        Transform* own = child->transform;
        const Transform* reference = own->ParentTransform();
        const Vector3 origin = reference ? reference->GetWorldPosition() : Vector3(0.0f, 0.0f, 0.0f);
        // Each descendant is orbited about its own parent's world position by the same matrix, top
        // down.
        own->SetWorldPosition(origin + Vector3(rotation * Vector4(own->GetLocalPosition())));
        std::list<GameObject*> grandChildren;
        {
            std::lock_guard<std::mutex> lock(SystemEngine::mutex);
            grandChildren = child->childrens;
        }
        child->RotateChild(grandChildren, rotation);
    }
}

// ----------------------------------------------------------------------------- name index

void GameObject::Register()
{
    SystemEngine* engine = SystemEngine::system;
    if (!engine) return;
    std::lock_guard<std::recursive_mutex> lock(engine->objectsMutex);
    // Registering twice is a no-op; objects whose names hash alike share one list in registration
    // order.
    if (registered) return;
    engine->objectsByName[SystemEngine::Hash(name)].push_back(this);
    registered = true;
}

void GameObject::Unregister()
{
    SystemEngine* engine = SystemEngine::system;
    if (!engine) return;
    std::lock_guard<std::recursive_mutex> lock(engine->objectsMutex);
    if (!registered) return;
    // The flag is cleared first; a bucket left empty is erased.
    registered = false;
    auto found = engine->objectsByName.find(SystemEngine::Hash(name));
    if (found == engine->objectsByName.end()) return;
    found->second.remove(this);
    if (found->second.empty()) engine->objectsByName.erase(found);
}

GameObject* GameObject::Find(const std::string& objectName)
{
    SystemEngine* engine = SystemEngine::system;
    if (!engine) return nullptr;
    std::lock_guard<std::recursive_mutex> lock(engine->objectsMutex);
    auto found = engine->objectsByName.find(SystemEngine::Hash(objectName));
    // The lookup compares hashes, not names, and returns the earliest registered object in the
    // bucket.
    if (found == engine->objectsByName.end() || found->second.empty()) return nullptr;
    return found->second.front();
}

std::list<GameObject*> GameObject::FindAll(const std::string& objectName)
{
    SystemEngine* engine = SystemEngine::system;
    if (!engine) return {};
    std::lock_guard<std::recursive_mutex> lock(engine->objectsMutex);
    auto found = engine->objectsByName.find(SystemEngine::Hash(objectName));
    if (found == engine->objectsByName.end()) return {};
    return found->second;
}

// ----------------------------------------------------------------------------- creation

GameObject* GameObject::InstantiateEmpty(const std::string& objectName)
{
    SystemEngine* engine = SystemEngine::system;
    Level* target = engine ? engine->lastLoadedLevel : nullptr;
    if (!target) {
        Debug::LogError("GameObject::InstantiateEmpty: no level is loaded");
        return nullptr;
    }
    GameObject* object = new GameObject();
    object->name = objectName;
    Transform* own = new Transform();
    own->gameObject = object;
    object->transform = own;
    object->components.push_back(own);
    {
        std::lock_guard<std::mutex> lock(SystemEngine::mutex);
        object->parent = &target->root;
        object->level = target;
        target->root.childrens.push_back(object);
    }
    if (AwakeState()) object->Register();
    return object;
}

GameObject* GameObject::Instantiate(GameObject* source)
{
    // Example: a source named Door gives Door (Clone); a null source gives null.
    return source ? Instantiate(source, source->name + " (Clone)") : nullptr;
}

GameObject* GameObject::Instantiate(GameObject* source, const std::string& objectName)
{
    if (!source) return nullptr;
    SystemEngine* engine = SystemEngine::system;
    Level* target = engine ? engine->lastLoadedLevel : nullptr;
    if (!target) {
        Debug::LogError("GameObject::Instantiate: no level is loaded");
        return nullptr;
    }
    GameObject* object = Build(source, objectName, target);
    // A copy of a nested object carries local values relative to the source's parent;
    // they are recomputed against the level's root, where the copy goes.
    ReapplyWorld(object->transform);
    std::lock_guard<std::mutex> lock(SystemEngine::mutex);
    // Listed under the root only if the copy is still unlisted there; if a hook moved it during
    // Build, it stays where it was moved.
    if (object->unlisted && object->parent == &target->root) {
        target->root.childrens.push_back(object);
        object->unlisted = false;
    }
    return object;
}

// The copy is complete (components awakened, children attached) before it is put into
// the level's top-level list, so the main thread never walks a half-built object that
// a task is still creating. Until then it is "unlisted": its parent is the level root,
// but the root's child list does not hold it yet.
GameObject* GameObject::Build(GameObject* source, const std::string& objectName, Level* target)
{
    GameObject* object = new GameObject();
    object->name = objectName;
    object->tag = source->tag;
    object->isActive = source->isActive;
    object->parent = &target->root;
    object->level = target;
    object->unlisted = true;
    try {
        // Registered before its components awaken, so their hooks can find it by name.
        if (AwakeState()) object->Register();
        // Each source component is cloned and awakened through AddComponent; one whose awakening
        // throws a std::exception is logged and left out while the build goes on.
        for (Component* component : Snapshot(source->components, false)) object->AddComponent(*component);
        for (GameObject* child : Snapshot(source->childrens, true)) {
            if (child == source) continue;
            GameObject* copy = Build(child, child->name, target);
            bool attached = false;
            {
                std::lock_guard<std::mutex> lock(SystemEngine::mutex);
                // The copy is attached here only if its own hooks left it unlisted under the root;
                // otherwise AddChildren moves it from wherever it went.
                if (copy->unlisted && copy->parent == &target->root) {
                    object->childrens.push_back(copy);
                    copy->parent = object;
                    copy->level = object->level;
                    copy->unlisted = false;
                    attached = true;
                }
            }
            if (attached) ReapplyWorld(copy->transform);
            else object->AddChildren(copy);
        }
    } catch (...) {
        // A failed build destroys the partial copy with its hooks (components already awakened,
        // children already attached) before the exception continues.
        DestroyNow(object);
        throw;
    }
    return object;
}

// ----------------------------------------------------------------------------- awakening

void GameObject::OnAwake()
{
    SystemEngine* engine = SystemEngine::system;
    level = engine ? engine->lastLoadedLevel : nullptr;
    if (AwakeState()) Register();
    // Children awaken before this object's components, each child first taking this object as its
    // parent, so a component hook sees an awakened subtree.
    for (GameObject* child : Snapshot(childrens, true)) {
        if (child == this) continue;
        child->parent = this;
        child->OnAwake();
    }
    for (Component* component : Snapshot(components, false)) {
        component->gameObject = this;
        component->OnAwake();
    }
}

// ----------------------------------------------------------------------------- destruction

void GameObject::Destroy(GameObject* object)
{
    if (!object) return;
    SystemEngine* engine = SystemEngine::system;
    // Destroy only queues: without an engine or while stopped it does nothing, and a dead pointer
    // or one already queued is ignored, so repeated calls queue once.
    if (!engine || SystemEngine::gameState == Stopped) return;
    std::lock_guard<std::recursive_mutex> lock(engine->objectsMutex);
    if (!IsAlive(object) || object->queuedForDestroy) return;
    {
        // A level's root goes only with its level.
        std::lock_guard<std::mutex> tree(SystemEngine::mutex);
        if (object->parent == object) return;
    }
    object->queuedForDestroy = true;
    engine->destroyQueue.push_back(object);
}

void GameObject::OnDestroy()
{
    Unregister();
    // Each component leaves the list before its ComponentDestroy, so a hook that
    // removes components cannot reach it twice.
    while (!components.empty()) {
        Component* component = components.back();
        components.pop_back();
        // If a hook throws, the remaining components and children stay with the object; DestroyNow
        // then releases it and its destructor deletes them without hooks.
        try {
            component->ComponentDestroy();
        } catch (...) {
            Release(component); // a hook that throws still lets its component go
            throw;
        }
        Release(component);
    }
    for (;;) {
        GameObject* child = nullptr;
        {
            std::lock_guard<std::mutex> lock(SystemEngine::mutex);
            if (childrens.empty()) break;
            child = childrens.back();
            childrens.pop_back();
            // Marked unlisted so DestroyNow does not look for it again in this list, which no
            // longer holds it.
            child->unlisted = true;
        }
        if (child != this) DestroyNow(child);
    }
}

void GameObject::DestroyNow(GameObject* object)
{
    try {
        // On success or failure the object is detached from its parent's list if still listed,
        // then released; a failure is rethrown after that.
        object->OnDestroy();
    } catch (...) {
        // A hook that throws ends the destruction, not the object: it leaves its list
        // and is released with what it still holds.
        {
            std::lock_guard<std::mutex> lock(SystemEngine::mutex);
            if (!object->unlisted && object->parent && object->parent != object)
                object->parent->childrens.remove(object);
            object->unlisted = true;
        }
        Release(object);
        throw;
    }
    {
        // Hooks may have moved the object since; it leaves whichever list holds it.
        std::lock_guard<std::mutex> lock(SystemEngine::mutex);
        if (!object->unlisted && object->parent && object->parent != object) object->parent->childrens.remove(object);
        object->unlisted = true;
    }
    Release(object);
}

void GameObject::DestroyQueued()
{
    SystemEngine* engine = SystemEngine::system;
    if (!engine) return;
    {
        std::lock_guard<std::recursive_mutex> lock(engine->objectsMutex);
        // Swapping hands the batch over in one step, leaving an empty queue for Destroy calls made
        // during the pass.
        if (engine->destroyQueue.empty()) return;
        destroyBatch.clear();
        destroyBatch.swap(engine->destroyQueue);
    }
    // Last queued first. Objects queued by destruction hooks wait for the next frame;
    // entries cleared meanwhile (destroyed with a queued ancestor) are skipped.
    for (std::size_t i = destroyBatch.size(); i-- > 0;) {
        GameObject* object = nullptr;
        {
            std::lock_guard<std::recursive_mutex> lock(engine->objectsMutex);
            // The index is re-checked against the batch under the lock before the entry is read;
            // DestroyNow itself runs without the lock.
            if (i >= destroyBatch.size()) continue;
            object = destroyBatch[i];
        }
        if (object) DestroyNow(object);
    }
    std::lock_guard<std::recursive_mutex> lock(engine->objectsMutex);
    destroyBatch.clear();
}

// ----------------------------------------------------------------------------- held releases

void GameObject::HoldReleases()
{
    std::lock_guard<std::mutex> lock(heldMutex);
    holding = true;
}

void GameObject::ReleaseHeld()
{
    std::vector<HeldRelease> releases;
    {
        std::lock_guard<std::mutex> lock(heldMutex);
        holding = false;
        // The held list is taken under heldMutex and deleted outside it, in the order Release
        // recorded.
        releases.swap(held);
    }
    for (const HeldRelease& release : releases) {
        delete release.component;
        delete release.object;
    }
}

void GameObject::Release(Component* component)
{
    {
        std::lock_guard<std::mutex> lock(heldMutex);
        if (holding) {
            held.push_back({component, nullptr});
            return;
        }
    }
    delete component;
}

void GameObject::Release(GameObject* object)
{
    {
        std::lock_guard<std::mutex> lock(heldMutex);
        if (holding) {
            // While holding, the object is only recorded, so it and everything its destructor
            // would delete stay in memory until ReleaseHeld.
            held.push_back({nullptr, object});
            return;
        }
    }
    delete object;
}
