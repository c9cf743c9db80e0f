#include "physics/ContactSet.h"

#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "scene/GameObject.h"

#include <algorithm>
#include <cstdint>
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
bool CanMove(const Contact& contact)
{
    return InverseMass(DynamicBody(contact.objectA)) + InverseMass(DynamicBody(contact.objectB)) != 0.0f;
}

float SeparatingVelocity(const Contact& contact)
{
    return Vector3::DotProduct(VelocityOf(DynamicBody(contact.objectA)) - VelocityOf(DynamicBody(contact.objectB)),
                               contact.normal);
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
    // Contacts of each object (compressed rows).
    std::vector<int> rowStart, rowFill, adjacency;
    // Tournament tree over the records: node -> winning record or -1.
    std::vector<int> tree;
    std::size_t leaves = 1;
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

// The tournament: a record beats another with a better key, or with an equal key
// and a smaller index (an earlier record), exactly like a scan in record order that
// only replaces its choice on a strictly better key.
template <bool Largest> int Winner(const SolverScratch& s, int left, int right)
{
    if (right < 0) return left;
    if (left < 0) return right;
    const float l = s.key[static_cast<std::size_t>(left)], r = s.key[static_cast<std::size_t>(right)];
    if (Largest ? r > l : r < l) return right;
    return left;
}

template <bool Largest> void BuildTree(SolverScratch& s, unsigned int n)
{
    s.leaves = 1;
    while (s.leaves < n) s.leaves <<= 1;
    s.tree.assign(2 * s.leaves, -1);
    for (unsigned int i = 0; i < n; ++i) s.tree[s.leaves + i] = s.eligible[i] ? static_cast<int>(i) : -1;
    for (std::size_t node = s.leaves - 1; node >= 1; --node)
        s.tree[node] = Winner<Largest>(s, s.tree[2 * node], s.tree[2 * node + 1]);
}

template <bool Largest> void UpdateLeaf(SolverScratch& s, int index)
{
    std::size_t node = s.leaves + static_cast<std::size_t>(index);
    s.tree[node] = s.eligible[static_cast<std::size_t>(index)] ? index : -1;
    for (node >>= 1; node >= 1; node >>= 1) s.tree[node] = Winner<Largest>(s, s.tree[2 * node], s.tree[2 * node + 1]);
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
    Rigidbody* a = DynamicBody(contact.objectA);
    Rigidbody* b = DynamicBody(contact.objectB);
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

void ContactSet::ResolveVelocity(Contact& contact, float dt)
{
    Rigidbody* a = DynamicBody(contact.objectA);
    Rigidbody* b = DynamicBody(contact.objectB);
    const float s = SeparatingVelocity(contact);
    contact.separatingVelocity = s;
    const float e = contact.restitution;
    float target = -s * e;
    const float approach = SeparatingVelocity(contact) * dt;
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

// ----------------------------------------------------------------------------- plain scans

void ContactSet::ResolvePenetrationsReference(float penetrationEpsilon, float positionCorrection)
{
    const unsigned int n = count < Capacity ? count : Capacity;
    const unsigned long limit = 10ul * n;
    for (unsigned long iteration = 0; iteration < limit; ++iteration) {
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
    for (unsigned long iteration = 0; iteration < limit; ++iteration) {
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
    if (n == 0) return;
    SolverScratch& s = Scratch();
    BuildAdjacency(s, records, n);
    s.key.assign(n, 0.0f);
    s.eligible.assign(n, 0);
    std::vector<unsigned char>& movable = s.movable;
    movable.assign(n, 0);
    for (unsigned int i = 0; i < n; ++i) {
        const Contact& c = records[i];
        movable[i] = IsSolid(c) && CanMove(c);
        s.key[i] = c.penetration;
        s.eligible[i] = movable[i] && c.penetration > penetrationEpsilon;
    }
    BuildTree<true>(s, n);
    const unsigned long limit = 10ul * n;
    for (unsigned long iteration = 0; iteration < limit; ++iteration) {
        const int best = s.tree[1];
        if (best < 0) return;
        Contact& chosen = records[best];
        ResolvePenetration(chosen, positionCorrection);
        const GameObject* a = chosen.objectA;
        const GameObject* b = chosen.objectB;
        const Vector3 movementA = chosen.movementA, movementB = chosen.movementB;
        ForEachNeighbour(s, s.idA[static_cast<std::size_t>(best)], s.idB[static_cast<std::size_t>(best)], [&](int j) {
            Contact& other = records[j];
            FollowMovement(other, a, b, movementA, movementB);
            s.key[static_cast<std::size_t>(j)] = other.penetration;
            s.eligible[static_cast<std::size_t>(j)] = movable[static_cast<std::size_t>(j)] && other.penetration > penetrationEpsilon;
            UpdateLeaf<true>(s, j);
        });
    }
}

void ContactSet::ResolveVelocities(float dt)
{
    const unsigned int n = count < Capacity ? count : Capacity;
    if (n == 0) return;
    SolverScratch& s = Scratch();
    BuildAdjacency(s, records, n);
    s.key.assign(n, 0.0f);
    s.eligible.assign(n, 0);
    std::vector<unsigned char>& movable = s.movable;
    std::vector<unsigned char>& solid = s.solid;
    movable.assign(n, 0);
    solid.assign(n, 0);
    for (unsigned int i = 0; i < n; ++i) {
        Contact& c = records[i];
        solid[i] = IsSolid(c);
        if (!solid[i]) continue;
        movable[i] = CanMove(c);
        const float v = SeparatingVelocity(c);
        c.separatingVelocity = v;
        s.key[i] = v;
        s.eligible[i] = movable[i] && v < 0.0f;
    }
    BuildTree<false>(s, n);
    s.dirty.clear();
    const unsigned long limit = 10ul * n;
    for (unsigned long iteration = 0; iteration < limit; ++iteration) {
        // The separating velocities of the contacts whose bodies were accelerated
        // in the previous iteration are computed again (the others are unchanged).
        for (int j : s.dirty) {
            Contact& c = records[j];
            const float v = SeparatingVelocity(c);
            c.separatingVelocity = v;
            s.key[static_cast<std::size_t>(j)] = v;
            s.eligible[static_cast<std::size_t>(j)] = movable[static_cast<std::size_t>(j)] && v < 0.0f;
            UpdateLeaf<false>(s, j);
        }
        s.dirty.clear();
        const int best = s.tree[1];
        if (best < 0) return;
        ResolveVelocity(records[best], dt);
        ForEachNeighbour(s, s.idA[static_cast<std::size_t>(best)], s.idB[static_cast<std::size_t>(best)], [&](int j) {
            if (solid[static_cast<std::size_t>(j)]) s.dirty.push_back(j);
        });
    }
}
