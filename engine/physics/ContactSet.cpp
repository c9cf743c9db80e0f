#include "physics/ContactSet.h"

#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "scene/GameObject.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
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

// A contact that can change nothing is never chosen by the solvers: it would be chosen
// again every iteration (its penetration or approach left as it was), use up the whole
// budget of iterations and keep every other contact of the step from being resolved (a
// player resting on the floor then sinks through it). Such are a contact whose bodies
// both have inverse mass 0 and one without a direction (a zero normal: two boxes with
// the same centre, or bodies whose positions are no longer numbers).
bool CanMove(const Rigidbody* a, const Rigidbody* b) { return InverseMass(a) + InverseMass(b) != 0.0f; }

bool HasDirection(const Vector3& normal) { return normal.x != 0.0f || normal.y != 0.0f || normal.z != 0.0f; }

bool CanMove(const Contact& contact)
{
    return HasDirection(contact.normal) && CanMove(DynamicBody(contact.objectA), DynamicBody(contact.objectB));
}

// A penetration the penetration solver may choose: above the tolerance, and a depth a
// body can be moved by (below the largest float).
inline bool Resolvable(float penetration, float epsilon)
{
    return penetration > epsilon && penetration < std::numeric_limits<float>::max();
}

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

// The fast solvers work on dense copies: the objects of the live contacts are
// numbered, and for the length of a run the solver reads and writes the values it
// needs in small arrays indexed by those numbers and by slot, the place of a record
// in the solver's order (positions or velocities with inverse masses; normals,
// penetrations, material); the results are written back at the end. The arithmetic
// is the same, operation for operation, as the functions above.

// A Dynamic body during a run: its position (penetrations) or velocity
// (velocities), and its inverse mass.
struct MovingBody {
    float x, y, z, inverseMass;
};

// What a record is during a run.
enum RecordFlags : std::uint8_t {
    kMoveA = 1,   // object A has a Dynamic body
    kMoveB = 2,   // object B has a Dynamic body
    kSolid = 4,   // live, and neither collider is a ghost
    kMovable = 8, // solid, and its bodies can move
};

// A record during a run; objects as their dense numbers (0 for a record that is not
// live, which is never visited nor chosen). For penetrations `value` is the
// penetration, for velocities the restitution.
struct DenseRecord {
    float nx, ny, nz, value;
    float friction;
    float inverseMassSum; // of the Dynamic bodies, as the solver arithmetic adds them
    std::int16_t a, b;
    std::uint8_t flags;
};

// A resolution whose record values are written back at the end of a run, in order.
struct ResolvedPenetration {
    int record;
    Vector3 movementA, movementB;
};
struct ResolvedVelocity {
    int record;
    float impulse;
};

// Per-step working storage of the fast solvers (main thread only), kept from run to
// run so that it is not allocated again.
struct SolverScratch {
    // Dense number of every object of the live contacts.
    std::vector<std::pair<const GameObject*, int>> table; // open addressing
    std::vector<int> idA, idB;
    // Per object: the object and its Dynamic body (null for immovable objects).
    std::vector<const GameObject*> objectOf;
    std::vector<Rigidbody*> objectBody;
    // The objects of each record when the numbering, order and adjacency were made;
    // they hold for every later run on records that name the same objects.
    std::vector<const GameObject*> groupedA, groupedB;
    bool grouped = false;
    // Whether the slots are ordered by islands (else in record order).
    bool islands = false;
    // Contacts of each object (compressed rows).
    std::vector<std::int16_t> rowStart, adjacency;
    // The dense values.
    std::vector<MovingBody> bodies;
    std::vector<DenseRecord> dense;
    std::vector<float> separating;
    std::vector<ResolvedPenetration> penetrationLog;
    std::vector<ResolvedVelocity> velocityLog;
    // The order of the records during a run (see OrderSlots): the record in each
    // slot and the slot of each record. The dense records, the adjacency and the
    // ranks are kept by slot.
    std::vector<std::int16_t> recordAt, slotOf;
    std::vector<int> island, islandFirst, bucket;
    // The selection: per slot its rank (its key when it may be chosen, else a value
    // that never wins), in blocks of 32.
    std::vector<float> rank;
    // Per block: its best rank, the slot that holds it and that slot's record.
    std::vector<float> blockRank;
    std::vector<std::int16_t> blockSlot, blockRecord;
    // Groups of four block ranks that the choice scans.
    std::size_t blockGroups = 0;
    // With many blocks, the choice is the winner of a tournament over their best keys
    // instead (see BlockKey): leaves at [leaves + block], each inner node [i] the
    // better of [2i] and [2i + 1], with the slot it comes from; the root is [1].
    // `leaves` is 0 while the block ranks are scanned.
    std::size_t leaves = 0;
    std::vector<double> treeKey;
    std::vector<int> treeSlot;
};
static_assert(2 * ContactSet::Capacity + 1 <= 32767, "object and record numbers fit 16 bits");

