#pragma once

#include "game/RandomSource.h"
#include "sim/RunRequest.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

namespace Simulation {

// What one share played, with each strategy's wins at the checkpoints that fall inside it.
struct ShareResult {
    std::int64_t played = 0; // spoiled games included
    std::vector<std::int64_t> won; // per strategy
    std::vector<std::vector<std::int64_t>> wonAtCheckpoint; // per strategy, per checkpoint inside
    // Games a host spoiled, in all and up to each checkpoint inside; none for the game's host.
    std::int64_t spoiled = 0;
    std::vector<std::int64_t> spoiledAtCheckpoint;
};

// The seed that deals a share of the run: the run's seed, its door count and the share's number.
std::uint64_t shareSeedOf(const Request& request, std::int64_t share);

// The seed of a share's second stream, the player's door and coin, for every host and loop.
inline std::uint64_t playerSeedOf(std::uint64_t shareSeed)
{
    std::uint64_t state = shareSeed ^ 0x5bd1e995U;
    return splitmix64(state);
}

// The random strategy switches when a draw's top 63 bits reach this bound: 2^62 for one game in
// two, which is the draw's top bit, as the coin has always been read; every whole percentage
// from 0 to 100 fits.
std::uint64_t stayBelowFor(std::int32_t switchPercent);

inline bool switchesOn(std::uint64_t draw, std::uint64_t stayBelow)
{
    return (draw >> 1U) >= stayBelow;
}

// Plays a share's count games, the run's games first .. first + count - 1 (counted from 0), in
// slices of sliceGames at most, each cut at the next of the run's checkpoints (marks) so that
// atCheckpoint() records it there; a stop is answered between slices. The games played.
template <class PlaySlice, class AtCheckpoint>
std::int64_t playInSlices(std::int64_t first, std::int64_t count,
    const std::vector<std::int64_t>& marks, std::int64_t sliceGames, Progress& progress,
    PlaySlice playSlice, AtCheckpoint atCheckpoint)
{
    auto mark = std::upper_bound(marks.begin(), marks.end(), first);
    std::int64_t played = 0;
    while (played < count && !progress.stop.load(std::memory_order_relaxed)) {
        std::int64_t end = std::min(count, played + sliceGames);
        if (mark != marks.end() && *mark - first <= end)
            end = *mark - first;
        playSlice(end - played);
        progress.gamesDone.fetch_add(end - played, std::memory_order_relaxed);
        played = end;
        if (mark != marks.end() && *mark - first == played) {
            atCheckpoint();
            ++mark;
        }
    }
    return played;
}

// Games first .. first + count - 1 of the run (counted from 0), with a variant host: dealt by
// the variant's own rules type, in a plain loop of its own. marks are the run's checkpoints.
ShareResult playVariantShare(const Request& request, Progress& progress, std::uint64_t shareSeed,
    std::int64_t first, std::int64_t count, const std::vector<std::int64_t>& marks);

} // namespace Simulation
