#include "physics/PhysicEngine.h"

#include "core/Debug.h"
#include "core/SystemEngine.h"
#include "physics/Collider.h"
#include "physics/PhysicsInternal.h"
#include "physics/Rigidbody.h"
#include "reflection/Serialiser.h"
#include "scene/GameObject.h"
#include "scene/Transform.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <cmath>
#include <limits>
#include <mutex>
#include <typeinfo>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

LUMORA_OBJECT_IMPL(PhysicEngine)

namespace PhysicsInternal {

// One collider taking part in the broad phase of a step.
struct Candidate {
    Collider* collider;
    GameObject* object;
    float bottom, top, left, right, centreX, z;
    float sortKey; // bottom, with a NaN placed last
    unsigned int order;
    unsigned int layer;
    std::uint32_t meets; // the layers below 32 that this one collides with
    bool moving;         // has an enabled body that is not Static
};

} // namespace PhysicsInternal

namespace {

using PhysicsInternal::Candidate;

// Colliders open in the sweep, in opening order: their candidate positions, with the
// values every later candidate is compared with kept side by side. The arrays only
// grow; `size` entries are in use.
struct OpenList {
    std::vector<float> top, left, right, centreX;
    std::vector<unsigned int> index;
    std::size_t size = 0;

    void Push(unsigned int at, const Candidate& candidate)
    {
        if (size == index.size()) {
            const std::size_t grown = 2 * size + 16;
            top.resize(grown);
            left.resize(grown);
            right.resize(grown);
            centreX.resize(grown);
            index.resize(grown);
        }
        top[size] = candidate.top;
        left[size] = candidate.left;
        right[size] = candidate.right;
        centreX[size] = candidate.centreX;
        index[size] = at;
        ++size;
    }
};

// A registry as a vector, for the passes of a step (walking a list is slow): the copy
// made earlier, in this step or an earlier one, while no body or collider has been
// added or removed since (nor the registries emptied); a new copy otherwise.
template <class T> struct RegistryCopy {
    std::vector<T*> items;
    unsigned long long version = 0;
    const PhysicEngine* owner = nullptr;

    std::vector<T*>& Of(const PhysicEngine* engine, const std::list<T*>& list)
    {
        if (owner != engine || version != PhysicsInternal::RegistryVersion() || items.size() != list.size()) {
            items.assign(list.begin(), list.end());
            version = PhysicsInternal::RegistryVersion();
            owner = engine;
        }
        return items;
    }
};

// Working lists of a step, reused from step to step (main thread only; steps do not
// nest).
struct StepScratch {
    std::vector<Candidate> candidates;
    OpenList open, openMoving, openResting;
    std::vector<unsigned int> found;
    std::vector<std::uint64_t> keys, spare;
    std::vector<Candidate> sorted;
    // The candidates of the previous step (compared, never followed) and their
    // sorted order, the starting point of the next sort.
    std::vector<const Collider*> previousColliders;
    std::vector<std::uint32_t> previousOrder;
    bool sameColliders = false; // this step's candidates are the previous step's
    // Pairs as candidate positions in twos (A, B), in the order the sweep makes them.
    std::vector<unsigned int> pairs, allPairs;
    // The collider of each candidate position; null once a callback removed it.
    std::vector<Collider*> colliderAt;
    // Narrow phase shapes by candidate position, and which are taken.
    std::vector<PhysicsInternal::SpriteShape> shapes;
    std::vector<unsigned char> shaped;
    RegistryCopy<Collider> registry;
    RegistryCopy<Rigidbody> bodies;
};

StepScratch& Scratch()
{
    static StepScratch scratch;
    return scratch;
}

bool stepRunning = false;

// Marks a step as running for its whole extent, exceptions included.
struct StepScope {
    explicit StepScope(ContactSet& contacts)
    {
        stepRunning = true;
        PhysicsInternal::SetSteppingContacts(&contacts);
    }
    ~StepScope()
    {
        PhysicsInternal::ClearHalfSeparated();
        PhysicsInternal::SetSteppingContacts(nullptr);
        stepRunning = false;
    }
    StepScope(const StepScope&) = delete;
    StepScope& operator=(const StepScope&) = delete;
};

bool HasMovingBody(const GameObject* object)
{
    const Rigidbody* body = object ? object->rigidbody : nullptr;
    return body && body->isEnabled && !body->IsStatic();
}

bool Contains(const std::vector<Collider*>& list, const Collider* collider)
{
    return std::find(list.begin(), list.end(), collider) != list.end();
}

// A float as an unsigned number of the same order (no NaN; -0 as +0).
std::uint32_t OrderedBits(float value)
{
    if (value == 0.0f) value = 0.0f;
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
}

// Sorts the candidates by (sort key, registry order); scratch.keys holds the key of
// each candidate (SortKey) and scratch.sameColliders whether they are the colliders
// of the previous step, in the same order. Between steps the order changes little:
// then the previous order is the starting point of an insertion sort (a handful of
// moves); otherwise, or when too much moved, a full sort. The key is a total order,
// so both give the same result. Also fills scratch.colliderAt.
std::uint64_t SortKey(float sortKey, std::size_t index)
{
    return static_cast<std::uint64_t>(OrderedBits(sortKey)) << 32 | static_cast<std::uint32_t>(index);
}

void SortByBottom(std::vector<Candidate>& candidates)
{
    StepScratch& scratch = Scratch();
    std::vector<std::uint64_t>& keys = scratch.keys;
    std::vector<std::uint64_t>& sortedKeys = scratch.spare;
    const std::size_t n = candidates.size();

    const bool same = scratch.sameColliders && scratch.previousOrder.size() == n;
    bool sorted = false;
    if (same) {
        sortedKeys.resize(n);
        for (std::size_t k = 0; k < n; ++k) sortedKeys[k] = keys[scratch.previousOrder[k]];
        // A settled pile of a thousand boxes in 40 towers needs between 8 and 16
        // moves per candidate (boxes at one height swap places step after step);
        // beyond that the full sort is cheaper.
        std::size_t moves = 0;
        const std::size_t budget = 16 * n + 64;
        sorted = true;
        for (std::size_t k = 1; k < n && sorted; ++k) {
            const std::uint64_t value = sortedKeys[k];
            std::size_t at = k;
            while (at > 0 && sortedKeys[at - 1] > value) {
                sortedKeys[at] = sortedKeys[at - 1];
                --at;
                if (++moves > budget) {
                    sorted = false;
                    break;
                }
            }
            sortedKeys[at] = value;
        }
    }
    if (!sorted) {
        sortedKeys.assign(keys.begin(), keys.end());
        std::sort(sortedKeys.begin(), sortedKeys.end());
    }

    scratch.previousOrder.resize(n);
    scratch.colliderAt.resize(n);
    std::vector<Candidate>& result = scratch.sorted;
    result.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t from = static_cast<std::uint32_t>(sortedKeys[i] & 0xFFFFFFFFu);
        scratch.previousOrder[i] = from;
        result[i] = candidates[from];
        scratch.colliderAt[i] = result[i].collider;
    }
    candidates.swap(result);
}

