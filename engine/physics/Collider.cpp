/*
 * Keeps colliders registered and linked, detects overlapping sprite boxes and delivers collision
 * events to behaviours. A collider joins its object's list on awake and, while the game is running
 * or loading, the physics registry; Unlink reverses both and strips the collider from its
 * partners' lists. DetectSprites runs a separating-axis test, appends a contact and updates
 * touching and touchedThisStep, then Deliver calls both objects' behaviours. Callbacks may destroy
 * colliders, so the step-safety helpers null watched pointers and clean the contact set and
 * half-separated pairs whenever a collider goes.
 */
#include "physics/Collider.h"

#include "core/Debug.h"
#include "core/SystemEngine.h"
#include "graphics/Asset.h"
#include "graphics/Camera.h"
#include "graphics/GraphicEngine.h"
#include "physics/ContactSet.h"
#include "physics/PhysicsInternal.h"
#include "physics/Rigidbody.h"
#include "reflection/Serialiser.h"
#include "scene/Behaviour.h"
#include "scene/GameObject.h"
#include "scene/Transform.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "GLInternal.h"
#include <glm/gtc/matrix_transform.hpp>

LUMORA_OBJECT_IMPL(Collider)
LUMORA_OBJECT_IMPL(SpriteCollider)

// ============================================================================= step safety

