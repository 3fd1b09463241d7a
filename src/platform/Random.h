#pragma once
// All of the game's randomness comes from here, so one seed replays a run.
#include <cstdint>
#include <random>

namespace platform {

class Random {
public:
    static void Seed(std::uint64_t seed) { Engine().seed(seed); }
    // [min, maxExclusive); returns min when the range is empty.
    static int Range(int min, int maxExclusive) {
        if (maxExclusive <= min) return min;
        return std::uniform_int_distribution<int>(min, maxExclusive - 1)(Engine());
    }
    // [min, max]
    static float Range(float min, float max) {
        if (max <= min) return min;
        return std::uniform_real_distribution<float>(min, max)(Engine());
    }
    static float Value() { return Range(0.f, 1.f); }

private:
    static std::mt19937_64& Engine() {
        static std::mt19937_64 e{0x5eed};
        return e;
    }
};

}  // namespace platform
