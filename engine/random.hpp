// Seeded random numbers with the game's ranges. Our own arithmetic over a 64-bit generator, so
// a seed gives the same numbers on every standard library.
#pragma once

#include <cstdint>
#include <random>

namespace vr {

class Random {
public:
    explicit Random(std::uint64_t seed = 1) : gen_(seed) {}
    void reseed(std::uint64_t seed) { gen_.seed(seed); }

    /// Uniform float in [lo, hi], both bounds reachable.
    float range(float lo, float hi) {
        constexpr double kMax = static_cast<double>((1u << 24) - 1);
        double u = static_cast<double>(gen_() >> 40) / kMax;
        return static_cast<float>(lo + (static_cast<double>(hi) - lo) * u);
    }
    /// Uniform integer index in [0, count - 1]; 0 when count <= 0.
    int index(int count) {
        if (count <= 1) return 0;
        auto n = static_cast<std::uint64_t>(count);
        std::uint64_t limit = UINT64_MAX - UINT64_MAX % n;
        std::uint64_t v;
        do v = gen_();
        while (v >= limit);
        return static_cast<int>(v % n);
    }
    /// Uniform integer in [lo, hiExclusive - 1]; lo when the range is empty.
    int range(int lo, int hiExclusive) { return lo + index(hiExclusive - lo); }

private:
    std::mt19937_64 gen_;
};

}  // namespace vr
