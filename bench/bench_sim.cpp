// The simulator's speed on one thread, in its vector lanes, against three references: the same
// simulator held to its scalar loop (as it was before the lanes), a tuned scalar loop that plays
// the same games (the same generator and seeds, Lemire's bounded draw, the host's door drawn
// only when the player named the car's door, every state in a local), and the floor of bare
// generator draws. Then two threads against one. The machine is shared, so each row is measured
// in rounds of simulator, scalar, tuned loop, floor, floor, tuned loop, scalar, simulator, and
// the ratios are taken within a round; the table gives their medians. Last, a run of many small
// door counts on more threads against one. Figures and ratios only.
// "bench_sim row DOORS STRATEGY DOOR" times one run of one row, for bench/numpy_games.py.
#include "game/RandomSource.h"
#include "sim/Share.h"
#include "sim/Simulation.h"
#include "sim/VectorPlay.h"

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Simulation::Strategy;

enum class Settled { keep, switchDoor, both };

struct Wins {
    std::int64_t keep = 0;
    std::int64_t switchDoor = 0;
};

// xoshiro256** in four named locals.
struct Xoshiro {
    std::uint64_t s0, s1, s2, s3;

    explicit Xoshiro(std::uint64_t seed)
        : s0(splitmix64(seed))
        , s1(splitmix64(seed))
        , s2(splitmix64(seed))
        , s3(splitmix64(seed))
    {
    }

    std::uint64_t next()
    {
        const std::uint64_t result = std::rotl(s1 * 5, 7) * 9;
        const std::uint64_t t = s1 << 17U;
        s2 ^= s0;
        s3 ^= s1;
        s1 ^= s2;
        s0 ^= s3;
        s2 ^= t;
        s3 = std::rotl(s3, 45);
        return result;
    }

    std::uint32_t below(std::uint32_t bound)
    {
        std::uint64_t product = (next() >> 32U) * bound;
        if (static_cast<std::uint32_t>(product) < bound) {
            const std::uint32_t threshold = (0U - bound) % bound;
            while (static_cast<std::uint32_t>(product) < threshold)
                product = (next() >> 32U) * bound;
        }
        return static_cast<std::uint32_t>(product >> 32U);
    }
};

// The simulator's games, share by share from the simulator's seeds, so both tally the same.
// Keeping wins exactly when the car is behind the named door, switching exactly otherwise;
// the host's door is drawn then only to keep the generator where the rules leave it.
template <bool doorDrawn, Settled settled>
Wins tunedLoop(std::uint32_t doors, std::uint32_t fixedDoor, std::int64_t games, std::uint64_t seed)
{
    Wins wins;
    const Simulation::Request run {static_cast<std::int32_t>(doors), games, {}, 0, seed, 1};
    for (std::int64_t first = 0, share = 0; first < games;
         first += Simulation::shareSize, ++share) {
        const std::uint64_t shareSeed = Simulation::shareSeedOf(run, share);
        Xoshiro dealer(shareSeed);
        Xoshiro player(Simulation::playerSeedOf(shareSeed));
        std::int64_t named = 0;
        const std::int64_t count = std::min(Simulation::shareSize, games - first);
        for (std::int64_t game = 0; game < count; ++game) {
            const std::uint32_t chosen = doorDrawn ? player.below(doors) : fixedDoor - 1;
            const std::uint32_t car = dealer.below(doors);
            if (car == chosen) {
                ++named;
                while (dealer.below(doors) == car) { }
            }
        }
        if (settled != Settled::switchDoor)
            wins.keep += named;
        if (settled != Settled::keep)
            wins.switchDoor += count - named;
    }
    return wins;
}

using Clock = std::chrono::steady_clock;