namespace PhysicsInternal {

namespace {
// A borrowed array of collider pointers and its length; ColliderGone writes null into any entry
// equal to a collider that is going.
struct Slots {
    Collider** data;
    std::size_t count;
};
// One watched array per live WatchedColliders; function-local statics create each registry on its
// first use.
std::vector<Slots>& Watched()
{
    static std::vector<Slots> watched;
    return watched;
}
// The contact set of the step in progress, or null when none has been set through
// SetSteppingContacts.
ContactSet*& SteppingContacts()
{
    static ContactSet* contacts = nullptr;
    return contacts;
}
// Noted pairs in which the first collider's lists are to lose the second if the second goes.
std::vector<std::pair<Collider*, Collider*>>& HalfSeparated()
{
    static std::vector<std::pair<Collider*, Collider*>> pairs;
    return pairs;
}
void EraseFrom(std::vector<Collider*>& list, const Collider* collider)
{
    list.erase(std::remove(list.begin(), list.end(), collider), list.end());
}
// Incremented once for each behaviour callback that Deliver makes, and read through CallbackCount.
unsigned long long callbackCount = 0;
// Bumped on every registration and every unlink, so a reader holding an older value can tell that
// the registry changed.
unsigned long long registryVersion = 0;
} // namespace

unsigned long long CallbackCount() { return callbackCount; }

void RegistryChanged() { ++registryVersion; }
unsigned long long RegistryVersion() { return registryVersion; }

void NoteHalfSeparated(Collider* holder, Collider* listed) { HalfSeparated().emplace_back(holder, listed); }

void ClearHalfSeparated() { HalfSeparated().clear(); }

void ForgetHalfSeparated(Collider* collider)
{
    for (auto& entry : HalfSeparated()) {
        if (entry.first == collider) {
            // The holder is going: the entry stays but is disabled by nulling its holder, so later
            // scans skip it.
            entry.first = nullptr;
        } else if (entry.first && entry.second == collider) {
            // The listed side is going: the holder's lists lose it here, because Unlink walks only
            // the going collider's own touching list.
            EraseFrom(entry.first->touching, collider);
            EraseFrom(entry.first->touchedThisStep, collider);
        }
    }
}

// The entry index is the registry's size at construction, so nested watchers stack and each one
// keeps its own slot.
WatchedColliders::WatchedColliders(Collider** slots, std::size_t count) : entry(Watched().size())
{
    Watched().push_back({slots, count});
}

WatchedColliders::~WatchedColliders()
{
    std::vector<Slots>& watched = Watched();
    // The slot is emptied and only the run of empty slots at the end is popped, so a watcher
    // created later but still alive keeps a valid index.
    if (entry < watched.size()) watched[entry] = {nullptr, 0};
    while (!watched.empty() && !watched.back().data) watched.pop_back();
}

void WatchedColliders::Reset(Collider** slots, std::size_t count)
{
    std::vector<Slots>& watched = Watched();
    // Points this watcher's entry at another array; an index past the end is ignored.
    if (entry < watched.size()) watched[entry] = {slots, count};
}

void SetSteppingContacts(ContactSet* contacts) { SteppingContacts() = contacts; }

void ColliderGone(Collider* collider)
{
    // Every watched array is scanned, so a collider that appears in several of them is nulled in
    // all of them.
    for (Slots& slots : Watched())
        for (std::size_t i = 0; i < slots.count; ++i)
            if (slots.data[i] == collider) slots.data[i] = nullptr;
    // The contact set of the step in progress is also told to forget the collider.
    if (ContactSet* contacts = SteppingContacts()) contacts->Forget(collider);
}

namespace {

bool HasEnabledBody(const GameObject* object, bool dynamicOnly)
{
    const Rigidbody* body = object ? object->rigidbody : nullptr;
    if (!body || !body->isEnabled) return false;
    // dynamicOnly asks for a dynamic body; otherwise any body that is not static qualifies.
    return dynamicOnly ? body->IsDynamic() : !body->IsStatic();
}

bool IsRecorded(const GameObject* object, const Behaviour* behaviour)
{
    // Behaviours removed by an earlier callback are no longer in the object's list and are
    // skipped.
    return std::find(object->behaviours.begin(), object->behaviours.end(), behaviour) != object->behaviours.end();
}

void Call(Event event, bool ghost, Behaviour& behaviour, Collider& other, const Vector3& normal)
{
    // Ghost pairs get collider-only calls for all three events; solid exits also get only the
    // collider, and solid enter and persist get a Collision that carries the normal.
    if (ghost) {
        switch (event) {
        case Event::Enter:
            BehaviourEvents::GhostCollisionEnter(behaviour, other);
            return;
        case Event::Persist:
            BehaviourEvents::GhostCollisionPersist(behaviour, other);
            return;
        case Event::Exit:
            BehaviourEvents::GhostCollisionExit(behaviour, other);
            return;
        }
        return;
    }
    if (event == Event::Exit) {
        BehaviourEvents::CollisionExit(behaviour, other);
        return;
    }
    Collision collision;
    collision.collider = &other;
    collision.normal = normal;
    if (event == Event::Enter) BehaviourEvents::CollisionEnter(behaviour, collision);
    else BehaviourEvents::CollisionPersist(behaviour, collision);
}

} // namespace

void Deliver(Event event, Collider* target, Collider* mover, const Vector3& normal)
{
    GameObject* targetObject = target->GetGameObject();
    GameObject* moverObject = mover->GetGameObject();
    // A collider without an object produces no events.
    if (!targetObject || !moverObject) return;
    // Nothing is called when neither object has behaviours.
    if (targetObject->behaviours.empty() && moverObject->behaviours.empty()) return;
    const bool ghost = target->isGhost || mover->isGhost;
    // Solid pairs need at least one enabled dynamic body; ghost pairs need at least one enabled
    // body that is not static.
    if (!HasEnabledBody(targetObject, !ghost) && !HasEnabledBody(moverObject, !ghost)) return;

    // Both lists are gathered before the first call.
    const std::vector<Behaviour*> targetSide(targetObject->behaviours.begin(), targetObject->behaviours.end());
    const std::vector<Behaviour*> moverSide(moverObject->behaviours.begin(), moverObject->behaviours.end());
    Collider* pair[2] = {target, mover};
    // While the pair is watched, a collider destroyed by a callback turns its entry in pair to
    // null.
    WatchedColliders watch(pair, 2);
    // Each side hears about the other collider; the target's behaviours get the normal and the
    // mover's get its reverse, so (1, 0, 0) becomes (-1, 0, 0).
    const Vector3 reversed = -normal;
    for (int side = 0; side < 2; ++side) {
        GameObject* object = side == 0 ? targetObject : moverObject;
        for (Behaviour* behaviour : side == 0 ? targetSide : moverSide) {
            // A callback may have removed either collider (or its object).
            if (!pair[0] || !pair[1]) return;
            if (!IsRecorded(object, behaviour) || !behaviour->isEnabled) continue;
            // The count rises just before the call, so it includes calls that go on to destroy
            // colliders.
            ++callbackCount;
            Call(event, ghost, *behaviour, side == 0 ? *pair[1] : *pair[0], side == 0 ? normal : reversed);
        }
    }
}

} // namespace PhysicsInternal