// No exit is raised while the two objects still touch through other colliders:
// another enabled collider of C's object still touching K, or another enabled
// collider of K's object still touching C.
bool ObjectsStillTouch(const Collider* c, const Collider* k)
{
    if (const GameObject* object = c->GetGameObject())
        for (const Collider* sibling : object->colliders)
            if (sibling != c && sibling->isEnabled && Contains(sibling->touching, k)) return true;
    if (const GameObject* object = k->GetGameObject())
        for (const Collider* sibling : object->colliders)
            if (sibling != k && sibling->isEnabled && Contains(sibling->touching, c)) return true;
    return false;
}

} // namespace

PhysicEngine::PhysicEngine()
{
    for (unsigned int row = 0; row < layerCount; ++row) collisionMatrix.emplace_back(layerCount - row, true);
    layerNames = {{0, "Default"}, {1, "Layer 1"}, {2, "Layer 2"}, {3, "Layer 3"}};
}

void PhysicEngine::InitReflection(Reflection::Type&) {}

void PhysicEngine::Serialise(Serialisation::Serialiser& serialiser)
{
    serialiser.Element("Number Of Layers", layerCount);
    if (serialiser.IsSerialising()) {
        for (auto& row : collisionMatrix) serialiser.Element("Collision Matrix Row", row);
        return;
    }
    // A document may hold rows of the wrong length or a huge layer count; rows are
    // padded with set bits or cut to the triangular shape, and at most 32 layers are
    // kept (collider layers are small indices).
    if (layerCount > 32) layerCount = 32;
    collisionMatrix.clear();
    for (unsigned int row = 0; row < layerCount; ++row) {
        std::vector<bool> bits;
        serialiser.Element("Collision Matrix Row", bits);
        bits.resize(layerCount - row, true);
        collisionMatrix.push_back(std::move(bits));
    }
}

