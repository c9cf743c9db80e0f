// The engine's random sequence: glibc's rand() on every platform, one shared sequence.
#include "core/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <thread>
#include <vector>

TEST(Random, SequenceOfTheGnuCLibrary)
{
    // rand() of the GNU C library after srand(1), the state a program starts in.
    const int seededByOne[] = {1804289383, 846930886, 1681692777, 1714636915, 1957747793, 424238335, 719885386};
    for (unsigned seed : {1u, 0u}) {
        Random::Seed(seed);
        for (int expected : seededByOne) EXPECT_EQ(Random::Next(), expected) << "seed " << seed;
    }
    Random::Seed(7);
    const int first = Random::Next();
    Random::Seed(7);
    EXPECT_EQ(Random::Next(), first);
#ifdef __GLIBC__
    // Where the C library is glibc, long runs of any seed agree with it.
    for (unsigned seed : {2u, 42u, 123456789u, 4294967295u}) {
        std::srand(seed);
        Random::Seed(seed);
        for (int i = 0; i < 2000; ++i) ASSERT_EQ(Random::Next(), std::rand()) << "seed " << seed << ", draw " << i;
    }
#endif
}

TEST(Random, ThreadsShareOneSequence)
{
    // Draws from several threads take distinct places in the one sequence: together
    // they are the sequence's first draws, none twice.
    Random::Seed(3);
    std::vector<int> expected;
    for (int i = 0; i < 4000; ++i) expected.push_back(Random::Next());
    Random::Seed(3);
    std::vector<std::vector<int>> drawn(4);
    std::vector<std::thread> threads;
    for (auto& mine : drawn)
        threads.emplace_back([&mine] {
            for (int i = 0; i < 1000; ++i) mine.push_back(Random::Next());
        });
    for (std::thread& thread : threads) thread.join();
    std::vector<int> all;
    for (const auto& mine : drawn) all.insert(all.end(), mine.begin(), mine.end());
    std::sort(all.begin(), all.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(all, expected);
}
