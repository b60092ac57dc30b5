#pragma once

#include "sim/Simulation.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// The class's own games: what the pupils noted from the game's window, "Total aciertos" and
// "Total partidas", for the strategy they kept to.
struct ClassTally {
    std::int64_t won;
    std::int64_t played;
};

// More than a class plays by hand; Fisher's test counts through every share of the wins.
constexpr std::int64_t maxClassGames = 1'000'000;

// "27/80" or "27 de 80": wins of games, one game at least; none when it is not that shape.
std::optional<ClassTally> classTallyOf(const QString& text);

// The class's tallies as a run's, for the same table and charts as simulated games.
std::vector<Simulation::Tally> classTallies(
    const std::optional<ClassTally>& keep, const std::optional<ClassTally>& change);
