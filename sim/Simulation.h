#pragma once

#include "sim/RunRequest.h"

#include <cstdint>
#include <vector>

// Plays many games on the game's own rules (TDoorGame's deal) or a variant host's, on several
// threads, reproducibly: the games of one door count are cut into shares of a fixed size, each
// share dealt from a seed of its own, so the outcome depends on the seed alone, never on the
// number of threads.
namespace Simulation {

std::vector<Tally> run(const Request& request);

// The expected success rate of a strategy with this many doors, over the games not spoiled; the
// random strategy switches in switchPercent of the games.
double expectedRate(
    Strategy strategy, std::int32_t doors, const Host& host = {}, std::int32_t switchPercent = 50);

// The expected share of all games that a host spoils.
double expectedSpoiled(std::int32_t doors, const Host& host);

} // namespace Simulation
