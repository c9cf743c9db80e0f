#include "physics/ContactSet.h"

#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "scene/GameObject.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <vector>

namespace {

// A body of a contact: Dynamic bodies carry their inverse mass and velocity; any
// other object is immovable, with inverse mass 0 and velocity 0.
Rigidbody* DynamicBody(GameObject* object)
{
    Rigidbody* body = object ? object->rigidbody : nullptr;
    return body && body->IsDynamic() ? body : nullptr;
}

float InverseMass(const Rigidbody* body) { return body ? body->inverseMass : 0.0f; }

Vector3 VelocityOf(const Rigidbody* body) { return body ? body->velocity : Vector3(0.0f, 0.0f, 0.0f); }

bool IsLive(const Contact& contact) { return contact.colliderA && contact.colliderB; }

bool IsSolid(const Contact& contact)
{
    return IsLive(contact) && !contact.colliderA->isGhost && !contact.colliderB->isGhost;
}

// A contact whose bodies both have inverse mass 0 can change nothing; the solvers
// never choose it (it would otherwise be chosen again every iteration and keep the
// other contacts from being resolved).
bool CanMove(const Rigidbody* a, const Rigidbody* b) { return InverseMass(a) + InverseMass(b) != 0.0f; }

bool CanMove(const Contact& contact) { return CanMove(DynamicBody(contact.objectA), DynamicBody(contact.objectB)); }

// The solver arithmetic, shared by the plain scans and the fast solvers so that both
// compute exactly the same values. a and b are the contact's Dynamic bodies (null
// for immovable objects).
inline float Separating(const Contact& contact, const Rigidbody* a, const Rigidbody* b)
{
    return Vector3::DotProduct(VelocityOf(a) - VelocityOf(b), contact.normal);
}

float SeparatingVelocity(const Contact& contact)
{
    return Separating(contact, DynamicBody(contact.objectA), DynamicBody(contact.objectB));
}

inline void Penetration(Contact& contact, Rigidbody* a, Rigidbody* b, float positionCorrection)
{
    const float massA = InverseMass(a), massB = InverseMass(b);
    const float sum = massA + massB;
    if (sum == 0.0f) {
        // Nothing can move: no infinite step is taken.
        contact.movementA = Vector3(0.0f, 0.0f, 0.0f);
        contact.movementB = Vector3(0.0f, 0.0f, 0.0f);
        return;
    }
    const float k = contact.penetration / sum;
    const Vector3 move(contact.normal.x * k * positionCorrection, contact.normal.y * k * positionCorrection, 0.0f);
    if (a) {
        contact.movementA = move * massA;
        a->position += contact.movementA;
    } else {
        contact.movementA = Vector3(0.0f, 0.0f, 0.0f);
    }
    if (b) {
        contact.movementB = move * -massB;
        b->position += contact.movementB;
    } else {
        contact.movementB = Vector3(0.0f, 0.0f, 0.0f);
    }
}

inline void Velocity(Contact& contact, Rigidbody* a, Rigidbody* b, float dt)
{
    const float s = Separating(contact, a, b);
    contact.separatingVelocity = s;
    const float e = contact.restitution;
    float target = -s * e;
    const float approach = Separating(contact, a, b) * dt;
    if (approach < 0.0f) target = std::max(0.0f, target + e * approach);
    const float delta = target - s;
    const float massA = InverseMass(a), massB = InverseMass(b);
    const float sum = massA + massB;
    if (sum == 0.0f) {
        // Nothing can be accelerated: no infinite impulse is applied.
        contact.impulse = 0.0f;
        return;
    }
    contact.impulse = delta / sum;
    const Vector3 p = contact.normal * contact.impulse;
    if (a) a->velocity += p * massA;
    if (b) b->velocity += p * -massB;
    const float f = std::min(1.0f, contact.friction * dt);
    if (a) a->velocity *= 1.0f - f;
    if (b) b->velocity *= 1.0f - f;
}

// Moves the penetration of `other` by the movements just given to the objects of the
// resolved contact.
void FollowMovement(Contact& other, const GameObject* a, const GameObject* b, const Vector3& movementA,
                    const Vector3& movementB)
{
    if (other.objectA == a) other.penetration -= Vector3::DotProduct(movementA, other.normal);
    else if (other.objectA == b) other.penetration -= Vector3::DotProduct(movementB, other.normal);
    if (other.objectB == a) other.penetration += Vector3::DotProduct(movementA, other.normal);
    else if (other.objectB == b) other.penetration += Vector3::DotProduct(movementB, other.normal);
}

// ----------------------------------------------------------------------------- fast solver state

// Per-step working storage of the fast solvers (main thread only).
struct SolverScratch {
    // Dense number of every object of the live contacts, and per contact its two.
    std::vector<std::pair<const GameObject*, int>> table; // open addressing
    std::vector<int> idA, idB;
    // Per contact, its Dynamic bodies (null for immovable objects).
    std::vector<Rigidbody*> bodyA, bodyB;
    // Contacts of each object (compressed rows).
    std::vector<int> rowStart, rowFill, adjacency;
    // The selection: per record its rank (its key when it may be chosen, else a
    // value that never wins), in blocks that each keep their best record.
    std::vector<float> rank;
    std::vector<float> blockRank;
    std::vector<int> blockBest;
    std::vector<unsigned char> blockDirty;
    std::vector<int> dirtyBlocks;
    std::vector<float> key;
    std::vector<unsigned char> eligible; // may be chosen now
    std::vector<unsigned char> movable;  // solid and able to move anything
    std::vector<unsigned char> solid;
    std::vector<int> dirty;
    std::vector<std::uint32_t> mark;
    std::uint32_t stamp = 0;
};

SolverScratch& Scratch()
{
    static SolverScratch scratch;
    return scratch;
}

int ObjectId(SolverScratch& s, const GameObject* object, int& next)
{
    const std::size_t mask = s.table.size() - 1;
    std::size_t h = (reinterpret_cast<std::uintptr_t>(object) >> 4) * 0x9E3779B97F4A7C15ull;
    for (std::size_t i = (h >> 20) & mask;; i = (i + 1) & mask) {
        if (s.table[i].first == object) return s.table[i].second;
        if (!s.table[i].first) {
            s.table[i] = {object, next};
            return next++;
        }
    }
}

// The Dynamic bodies of every live contact.
void CollectBodies(SolverScratch& s, const Contact* records, unsigned int n)
{
    s.bodyA.assign(n, nullptr);
    s.bodyB.assign(n, nullptr);
    for (unsigned int i = 0; i < n; ++i) {
        if (!IsLive(records[i])) continue;
        s.bodyA[i] = DynamicBody(records[i].objectA);
        s.bodyB[i] = DynamicBody(records[i].objectB);
    }
}

// Numbers the objects and lists the contacts of each.
void BuildAdjacency(SolverScratch& s, const Contact* records, unsigned int n)
{
    std::size_t size = 16;
    while (size < 4u * n) size <<= 1;
    s.table.assign(size, {nullptr, -1});
    s.idA.assign(n, -1);
    s.idB.assign(n, -1);
    int objects = 0;
    for (unsigned int i = 0; i < n; ++i) {
        if (!IsLive(records[i])) continue;
        s.idA[i] = ObjectId(s, records[i].objectA, objects);
        s.idB[i] = ObjectId(s, records[i].objectB, objects);
    }
    s.rowStart.assign(static_cast<std::size_t>(objects) + 1, 0);
    for (unsigned int i = 0; i < n; ++i) {
        if (s.idA[i] < 0) continue;
        ++s.rowStart[static_cast<std::size_t>(s.idA[i]) + 1];
        if (s.idB[i] != s.idA[i]) ++s.rowStart[static_cast<std::size_t>(s.idB[i]) + 1];
    }
    for (int o = 0; o < objects; ++o) s.rowStart[o + 1] += s.rowStart[o];
    s.rowFill.assign(s.rowStart.begin(), s.rowStart.end() - 1);
    s.adjacency.assign(static_cast<std::size_t>(s.rowStart[objects]), 0);
    for (unsigned int i = 0; i < n; ++i) {
        if (s.idA[i] < 0) continue;
        s.adjacency[static_cast<std::size_t>(s.rowFill[s.idA[i]]++)] = static_cast<int>(i);
        if (s.idB[i] != s.idA[i]) s.adjacency[static_cast<std::size_t>(s.rowFill[s.idB[i]]++)] = static_cast<int>(i);
    }
    s.mark.assign(n, 0);
    s.stamp = 0;
}

// The selection of the most severe record: the records are ranked in blocks of 32;
// each block keeps its best record, found again only when one of its ranks changed,
// and the choice is the best of the block bests. Every comparison is strict and runs
// in record order, so the choice is the earliest record among equal keys, exactly like
// a scan in record order that only replaces its choice on a strictly better key.
constexpr std::size_t kBlock = 32;

template <bool Largest> constexpr float NeverChosen()
{
    return Largest ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
}

template <bool Largest> inline bool Better(float candidate, float best)
{
    return Largest ? candidate > best : candidate < best;
}

// The index of the first best of `count` values (a multiple of 4), or -1 when none
// beats NeverChosen. Values are never NaN.
template <bool Largest> int FirstBest(const float* values, std::size_t count)
{
#if defined(__SSE2__)
    __m128 best = _mm_loadu_ps(values);
    for (std::size_t i = 4; i < count; i += 4) {
        const __m128 next = _mm_loadu_ps(values + i);
        best = Largest ? _mm_max_ps(best, next) : _mm_min_ps(best, next);
    }
    __m128 swapped = _mm_shuffle_ps(best, best, _MM_SHUFFLE(2, 3, 0, 1));
    best = Largest ? _mm_max_ps(best, swapped) : _mm_min_ps(best, swapped);
    swapped = _mm_shuffle_ps(best, best, _MM_SHUFFLE(1, 0, 3, 2));
    best = Largest ? _mm_max_ps(best, swapped) : _mm_min_ps(best, swapped);
    const float value = _mm_cvtss_f32(best);
    if (value == NeverChosen<Largest>()) return -1;
    // The first value equal to the best one (equal values: the earliest wins).
    const __m128 target = _mm_set1_ps(value);
    for (std::size_t i = 0; i < count; i += 4) {
        const int mask = _mm_movemask_ps(_mm_cmpeq_ps(_mm_loadu_ps(values + i), target));
        if (mask) return static_cast<int>(i) + __builtin_ctz(static_cast<unsigned int>(mask));
    }
    return -1;
#else
    float best = NeverChosen<Largest>();
    int at = -1;
    for (std::size_t i = 0; i < count; ++i)
        if (Better<Largest>(values[i], best)) {
            best = values[i];
            at = static_cast<int>(i);
        }
    return at;
#endif
}

template <bool Largest> void ScanBlock(SolverScratch& s, std::size_t block)
{
    const float* rank = s.rank.data() + block * kBlock;
    const int at = FirstBest<Largest>(rank, kBlock);
    s.blockRank[block] = at < 0 ? NeverChosen<Largest>() : rank[at];
    s.blockBest[block] = at < 0 ? -1 : static_cast<int>(block * kBlock) + at;
    s.blockDirty[block] = 0;
}

template <bool Largest> void BuildSelection(SolverScratch& s, unsigned int n)
{
    const std::size_t blocks = (n + kBlock - 1) / kBlock;
    s.rank.assign(blocks * kBlock, NeverChosen<Largest>());
    for (unsigned int i = 0; i < n; ++i)
        if (s.eligible[i]) s.rank[i] = s.key[i];
    // Block ranks padded to a multiple of 4 with ranks that never win.
    s.blockRank.assign((blocks + 3) / 4 * 4, NeverChosen<Largest>());
    s.blockBest.assign(blocks, -1);
    s.blockDirty.assign(blocks, 0);
    s.dirtyBlocks.clear();
    for (std::size_t b = 0; b < blocks; ++b) ScanBlock<Largest>(s, b);
}

// Record `index` has a new key or eligibility.
template <bool Largest> void Rerank(SolverScratch& s, int index)
{
    const std::size_t at = static_cast<std::size_t>(index);
    s.rank[at] = s.eligible[at] ? s.key[at] : NeverChosen<Largest>();
    const std::size_t block = at / kBlock;
    if (!s.blockDirty[block]) {
        s.blockDirty[block] = 1;
        s.dirtyBlocks.push_back(static_cast<int>(block));
    }
}

// The record to resolve next, or -1.
template <bool Largest> int Choose(SolverScratch& s)
{
    for (int block : s.dirtyBlocks) ScanBlock<Largest>(s, static_cast<std::size_t>(block));
    s.dirtyBlocks.clear();
    const int block = FirstBest<Largest>(s.blockRank.data(), s.blockRank.size());
    return block < 0 ? -1 : s.blockBest[static_cast<std::size_t>(block)];
}

// Calls visit(j) once for every contact that involves object `a` or object `b`
// (their dense numbers).
template <class Visit> void ForEachNeighbour(SolverScratch& s, int a, int b, Visit&& visit)
{
    if (++s.stamp == 0) {
        std::fill(s.mark.begin(), s.mark.end(), 0u);
        s.stamp = 1;
    }
    for (int id : {a, b}) {
        if (id < 0) continue;
        for (int at = s.rowStart[static_cast<std::size_t>(id)]; at < s.rowStart[static_cast<std::size_t>(id) + 1]; ++at) {
            const int j = s.adjacency[static_cast<std::size_t>(at)];
            if (s.mark[static_cast<std::size_t>(j)] == s.stamp) continue;
            s.mark[static_cast<std::size_t>(j)] = s.stamp;
            visit(j);
        }
    }
}

} // namespace