bool PhysicEngine::LayersCollide(unsigned int a, unsigned int b) const
{
    unsigned int lo = a < b ? a : b;
    unsigned int hi = a < b ? b : a;
    if (hi >= layerCount || lo >= collisionMatrix.size()) return false;
    const std::vector<bool>& row = collisionMatrix[lo];
    unsigned int bit = layerCount - 1 - hi;
    return bit < row.size() && row[bit];
}

void PhysicEngine::SetLayersCollide(unsigned int a, unsigned int b, bool collide)
{
    unsigned int lo = a < b ? a : b;
    unsigned int hi = a < b ? b : a;
    if (hi >= layerCount || lo >= collisionMatrix.size()) return;
    std::vector<bool>& row = collisionMatrix[lo];
    unsigned int bit = layerCount - 1 - hi;
    if (bit < row.size()) row[bit] = collide;
}

void PhysicEngine::ClearRegistries()
{
    rigidbodies.clear();
    colliders.clear();
    PhysicsInternal::RegistryChanged();
    overflowLogged = false;
}

// ----------------------------------------------------------------------------- frame

void PhysicEngine::Update()
{
    SystemEngine* engine = SystemEngine::system;
    if (!engine) return;
    const Time& time = engine->time;
    if (time.timeScale == 0.0f) return;
    timeAccumulator = std::min(timeAccumulator + time.deltaTime, MaxAccumulated);
    if (timeAccumulator > StepTime) {
        timeAccumulator -= StepTime;
        Step(StepTime);
    }
}

void PhysicEngine::Step(float dt)
{
    // A callback that asks for another step inside this one gets none.
    if (stepRunning) return;
    StepScope scope(contacts);
    using Clock = std::chrono::steady_clock;
    Clock::time_point mark = Clock::now();
    // Milliseconds since the previous mark.
    auto lap = [&mark] {
        const Clock::time_point now = Clock::now();
        const double ms = std::chrono::duration<double, std::milli>(now - mark).count();
        mark = now;
        return ms;
    };

    StepScratch& scratch = Scratch();
    for (Rigidbody* body : scratch.bodies.Of(this, rigidbodies))
        body->Integrate(dt, gravity);
    profile.integrate = lap();

    contacts.count = 0;
    contacts.skipped = 0;
    DetectCollisions();
    profile.detect = lap();
    if (contacts.skipped > 0 && !overflowLogged) {
        overflowLogged = true;
        Debug::LogWarning("Max contacts. Too many colliding objects. Only the first " +
                          std::to_string(ContactSet::Capacity) +
                          " contacts of a step are kept; the other pairs are skipped in that step.");
    }

    if (useReferenceSolvers) contacts.ResolvePenetrationsReference(penetrationEpsilon, positionCorrection);
    else contacts.ResolvePenetrations(penetrationEpsilon, positionCorrection);
    profile.penetrations = lap();
    if (useReferenceSolvers) contacts.ResolveVelocitiesReference(dt);
    else contacts.ResolveVelocities(dt);
    profile.velocities = lap();
    PublishPositions();
    profile.publish = lap();
    ExitPass();
    profile.exits = lap();
}

bool PhysicEngine::CheckLayer(Collider& collider)
{
    if (collider.layer < layerCount && collider.layer < collisionMatrix.size()) return true;
    if (!collider.layerErrorLogged) {
        collider.layerErrorLogged = true;
        const GameObject* object = collider.GetGameObject();
        Debug::LogWarning("Collider of \"" + (object ? object->GetName() : std::string()) + "\" has layer " +
                          std::to_string(collider.layer) + ", not below the layer count " + std::to_string(layerCount) +
                          ": it collides with nothing");
    }
    return false;
}

