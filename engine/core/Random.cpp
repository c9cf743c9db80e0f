#include "core/Random.h"

#include <cstdint>
#include <mutex>

namespace Random {
namespace {

// glibc's TYPE_3 generator: x[i] = x[i - 31] + x[i - 3] (mod 2^32), output x[i] >> 1,
// seeded by a Lehmer sequence and run 310 steps before its first output.
class Generator {
public:
    Generator() { Seed(1); }

    void Seed(unsigned seed)
    {
        std::int32_t r[34];
        r[0] = static_cast<std::int32_t>(seed == 0 ? 1 : seed);
        for (int i = 1; i < 31; ++i) {
            // 16807 * r[i - 1] % (2^31 - 1), without overflow (Schrage's method).
            const std::int32_t hi = r[i - 1] / 127773, lo = r[i - 1] % 127773;
            std::int32_t word = 16807 * lo - 2836 * hi;
            if (word < 0) word += 2147483647;
            r[i] = word;
        }
        for (int i = 0; i < 31; ++i) state[i] = static_cast<std::uint32_t>(r[i]);
        front = 3;
        rear = 0;
        for (int i = 0; i < 310; ++i) Step();
    }

    int Next() { return static_cast<int>(Step() >> 1); }

private:
    std::uint32_t Step()
    {
        state[front] += state[rear];
        const std::uint32_t value = state[front];
        front = front + 1 == 31 ? 0 : front + 1;
        rear = rear + 1 == 31 ? 0 : rear + 1;
        return value;
    }

    std::uint32_t state[31];
    int front = 3, rear = 0;
};

std::mutex mutex;
Generator& Shared()
{
    static Generator generator;
    return generator;
}

} // namespace

int Next()
{
    std::lock_guard<std::mutex> lock(mutex);
    return Shared().Next();
}

void Seed(unsigned seed)
{
    std::lock_guard<std::mutex> lock(mutex);
    Shared().Seed(seed);
}

} // namespace Random
