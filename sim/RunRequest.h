#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

// What a run is asked to play and what it counts: the types every loop of the simulator shares,
// apart from the loops themselves.
namespace Simulation {

enum class Strategy { keep, switchDoor, random };

// The game's own host knows where the car is and opens every door but one; each variant
// changes one of the two.
struct Host {
    bool knows = true;
    std::int32_t opens = 0; // a knowing host's doors; 0: every door but one

    bool isTheGames() const { return knows && opens == 0; }
    // The fewest doors that leave this host a door to open and one to switch to.
    std::int32_t fewestDoors() const { return !knows ? 3 : opens + 2; }
};

// Shared by a run and whoever watches it: the games played so far, and a request to stop, after
// which every thread ends within a few milliseconds and what was played until then is counted.
struct Progress {
    std::atomic<bool> stop {false};
    std::atomic<std::int64_t> gamesDone {0};
};

struct Request {
    std::int32_t doors;
    std::int64_t games;
    // One or two, each settled on the same deals (keep and switch for "ambas").
    std::vector<Strategy> strategies;
    std::int32_t chosenDoor; // 0: drawn each game
    std::uint64_t seed;
    int threads;
    Host host {};
    Progress* progress = nullptr; // none: the run is neither watched nor stopped
    std::int32_t switchPercent = 50; // how often the random strategy switches, 0 to 100
};

// The running success rate, at game counts spread evenly on a logarithmic scale.
struct Point {
    std::int64_t games;
    std::int64_t won;
};

// Games spoiled by a host who opened the car's door are counted apart: played, won and the
// course count only the others.
struct Tally {
    Strategy strategy;
    std::int64_t played = 0;
    std::int64_t won = 0;
    std::vector<Point> course;
    Host host {};
    std::int64_t spoiled = 0;
    std::int32_t switchPercent = 50;
};

// The games of a share, the unit a thread takes and a seed deals: fixed, since a run's outcome
// depends on it.
constexpr std::int64_t shareSize = std::int64_t {1} << 20;

} // namespace Simulation
