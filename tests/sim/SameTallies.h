#pragma once

#include "sim/Simulation.h"

#include <algorithm>
#include <vector>

// Two runs that tallied the same: strategies, games, wins, spoiled games and the course, point
// by point.
inline bool sameTallies(
    const std::vector<Simulation::Tally>& a, const std::vector<Simulation::Tally>& b)
{
    const auto same = [](const Simulation::Tally& x, const Simulation::Tally& y) {
        return x.strategy == y.strategy && x.played == y.played && x.won == y.won
            && x.spoiled == y.spoiled
            && std::equal(x.course.begin(), x.course.end(), y.course.begin(), y.course.end(),
                [](const Simulation::Point& p, const Simulation::Point& q) {
                    return p.games == q.games && p.won == q.won;
                });
    };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), same);
}
