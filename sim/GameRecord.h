#pragma once

#include "sim/Simulation.h"

#include <cstdint>
#include <vector>

// One game of a run as the class can look at it, for each strategy settled on its deal.
struct RecordedGame {
    std::int64_t number; // from 1, per door count
    std::int32_t doors;
    Simulation::Strategy strategy;
    std::int32_t carDoor;
    std::int32_t chosenDoor;
    // The door the host left closed; with a host who opens only some, the one a switcher takes.
    std::int32_t otherDoor;
    bool switched;
    std::int32_t finalDoor;
    bool won;
    bool spoiled; // by a host who does not know; such a game is neither won nor counted
    std::vector<std::int32_t> opened; // with a host who opens only some doors
};

// The record covers games of the run's first share only, which holds this many and more.
constexpr std::int64_t maxRecordedGames = 1'000'000;
static_assert(maxRecordedGames <= Simulation::shareSize);

// The first count games of the run the request describes, dealt from the very draws the run
// deals them from, one game at a time: a path of its own, so that the run's loops stay as fast
// as they are. Spoiled games are among them, as they are among the games dealt.
std::vector<RecordedGame> recordGames(const Simulation::Request& request, std::int64_t count);
