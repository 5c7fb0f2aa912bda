#pragma once
#include <cstdint>
#include <random>

namespace oxyra {

/// A seedable pseudo-random generator (one per app, on the event thread).
class Random {
public:
    explicit Random(std::uint64_t seed = 1, bool pinned = false) : gen_(seed), pinned_(pinned) {}
    void seed(std::uint64_t s) { gen_.seed(s); }
    /// True when the seed was given from outside (a launch option, a test):
    /// then nothing reseeds the generator from the clock.
    [[nodiscard]] bool pinned() const { return pinned_; }
    /// A whole number from lo to hi, both included.
    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen_); }
    /// A number in [0, 1).
    double unit() { return std::uniform_real_distribution<double>(0.0, 1.0)(gen_); }
    std::mt19937_64& engine() { return gen_; }

private:
    std::mt19937_64 gen_;
    bool pinned_;
};

}  // namespace oxyra