// ----------------------------------------------------------------------------- ContactSet

ContactSet::ContactSet() = default;

bool ContactSet::Append(const Contact& contact)
{
    if (count >= Capacity) return false;
    records[count++] = contact;
    return true;
}

void ContactSet::Forget(const Collider* collider)
{
    if (!collider) return;
    for (unsigned int i = 0; i < count && i < Capacity; ++i) {
        Contact& record = records[i];
        if (record.colliderA != collider && record.colliderB != collider) continue;
        record.colliderA = nullptr;
        record.colliderB = nullptr;
        record.objectA = nullptr;
        record.objectB = nullptr;
    }
}

void ContactSet::ResolvePenetration(Contact& contact, float positionCorrection)
{
    Penetration(contact, DynamicBody(contact.objectA), DynamicBody(contact.objectB), positionCorrection);
}

void ContactSet::ResolveVelocity(Contact& contact, float dt)
{
    Velocity(contact, DynamicBody(contact.objectA), DynamicBody(contact.objectB), dt);
}

// ----------------------------------------------------------------------------- plain scans

void ContactSet::ResolvePenetrationsReference(float penetrationEpsilon, float positionCorrection)
{
    const unsigned int n = count < Capacity ? count : Capacity;
    const unsigned long limit = 10ul * n;
    penetrationIterations = 0;
    for (unsigned long iteration = 0; iteration < limit; ++iteration, ++penetrationIterations) {
        int best = -1;
        for (unsigned int i = 0; i < n; ++i) {
            const Contact& c = records[i];
            if (!IsSolid(c) || !(c.penetration > penetrationEpsilon) || !CanMove(c)) continue;
            if (best < 0 || c.penetration > records[best].penetration) best = static_cast<int>(i);
        }
        if (best < 0) return;
        Contact& chosen = records[best];
        ResolvePenetration(chosen, positionCorrection);
        const GameObject* a = chosen.objectA;
        const GameObject* b = chosen.objectB;
        const Vector3 movementA = chosen.movementA, movementB = chosen.movementB;
        for (unsigned int i = 0; i < n; ++i) FollowMovement(records[i], a, b, movementA, movementB);
    }
}