void PhysicEngine::DetectCollisions()
{
    if (colliders.empty()) return;
    StepScratch& scratch = Scratch();

    // Candidates: enabled colliders of active objects, in registry order.
    std::vector<Candidate>& candidates = scratch.candidates;
    candidates.clear();
    scratch.keys.clear();
    std::vector<const Collider*>& previous = scratch.previousColliders;
    bool same = true;
    // The collision matrix as one bit mask per layer (when every layer fits in one).
    const bool masks = layerCount <= 32;
    std::uint32_t meets[32] = {};
    if (masks)
        for (unsigned int a = 0; a < layerCount; ++a)
            for (unsigned int b = 0; b < layerCount; ++b)
                if (LayersCollide(a, b)) meets[a] |= 1u << b;
    unsigned int order = 0;
    for (Collider* collider : scratch.registry.Of(this, colliders)) {
        GameObject* object = collider->GetGameObject();
        if (!collider->isEnabled || !object || !object->GetActiveInHierachy()) continue;
        if (!CheckLayer(*collider)) continue;
        const Transform* transform = object->transform;
        const Vector3 world = transform ? transform->GetWorldPosition() : Vector3(0.0f, 0.0f, 0.0f);
        const bool moving = HasMovingBody(object);
        const Vector3 reference = moving ? object->rigidbody->position : world;
        const Vector3 scale = transform ? transform->GetWorldScale() : Vector3(1.0f, 1.0f, 1.0f);
        const Vector3 centre = reference + scale * collider->offset;
        const Vector3 size = collider->GetBoundingBoxSize();
        Candidate candidate;
        candidate.collider = collider;
        candidate.object = object;
        candidate.bottom = centre.y - size.y * 0.5f;
        candidate.top = centre.y + size.y * 0.5f;
        candidate.left = centre.x - size.x * 0.5f;
        candidate.right = centre.x + size.x * 0.5f;
        candidate.centreX = centre.x;
        candidate.z = world.z;
        candidate.sortKey = std::isnan(candidate.bottom) ? std::numeric_limits<float>::infinity() : candidate.bottom;
        candidate.order = order++;
        candidate.layer = collider->layer;
        candidate.meets = masks ? meets[collider->layer] : 0u;
        candidate.moving = moving;
        // The sort key and whether the candidates are still those of the previous
        // step (the list of which is rewritten on the way).
        const std::size_t at = candidates.size();
        scratch.keys.push_back(SortKey(candidate.sortKey, at));
        if (at < previous.size()) {
            same = same && previous[at] == collider;
            previous[at] = collider;
        } else {
            same = false;
            previous.push_back(collider);
        }
        candidates.push_back(candidate);
    }
    same = same && previous.size() == candidates.size();
    previous.resize(candidates.size());
    scratch.sameColliders = same;

    // Ascending bottom; equal bottoms keep registry order.
    SortByBottom(candidates);

    // Narrow phase: the collider of a moving body is the mover; pairs without one
    // produce nothing. Until a callback has run no body can have changed, so the pairs
    // of two colliders without a moving body are not even made; from the first
    // callback on, the step goes on with every pair of the sweep.
    std::vector<unsigned int>& pairs = scratch.pairs;
    Sweep(candidates, masks, false, pairs);
    PhysicsInternal::WatchedColliders watch(scratch.colliderAt.data(), scratch.colliderAt.size());
    const unsigned long long callbacks = PhysicsInternal::CallbackCount();
    // Until a callback has run, the shape of each box collider is taken once and used
    // for all its pairs (colliders of other kinds go through their own narrow phase).
    std::vector<PhysicsInternal::SpriteShape>& shapes = scratch.shapes;
    std::vector<unsigned char>& shaped = scratch.shaped;
    shapes.resize(candidates.size());
    shaped.assign(candidates.size(), 0);
    auto shape = [&](unsigned int at, const SpriteCollider& collider) -> const PhysicsInternal::SpriteShape& {
        if (!shaped[at]) {
            PhysicsInternal::ShapeOf(collider, shapes[at]);
            shaped[at] = 1;
        }
        return shapes[at];
    };
    auto detect = [&](Collider* mover, unsigned int moverAt, Collider* target, unsigned int targetAt) {
        if (PhysicsInternal::CallbackCount() == callbacks && typeid(*mover) == typeid(SpriteCollider) &&
            typeid(*target) == typeid(SpriteCollider)) {
            SpriteCollider* m = static_cast<SpriteCollider*>(mover);
            SpriteCollider* t = static_cast<SpriteCollider*>(target);
            PhysicsInternal::DetectSprites(t, shape(targetAt, *t), m, shape(moverAt, *m), &contacts);
        } else {
            mover->DetectCollision(target, &contacts);
        }
    };
    const std::vector<unsigned int>* list = &pairs;
    for (std::size_t p = 0; p + 1 < list->size(); p += 2) {
        const unsigned int first = (*list)[p], second = (*list)[p + 1];
        Collider* a = scratch.colliderAt[first];
        Collider* b = scratch.colliderAt[second];
        if (a && b) {
            if (HasMovingBody(a->GetGameObject())) detect(a, first, b, second);
            else if (HasMovingBody(b->GetGameObject())) detect(b, second, a, first);
        }
        if (list == &pairs && PhysicsInternal::CallbackCount() != callbacks) {
            std::vector<unsigned int>& all = scratch.allPairs;
            Sweep(candidates, masks, true, all);
            std::size_t at = 0;
            while (at + 1 < all.size() && !(all[at] == first && all[at + 1] == second)) at += 2;
            list = &all;
            p = at;
        }
    }
}

