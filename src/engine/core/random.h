// The one seeded random generator of the game (`--seed`).
#pragma once

#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    explicit Random(uint64_t seed = 1) : gen_(seed) {}
    void seed(uint64_t s) { gen_.seed(s); }
    // [0, 1)
    float value() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(gen_); }
    // [lo, hi) for ints (hi <= lo returns lo), [lo, hi] for floats.
    int range(int lo, int hi) {
        if (hi <= lo) return lo;
        return std::uniform_int_distribution<int>(lo, hi - 1)(gen_);
    }
    float range(float lo, float hi) {
        if (hi <= lo) return lo;
        return std::uniform_real_distribution<float>(lo, hi)(gen_);
    }

private:
    std::mt19937_64 gen_;
};

}  // namespace engine