// ============================================================================= geometry helpers

namespace {

const Vector3 kZero(0.0f, 0.0f, 0.0f);

bool RegistrationState()
{
    GameState state = SystemEngine::gameState;
    // Colliders join the physics registry only when an engine exists and the state is Running or
    // Loading.
    return SystemEngine::system && (state == Running || state == Loading);
}

const Transform* TransformOf(const Collider& collider)
{
    const GameObject* object = collider.GetGameObject();
    return object ? object->transform : nullptr;
}

Vector3 WorldPosition(const Collider& collider)
{
    const Transform* transform = TransformOf(collider);
    return transform ? transform->GetWorldPosition() : kZero;
}

Vector3 WorldScale(const Collider& collider)
{
    const Transform* transform = TransformOf(collider);
    // Unit scale when there is no transform.
    return transform ? transform->GetWorldScale() : Vector3(1.0f, 1.0f, 1.0f);
}

bool IsRotated(const Collider& collider)
{
    const Transform* transform = TransformOf(collider);
    if (!transform) return false;
    const Vector3& r = transform->GetWorldRotation();
    // Any non-zero rotation counts as rotated; the squared length is compared, so no square root
    // is taken.
    return r.x * r.x + r.y * r.y + r.z * r.z != 0.0f;
}

// The object's world axes (scale and rotation included).
Vector3 AxisX(const Collider& collider)
{
    const Transform* transform = TransformOf(collider);
    return transform ? transform->GetAxisX() : Vector3(1.0f, 0.0f, 0.0f);
}

Vector3 AxisY(const Collider& collider)
{
    const Transform* transform = TransformOf(collider);
    return transform ? transform->GetAxisY() : Vector3(0.0f, 1.0f, 0.0f);
}

// Centre used by the narrow phase: a body that is not Static (enabled or not) gives
// its simulated position, anything else the transform's.
Vector3 NarrowCentre(const Collider& collider)
{
    const GameObject* object = collider.GetGameObject();
    const Rigidbody* body = object ? object->rigidbody : nullptr;
    const Vector3 reference = body && !body->IsStatic() ? body->position : WorldPosition(collider);
    // The offset is in the object's frame and scaled by the world scale: scale (2, 2, 1) and
    // offset (0.5, 0, 0) put the centre 1 unit right of the reference.
    return reference + WorldScale(collider) * collider.offset;
}

// Any body that reports IsDynamic counts, whether enabled or not.
bool CountsAsDynamic(const GameObject* object) { return object && object->rigidbody && object->rigidbody->IsDynamic(); }

bool Contains(const std::vector<Collider*>& list, const Collider* collider)
{
    return std::find(list.begin(), list.end(), collider) != list.end();
}

void Erase(std::vector<Collider*>& list, const Collider* collider)
{
    list.erase(std::remove(list.begin(), list.end(), collider), list.end());
}

} // namespace

// ============================================================================= Collider

Collider::Collider() = default;

// A copy carries the lists it was copied with but is not registered until it is
// awakened itself.
Collider::Collider(const Collider& other)
    : Component(other), mesh(other.mesh), touching(other.touching), touchedThisStep(other.touchedThisStep),
      isGhost(other.isGhost), layer(other.layer), offset(other.offset)
{
}

Collider::~Collider()
{
    // Destroyed without its ComponentDestroy (with an object deleted outright): the
    // registry and the others' lists must not keep it.
    if (registered) Unlink();
}

void Collider::Serialise(Serialisation::Serialiser& serialiser)
{
    Component::Serialise(serialiser);
    serialiser.Element("IsGhost", isGhost);
    serialiser.Element("Layer", layer);
    serialiser.Element("Offset", offset);
}

void Collider::InitReflection(Reflection::Type& type)
{
    type.AddMember<bool>("Is Ghost", LUMORA_OFFSET(Collider, isGhost));
    type.AddMember<unsigned int>("Layer", LUMORA_OFFSET(Collider, layer));
    type.AddMember<Vector3>("Offset", LUMORA_OFFSET(Collider, offset));
}

