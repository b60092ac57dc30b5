#pragma once

#include "sim/ClassOdds.h"
#include "sim/GameRecord.h"
#include "sim/OdsDocument.h"
#include "sim/Report.h"

#include <cstdint>
#include <vector>

// A run's results as sheets, with the columns of its CSV files, each typed: counts and
// deviations as numbers, rates as percentages, names as text. Every row also says the seed and
// the host, so that a sheet copied elsewhere still tells its lesson.

// The table, of simulated games or of the class's own.
Sheet tableSheet(const std::vector<ReportRow>& rows, std::uint64_t seed);
// The first games, one row per game and strategy.
Sheet recordSheet(const std::vector<RecordedGame>& games, const Simulation::Host& host,
    std::int32_t switchPercent, std::uint64_t seed);
// A class's exact odds beside the simulated classes.
Sheet oddsSheet(const ClassOdds& odds, std::uint64_t seed);