// The sweep along y over the sorted candidates: a collider stays open until a
// candidate starts above its top; each candidate is paired, in the order they were
// opened, with the open colliders that overlap it strictly in x, on the same z plane,
// of another object, on a layer it collides with. Without `all`, only pairs with at
// least one moving collider are made (in the same order).
void PhysicEngine::Sweep(const std::vector<Candidate>& candidates, bool masks, bool all,
                         std::vector<unsigned int>& pairs) const
{
    StepScratch& scratch = Scratch();
    pairs.clear();
    auto meets = [&](const Candidate& a, const Candidate& b) {
        if (a.object == b.object) return false;
        if (std::fabs(a.z - b.z) > 0.005f) return false;
        return masks ? ((a.meets >> b.layer) & 1u) != 0 : LayersCollide(a.layer, b.layer);
    };
    // Walks an open list for candidate i: drops the colliders closed below it (the
    // others keep their order) and pairs it with those it meets, in list order; with
    // `found`, also lists them. The y and x tests run four colliders at a time; the
    // other conditions are checked only for those that overlap.
    auto walk = [&](OpenList& open, unsigned int i, const Candidate& a, std::vector<unsigned int>* found) {
        float* top = open.top.data();
        float* left = open.left.data();
        float* right = open.right.data();
        float* centreX = open.centreX.data();
        unsigned int* index = open.index.data();
        const std::size_t count = open.size;
        auto pair = [&](unsigned int j) {
            if (!meets(a, candidates[j])) return;
            pairs.push_back(i);
            pairs.push_back(j);
            if (found) found->push_back(j);
        };
        auto keep = [&](std::size_t from, std::size_t to) {
            top[to] = top[from];
            left[to] = left[from];
            right[to] = right[from];
            centreX[to] = centreX[from];
            index[to] = index[from];
        };
        std::size_t kept = 0, r = 0;
#if defined(__SSE2__)
        const __m128 bottomV = _mm_set1_ps(a.bottom), leftV = _mm_set1_ps(a.left), rightV = _mm_set1_ps(a.right),
                     centreV = _mm_set1_ps(a.centreX);
        for (; r + 4 <= count; r += 4) {
            const __m128 tops = _mm_loadu_ps(top + r), lefts = _mm_loadu_ps(left + r), rights = _mm_loadu_ps(right + r),
                         centres = _mm_loadu_ps(centreX + r);
            const __m128i indices = _mm_loadu_si128(reinterpret_cast<const __m128i*>(index + r));
            const unsigned int closed = static_cast<unsigned int>(_mm_movemask_ps(_mm_cmpgt_ps(bottomV, tops)));
            // a.centreX > b.centreX ? b.right > a.left : a.right > b.left
            const __m128 greater = _mm_cmpgt_ps(centreV, centres);
            const __m128 overlap = _mm_or_ps(_mm_and_ps(greater, _mm_cmpgt_ps(rights, leftV)),
                                             _mm_andnot_ps(greater, _mm_cmpgt_ps(rightV, lefts)));
            for (unsigned int hits = static_cast<unsigned int>(_mm_movemask_ps(overlap)) & ~closed; hits;
                 hits &= hits - 1)
                pair(index[r + static_cast<std::size_t>(__builtin_ctz(hits))]);
            if (closed == 0) {
                // All four stay open: moved down together when earlier ones closed.
                if (kept != r) {
                    _mm_storeu_ps(top + kept, tops);
                    _mm_storeu_ps(left + kept, lefts);
                    _mm_storeu_ps(right + kept, rights);
                    _mm_storeu_ps(centreX + kept, centres);
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(index + kept), indices);
                }
                kept += 4;
                continue;
            }
            for (std::size_t lane = 0; lane < 4; ++lane)
                if (!((closed >> lane) & 1u)) keep(r + lane, kept++);
        }
#endif
        for (; r < count; ++r) {
            if (a.bottom > top[r]) continue; // closed
            const bool overlap = a.centreX > centreX[r] ? right[r] > a.left : a.right > left[r];
            const unsigned int j = index[r];
            keep(r, kept++);
            if (overlap) pair(j);
        }
        open.size = kept;
    };
    if (all) {
        OpenList& open = scratch.open;
        open.size = 0;
        for (unsigned int i = 0; i < candidates.size(); ++i) {
            walk(open, i, candidates[i], nullptr);
            open.Push(i, candidates[i]);
        }
        return;
    }
    // Moving and resting colliders are kept open in two lists, each in opening order;
    // a moving candidate walks both (its pairs are put back in opening order), a
    // resting one only the moving list. Closing is the same in both: a collider closed late would have
    // been closed by every later candidate anyway.
    OpenList& moving = scratch.openMoving;
    OpenList& resting = scratch.openResting;
    moving.size = 0;
    resting.size = 0;
    std::vector<unsigned int>& found = scratch.found;
    for (unsigned int i = 0; i < candidates.size(); ++i) {
        const Candidate& a = candidates[i];
        const std::size_t start = pairs.size();
        found.clear();
        walk(moving, i, a, &found);
        const std::size_t fromMoving = found.size();
        if (a.moving) walk(resting, i, a, &found);
        if (found.size() > fromMoving && fromMoving > 0) {
            // Both lists gave pairs: put them back in opening order.
            std::inplace_merge(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(fromMoving), found.end());
            for (std::size_t k = 0; k < found.size(); ++k) pairs[start + 2 * k + 1] = found[k];
        }
        (a.moving ? moving : resting).Push(i, a);
    }
}