SolverScratch& Scratch()
{
    static SolverScratch scratch;
    return scratch;
}

[[gnu::always_inline]] inline int ObjectId(SolverScratch& s, const GameObject* object, int& next)
{
    const std::size_t mask = s.table.size() - 1;
    std::size_t h = (reinterpret_cast<std::uintptr_t>(object) >> 4) * 0x9E3779B97F4A7C15ull;
    for (std::size_t i = (h >> 20) & mask;; i = (i + 1) & mask) {
        if (s.table[i].first == object) return s.table[i].second;
        if (!s.table[i].first) {
            s.table[i] = {object, next};
            s.objectOf.push_back(object);
            s.objectBody.push_back(DynamicBody(const_cast<GameObject*>(object)));
            return next++;
        }
    }
}

// The selection scans blocks of 32 slots and a resolution changes the ranks of the
// contacts of the bodies it moved: the records that share Dynamic bodies (an island;
// immovable objects join nothing) are placed side by side, so that a resolution
// usually changes one block. Islands come in the order of their first record; the
// slots are cut into blocks of 32, and inside a block the records keep their record
// order, so the first best of a block is its earliest best record.
int Root(std::vector<int>& parent, int at)
{
    while (parent[static_cast<std::size_t>(at)] != at) {
        parent[static_cast<std::size_t>(at)] = parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(at)])];
        at = parent[static_cast<std::size_t>(at)];
    }
    return at;
}

constexpr std::size_t kBlock = 32;
constexpr std::size_t kBlocks = 32;
static_assert(ContactSet::Capacity <= kBlock * kBlocks, "one bit of the dirty mask per block");
// Up to this many blocks, the choice scans the block bests (a short scan is quicker
// than the matches of a tournament, whose outcome waits on each of them); beyond,
// with the slots ordered by islands, a tournament is played over them. In record
// order a resolution changes several blocks, each of which would replay its matches:
// the scan of up to 32 bests is then the cheaper choice.
constexpr std::size_t kScannedBlocks = 16;

// Placing islands side by side pays when the solvers make many resolutions (each
// searches fewer blocks) and costs a pass over the records; a scene that resolves
// few contacts (settled, or sparse) keeps the record order. `resolutions` are those
// of the set's last runs.
inline bool IslandsPay(unsigned long resolutions, unsigned int n) { return resolutions >= 2ul * n; }

// Orders the slots by islands, or keeps the record order when `islands` is false.
void OrderSlots(SolverScratch& s, unsigned int n, int objects, bool islands)
{
    s.islands = islands;
    if (!islands) {
        s.recordAt.resize(n);
        s.slotOf.resize(n);
        for (unsigned int i = 0; i < n; ++i) s.recordAt[i] = s.slotOf[i] = static_cast<std::int16_t>(i);
        return;
    }
    std::vector<int>& parent = s.island;
    parent.resize(static_cast<std::size_t>(objects));
    for (int o = 0; o < objects; ++o) parent[static_cast<std::size_t>(o)] = o;
    for (unsigned int i = 0; i < n; ++i) {
        if (s.idA[i] < 0 || !s.objectBody[static_cast<std::size_t>(s.idA[i])] ||
            !s.objectBody[static_cast<std::size_t>(s.idB[i])])
            continue;
        const int a = Root(parent, s.idA[i]), b = Root(parent, s.idB[i]);
        if (a != b) parent[static_cast<std::size_t>(std::max(a, b))] = std::min(a, b);
    }
    // The key of each record: the first record of its island (its own number when it
    // moves no body).
    std::vector<int>& first = s.islandFirst;
    first.assign(static_cast<std::size_t>(objects), -1);
    std::vector<int>& key = s.bucket;
    key.resize(n);
    for (unsigned int i = 0; i < n; ++i) {
        int object = -1;
        if (s.idA[i] >= 0) {
            if (s.objectBody[static_cast<std::size_t>(s.idA[i])]) object = s.idA[i];
            else if (s.objectBody[static_cast<std::size_t>(s.idB[i])]) object = s.idB[i];
        }
        if (object < 0) {
            key[i] = static_cast<int>(i);
            continue;
        }
        int& islandFirst = first[static_cast<std::size_t>(Root(parent, object))];
        if (islandFirst < 0) islandFirst = static_cast<int>(i);
        key[i] = islandFirst;
    }
    // A counting sort by key gives each record its place in island order; the place
    // gives its block. Then a second counting sort, by block, over the records in
    // record order: every block holds the same records, now in record order.
    std::vector<std::int16_t>& start = s.slotOf;
    start.assign(n + 1, 0);
    for (unsigned int i = 0; i < n; ++i) ++start[static_cast<std::size_t>(key[i]) + 1];
    for (unsigned int k = 0; k < n; ++k) start[k + 1] = static_cast<std::int16_t>(start[k + 1] + start[k]);
    for (unsigned int i = 0; i < n; ++i) key[i] = start[static_cast<std::size_t>(key[i])]++ / static_cast<int>(kBlock);
    std::int16_t next[kBlocks];
    for (std::size_t block = 0; block < kBlocks; ++block) next[block] = static_cast<std::int16_t>(block * kBlock);
    s.recordAt.resize(n);
    s.slotOf.resize(n);
    for (unsigned int i = 0; i < n; ++i) {
        const std::int16_t slot = next[key[i]]++;
        s.recordAt[static_cast<std::size_t>(slot)] = static_cast<std::int16_t>(i);
        s.slotOf[i] = slot;
    }
}

