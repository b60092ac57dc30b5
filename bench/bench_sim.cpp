// The simulator's speed: games per second per core at 3, 20 and 999 doors, with one thread
// and with every core, against the floor of one bare generator draw measured in the same run.
// With the player's door fixed a game needs 1 + 1/(N-1) draws on average; one more when the
// door is drawn. Figures and ratios only.
#include "game/RandomSource.h"
#include "sim/Simulation.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

namespace {

// The best of three runs: this machine shares its cores, and the best run is the one least
// disturbed.
double seconds(const std::function<void()>& work)
{
    double best = 1e300;
    for (int run = 0; run < 3; ++run) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

double drawsPerSecond()
{
    auto random = RandomSource::fromSeed(1);
    constexpr std::int64_t draws = 200'000'000;
    std::uint64_t sink = 0;
    const double took = seconds([&] {
        for (std::int64_t i = 0; i < draws; ++i)
            sink += random.next();
    });
    std::printf("(draw checksum %llu)\n", static_cast<unsigned long long>(sink & 0xff));
    return draws / took;
}

} // namespace

int main()
{
    using Simulation::Strategy;
    const int cores = static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
    const double draw = drawsPerSecond();
    std::printf("bare draws per second, one core: %.3g\n\n", draw);
    std::printf("%-6s %-24s %14s %14s %12s %10s\n", "doors", "strategy, door", "games/s 1 th",
        "games/s/core", "1 th/floor", "all/1 th");
    struct Case {
        const char* name;
        std::vector<Strategy> strategies;
        std::int32_t chosen;
    };
    const Case cases[] = {{"cambiar, fixed door", {Strategy::switchDoor}, 1},
        {"ambas, door drawn", {Strategy::keep, Strategy::switchDoor}, 0}};
    for (std::int32_t doors : {3, 20, 999}) {
        for (const Case& c : cases) {
            const std::int64_t games = 50'000'000;
            const double one = games / seconds([&] {
                Simulation::run({doors, games, c.strategies, c.chosen, 7, 1});
            });
            const double all = games / seconds([&] {
                Simulation::run({doors, games, c.strategies, c.chosen, 7, cores});
            });
            const double drawsPerGame = 1.0 + 1.0 / (doors - 1) + (c.chosen == 0 ? 1.0 : 0.0);
            std::printf("%-6d %-24s %14.3g %14.3g %12.2f %10.2f\n", doors, c.name, one, all / cores,
                one / (draw / drawsPerGame), all / one);
        }
    }
    std::printf("\ncores: %d\n", cores);
}
