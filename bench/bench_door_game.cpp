// The cost of one game against the cost of one bare draw of the generator, and against the
// same game dealt over std::mt19937 with std::uniform_int_distribution.
#include "game/DoorGame.h"
#include "game/PartialHostGame.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>

namespace {

void BareDraw(benchmark::State& state)
{
    auto random = RandomSource::fromSeed(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(random.next());
}
BENCHMARK(BareDraw);

void BoundedDraw(benchmark::State& state)
{
    auto random = RandomSource::fromSeed(1);
    const auto n = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(random.RandomBelow(n));
}
BENCHMARK(BoundedDraw)->Arg(3)->Arg(20)->Arg(999);

void OneGame(benchmark::State& state)
{
    TDoorGame game {RandomSource::fromSeed(1)};
    const auto doors = static_cast<std::int32_t>(state.range(0));
    game.Start(doors);
    bool takes = false;
    for (auto _ : state) {
        game.HostDiscards(1);
        benchmark::DoNotOptimize(game.Settle(1, takes));
        takes = !takes;
    }
}
BENCHMARK(OneGame)->Arg(3)->Arg(20)->Arg(999);

// A host who opens K of 999 doors: the switcher's door is one draw whatever K is, so a game
// costs about the host's K draws.
void OnePartialHostGame(benchmark::State& state)
{
    TPartialHostGame game {RandomSource::fromSeed(1)};
    game.Start(
        static_cast<std::int32_t>(state.range(0)), static_cast<std::int32_t>(state.range(1)));
    bool takes = false;
    for (auto _ : state) {
        game.HostDiscards(1);
        benchmark::DoNotOptimize(game.Settle(1, takes));
        takes = !takes;
    }
}
BENCHMARK(OnePartialHostGame)->Args({999, 1})->Args({999, 997});

// The same rules over the standard library's generator, as a point of comparison.
void OneGameMt19937(benchmark::State& state)
{
    std::mt19937 engine {1};
    const auto doors = static_cast<int>(state.range(0));
    std::uniform_int_distribution<int> door {1, doors};
    int played = 0;
    int won = 0;
    bool takes = false;
    for (auto _ : state) {
        const int chosen = 1;
        const int car = door(engine);
        int host = car;
        if (chosen == car) {
            do
                host = door(engine);
            while (host == car || host == chosen);
        }
        ++played;
        won += (takes ? host : chosen) == car ? 1 : 0;
        takes = !takes;
        benchmark::DoNotOptimize(won);
    }
    benchmark::DoNotOptimize(played);
}
BENCHMARK(OneGameMt19937)->Arg(3)->Arg(20)->Arg(999);

// Prints the usual table, then each game's cost in bare draws.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter()
        : ConsoleReporter(OO_Tabular)
    {
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            nanoseconds_[run.benchmark_name()] = run.GetAdjustedRealTime();
    }

    void printRatios() const
    {
        const double draw = nanoseconds_.at("BareDraw");
        std::printf("\n%-12s %18s %22s\n", "doors", "game / bare draw", "mt19937 game / game");
        for (const char* doors : {"3", "20", "999"}) {
            const double game = nanoseconds_.at(std::string("OneGame/") + doors);
            const double mt = nanoseconds_.at(std::string("OneGameMt19937/") + doors);
            std::printf("%-12s %18.2f %22.2f\n", doors, game / draw, mt / game);
        }
        const double fewOpened = nanoseconds_.at("OnePartialHostGame/999/1");
        const double mostOpened = nanoseconds_.at("OnePartialHostGame/999/997");
        std::printf("\n999 doors, host opens 997 / opens 1: %.2f (a game in bare draws: %.1f / "
                    "%.1f)\n",
            mostOpened / fewOpened, mostOpened / draw, fewOpened / draw);
    }

private:
    std::map<std::string, double> nanoseconds_;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