void ContactSet::ResolveVelocitiesReference(float dt)
{
    const unsigned int n = count < Capacity ? count : Capacity;
    const unsigned long limit = 10ul * n;
    velocityIterations = 0;
    for (unsigned long iteration = 0; iteration < limit; ++iteration, ++velocityIterations) {
        int best = -1;
        float lowest = 0.0f;
        for (unsigned int i = 0; i < n; ++i) {
            Contact& c = records[i];
            if (!IsSolid(c)) continue;
            const float s = SeparatingVelocity(c);
            c.separatingVelocity = s;
            if (!(s < 0.0f) || !CanMove(c)) continue;
            if (best < 0 || s < lowest) {
                best = static_cast<int>(i);
                lowest = s;
            }
        }
        if (best < 0) return;
        ResolveVelocity(records[best], dt);
    }
}

// ----------------------------------------------------------------------------- fast solvers

void ContactSet::ResolvePenetrations(float penetrationEpsilon, float positionCorrection)
{
    const unsigned int n = count < Capacity ? count : Capacity;
    penetrationIterations = 0;
    if (n == 0) return;
    SolverScratch& s = Scratch();
    CollectBodies(s, records, n);
    s.key.assign(n, 0.0f);
    s.eligible.assign(n, 0);
    std::vector<unsigned char>& movable = s.movable;
    movable.assign(n, 0);
    bool any = false;
    for (unsigned int i = 0; i < n; ++i) {
        const Contact& c = records[i];
        movable[i] = IsSolid(c) && CanMove(s.bodyA[i], s.bodyB[i]);
        s.key[i] = c.penetration;
        s.eligible[i] = movable[i] && c.penetration > penetrationEpsilon;
        any = any || s.eligible[i];
    }
    if (!any) return; // nothing to resolve
    BuildAdjacency(s, records, n);
    BuildSelection<true>(s, n);
    const unsigned long limit = 10ul * n;
    for (unsigned long iteration = 0; iteration < limit; ++iteration, ++penetrationIterations) {
        const int best = Choose<true>(s);
        if (best < 0) return;
        Contact& chosen = records[best];
        const std::size_t at = static_cast<std::size_t>(best);
        Penetration(chosen, s.bodyA[at], s.bodyB[at], positionCorrection);
        const int a = s.idA[at], b = s.idB[at];
        const Vector3 movementA = chosen.movementA, movementB = chosen.movementB;
        // Only the contacts of the bodies that moved can change (an immovable
        // object's movement is zero).
        ForEachNeighbour(s, s.bodyA[at] ? a : -1, s.bodyB[at] ? b : -1, [&](int j) {
            Contact& other = records[j];
            // As FollowMovement, with the objects compared by their numbers.
            const std::size_t k = static_cast<std::size_t>(j);
            if (s.idA[k] == a) other.penetration -= Vector3::DotProduct(movementA, other.normal);
            else if (s.idA[k] == b) other.penetration -= Vector3::DotProduct(movementB, other.normal);
            if (s.idB[k] == a) other.penetration += Vector3::DotProduct(movementA, other.normal);
            else if (s.idB[k] == b) other.penetration += Vector3::DotProduct(movementB, other.normal);
            const std::size_t k2 = static_cast<std::size_t>(j);
            const unsigned char eligible = movable[k2] && other.penetration > penetrationEpsilon;
            if (s.key[k2] == other.penetration && s.eligible[k2] == eligible && j != best) return;
            s.key[k2] = other.penetration;
            s.eligible[k2] = eligible;
            Rerank<true>(s, j);
        });
    }
}

