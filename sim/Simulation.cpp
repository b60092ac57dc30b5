#include "sim/Simulation.h"

#include "game/DoorGame.h"
#include "game/PartialHostGame.h"
#include "game/UninformedHostGame.h"
#include "sim/Share.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <stdexcept>
#include <thread>

namespace Simulation {
namespace {

std::uint64_t mix(std::uint64_t x)
{
    return splitmix64(x);
}

// The game counts at which the running rate is recorded: about 25 to a decade.
std::vector<std::int64_t> checkpoints(std::int64_t games)
{
    std::vector<std::int64_t> at;
    for (int step = 0;; ++step) {
        const auto count = static_cast<std::int64_t>(std::floor(std::pow(10.0, step / 25.0)));
        if (count >= games)
            break;
        if (at.empty() || count > at.back())
            at.push_back(count);
    }
    at.push_back(games);
    return at;
}

// The two streams of chance in a share: the deals, and the player's door and coin.
struct Streams {
    RandomGenerator dealer;
    RandomGenerator player;
};

template <Strategy strategy> bool takesHostDoor(RandomGenerator& player)
{
    if constexpr (strategy == Strategy::random)
        return (player.next() >> 63U) != 0;
    else
        return strategy == Strategy::switchDoor;
}

// One slice of games on local copies of the streams and tallies, so they stay in registers;
// each game is dealt once and settled for every strategy, the player's coins drawn in the order
// of the strategies.
template <bool doorDrawn, Strategy... strategies>
void playSlice(Streams& streams, std::int32_t doors, std::int32_t fixedDoor, std::int64_t games,
    std::int64_t* won)
{
    RandomGenerator dealer = streams.dealer;
    RandomGenerator player = streams.player;
    std::array<std::int64_t, sizeof...(strategies)> tally {};
    for (std::int64_t game = 0; game < games; ++game) {
        const std::int32_t chosen = doorDrawn ? player.RandomBelow(doors) + 1 : fixedDoor;
        const TDoorGame::Deal deal = TDoorGame::DealFor(doors, chosen, dealer);
        std::size_t k = 0;
        ((tally[k++] += deal.Wins(chosen, takesHostDoor<strategies>(player)) ? 1 : 0), ...);
    }
    streams.dealer = dealer;
    streams.player = player;
    for (std::size_t k = 0; k < tally.size(); ++k)
        won[k] += tally[k];
}

// Plays games first .. first + count - 1 of the run (counted from 0).
template <bool doorDrawn, Strategy... strategies>
ShareResult playShare(const Request& request, Progress& progress, std::uint64_t shareSeed,
    std::int64_t first, std::int64_t count, const std::vector<std::int64_t>& marks)
{
    constexpr std::size_t kinds = sizeof...(strategies);
    Streams streams {RandomGenerator(shareSeed), RandomGenerator(mix(shareSeed ^ 0x5bd1e995U))};

    ShareResult result;
    result.won.assign(kinds, 0);
    result.wonAtCheckpoint.assign(kinds, {});
    auto mark = std::upper_bound(marks.begin(), marks.end(), first);
    std::int64_t played = 0;
    while (played < count && !progress.stop.load(std::memory_order_relaxed)) {
        // Up to the next checkpoint, or a slice short enough to answer a stop quickly.
        std::int64_t end = std::min(count, played + (std::int64_t {1} << 16));
        if (mark != marks.end() && *mark - first <= end)
            end = *mark - first;
        playSlice<doorDrawn, strategies...>(
            streams, request.doors, request.chosenDoor, end - played, result.won.data());
        progress.gamesDone.fetch_add(end - played, std::memory_order_relaxed);
        played = end;
        if (mark != marks.end() && *mark - first == played) {
            for (std::size_t k = 0; k < kinds; ++k)
                result.wonAtCheckpoint[k].push_back(result.won[k]);
            ++mark;
        }
    }
    result.played = played;
    return result;
}

using SharePlayer = ShareResult (*)(const Request&, Progress&, std::uint64_t, std::int64_t,
    std::int64_t, const std::vector<std::int64_t>&);

// The share loop made for the request's strategies (one or two) and door.
template <bool doorDrawn, Strategy... chosen>
SharePlayer sharePlayerFor(std::span<const Strategy> rest)
{
    if constexpr (sizeof...(chosen) > 0) {
        if (rest.empty())
            return playShare<doorDrawn, chosen...>;
    }
    if constexpr (sizeof...(chosen) < 2) {
        if (!rest.empty()) {
            switch (rest.front()) {
            case Strategy::keep:
                return sharePlayerFor<doorDrawn, chosen..., Strategy::keep>(rest.subspan(1));
            case Strategy::switchDoor:
                return sharePlayerFor<doorDrawn, chosen..., Strategy::switchDoor>(rest.subspan(1));
            case Strategy::random:
                return sharePlayerFor<doorDrawn, chosen..., Strategy::random>(rest.subspan(1));
            }
        }
    }
    throw std::invalid_argument("Simulation::run: one or two strategies");
}

SharePlayer sharePlayerFor(const Request& request)
{
    return request.chosenDoor > 0 ? sharePlayerFor<false>(request.strategies)
                                  : sharePlayerFor<true>(request.strategies);
}

} // namespace

double expectedRate(Strategy strategy, std::int32_t doors, const Host& host)
{
    if (!host.isTheGames()) {
        const double keep = host.knows ? TPartialHostGame::ExpectedKeepRate(doors, host.opens)
                                       : TUninformedHostGame::ExpectedKeepRate(doors);
        const double change = host.knows ? TPartialHostGame::ExpectedSwitchRate(doors, host.opens)
                                         : TUninformedHostGame::ExpectedSwitchRate(doors);
        switch (strategy) {
        case Strategy::keep:
            return keep;
        case Strategy::switchDoor:
            return change;
        case Strategy::random:
            return (keep + change) / 2;
        }
    }
    switch (strategy) {
    case Strategy::keep:
        return 1.0 / doors;
    case Strategy::switchDoor:
        return (doors - 1.0) / doors;
    case Strategy::random:
        return 0.5;
    }
    return 0;
}

double expectedSpoiled(std::int32_t doors, const Host& host)
{
    return host.knows ? 0.0 : TUninformedHostGame::ExpectedSpoiled(doors);
}

std::vector<Tally> run(const Request& request)
{
    const std::int64_t shares = (request.games + shareSize - 1) / shareSize;
    const std::vector<std::int64_t> marks = checkpoints(request.games);
    std::vector<ShareResult> results(static_cast<std::size_t>(shares));
    std::atomic<std::int64_t> next {0};
    Progress unwatched;
    Progress& progress = request.progress != nullptr ? *request.progress : unwatched;
    const std::uint64_t doorSeed
        = mix(request.seed ^ mix(static_cast<std::uint64_t>(request.doors)));
    const SharePlayer play = request.host.isTheGames() ? sharePlayerFor(request) : playVariantShare;

    auto work = [&] {
        for (std::int64_t share = next++; share < shares && !progress.stop; share = next++) {
            const std::int64_t first = share * shareSize;
            const std::uint64_t shareSeed = mix(doorSeed + static_cast<std::uint64_t>(share));
            const std::int64_t count = std::min(shareSize, request.games - first);
            results[static_cast<std::size_t>(share)]
                = play(request, progress, shareSeed, first, count, marks);
        }
    };
    // A thread takes a share or more: one with nothing to take would cost its start and no more.
    const auto helpers = std::min<std::int64_t>(std::max(1, request.threads), shares) - 1;
    std::vector<std::thread> threads;
    for (std::int64_t t = 0; t < helpers; ++t)
        threads.emplace_back(work);
    work();
    for (std::thread& thread : threads)
        thread.join();

    std::vector<Tally> tallies;
    for (std::size_t k = 0; k < request.strategies.size(); ++k) {
        Tally tally {request.strategies[k], 0, 0, {}, request.host};
        // The running rate over the shares in order, as far as they were played through.
        std::size_t mark = 0;
        bool throughSoFar = true;
        for (std::int64_t share = 0; share < shares; ++share) {
            const ShareResult& r = results[static_cast<std::size_t>(share)];
            if (r.won.empty()) { // never begun
                throughSoFar = false;
                continue;
            }
            for (std::size_t i = 0; i < r.wonAtCheckpoint[k].size(); ++i) {
                const std::int64_t spoiledHere
                    = r.spoiledAtCheckpoint.empty() ? 0 : r.spoiledAtCheckpoint[i];
                if (throughSoFar)
                    tally.course.push_back({marks[mark] - tally.spoiled - spoiledHere,
                        tally.won + r.wonAtCheckpoint[k][i]});
                ++mark;
            }
            tally.played += r.played - r.spoiled;
            tally.won += r.won[k];
            tally.spoiled += r.spoiled;
            throughSoFar = throughSoFar
                && r.played == std::min(shareSize, request.games - share * shareSize);
        }
        tallies.push_back(std::move(tally));
    }
    return tallies;
}

} // namespace Simulation
