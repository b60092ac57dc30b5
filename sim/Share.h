#pragma once

#include "sim/Simulation.h"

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

// Games first .. first + count - 1 of the run (counted from 0), with a variant host: dealt by
// the variant's own rules type, in a plain loop of its own. marks are the run's checkpoints.
ShareResult playVariantShare(const Request& request, Progress& progress, std::uint64_t shareSeed,
    std::int64_t first, std::int64_t count, const std::vector<std::int64_t>& marks);

} // namespace Simulation