void Collider::ComponentAwake()
{
    // The subtype's hook runs before the lists are cleared and before the collider registers.
    ColliderAwake();
    // A collider starts touching nothing, whatever the component it was copied from
    // touched (those colliders do not list the copy).
    touching.clear();
    touchedThisStep.clear();
    // The object's list is joined in every state, so gameObject must be set before awake.
    gameObject->colliders.push_back(this);
    // registered records whether the collider is in the physics list, so Unlink and the destructor
    // remove it only when it is there.
    registered = false;
    if (!RegistrationState()) return;
    SystemEngine::system->physics.colliders.push_back(this);
    PhysicsInternal::RegistryChanged();
    registered = true;
}

void Collider::ComponentDestroy()
{
    // Unlink runs before the collider leaves the object's list; it sets registered to false, so
    // the destructor later does no second unlink.
    Unlink();
    if (gameObject) gameObject->colliders.remove(this);
}

void Collider::Unlink()
{
    // Each partner loses this collider from both of its lists; null entries and this collider
    // itself are skipped.
    for (Collider* other : touching) {
        if (!other || other == this) continue;
        Erase(other->touching, this);
        Erase(other->touchedThisStep, this);
    }
    touching.clear();
    touchedThisStep.clear();
    PhysicsInternal::ForgetHalfSeparated(this);
    // The registry is left only if it was joined, but the version is bumped either way.
    if (registered && SystemEngine::system) SystemEngine::system->physics.colliders.remove(this);
    PhysicsInternal::RegistryChanged();
    registered = false;
    // Run last, so watched arrays and the stepping contacts forget the collider even when it was
    // never registered.
    PhysicsInternal::ColliderGone(this);
}

void Collider::ColliderAwake() {}

// The base collider has no shape: a subtype that does not override these methods throws when it is
// drawn, measured or tested.
void Collider::DebugDraw(Camera*) const { throw std::runtime_error("Error"); }

Vector3 Collider::GetBoundingBoxSize() const { throw std::runtime_error("Error"); }

bool Collider::DetectCollision(SpriteCollider*, ContactSet*) { throw std::runtime_error("Error"); }

bool Collider::DetectCollision(Collider*, ContactSet*) { throw std::runtime_error("Error"); }

std::string Collider::GetLayerName()
{
    if (!SystemEngine::system) return std::string();
    return SystemEngine::system->physics.layerNames[layer];
}

void Collider::SetLayerName(std::string name)
{
    if (!SystemEngine::system) return;
    const PhysicEngine& physics = SystemEngine::system->physics;
    // Every layer below layerCount is checked; with duplicate names the highest index wins, and an
    // unknown name leaves layer as it was.
    for (unsigned int i = 0; i < physics.layerCount; ++i) {
        auto found = physics.layerNames.find(i);
        if (found != physics.layerNames.end() && found->second == name) layer = i;
    }
}

float Collider::DetermineRestitution(GameObject* a, GameObject* b)
{
    // Only bodies that count as dynamic contribute; when neither does, the pair gets 0.
    const bool countsA = CountsAsDynamic(a), countsB = CountsAsDynamic(b);
    // The smaller restitution wins: 0.2 and 0.6 give 0.2.
    if (countsA && countsB) return std::min(a->rigidbody->restitution, b->rigidbody->restitution);
    if (countsA) return a->rigidbody->restitution;
    if (countsB) return b->rigidbody->restitution;
    return 0.0f;
}

float Collider::DetermineFriction(GameObject* a, GameObject* b)
{
    const bool countsA = CountsAsDynamic(a), countsB = CountsAsDynamic(b);
    // The geometric mean of the two frictions: 0.25 and 1 give 0.5.
    if (countsA && countsB) return std::sqrt(a->rigidbody->friction * b->rigidbody->friction);
    if (countsA) return a->rigidbody->friction;
    if (countsB) return b->rigidbody->friction;
    return 0.0f;
}