template <class Work> double secondsOf(Work&& work)
{
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 != 0 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string load()
{
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    file >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

std::vector<Strategy> strategiesOf(Settled settled)
{
    switch (settled) {
    case Settled::keep:
        return {Strategy::keep};
    case Settled::switchDoor:
        return {Strategy::switchDoor};
    case Settled::both:
        return {Strategy::keep, Strategy::switchDoor};
    }
    return {};
}

Wins winsOf(const std::vector<Simulation::Tally>& tallies)
{
    Wins wins;
    for (const auto& tally : tallies)
        (tally.strategy == Strategy::keep ? wins.keep : wins.switchDoor) = tally.won;
    return wins;
}

// As many shares as two threads of eight lanes take in three rounds each.
constexpr std::int64_t games = 48 * Simulation::shareSize;
// Read afresh by every run, so the compiler cannot fold two runs of the tuned loop into one.
volatile std::uint64_t seed = 7;
constexpr int rounds = 5;

struct Row {
    std::int32_t doors;
    Settled settled;
    bool doorDrawn;
};

template <bool doorDrawn, Settled settled> Wins tuned(std::int32_t doors)
{
    return tunedLoop<doorDrawn, settled>(static_cast<std::uint32_t>(doors), 1, games, seed);
}

Wins tunedFor(const Row& row)
{
    if (row.doorDrawn) {
        switch (row.settled) {
        case Settled::keep:
            return tuned<true, Settled::keep>(row.doors);
        case Settled::switchDoor:
            return tuned<true, Settled::switchDoor>(row.doors);
        case Settled::both:
            return tuned<true, Settled::both>(row.doors);
        }
    }
    switch (row.settled) {
    case Settled::keep:
        return tuned<false, Settled::keep>(row.doors);
    case Settled::switchDoor:
        return tuned<false, Settled::switchDoor>(row.doors);
    case Settled::both:
        return tuned<false, Settled::both>(row.doors);
    }
    return {};
}

Simulation::Request requestFor(const Row& row, int threads, std::int64_t played = games)
{
    return {row.doors, played, strategiesOf(row.settled), row.doorDrawn ? 0 : 1, seed, threads};
}

// Runs of two threads take a few milliseconds at this speed: longer ones, so that a thread
// scheduled late on the busy machine weighs less.
constexpr std::int64_t threadGames = 8 * games;

// The generator alone, once per game of a row.
double floorSeconds()
{
    RandomGenerator generator(seed + 1);
    std::uint64_t sink = 0;
    const double took = secondsOf([&] {
        for (std::int64_t i = 0; i < games; ++i)
            sink += generator.next();
    });
    if (sink == 42) // never: keeps the draws from being optimised away
        std::puts("");
    return took;
}

// Draws a game needs on average: the car's door, the host's door by rejection for the 1 in N
// player who named the car's (N / (N - 1) tries), and the player's door when it is drawn.
// "ambas" deals once, so it needs no more than one strategy.
double drawsPerGame(const Row& row)
{
    return 1.0 + 1.0 / (row.doors - 1) + (row.doorDrawn ? 1.0 : 0.0);
}

// The machine's own ceiling for two threads, measured beside the simulator's: the same number
// of generator draws and nothing else, shared between one thread or two. On a shared or virtual
// machine it falls below 2 for reasons no program can change.
double drawsOnThreads(int threads)
{
    constexpr std::int64_t draws = threadGames / 2;
    return secondsOf([&] {
        std::vector<std::thread> helpers;
        const auto work = [](std::uint64_t start) {
            RandomGenerator generator(start);
            std::uint64_t sink = 0;
            for (std::int64_t i = 0; i < draws / 2; ++i)
                sink += generator.next();
            if (sink == 42) // never: keeps the draws from being optimised away
                std::puts("");
        };
        for (int t = 1; t < threads; ++t)
            helpers.emplace_back(work, seed + static_cast<std::uint64_t>(t));
        for (int share = 0; share < 2 / threads; ++share)
            work(seed);
        for (std::thread& helper : helpers)
            helper.join();
    });
}

// Millions of games a second from the seconds a run of `games` took.
double millionsPerSecond(double seconds)
{
    return static_cast<double>(games) / seconds / 1e6;
}

// One run of one row, the simulator's time a game in ns: for bench/numpy_games.py, which
// measures numpy in the same rounds.
int timeOneRow(const char* doors, const char* strategy, const char* door)
{
    const char* names[] = {"quedarse", "cambiar", "ambas"};
    const auto settled = static_cast<Settled>(
        std::find_if(std::begin(names), std::end(names),
            [&](const char* name) { return std::strcmp(name, strategy) == 0; })
        - std::begin(names));
    const Row row {std::atoi(doors), settled, std::strcmp(door, "azar") == 0};
    const double seconds = secondsOf([&] { Simulation::run(requestFor(row, 1)); });
    std::printf("%.4f\n", seconds / games * 1e9);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // rows as they are measured
    if (argc == 5 && std::strcmp(argv[1], "row") == 0)
        return timeOneRow(argv[2], argv[3], argv[4]);
    const Simulation::LaneSet lanes = Simulation::fastestLanes();
    const char* laneNames[] = {"none (scalar)", "SSE2", "AVX2", "AVX-512"};
    const char* names[] = {"quedarse", "cambiar", "ambas"};
    std::printf("load before: %s; %lld games a run, %d rounds a row; lanes: %s\n", load().c_str(),
        static_cast<long long>(games), rounds, laneNames[static_cast<int>(lanes)]);
    std::printf(
        "(millions of games a second; scalar: the simulator without its lanes, as before)\n");
    std::printf("%-6s %-9s %-6s %9s %9s %9s %11s %10s %11s %13s %5s\n", "doors", "strategy", "door",
        "sim M/s", "scalar", "tuned", "sim/scalar", "sim/tuned", "draws/game", "cost (draws)",
        "same");
    std::vector<Row> rows;
    for (std::int32_t doors : {3, 20, 999})
        for (Settled settled : {Settled::keep, Settled::switchDoor, Settled::both})
            for (bool drawn : {false, true})
                rows.push_back({doors, settled, drawn});

    double worstTuned = 1e300;
    double worstScalarAt3 = 1e300;
    for (const Row& row : rows) {
        const Simulation::Request request = requestFor(row, 1);
        std::vector<double> toScalar, toTuned, cost, simRate, scalarRate, tunedRate;
        bool same = true;
        const auto scalarRun = [&] {
            Simulation::useLanes(Simulation::LaneSet::scalar);
            const Wins wins = winsOf(Simulation::run(request));
            Simulation::useLanes(lanes);
            return wins;
        };
        for (int round = 0; round < rounds; ++round) {
            Wins simWins, scalarWins, tunedWins;
            const double a1 = secondsOf([&] { simWins = winsOf(Simulation::run(request)); });
            const double s1 = secondsOf([&] { scalarWins = scalarRun(); });
            const double b1 = secondsOf([&] { tunedWins = tunedFor(row); });
            const double f = floorSeconds() + floorSeconds();
            const double b2 = secondsOf([&] { tunedWins = tunedFor(row); });
            const double s2 = secondsOf([&] { scalarWins = scalarRun(); });
            const double a2 = secondsOf([&] { simWins = winsOf(Simulation::run(request)); });
            same = same && simWins.keep == tunedWins.keep
                && simWins.switchDoor == tunedWins.switchDoor && scalarWins.keep == simWins.keep
                && scalarWins.switchDoor == simWins.switchDoor;
            const double simulator = (a1 + a2) / 2;
            const double scalar = (s1 + s2) / 2;
            const double reference = (b1 + b2) / 2;
            toScalar.push_back(scalar / simulator);
            toTuned.push_back(reference / simulator);
            cost.push_back(simulator / (f / 2));
            simRate.push_back(millionsPerSecond(simulator));
            scalarRate.push_back(millionsPerSecond(scalar));
            tunedRate.push_back(millionsPerSecond(reference));
        }
        worstTuned = std::min(worstTuned, median(toTuned));
        if (row.doors == 3)
            worstScalarAt3 = std::min(worstScalarAt3, median(toScalar));
        std::printf("%-6d %-9s %-6s %9.0f %9.0f %9.0f %11.2f %10.2f %11.3f %13.2f %5s\n", row.doors,
            names[static_cast<int>(row.settled)], row.doorDrawn ? "azar" : "1", median(simRate),
            median(scalarRate), median(tunedRate), median(toScalar), median(toTuned),
            drawsPerGame(row), median(cost), same ? "yes" : "NO");
    }
    std::printf("lowest sim/scalar at 3 doors: %.2f; lowest sim/tuned: %.2f; load after: %s\n\n",
        worstScalarAt3, worstTuned, load().c_str());

    const int cores = static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
    std::printf("two threads against one (games/s), %lld games a run, %d cores; load before: %s\n",
        static_cast<long long>(threadGames), cores, load().c_str());
    std::printf("%-6s %-9s %-6s %12s\n", "doors", "strategy", "door", "2 th/1 th");
    for (std::int32_t doors : {3, 20, 999}) {
        for (const Row row :
            {Row {doors, Settled::switchDoor, false}, Row {doors, Settled::both, true}}) {
            std::vector<double> ratio;
            for (int round = 0; round < rounds; ++round) {
                const double one1
                    = secondsOf([&] { Simulation::run(requestFor(row, 1, threadGames)); });
                const double two1
                    = secondsOf([&] { Simulation::run(requestFor(row, 2, threadGames)); });
                const double two2
                    = secondsOf([&] { Simulation::run(requestFor(row, 2, threadGames)); });
                const double one2
                    = secondsOf([&] { Simulation::run(requestFor(row, 1, threadGames)); });
                ratio.push_back((one1 + one2) / (two1 + two2));
            }
            std::printf("%-6d %-9s %-6s %12.2f\n", row.doors, names[static_cast<int>(row.settled)],
                row.doorDrawn ? "azar" : "1", median(ratio));
        }
    }
    std::vector<double> ceiling;
    for (int round = 0; round < rounds; ++round) {
        const double one1 = drawsOnThreads(1);
        const double two1 = drawsOnThreads(2);
        const double two2 = drawsOnThreads(2);
        const double one2 = drawsOnThreads(1);
        ceiling.push_back((one1 + one2) / (two1 + two2));
    }
    std::printf(
        "bare draws on two threads against one (the machine's ceiling): %.2f\n", median(ceiling));
    std::printf("load after: %s\n\n", load().c_str());

    // Many door counts of few games each (--puertas 2-999, 10^4 games): a share or less a
    // count, so more threads must not cost more than one.
    std::printf("2-999 doors, 10^4 games each: T threads against one (time 1 th / T th)\n");
    std::printf("%-8s %12s %12s\n", "threads", "1 th (s)", "1 th/T th");
    const auto allCounts = [](int threads) {
        for (std::int32_t doors = 2; doors <= 999; ++doors)
            Simulation::run({doors, 10000, strategiesOf(Settled::both), 0, seed, threads});
    };
    for (int threads : {2, cores, 64, 1024}) {
        std::vector<double> ratio;
        std::vector<double> single;
        for (int round = 0; round < rounds; ++round) {
            const double one1 = secondsOf([&] { allCounts(1); });
            const double many = secondsOf([&] { allCounts(threads); });
            const double one2 = secondsOf([&] { allCounts(1); });
            single.push_back((one1 + one2) / 2);
            ratio.push_back((one1 + one2) / 2 / many);
        }
        std::printf("%-8d %12.3f %12.2f\n", threads, median(single), median(ratio));
    }
    std::printf("load after: %s\n", load().c_str());
}
