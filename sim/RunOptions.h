#pragma once

#include "sim/Chart.h"
#include "sim/ClassTallies.h"
#include "sim/Simulation.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

// What trivanel-sim is asked to do, read from its command line.
struct Options {
    std::vector<std::int32_t> doors {3}; // ascending, each once
    std::int64_t games = 10000;
    std::vector<Simulation::Strategy> strategies {
        Simulation::Strategy::keep, Simulation::Strategy::switchDoor};
    std::int32_t chosenDoor = 0; // 0: drawn each game
    Simulation::Host host;
    std::optional<std::uint64_t> seed;
    int threads = 0; // 0: every core
    QString csv; // "-": standard output
    bool regionalCsv = false; // the fields as a spreadsheet of the user's locale reads them
    QString chart; // .png or .svg
    QString sheet; // .ods: the table, and the record when there is one, typed for spreadsheets
    std::optional<ChartKind> chartKind; // none: by the number of door counts
    QSize chartSize {1200, 800};
    bool help = false;
    bool version = false;
    QStringList notes; // options that were given but change nothing, said before the run
    std::int32_t switchPercent = 50; // how often the random strategy switches
    QString record; // the first games, one row each
    std::int64_t recordedGames = 100;
    std::optional<ClassTally> classKeep; // the class's own games: none played, none given
    std::optional<ClassTally> classSwitch;
    std::int32_t oddsGames = 0; // the exact odds of a class of this many games; 0: none asked

    bool classGames() const { return classKeep || classSwitch; }
};

constexpr std::int32_t maxDoors = 999;
constexpr std::int64_t maxGames = 1'000'000'000'000;
// The smallest chart whose every text is still legible (11 pixels and more).
constexpr std::int64_t minChartWidth = 800;
constexpr std::int64_t minChartHeight = 600;