bool Collider::BoundingBoxCheck(Collider* other)
{
    if (!other) return false;
    // Colliders more than 0.005 apart in depth fail this check, whatever their extents.
    if (std::fabs(WorldPosition(*this).z - WorldPosition(*other).z) > 0.005f) return false;
    auto centre = [](const Collider& collider) {
        const GameObject* object = collider.GetGameObject();
        const Rigidbody* body = object ? object->rigidbody : nullptr;
        // Dynamic bodies use their simulated position; the offset is added as stored, without
        // scale.
        const Vector3 position = body && body->IsDynamic() ? body->position : WorldPosition(collider);
        return position + collider.offset;
    };
    const Vector3 a = centre(*this), b = centre(*other);
    const Vector3 sizeA = GetBoundingBoxSize(), sizeB = other->GetBoundingBoxSize();
    // Intervals overlap, edges included, when the centres are no further apart than half the
    // summed sizes: widths 2 and 1 overlap up to 1.5 apart.
    return std::fabs(a.x - b.x) <= (sizeA.x + sizeB.x) * 0.5f && std::fabs(a.y - b.y) <= (sizeA.y + sizeB.y) * 0.5f;
}

// ============================================================================= SpriteCollider

SpriteCollider::SpriteCollider()
{
    SystemEngine* engine = SystemEngine::system;
    // The engine's first mesh when it has one, otherwise a new quad.
    if (engine && !engine->graphics.meshes.empty()) mesh = engine->graphics.meshes[0];
    else mesh = QuadMesh();
}

void SpriteCollider::Serialise(Serialisation::Serialiser& serialiser)
{
    Collider::Serialise(serialiser);
    serialiser.Element("Size", size);
}

void SpriteCollider::InitReflection(Reflection::Type& type)
{
    type.AddMember<Vector2>("Size", LUMORA_OFFSET(SpriteCollider, size));
}

void SpriteCollider::ColliderAwake() {}

namespace {

// The uniforms DebugDraw sets in the sprite program, saved first and put back after
// the draw, so the program holds what the graphic engine last set in it.
struct SavedUniforms {
    // Nine uniforms, listed in the order that Restore's setters follow.
    static constexpr int kCount = 9;
    const char* names[kCount] = {"projection", "view",   "model",      "vertexScale", "setColor",
                                 "setTexture", "isFlip", "texturePos", "batched"};
    int locations[kCount] = {};
    float floats[kCount][16] = {};
    int ints[kCount][4] = {};

    // Each uniform is read both as floats and as integers, because Restore needs whichever form
    // its setter takes; a 4x4 matrix fills all 16 floats. Uniforms the program lacks have location
    // -1 and are skipped.
    void Save(unsigned int program)
    {
        for (int i = 0; i < kCount; ++i) {
            locations[i] = glGetUniformLocation(program, names[i]);
            if (locations[i] < 0) continue;
            glGetUniformfv(program, locations[i], floats[i]);
            glGetUniformiv(program, locations[i], ints[i]);
        }
    }
    void Restore()
    {
        // Each index is written back with the setter that matches its uniform's type.
        if (locations[0] >= 0) glUniformMatrix4fv(locations[0], 1, GL_FALSE, floats[0]);
        if (locations[1] >= 0) glUniformMatrix4fv(locations[1], 1, GL_FALSE, floats[1]);
        if (locations[2] >= 0) glUniformMatrix4fv(locations[2], 1, GL_FALSE, floats[2]);
        if (locations[3] >= 0) glUniform3fv(locations[3], 1, floats[3]);
        if (locations[4] >= 0) glUniform4iv(locations[4], 1, ints[4]);
        if (locations[5] >= 0) glUniform1i(locations[5], ints[5][0]);
        if (locations[6] >= 0) glUniform2iv(locations[6], 1, ints[6]);
        if (locations[7] >= 0) glUniform2fv(locations[7], 1, floats[7]);
        if (locations[8] >= 0) glUniform1i(locations[8], ints[8][0]);
    }
};

} // namespace