// Whether the numbering, order and adjacency made for an earlier run hold for these
// records: every record names the same objects and is live or not as it was, and
// every object has the same Dynamic body (an object is only looked at once every
// record has matched, so that it is one that a current record names). The contacts
// of a step are the same for both solvers, and often the same as the step before.
bool SameGrouping(const SolverScratch& s, const Contact* records, unsigned int n)
{
    if (!s.grouped || s.groupedA.size() != n) return false;
    for (unsigned int i = 0; i < n; ++i) {
        const Contact& c = records[i];
        if (c.objectA != s.groupedA[i] || c.objectB != s.groupedB[i] || IsLive(c) != (s.idA[i] >= 0)) return false;
    }
    for (std::size_t o = 0; o < s.objectOf.size(); ++o)
        if (DynamicBody(const_cast<GameObject*>(s.objectOf[o])) != s.objectBody[o]) return false;
    return true;
}

// Numbers the objects of the live records, finds their Dynamic bodies, orders the
// records in slots (by islands if `islands`) and lists the contacts (as slots) of
// each object, unless that was done for the same objects already (an order by
// islands serves a run that would keep the record order too). Returns the number of
// objects.
int BuildAdjacency(SolverScratch& s, const Contact* records, unsigned int n, bool islands)
{
    if ((s.islands || !islands) && SameGrouping(s, records, n)) return static_cast<int>(s.objectOf.size());
    s.grouped = false;
    std::size_t size = 16;
    while (size < 4u * n) size <<= 1;
    s.table.assign(size, {nullptr, -1});
    s.idA.resize(n);
    s.idB.resize(n);
    s.objectOf.clear();
    s.objectBody.clear();
    int objects = 0;
    for (unsigned int i = 0; i < n; ++i) {
        if (!IsLive(records[i])) {
            s.idA[i] = s.idB[i] = -1;
            continue;
        }
        s.idA[i] = ObjectId(s, records[i].objectA, objects);
        s.idB[i] = ObjectId(s, records[i].objectB, objects);
    }
    OrderSlots(s, n, objects, islands);
    s.rowStart.assign(static_cast<std::size_t>(objects) + 2, 0);
    // Counts at [id + 2], starts at [id + 1] after the sum, then filled to the end
    // of each row, which leaves [id] at the row's start.
    for (unsigned int i = 0; i < n; ++i) {
        if (s.idA[i] < 0) continue;
        ++s.rowStart[static_cast<std::size_t>(s.idA[i]) + 2];
        if (s.idB[i] != s.idA[i]) ++s.rowStart[static_cast<std::size_t>(s.idB[i]) + 2];
    }
    for (int o = 0; o < objects; ++o)
        s.rowStart[o + 2] = static_cast<std::int16_t>(s.rowStart[o + 2] + s.rowStart[o + 1]);
    s.adjacency.resize(static_cast<std::size_t>(s.rowStart[objects + 1]));
    for (unsigned int i = 0; i < n; ++i) {
        if (s.idA[i] < 0) continue;
        const std::int16_t slot = s.slotOf[i];
        s.adjacency[static_cast<std::size_t>(s.rowStart[s.idA[i] + 1]++)] = slot;
        if (s.idB[i] != s.idA[i]) s.adjacency[static_cast<std::size_t>(s.rowStart[s.idB[i] + 1]++)] = slot;
    }
    s.rowStart.pop_back();
    s.groupedA.resize(n);
    s.groupedB.resize(n);
    for (unsigned int i = 0; i < n; ++i) {
        s.groupedA[i] = records[i].objectA;
        s.groupedB[i] = records[i].objectB;
    }
    s.grouped = true;
    return objects;
}

