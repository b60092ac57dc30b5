#include "game/RandomSource.h"

#include <bit>
#include <chrono>

namespace {

// splitmix64 spreads nearby clock readings over unrelated generator states.
std::uint64_t splitmix64(std::uint64_t& x)
{
    std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30U)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27U)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31U);
}

std::uint64_t clockTicks()
{
    return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

} // namespace

RandomSource::RandomSource()
    : RandomSource(SeedClock(clockTicks))
{
}

RandomSource::RandomSource(SeedClock clock)
    : clock_(std::move(clock))
{
    Reseed();
}

RandomSource RandomSource::fromSeed(std::uint64_t seed)
{
    return RandomSource([seed] { return seed; });
}

void RandomSource::Reseed()
{
    seed(clock_());
}

void RandomSource::seed(std::uint64_t value)
{
    for (auto& word : state_)
        word = splitmix64(value);
}

// xoshiro256**
std::uint64_t RandomSource::next()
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
std::int32_t RandomSource::RandomBelow(std::int32_t n)
{
    ++draws_;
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