void SpriteCollider::DebugDraw(Camera* camera) const
{
    SystemEngine* engine = SystemEngine::system;
    // With no engine, no graphics context or no first program, nothing is drawn.
    if (!engine || !engine->graphics.HasContext() || engine->graphics.shaders.empty() || !engine->graphics.shaders[0])
        return;
    GraphicEngine& graphics = engine->graphics;
    const unsigned int program = graphics.shaders[0]->GetShaderID();
    const std::size_t count = mesh.VertexCount();
    // A zero program, an empty mesh or an unallocated buffer also ends the call before any GL
    // state is changed.
    if (program == 0 || count == 0 || mesh.buffers[0] == 0 || mesh.buffers[1] == 0) return;
    // Sprites gathered before this draw go first.
    graphics.FlushBatch();

    GLint previousProgram = 0, previousArray = 0, previousBuffer = 0, previousTexture = 0, previousUnit = 0;
    GLfloat previousWidth = 1.0f;
    // The bindings that the outline changes are read here and put back at the end.
    glGetIntegerv(GL_CURRENT_PROGRAM, &previousProgram);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previousArray);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previousBuffer);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &previousUnit);
    glActiveTexture(GL_TEXTURE0);
    // Unit 0 is made active before its binding is read, because the outline binds its texture
    // there.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
    glGetFloatv(GL_LINE_WIDTH, &previousWidth);

    glUseProgram(program);
    SavedUniforms saved;
    // The uniforms are saved while the debug program is bound, before the outline overwrites the
    // same ones.
    saved.Save(program);
    // A vertex array of its own: the engine's arrays keep their attribute set-up.
    GLuint array = 0;
    glGenVertexArrays(1, &array);
    glBindVertexArray(array);

    // The outline's lists go into the shared quad buffers (every draw uploads its
    // own lists before drawing); the buffers hold the quad, as many vertices.
    const GLsizeiptr positionBytes = static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(float));
    const GLsizeiptr uvBytes = static_cast<GLsizeiptr>(mesh.uvs.size() * sizeof(float));
    GLint positionCapacity = 0, uvCapacity = 0;
    glBindBuffer(mesh.target, mesh.buffers[1]);
    glGetBufferParameteriv(mesh.target, GL_BUFFER_SIZE, &uvCapacity);
    glBindBuffer(mesh.target, mesh.buffers[0]);
    glGetBufferParameteriv(mesh.target, GL_BUFFER_SIZE, &positionCapacity);
    // If the mesh lists outgrow the allocated buffers, nothing is uploaded or drawn, but the state
    // is still restored below.
    if (positionBytes <= positionCapacity && uvBytes <= uvCapacity) {
        glBufferSubData(mesh.target, 0, positionBytes, mesh.vertices.data());
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
        glBindBuffer(mesh.target, mesh.buffers[1]);
        glBufferSubData(mesh.target, 0, uvBytes, mesh.uvs.data());
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 0, nullptr);

        const glm::mat4 projection = camera ? static_cast<glm::mat4>(camera->projection) : glm::mat4(1.0f);
        const glm::mat4 view = camera ? static_cast<glm::mat4>(camera->view) : glm::mat4(1.0f);
        const Transform* transform = TransformOf(*this);
        glm::mat4 model = transform ? static_cast<glm::mat4>(transform->GetModelMatrix()) : glm::mat4(1.0f);
        // The offset is applied in the object's own frame.
        model = glm::translate(model, glm::vec3(offset.x, offset.y, offset.z));
        auto location = [program](const char* name) { return glGetUniformLocation(program, name); };
        glUniformMatrix4fv(location("projection"), 1, GL_FALSE, &projection[0][0]);
        glUniformMatrix4fv(location("view"), 1, GL_FALSE, &view[0][0]);
        glUniformMatrix4fv(location("model"), 1, GL_FALSE, &model[0][0]);
        // Ghost colliders are outlined in blue and solid ones in green, both fully opaque.
        glUniform4i(location("setColor"), 0, isGhost ? 0 : 255, isGhost ? 255 : 0, 255);
        glUniform1i(location("setTexture"), 0);
        // The quad is scaled to the collider's size; the model matrix then applies the transform
        // and the offset.
        glUniform3f(location("vertexScale"), size.x, size.y, 0.0f);
        glUniform2i(location("isFlip"), 0, 0);
        glUniform2f(location("texturePos"), 0.0f, 0.0f);
        glUniform1i(location("batched"), 0);
        const Sprite* white = graphics.textures.empty() ? nullptr : graphics.textures[0];
        // Bound on unit 0 to match setTexture 0; with no textures, 0 is bound.
        glBindTexture(GL_TEXTURE_2D, white ? white->GetTextureID() : 0);
        glLineWidth(2.0f);
        // Drawn as a closed line through the quad's vertices, 2 pixels wide.
        glDrawArrays(GL_LINE_LOOP, 0, static_cast<GLsizei>(count));
    }

    // The previous vertex array is bound before this one is deleted.
    glBindVertexArray(static_cast<GLuint>(previousArray));
    glDeleteVertexArrays(1, &array);
    // The uniforms are put back while the debug program is still current, because glUniform writes
    // to the current program; only then is the previous program restored.
    saved.Restore();
    glUseProgram(static_cast<GLuint>(previousProgram));
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(previousBuffer));
    // The texture is restored on unit 0, where it was read, before the previous active unit comes
    // back.
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previousTexture));
    glActiveTexture(static_cast<GLenum>(previousUnit));
    glLineWidth(previousWidth);
}

