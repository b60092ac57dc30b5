#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <functional>

// One step of splitmix64 over state: an output unrelated to nearby states, for seeding.
std::uint64_t splitmix64(std::uint64_t& state);

// xoshiro256** with Lemire's bounded draw, as a plain value: a loop of many games copies it
// into a local so its state stays in registers, and puts it back afterwards.
class RandomGenerator {
public:
    // The four words of state from splitmix64 over the seed.
    explicit RandomGenerator(std::uint64_t seed = 0);
    // Resumes a generator from the words state() gave, as the simulator's SIMD lanes do.
    explicit RandomGenerator(const std::array<std::uint64_t, 4>& state)
        : state_(state)
    {
    }

    // Uniform over 0..n-1, for n of 2 or more, with no modulo bias.
    std::int32_t RandomBelow(std::int32_t n);
    // One raw 64-bit output.
    std::uint64_t next();

    const std::array<std::uint64_t, 4>& state() const { return state_; }

private:
    std::array<std::uint64_t, 4> state_ = {};
};

// The game's only source of chance. Production seeds it from the steady clock; tests hand it a
// fixed seed so a whole run of games replays exactly, and read how many doors were drawn
// (RandomBelow; next() is not counted).
class RandomSource {
public:
    using SeedClock = std::function<std::uint64_t()>;

    // Seeded from std::chrono::steady_clock at every Reseed().
    RandomSource();
    // Every Reseed() restarts the same sequence.
    static RandomSource fromSeed(std::uint64_t seed);

    void Reseed();
    std::int32_t RandomBelow(std::int32_t n)
    {
        ++draws_;
        return generator_.RandomBelow(n);
    }
    std::uint64_t next() { return generator_.next(); }

    std::uint64_t draws() const { return draws_; }

private:
    explicit RandomSource(SeedClock clock);

    SeedClock clock_;
    RandomGenerator generator_;
    std::uint64_t draws_ = 0;
};

// Inline: a game costs one to three draws and little else, so a call per draw would be a good
// share of it.

inline std::uint64_t RandomGenerator::next()
{
    const std::uint64_t result = std::rotl(state_[1] * 5, 7) * 9;
    const std::uint64_t t = state_[1] << 17U;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = std::rotl(state_[3], 45);
    return result;
}

// Lemire's multiply-and-reject: one multiplication, and a second draw only in the rare case
// the low word falls in the biased sliver.
inline std::int32_t RandomGenerator::RandomBelow(std::int32_t n)
{
    const auto bound = static_cast<std::uint32_t>(n);
    std::uint64_t product = (next() >> 32U) * bound;
    auto low = static_cast<std::uint32_t>(product);
    if (low < bound) {
        const std::uint32_t threshold = (0U - bound) % bound;
        while (low < threshold) {
            product = (next() >> 32U) * bound;
            low = static_cast<std::uint32_t>(product);
        }
    }
    return static_cast<std::int32_t>(product >> 32U);
}