void ContactSet::ResolveVelocities(float dt)
{
    const unsigned int n = count < Capacity ? count : Capacity;
    velocityIterations = 0;
    if (n == 0) return;
    SolverScratch& s = Scratch();
    CollectBodies(s, records, n);
    s.key.assign(n, 0.0f);
    s.eligible.assign(n, 0);
    std::vector<unsigned char>& movable = s.movable;
    std::vector<unsigned char>& solid = s.solid;
    movable.assign(n, 0);
    solid.assign(n, 0);
    bool any = false;
    for (unsigned int i = 0; i < n; ++i) {
        Contact& c = records[i];
        solid[i] = IsSolid(c);
        if (!solid[i]) continue;
        movable[i] = CanMove(s.bodyA[i], s.bodyB[i]);
        const float v = Separating(c, s.bodyA[i], s.bodyB[i]);
        c.separatingVelocity = v;
        s.key[i] = v;
        s.eligible[i] = movable[i] && v < 0.0f;
        any = any || s.eligible[i];
    }
    if (!any) return; // every contact is separating already
    BuildAdjacency(s, records, n);
    BuildSelection<false>(s, n);
    s.dirty.clear();
    const unsigned long limit = 10ul * n;
    for (unsigned long iteration = 0; iteration < limit; ++iteration, ++velocityIterations) {
        // The separating velocities of the contacts whose bodies were accelerated
        // in the previous iteration are computed again (the others are unchanged).
        for (int j : s.dirty) {
            Contact& c = records[j];
            const std::size_t k = static_cast<std::size_t>(j);
            const float v = Separating(c, s.bodyA[k], s.bodyB[k]);
            c.separatingVelocity = v;
            const unsigned char eligible = movable[k] && v < 0.0f;
            if (s.key[k] == v && s.eligible[k] == eligible) continue;
            s.key[k] = v;
            s.eligible[k] = eligible;
            Rerank<false>(s, j);
        }
        s.dirty.clear();
        const int best = Choose<false>(s);
        if (best < 0) return;
        Velocity(records[best], s.bodyA[static_cast<std::size_t>(best)], s.bodyB[static_cast<std::size_t>(best)], dt);
        // Only the Dynamic bodies of the contact were accelerated.
        const std::size_t at = static_cast<std::size_t>(best);
        ForEachNeighbour(s, s.bodyA[at] ? s.idA[at] : -1, s.bodyB[at] ? s.idB[at] : -1, [&](int j) {
            if (solid[static_cast<std::size_t>(j)]) s.dirty.push_back(j);
        });
    }
}