Vector3 SpriteCollider::GetBoundingBoxSize() const
{
    const Transform* transform = TransformOf(*this);
    const Vector3 x = transform ? transform->GetAxisX() : Vector3(1.0f, 0.0f, 0.0f);
    const Vector3 y = transform ? transform->GetAxisY() : Vector3(0.0f, 1.0f, 0.0f);
    const Vector3& r = transform ? transform->GetWorldRotation() : kZero;
    // Unrotated, the box is the size scaled along the world axes.
    if (r.x * r.x + r.y * r.y + r.z * r.z == 0.0f)
        return Vector3(std::fabs(x.x * size.x), std::fabs(y.y * size.y), 0.0f);
    const float a = x.x * size.x, b = y.x * size.y, c = x.y * size.x, d = y.y * size.y;
    // Rotated, each extent is |u| + |w| of the scaled axes: a quarter turn with size (2, 1) gives
    // axes (0, 1) and (-1, 0), so a = 0, b = -1, c = 2, d = 0 and the result is (1, 2, 0).
    return Vector3(std::max(std::fabs(a - b), std::fabs(a + b)), std::max(std::fabs(c - d), std::fabs(c + d)), 0.0f);
}

bool SpriteCollider::DetectCollision(Collider* target, ContactSet* contacts)
{
    // Double dispatch: the target's SpriteCollider overload runs with this collider as the mover.
    return target->DetectCollision(this, contacts);
}

namespace {

// The half-extent vectors of a sprite collider: its object's world axes scaled by
// half its size.
struct HalfExtents {
    Vector3 x, y;
};

HalfExtents HalfExtentsOf(const SpriteCollider& collider)
{
    // The axes carry the world scale: size 2 on an object scaled by 3 gives a half extent of 3.
    return {AxisX(collider) * collider.size.x * 0.5f, AxisY(collider) * collider.size.y * 0.5f};
}

// The projection test of one axis for a target with half extents t and a mover with
// half extents o, d the centre difference (target - mover).
void ProjectAxis(const HalfExtents& t, const HalfExtents& o, const Vector3& axis, const Vector3& d, Vector3& signedAxis,
                 float& overlap)
{
    // along is the distance between the centres, projected on the axis.
    const float along = Vector3::DotProduct(axis, d);
    // A positive overlap means the projections intersect: half x extents 1 and 0.5 with centres
    // 1.2 apart on x give 1 + 0.5 - 1.2 = 0.3.
    overlap = std::fabs(Vector3::DotProduct(axis, t.x)) + std::fabs(Vector3::DotProduct(axis, t.y)) +
              std::fabs(Vector3::DotProduct(axis, o.x)) + std::fabs(Vector3::DotProduct(axis, o.y)) - std::fabs(along);
    // signedAxis points from mover to target; coincident centres give a zero axis.
    const float sign = along > 0.0f ? 1.0f : (along < 0.0f ? -1.0f : 0.0f);
    signedAxis = axis * sign;
}

} // namespace

void SpriteCollider::CheckingOverlappingAxis(SpriteCollider* other, Vector3& axis, Vector3& d, Vector3& signedAxis,
                                             float& overlap)
{
    ProjectAxis(HalfExtentsOf(*this), HalfExtentsOf(*other), axis, d, signedAxis, overlap);
}

