#pragma once

#include "sim/RunRequest.h"
#include "sim/Share.h"

#include <cstdint>
#include <span>
#include <vector>

// Several shares of a run played at once in the vector units, one share in each lane, each
// lane making exactly the draws its share makes alone: the tallies are the scalar loop's, bit
// for bit, on any processor. For the game's own host and the uninformed one; a host who opens
// only some doors is played share by share.
namespace Simulation {

enum class LaneSet { scalar, sse2, avx2, avx512 };

// The widest set this processor runs.
LaneSet fastestLanes();
// For the benchmark and the tests, which play the same run both ways: the lanes from now on,
// never wider than fastestLanes(); scalar plays share by share as before.
void useLanes(LaneSet set);

struct ShareSpan {
    std::uint64_t seed;
    std::int64_t first;
    std::int64_t count;
};

// How many shares a thread takes at once: 1 where the lanes are not used. Groups are as even
// as the threads allow, so that no thread is left the last of them alone.
std::int64_t sharesAtOnce(const Request& request, std::int64_t shares);

// Plays the shares, as many as sharesAtOnce() gave, into results[0 .. size - 1].
void playLaneGroup(const Request& request, Progress& progress, std::span<const ShareSpan> shares,
    const std::vector<std::int64_t>& marks, ShareResult* results);

} // namespace Simulation
