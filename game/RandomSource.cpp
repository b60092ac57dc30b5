/*
 * Seeds the game's generators: each Reseed() asks the source's clock for one word, and splitmix64
 * stretches it into the four words of xoshiro state.
 */
#include "game/RandomSource.h"

#include <chrono>

namespace {

std::uint64_t clockTicks()
{
    return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

} // namespace

// splitmix64 spreads nearby clock readings over unrelated generator states.
std::uint64_t splitmix64(std::uint64_t& state)
{
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30U)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27U)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31U);
}

RandomGenerator::RandomGenerator(std::uint64_t seed)
{
    for (auto& word : state_)
        word = splitmix64(seed);
}

RandomSource::RandomSource()
    : RandomSource(SeedClock(clockTicks))
{
}

RandomSource::RandomSource(SeedClock clock)
    : clock_(std::move(clock))
{
    // Seeded at construction, so RandomBelow can be called before any Start() reseeds.
    Reseed();
}

RandomSource RandomSource::fromSeed(std::uint64_t seed)
{
    return RandomSource([seed] { return seed; });
}

void RandomSource::Reseed()
{
    generator_ = RandomGenerator(clock_());
}
