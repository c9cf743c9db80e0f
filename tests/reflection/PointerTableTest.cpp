#include "reflection/PointerTable.h"

#include <gtest/gtest.h>

#include <random>
#include <unordered_map>
#include <vector>

namespace {

// Keys shifted this far lie near the top of the address space (of 32 or 64 bits).
constexpr int FarShift = sizeof(std::uintptr_t) * 8 - 6;

// Checks every key of `expected` and a few absent ones against `table`.
void ExpectSameContents(Reflection::PointerTable<int>& table, const std::unordered_map<const void*, int>& expected,
                        const std::vector<const void*>& keys)
{
    ASSERT_EQ(table.size(), expected.size());
    for (const void* key : keys) {
        auto found = expected.find(key);
        int* value = table.Find(key);
        if (found == expected.end()) {
            EXPECT_EQ(value, nullptr) << key;
        } else {
            ASSERT_NE(value, nullptr) << key;
            EXPECT_EQ(*value, found->second) << key;
        }
    }
    std::size_t visited = 0;
    table.ForEach([&](const void* key, int value) {
        ++visited;
        auto found = expected.find(key);
        ASSERT_NE(found, expected.end()) << key;
        EXPECT_EQ(value, found->second);
    });
    EXPECT_EQ(visited, expected.size());
}

} // namespace

// Random inserts and erases over a small key range (long probe runs, erasures in the
// middle of runs, wrap-around at the end of the array, growth) against a reference map.
TEST(PointerTableTest, AgreesWithAReferenceMapUnderRandomInsertsAndErases)
{
    // Keys shaped like object addresses: aligned, close together, and a few far apart.
    std::vector<const void*> keys;
    for (std::uintptr_t i = 1; i <= 300; ++i) keys.push_back(reinterpret_cast<const void*>(i * 16));
    for (std::uintptr_t i = 1; i <= 20; ++i) keys.push_back(reinterpret_cast<const void*>(i << FarShift));

    std::mt19937 random(12345);
    for (int round = 0; round < 20; ++round) {
        Reflection::PointerTable<int> table;
        std::unordered_map<const void*, int> expected;
        for (int step = 0; step < 4000; ++step) {
            const void* key = keys[random() % keys.size()];
            const int value = static_cast<int>(random() % 1000);
            if (random() % 3 == 0) {
                EXPECT_EQ(table.Erase(key), expected.erase(key) == 1);
            } else {
                auto [stored, added] = table.Insert(key, value);
                auto [reference, referenceAdded] = expected.emplace(key, value);
                ASSERT_NE(stored, nullptr);
                EXPECT_EQ(added, referenceAdded);
                EXPECT_EQ(*stored, reference->second); // an existing entry keeps its value
            }
            if (step % 500 == 0) ExpectSameContents(table, expected, keys);
        }
        ExpectSameContents(table, expected, keys);
        // Copies are independent; a moved-from table is empty and usable.
        Reflection::PointerTable<int> copy = table;
        ExpectSameContents(copy, expected, keys);
        const void* absent = reinterpret_cast<const void*>((std::uintptr_t(1) << FarShift) + 8); // in no key list
        copy.Insert(absent, 1);
        EXPECT_EQ(table.Find(absent), nullptr);
        Reflection::PointerTable<int> moved = std::move(table);
        ExpectSameContents(moved, expected, keys);
        EXPECT_TRUE(table.empty());
        table.Insert(keys[0], 7);
        EXPECT_EQ(*table.Find(keys[0]), 7);
    }
}

TEST(PointerTableTest, NullIsNeverAKey)
{
    Reflection::PointerTable<int> table;
    EXPECT_EQ(table.Insert(nullptr, 1).second, false);
    EXPECT_FALSE(table.Contains(nullptr));
    EXPECT_FALSE(table.Erase(nullptr));
    EXPECT_EQ(table.size(), 0u);
    int object = 0;
    table.Reserve(1000);
    EXPECT_TRUE(table.Insert(&object, 2).second);
    EXPECT_FALSE(table.Contains(nullptr));
    EXPECT_TRUE(table.Contains(&object));
}