// Calls visit(j) once for every contact of object a (when `moveA`) or of object b
// (when `moveB`), given by their numbers. A contact of both is in both rows: the
// second row skips the contacts of the first object.
template <class Visit> inline void ForEachNeighbour(const SolverScratch& s, const DenseRecord* dense, int a, bool moveA,
                                                    int b, bool moveB, Visit&& visit)
{
    const std::int16_t* adjacency = s.adjacency.data();
    const std::int16_t* rowStart = s.rowStart.data();
    if (moveA)
        for (int at = rowStart[a]; at < rowStart[a + 1]; ++at) visit(adjacency[at]);
    if (moveB && !(moveA && a == b))
        for (int at = rowStart[b]; at < rowStart[b + 1]; ++at) {
            const int j = adjacency[at];
            if (moveA && (dense[j].a == a || dense[j].b == a)) continue;
            visit(j);
        }
}

// The selection of the most severe record: the slots are ranked in up to 32 blocks
// of 32; each block keeps its first best slot (found again when one of its ranks
// changed), that slot's record and its rank, and the choice is made by a scan over
// the block ranks. The slots of a block are in record order, so a block's first best
// is its earliest best record; when blocks tie, the one whose best record comes first
// wins. Ties thus go to the earliest record, exactly like a scan in record order that
// only replaces its choice on a strictly better rank.

template <bool Largest> constexpr float NeverChosen()
{
    return Largest ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
}

template <bool Largest> inline bool Better(float candidate, float best)
{
    return Largest ? candidate > best : candidate < best;
}