void PhysicEngine::PublishPositions()
{
    // As Rigidbody::PublishResults for every body, with the transforms' lock taken
    // once for all of them.
    StepScratch& scratch = Scratch();
    const std::vector<Rigidbody*>& bodies = scratch.bodies.Of(this, rigidbodies);
    std::lock_guard<std::mutex> lock(SystemEngine::mutex);
    for (Rigidbody* body : bodies) {
        GameObject* object = body->GetGameObject();
        if (!object || !object->GetActiveInHierachy() || !body->isEnabled) continue;
        if (body->IsStatic() || body->mass == 0.0f) continue;
        if (object->transform) object->transform->SetWorldPositionHeld(body->position);
    }
}

void PhysicEngine::ExitPass()
{
    StepScratch& scratch = Scratch();
    std::vector<Collider*>& registry = scratch.registry.Of(this, colliders);
    PhysicsInternal::WatchedColliders watchRegistry(registry.data(), registry.size());
    for (std::size_t i = 0; i < registry.size(); ++i) {
        Collider* collider = registry[i];
        if (!collider || (collider->touching.empty() && collider->touchedThisStep.empty())) continue;
        bool separated = false;
        for (Collider* other : collider->touching)
            if (!Contains(collider->touchedThisStep, other)) {
                separated = true;
                break;
            }
        if (separated) {
            // Exit callbacks may change any list; walk a copy and check each entry
            // against the current state.
            std::vector<Collider*> list(collider->touching.begin(), collider->touching.end());
            PhysicsInternal::WatchedColliders watchList(list.data(), list.size());
            for (Collider* other : list) {
                if (!registry[i]) break;
                if (!other) continue;
                auto found = std::find(collider->touching.begin(), collider->touching.end(), other);
                if (found == collider->touching.end()) continue;
                if (Contains(collider->touchedThisStep, other)) continue;
                collider->touching.erase(found);
                PhysicsInternal::NoteHalfSeparated(other, collider);
                if (!ObjectsStillTouch(collider, other))
                    PhysicsInternal::Deliver(PhysicsInternal::Event::Exit, collider, other, Vector3(0.0f, 0.0f, 0.0f));
            }
            if (!registry[i]) continue;
        }
        collider->touchedThisStep.clear();
    }
}
