#pragma once

#include "sim/ClassTallies.h"
#include "sim/ExactOdds.h"
#include "sim/Report.h"
#include "sim/Simulation.h"

#include <QString>

#include <cstdint>
#include <vector>

// What a class of n games can expect to see: for each strategy the exact distribution of its
// wins, beside many classes played by the simulator.
struct StrategyOdds {
    Simulation::Strategy strategy;
    double rate; // of one game
    std::vector<double> logPoints; // log P(wins = k), k = 0..n
    std::vector<double> logAtMost; // log P(wins <= k)
    std::vector<std::int64_t> classesWith; // simulated classes that won k games
};

struct ClassOdds {
    std::int32_t doors;
    std::int32_t games;
    std::int64_t classes;
    Simulation::Host host;
    std::int32_t switchPercent;
    std::vector<StrategyOdds> strategies;
    // Keeping and switching played by two classes apart, exactly and in the simulated classes.
    bool compared = false;
    Comparison exact {};
    std::int64_t simulatedFewer = 0; // classes whose switching won fewer games than keeping
};

constexpr std::int64_t repeatedClasses = 1000;

// The request's door count, strategies, host, door and share, for classes of request.games:
// each class is a run of its own from a seed of its own drawn from request.seed, and keeping and
// switching are played in different runs so that they are two classes apart.
ClassOdds classOdds(const Simulation::Request& request);

QString oddsText(const ClassOdds& odds, const QString& separator);

// The class's own result against "keeping and switching are equally good".
QString fisherText(const ClassTally& keep, const ClassTally& change, const QString& separator);

// A chance for people: a percentage, with a power of ten once it is too small for two decimals.
QString chanceText(double logChance, const QString& separator);