namespace PhysicsInternal {

void ShapeOf(const SpriteCollider& collider, SpriteShape& shape)
{
    // The centre uses the simulated position of any body that is not static, plus the scaled
    // offset.
    shape.centre = NarrowCentre(collider);
    shape.rotated = IsRotated(collider);
    shape.axisX = AxisX(collider);
    shape.axisY = AxisY(collider);
    const HalfExtents extents = HalfExtentsOf(collider);
    shape.extentX = extents.x;
    shape.extentY = extents.y;
}

bool DetectSprites(SpriteCollider* target, const SpriteShape& targetShape, SpriteCollider* mover,
                   const SpriteShape& moverShape, ContactSet* contacts)
{
    Vector3 d = targetShape.centre - moverShape.centre;

    Vector3 axes[4];
    int axisCount = 2;
    // Unrotated pairs need only the world x and y axes; if either box is rotated, the normalised
    // axes of both boxes are tested.
    if (targetShape.rotated || moverShape.rotated) {
        axes[0] = Vector3::Normalise(targetShape.axisX);
        axes[1] = Vector3::Normalise(targetShape.axisY);
        axes[2] = Vector3::Normalise(moverShape.axisX);
        axes[3] = Vector3::Normalise(moverShape.axisY);
        axisCount = 4;
    } else {
        axes[0] = Vector3(1.0f, 0.0f, 0.0f);
        axes[1] = Vector3(0.0f, 1.0f, 0.0f);
    }
    float minOverlap = FLT_MAX;
    Vector3 normal(0.0f, 0.0f, 0.0f);
    const HalfExtents targetExtents{targetShape.extentX, targetShape.extentY};
    const HalfExtents moverExtents{moverShape.extentX, moverShape.extentY};
    for (int i = 0; i < axisCount; ++i) {
        Vector3 signedAxis;
        float overlap = 0.0f;
        // CheckingOverlappingAxis, with the extents computed once.
        ProjectAxis(targetExtents, moverExtents, axes[i], d, signedAxis, overlap);
        // The axis of least overlap gives the penetration and the normal, which points from target
        // to mover: a target at x 1.2 and a mover at 0 give (-1, 0, 0).
        if (overlap < minOverlap) {
            minOverlap = overlap;
            normal = -signedAxis;
        }
    }
    // No overlap, or none that could be measured on any axis (a body whose position or
    // size is no longer a number touches nothing).
    if (!(minOverlap > 0.0f) || !(minOverlap < FLT_MAX)) return false;

    // The pair is already touching when the mover's list names the target from an earlier step.
    const bool persisting = Contains(mover->touching, target);
    if (!contacts->IsFull()) {
        Contact contact;
        // The mover is side A and the target side B, matching the normal's direction from B
        // towards A.
        contact.objectA = mover->GetGameObject();
        contact.objectB = target->GetGameObject();
        contact.colliderA = mover;
        contact.colliderB = target;
        contact.normal = normal;
        contact.penetration = minOverlap;
        // Both coefficients are symmetric in the two objects, so the argument order does not
        // change them.
        contact.restitution = target->DetermineRestitution(target->GetGameObject(), mover->GetGameObject());
        contact.friction = target->DetermineFriction(target->GetGameObject(), mover->GetGameObject());
        contacts->Append(contact);
    } else {
        // The step's contact set is full: this pair gets no contact and no event in
        // this step. A pair that already touched is still touching (no exit is
        // reported for a separation that did not happen); a new pair is entered at a
        // later step that has room for it.
        ++contacts->skipped;
        if (persisting) {
            mover->touchedThisStep.push_back(target);
            target->touchedThisStep.push_back(mover);
        }
        return false;
    }

    // A persisting pair only marks this step; a new pair also joins both touching lists before the
    // enter event, so its callbacks already see it as touching.
    if (persisting) {
        mover->touchedThisStep.push_back(target);
        target->touchedThisStep.push_back(mover);
        PhysicsInternal::Deliver(PhysicsInternal::Event::Persist, target, mover, normal);
    } else {
        mover->touching.push_back(target);
        target->touching.push_back(mover);
        mover->touchedThisStep.push_back(target);
        target->touchedThisStep.push_back(mover);
        PhysicsInternal::Deliver(PhysicsInternal::Event::Enter, target, mover, normal);
    }
    return true;
}

} // namespace PhysicsInternal

bool SpriteCollider::DetectCollision(SpriteCollider* mover, ContactSet* contacts)
{
    PhysicsInternal::SpriteShape targetShape, moverShape;
    PhysicsInternal::ShapeOf(*this, targetShape);
    PhysicsInternal::ShapeOf(*mover, moverShape);
    return PhysicsInternal::DetectSprites(this, targetShape, mover, moverShape, contacts);
}
