// rng.h — a seeded random generator whose sequence is the same on every machine and library
// (the standard distributions are not), so generated content is byte-identical everywhere.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace assetgen {

class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    // Seeds from a text, e.g. Rng::fromText("pictures/7").
    static Rng fromText(std::string_view text);

    std::uint64_t next();                 // splitmix64
    double uniform();                     // [0, 1)
    double uniform(double lo, double hi); // [lo, hi)
    int range(int lo, int hi);            // [lo, hi], inclusive
    bool chance(double p) { return uniform() < p; }
    template <class T> const T& pick(const std::vector<T>& items) {
        return items[static_cast<size_t>(range(0, static_cast<int>(items.size()) - 1))];
    }
    template <class T> void shuffle(std::vector<T>& items) {
        for (size_t i = items.size(); i > 1; --i)
            std::swap(items[i - 1], items[static_cast<size_t>(range(0, static_cast<int>(i) - 1))]);
    }

private:
    std::uint64_t state_;
};

} // namespace assetgen