// The key of a block whose best rank is `value`, from record `record`, in the
// tournament: the rank as a double (every float is exact in it, with 29 low bits of
// its fraction at zero), the record number in those low bits so that among equal
// ranks the earliest record has the best key. Infinite ranks become 2^1000 (beyond
// every float) with its sign, and zeros of either sign +0, so that they too can carry
// the number. A block with nothing to choose keeps the never-chosen infinity.
static_assert(ContactSet::Capacity <= 1024, "record numbers fit the low 10 bits of a key");
template <bool Largest> inline double BlockKey(float value, int record)
{
    if (value == NeverChosen<Largest>()) return static_cast<double>(value);
    double x = value == 0.0f ? 0.0 : static_cast<double>(value);
    if (std::isinf(value)) x = std::copysign(0x1p1000, x);
    const bool negative = std::signbit(x);
    // Away from zero is better for the largest of positive or the smallest of
    // negative keys: the earliest record is furthest from zero there.
    const std::uint64_t low = static_cast<std::uint64_t>(Largest != negative ? 1023 - record : record);
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    bits |= low;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

// Block `block` has its best at `slot`, with the key `key`, from now on: the matches
// on its way to the root of the tournament are played again. Keys are all different
// except the never-chosen ones, which never win.
template <bool Largest> inline void SetBlockKey(SolverScratch& s, std::size_t block, int slot, double key)
{
    double* tree = s.treeKey.data();
    int* from = s.treeSlot.data();
    std::size_t at = s.leaves + block;
    tree[at] = key;
    from[at] = slot;
    double winner = key;
    int winnerSlot = slot;
    for (; at > 1; at >>= 1) {
        const double other = tree[at ^ 1];
        if (Largest ? other > winner : other < winner) {
            winner = other;
            winnerSlot = from[at ^ 1];
        }
        tree[at >> 1] = winner;
        from[at >> 1] = winnerSlot;
    }
}

// The best of the first 4 x Groups values (never NaN; Groups 1, 2, 4 or 8), and a
// mask of the positions that hold it (zeros of either sign are equal). The values
// are reduced as a tree, so that the result waits on as few steps as possible.
template <bool Largest, std::size_t Groups> inline std::uint32_t BestMask(const float* values, float& value)
{
    static_assert(Groups == 1 || Groups == 2 || Groups == 4 || Groups == 8, "a whole tree of groups");
#if defined(__SSE2__)
    auto pick = [](__m128 x, __m128 y) { return Largest ? _mm_max_ps(x, y) : _mm_min_ps(x, y); };
    __m128 v[Groups];
    for (std::size_t g = 0; g < Groups; ++g) v[g] = _mm_loadu_ps(values + 4 * g);
    __m128 best;
    if constexpr (Groups == 1) best = v[0];
    else if constexpr (Groups == 2) best = pick(v[0], v[1]);
    else if constexpr (Groups == 4) best = pick(pick(v[0], v[1]), pick(v[2], v[3]));
    else best = pick(pick(pick(v[0], v[1]), pick(v[2], v[3])), pick(pick(v[4], v[5]), pick(v[6], v[7])));
    best = pick(best, _mm_shuffle_ps(best, best, _MM_SHUFFLE(2, 3, 0, 1)));
    best = pick(best, _mm_shuffle_ps(best, best, _MM_SHUFFLE(1, 0, 3, 2)));
    std::uint32_t mask = 0;
    for (std::size_t g = 0; g < Groups; ++g)
        mask |= static_cast<std::uint32_t>(_mm_movemask_ps(_mm_cmpeq_ps(v[g], best))) << (4 * g);
    value = _mm_cvtss_f32(best);
    return mask;
#else
    value = values[0];
    for (std::size_t i = 1; i < 4 * Groups; ++i)
        if (Better<Largest>(values[i], value)) value = values[i];
    std::uint32_t mask = 0;
    for (std::size_t i = 0; i < 4 * Groups; ++i)
        if (values[i] == value) mask |= 1u << i;
    return mask;
#endif
}

// The position of the first best of 32 values (never NaN) and that value.
template <bool Largest> inline int FirstBest32(const float* values, float& value)
{
    return __builtin_ctz(BestMask<Largest, 8>(values, value));
}

// Stores one float of an array that is read in groups of four: the
// group is read, changed and written whole, so that the next read of the group is
// served from the write at once.
inline void StoreInGroup(float* values, std::size_t at, float value)
{
#if defined(__SSE2__)
    alignas(16) static const std::uint32_t lanes[4][4] = {
        {~0u, 0u, 0u, 0u}, {0u, ~0u, 0u, 0u}, {0u, 0u, ~0u, 0u}, {0u, 0u, 0u, ~0u}};
    float* group = values + (at & ~std::size_t(3));
    const __m128 lane = _mm_load_ps(reinterpret_cast<const float*>(lanes[at & 3]));
    const __m128 old = _mm_loadu_ps(group);
    _mm_storeu_ps(group, _mm_or_ps(_mm_andnot_ps(lane, old), _mm_and_ps(lane, _mm_set1_ps(value))));
#else
    values[at] = value;
#endif
}

template <bool Largest> inline void ScanBlock(SolverScratch& s, std::size_t block)
{
    float value;
    const int at = FirstBest32<Largest>(s.rank.data() + block * kBlock, value);
    const std::size_t slot = block * kBlock + static_cast<std::size_t>(at);
    const std::int16_t record = slot < s.recordAt.size() ? s.recordAt[slot] : std::int16_t(0);
    if (s.leaves) {
        SetBlockKey<Largest>(s, block, static_cast<int>(slot), BlockKey<Largest>(value, record));
        return;
    }
    StoreInGroup(s.blockRank.data(), block, value);
    s.blockSlot[block] = static_cast<std::int16_t>(slot);
    s.blockRecord[block] = record;
}

// Starts the selection; s.rank holds the ranks of the n slots.
template <bool Largest> void BuildSelection(SolverScratch& s, unsigned int n)
{
    s.rank.resize(kBlocks * kBlock, NeverChosen<Largest>());
    std::fill(s.rank.begin() + n, s.rank.end(), NeverChosen<Largest>());
    const std::size_t blocks = (n + kBlock - 1) / kBlock;
    if (blocks <= kScannedBlocks || !s.islands) {
        // The choice scans the block ranks in groups of four, only as many groups as
        // there are blocks (rounded up to 1, 2, 4 or 8).
        s.leaves = 0;
        s.blockRank.assign(kBlocks, NeverChosen<Largest>());
        s.blockSlot.assign(kBlocks, 0);
        s.blockRecord.assign(kBlocks, 0);
        s.blockGroups = 1;
        while (4 * s.blockGroups < blocks) s.blockGroups *= 2;
    } else {
        // A tournament with as many leaves as blocks, rounded up to a power of two.
        s.leaves = 2;
        while (s.leaves < blocks) s.leaves *= 2;
        s.treeKey.assign(2 * s.leaves, static_cast<double>(NeverChosen<Largest>()));
        s.treeSlot.assign(2 * s.leaves, 0);
    }
    for (std::size_t b = 0; b < blocks; ++b) ScanBlock<Largest>(s, b);
}

// Slot `slot` has the rank `value` from now on; returns the bit of its block for the
// mask of blocks to search again.
inline std::uint32_t Rerank(SolverScratch& s, int slot, float value)
{
    StoreInGroup(s.rank.data(), static_cast<std::size_t>(slot), value);
    return 1u << (static_cast<unsigned int>(slot) / kBlock);
}

// The slot to resolve next, or -1; `key` is its rank. The blocks of `dirty` are
// searched again first; the mask is emptied.
template <bool Largest> inline int Choose(SolverScratch& s, float& key, std::uint32_t& dirty)
{
    for (; dirty; dirty &= dirty - 1) ScanBlock<Largest>(s, static_cast<std::size_t>(__builtin_ctz(dirty)));
    if (s.leaves) {
        if (s.treeKey[1] == static_cast<double>(NeverChosen<Largest>())) return -1;
        const int slot = s.treeSlot[1];
        key = s.rank[static_cast<std::size_t>(slot)];
        return slot;
    }
    float best;
    const float* blockRank = s.blockRank.data();
    std::uint32_t tied;
    switch (s.blockGroups) {
    case 1:
        tied = BestMask<Largest, 1>(blockRank, best);
        break;
    case 2:
        tied = BestMask<Largest, 2>(blockRank, best);
        break;
    case 4:
        tied = BestMask<Largest, 4>(blockRank, best);
        break;
    default:
        tied = BestMask<Largest, 8>(blockRank, best);
        break;
    }
    if (best == NeverChosen<Largest>()) return -1;
    int block = __builtin_ctz(tied);
    // Blocks that tie: the earliest best record wins.
    for (tied &= tied - 1; tied; tied &= tied - 1) {
        const int other = __builtin_ctz(tied);
        if (s.blockRecord[static_cast<std::size_t>(other)] < s.blockRecord[static_cast<std::size_t>(block)])
            block = other;
    }
    // The rank itself (a zero keeps its sign).
    const int slot = s.blockSlot[static_cast<std::size_t>(block)];
    key = s.rank[static_cast<std::size_t>(slot)];
    return slot;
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
            if (!IsSolid(c) || !Resolvable(c.penetration, penetrationEpsilon) || !CanMove(c)) continue;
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

namespace {

// Numbers the objects and fills the dense bodies (with the position or the velocity)
// and records (with the penetration or the restitution) of a run.
template <bool Positions> void PrepareRun(SolverScratch& s, Contact* records, unsigned int n, bool islands)
{
    const int objects = BuildAdjacency(s, records, n, islands);
    s.bodies.resize(static_cast<std::size_t>(objects));
    for (std::size_t o = 0; o < s.bodies.size(); ++o) {
        const Rigidbody* body = s.objectBody[o];
        const Vector3 v = body ? (Positions ? body->position : body->velocity) : Vector3(0.0f, 0.0f, 0.0f);
        s.bodies[o] = {v.x, v.y, v.z, body ? body->inverseMass : 0.0f};
    }
    s.dense.resize(n);
    for (unsigned int slot = 0; slot < n; ++slot) {
        const unsigned int i = static_cast<unsigned int>(s.recordAt[slot]);
        const Contact& c = records[i];
        DenseRecord& d = s.dense[slot];
        d = {c.normal.x, c.normal.y, c.normal.z, Positions ? c.penetration : c.restitution, c.friction, 0.0f, 0, 0, 0};
        if (s.idA[i] < 0) continue;
        const Rigidbody* a = s.objectBody[static_cast<std::size_t>(s.idA[i])];
        const Rigidbody* b = s.objectBody[static_cast<std::size_t>(s.idB[i])];
        d.inverseMassSum = InverseMass(a) + InverseMass(b);
        d.a = static_cast<std::int16_t>(s.idA[i]);
        d.b = static_cast<std::int16_t>(s.idB[i]);
        d.flags = static_cast<std::uint8_t>((a ? kMoveA : 0) | (b ? kMoveB : 0));
        if (IsSolid(c))
            d.flags |= static_cast<std::uint8_t>(kSolid | (HasDirection(c.normal) && CanMove(a, b) ? kMovable : 0));
    }
}

} // namespace

void ContactSet::ResolvePenetrations(float penetrationEpsilon, float positionCorrection)
{
    const unsigned int n = count < Capacity ? count : Capacity;
    // The resolutions of the last runs (the last step's, as a rule) foretell how busy
    // this run will be.
    const unsigned long busy = static_cast<unsigned long>(penetrationIterations) + velocityIterations;
    penetrationIterations = 0;
    if (n == 0) return;
    bool any = false;
    for (unsigned int i = 0; i < n && !any; ++i) {
        const Contact& c = records[i];
        any = Resolvable(c.penetration, penetrationEpsilon) && IsSolid(c) && CanMove(c);
    }
    if (!any) return; // nothing to resolve

    SolverScratch& s = Scratch();
    PrepareRun<true>(s, records, n, IslandsPay(busy, n));
    MovingBody* body = s.bodies.data();
    DenseRecord* dense = s.dense.data();
    s.rank.resize(n);
    for (unsigned int i = 0; i < n; ++i)
        s.rank[i] = (dense[i].flags & kMovable) && Resolvable(dense[i].value, penetrationEpsilon) ? dense[i].value
                                                                                                  : NeverChosen<true>();
    BuildSelection<true>(s, n);
    std::uint32_t dirty = 0; // blocks whose ranks changed
    std::vector<ResolvedPenetration>& log = s.penetrationLog;
    log.clear();
    const unsigned long limit = 10ul * n;
    for (unsigned long iteration = 0; iteration < limit; ++iteration, ++penetrationIterations) {
        // The chosen record's rank is its penetration.
        float penetration;
        const int best = Choose<true>(s, penetration, dirty);
        if (best < 0) break;
        // As Penetration, on the dense copies.
        const DenseRecord& chosen = dense[best];
        const int a = chosen.a, b = chosen.b;
        const bool moveA = (chosen.flags & kMoveA) != 0, moveB = (chosen.flags & kMoveB) != 0;
        const float massA = moveA ? body[a].inverseMass : 0.0f, massB = moveB ? body[b].inverseMass : 0.0f;
        const float k = penetration / chosen.inverseMassSum;
        const Vector3 move(chosen.nx * k * positionCorrection, chosen.ny * k * positionCorrection, 0.0f);
        Vector3 movementA(0.0f, 0.0f, 0.0f), movementB(0.0f, 0.0f, 0.0f);
        if (moveA) {
            movementA = move * massA;
            body[a].x += movementA.x;
            body[a].y += movementA.y;
            body[a].z += movementA.z;
        }
        if (moveB) {
            movementB = move * -massB;
            body[b].x += movementB.x;
            body[b].y += movementB.y;
            body[b].z += movementB.z;
        }
        log.push_back({s.recordAt[static_cast<std::size_t>(best)], movementA, movementB});
        // Only the contacts of the bodies that moved can change (an immovable
        // object's movement is zero); as FollowMovement, with the objects compared
        // by their numbers.
        ForEachNeighbour(s, dense, a, moveA, b, moveB, [&](int j) {
            DenseRecord& other = dense[j];
            const float alongA = movementA.x * other.nx + movementA.y * other.ny + movementA.z * other.nz;
            const float alongB = movementB.x * other.nx + movementB.y * other.ny + movementB.z * other.nz;
            // A side that is neither object subtracts +0 or adds -0, which leaves
            // every value (zeros of either sign included) as it was.
            const float less = other.a == a ? alongA : (other.a == b ? alongB : 0.0f);
            const float more = other.b == a ? alongA : (other.b == b ? alongB : -0.0f);
            const float p = (other.value - less) + more;
            other.value = p;
            dirty |=
                Rerank(s, j, (other.flags & kMovable) && Resolvable(p, penetrationEpsilon) ? p : NeverChosen<true>());
        });
    }
    for (std::size_t o = 0; o < s.bodies.size(); ++o)
        if (Rigidbody* moved = s.objectBody[o]) moved->position = Vector3(body[o].x, body[o].y, body[o].z);
    for (unsigned int slot = 0; slot < n; ++slot) records[s.recordAt[slot]].penetration = dense[slot].value;
    for (const ResolvedPenetration& entry : log) {
        records[entry.record].movementA = entry.movementA;
        records[entry.record].movementB = entry.movementB;
    }
}

void ContactSet::ResolveVelocities(float dt)
{
    const unsigned int n = count < Capacity ? count : Capacity;
    const unsigned long busy = static_cast<unsigned long>(penetrationIterations) + velocityIterations;
    velocityIterations = 0;
    if (n == 0) return;
    bool any = false;
    for (unsigned int i = 0; i < n; ++i) {
        Contact& c = records[i];
        if (!IsSolid(c)) continue;
        const Rigidbody* a = DynamicBody(c.objectA);
        const Rigidbody* b = DynamicBody(c.objectB);
        const float v = Separating(c, a, b);
        c.separatingVelocity = v;
        any = any || (v < 0.0f && CanMove(a, b));
    }
    if (!any) return; // every contact is separating already

    SolverScratch& s = Scratch();
    PrepareRun<false>(s, records, n, IslandsPay(busy, n));
    MovingBody* body = s.bodies.data();
    DenseRecord* dense = s.dense.data();
    std::vector<float>& separating = s.separating;
    separating.resize(n);
    s.rank.resize(n);
    for (unsigned int i = 0; i < n; ++i) {
        separating[i] = records[s.recordAt[i]].separatingVelocity;
        s.rank[i] = (dense[i].flags & kMovable) && separating[i] < 0.0f ? separating[i] : NeverChosen<false>();
    }
    BuildSelection<false>(s, n);
    std::uint32_t dirty = 0; // blocks whose ranks changed
    std::vector<ResolvedVelocity>& log = s.velocityLog;
    log.clear();
    const unsigned long limit = 10ul * n;
    for (unsigned long iteration = 0; iteration < limit; ++iteration, ++velocityIterations) {
        // The chosen record's rank is its separating velocity, current: the
        // velocities of its bodies have not changed since it was computed.
        float sv;
        const int best = Choose<false>(s, sv, dirty);
        if (best < 0) break;
        // As Velocity, on the dense copies.
        const DenseRecord& c = dense[static_cast<std::size_t>(best)];
        const int a = c.a, b = c.b;
        const bool moveA = (c.flags & kMoveA) != 0, moveB = (c.flags & kMoveB) != 0;
        MovingBody& bodyA = body[a];
        MovingBody& bodyB = body[b];
        separating[static_cast<std::size_t>(best)] = sv;
        const float e = c.value;
        float target = -sv * e;
        const float approach = sv * dt;
        if (approach < 0.0f) target = std::max(0.0f, target + e * approach);
        const float delta = target - sv;
        const float massA = moveA ? bodyA.inverseMass : 0.0f, massB = moveB ? bodyB.inverseMass : 0.0f;
        const float impulse = delta / c.inverseMassSum;
        log.push_back({s.recordAt[static_cast<std::size_t>(best)], impulse});
        const Vector3 p(c.nx * impulse, c.ny * impulse, c.nz * impulse);
        if (moveA) {
            bodyA.x += p.x * massA;
            bodyA.y += p.y * massA;
            bodyA.z += p.z * massA;
        }
        if (moveB) {
            const float m = -massB;
            bodyB.x += p.x * m;
            bodyB.y += p.y * m;
            bodyB.z += p.z * m;
        }
        const float f = std::min(1.0f, c.friction * dt);
        const float keep = 1.0f - f;
        if (moveA) {
            bodyA.x *= keep;
            bodyA.y *= keep;
            bodyA.z *= keep;
        }
        if (moveB) {
            bodyB.x *= keep;
            bodyB.y *= keep;
            bodyB.z *= keep;
        }
        // The separating velocities of the solid contacts of the bodies just
        // accelerated are computed again, except after the last iteration (the plain
        // scan computes them before each choice).
        if (iteration + 1 == limit) continue;
        ForEachNeighbour(s, dense, a, moveA, b, moveB, [&](int j) {
            const DenseRecord& other = dense[j];
            if (!(other.flags & kSolid)) return;
            const MovingBody& oa = body[other.a];
            const MovingBody& ob = body[other.b];
            const float v = (oa.x - ob.x) * other.nx + (oa.y - ob.y) * other.ny + (oa.z - ob.z) * other.nz;
            separating[static_cast<std::size_t>(j)] = v;
            dirty |= Rerank(s, j, (other.flags & kMovable) && v < 0.0f ? v : NeverChosen<false>());
        });
    }
    for (std::size_t o = 0; o < s.bodies.size(); ++o)
        if (Rigidbody* moved = s.objectBody[o]) moved->velocity = Vector3(body[o].x, body[o].y, body[o].z);
    for (unsigned int slot = 0; slot < n; ++slot)
        if (dense[slot].flags & kSolid) records[s.recordAt[slot]].separatingVelocity = separating[slot];
    for (const ResolvedVelocity& entry : log) records[entry.record].impulse = entry.impulse;
}
