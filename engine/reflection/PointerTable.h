#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

namespace Reflection {

// A hash table keyed by addresses, with open addressing: the reader's and the
// writer's bookkeeping of the objects they meet, and the list of live game objects.
// One array holds every entry, so inserting allocates nothing but the occasional
// doubling, and a lookup reads one or two neighbouring slots instead of a chain of
// nodes. The null address cannot be a key (it marks an empty slot). Not thread-safe.
template <class Value> class PointerTable {
public:
    PointerTable() = default;
    PointerTable(const PointerTable& other) { *this = other; }
    PointerTable(PointerTable&& other) noexcept { *this = std::move(other); }
    PointerTable& operator=(const PointerTable& other)
    {
        if (this == &other) return *this;
        Reset(other.capacity);
        for (std::size_t i = 0; i < other.capacity; ++i)
            if (other.slots[i].key) slots[i] = other.slots[i];
        count = other.count;
        return *this;
    }
    PointerTable& operator=(PointerTable&& other) noexcept
    {
        slots = std::move(other.slots);
        capacity = std::exchange(other.capacity, 0);
        count = std::exchange(other.count, 0);
        shift = std::exchange(other.shift, 64u);
        return *this;
    }

    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }

    // The value stored for `key`, or null.
    Value* Find(const void* key)
    {
        if (!key || count == 0) return nullptr;
        for (std::size_t i = Home(key);; i = (i + 1) & (capacity - 1)) {
            if (slots[i].key == key) return &slots[i].value;
            if (!slots[i].key) return nullptr;
        }
    }
    bool Contains(const void* key) const { return const_cast<PointerTable*>(this)->Find(key) != nullptr; }

    // Adds `key` with `value` unless it is present; returns its value and whether it
    // was added. A null key is never added.
    std::pair<Value*, bool> Insert(const void* key, Value value = Value())
    {
        if (!key) return {nullptr, false};
        if ((count + 1) * 4 > capacity * 3) Grow();
        std::size_t i = Home(key);
        for (; slots[i].key; i = (i + 1) & (capacity - 1))
            if (slots[i].key == key) return {&slots[i].value, false};
        slots[i].key = key;
        slots[i].value = std::move(value);
        ++count;
        return {&slots[i].value, true};
    }

    // Removes `key`; false when it was not present. The entries after it in its run
    // move back, so no lookup ever passes a hole.
    bool Erase(const void* key)
    {
        if (!key || count == 0) return false;
        std::size_t i = Home(key);
        for (; slots[i].key != key; i = (i + 1) & (capacity - 1))
            if (!slots[i].key) return false;
        std::size_t hole = i;
        for (std::size_t j = (hole + 1) & (capacity - 1); slots[j].key; j = (j + 1) & (capacity - 1)) {
            // An entry may fill the hole when its home is not cyclically in (hole, j].
            std::size_t home = Home(slots[j].key);
            bool homeAfterHole = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
            if (homeAfterHole) continue;
            slots[hole] = std::move(slots[j]);
            hole = j;
        }
        slots[hole].key = nullptr;
        slots[hole].value = Value();
        --count;
        return true;
    }

    void Clear()
    {
        slots.reset();
        capacity = 0;
        count = 0;
    }

    // Room for `expected` entries without growing.
    void Reserve(std::size_t expected)
    {
        std::size_t wanted = 16;
        while (wanted * 3 < expected * 4) wanted *= 2;
        if (wanted > capacity) Rehash(wanted);
    }

    // Calls visit(key, value) for every entry, in no particular order.
    template <class Visit> void ForEach(Visit&& visit) const
    {
        for (std::size_t i = 0; i < capacity; ++i)
            if (slots[i].key) visit(slots[i].key, slots[i].value);
    }

private:
    struct Slot {
        const void* key = nullptr;
        Value value{};
    };

    std::size_t Home(const void* key) const
    {
        // Fibonacci hashing of the address: the low bits of object addresses are
        // mostly alignment, the high bits of the product mix all of them.
        std::uint64_t mixed = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key)) * 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(mixed >> shift);
    }

    void Reset(std::size_t newCapacity)
    {
        slots.reset(newCapacity ? new Slot[newCapacity] : nullptr);
        capacity = newCapacity;
        count = 0;
        shift = 64;
        for (std::size_t c = newCapacity; c > 1; c >>= 1) --shift;
    }

    void Grow() { Rehash(capacity ? capacity * 2 : 16); }

    void Rehash(std::size_t newCapacity)
    {
        std::unique_ptr<Slot[]> old = std::move(slots);
        std::size_t oldCapacity = capacity;
        Reset(newCapacity);
        for (std::size_t i = 0; i < oldCapacity; ++i)
            if (old[i].key) {
                std::size_t j = Home(old[i].key);
                while (slots[j].key) j = (j + 1) & (capacity - 1);
                slots[j] = std::move(old[i]);
                ++count;
            }
    }

    std::unique_ptr<Slot[]> slots;
    std::size_t capacity = 0;
    std::size_t count = 0;
    unsigned shift = 64;
};

} // namespace Reflection
