// random.h — a small seeded generator for effects, so a headless run draws the same particles
// every time on every machine (std distributions differ between standard libraries).
#pragma once

#include <cstdint>

namespace engine::effects {

class Random {
public:
    explicit Random(uint64_t seed = 1) : state_(seed) {}
    void seed(uint64_t s) { state_ = s; }

    // splitmix64: fast, good enough for visuals, and the same everywhere.
    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    double unit() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    // Uniform in [-1, 1), the draw a variance is multiplied by.
    float signedUnit() { return static_cast<float>(unit() * 2.0 - 1.0); }

private:
    uint64_t state_;
};

} // namespace engine::effects
