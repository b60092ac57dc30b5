#pragma once

#include <array>
#include <cstdint>
#include <functional>

// The game's only source of chance. Production seeds it from a high-resolution clock; tests
// hand it a fixed seed so a whole run of games replays exactly, and read how many numbers were
// drawn.
class RandomSource {
public:
    using SeedClock = std::function<std::uint64_t()>;

    // Seeded from std::chrono::steady_clock at every Reseed().
    RandomSource();
    // Every Reseed() restarts the same sequence.
    static RandomSource fromSeed(std::uint64_t seed);

    void Reseed();
    // Uniform over 0..n-1, for n of 2 or more, with no modulo bias.
    std::int32_t RandomBelow(std::int32_t n);
    // One raw 64-bit output of the generator.
    std::uint64_t next();

    std::uint64_t draws() const { return draws_; }

private:
    explicit RandomSource(SeedClock clock);
    void seed(std::uint64_t value);

    SeedClock clock_;
    std::array<std::uint64_t, 4> state_ = {};
    std::uint64_t draws_ = 0;
};
