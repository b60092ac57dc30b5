#include "sim/Simulation.h"

#include "game/DoorGame.h"
#include "game/PartialHostGame.h"
#include "game/UninformedHostGame.h"
#include "sim/Share.h"
#include "sim/VectorPlay.h"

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

template <Strategy strategy> bool takesHostDoor(RandomGenerator& player, std::uint64_t stayBelow)
{
    if constexpr (strategy == Strategy::random)
        return switchesOn(player.next(), stayBelow);
    else
        return strategy == Strategy::switchDoor;
}

// One slice of games on local copies of the streams and tallies, so they stay in registers;
// each game is dealt once and settled for every strategy, the player's coins drawn in the order
// of the strategies.
template <bool doorDrawn, Strategy... strategies>
void playSlice(Streams& streams, std::int32_t doors, std::int32_t fixedDoor, std::int64_t games,
    std::uint64_t stayBelow, std::int64_t* won)
{
    RandomGenerator dealer = streams.dealer;
    RandomGenerator player = streams.player;
    std::array<std::int64_t, sizeof...(strategies)> tally {};
    for (std::int64_t game = 0; game < games; ++game) {
        const std::int32_t chosen = doorDrawn ? player.RandomBelow(doors) + 1 : fixedDoor;
        const TDoorGame::Deal deal = TDoorGame::DealFor(doors, chosen, dealer);
        std::size_t k = 0;
        ((tally[k++] += deal.Wins(chosen, takesHostDoor<strategies>(player, stayBelow)) ? 1 : 0),
            ...);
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
    Streams streams {RandomGenerator(shareSeed), RandomGenerator(playerSeedOf(shareSeed))};
    const std::uint64_t stayBelow = stayBelowFor(request.switchPercent);

    ShareResult result;
    result.won.assign(kinds, 0);
    result.wonAtCheckpoint.assign(kinds, {});
    // Slices short enough to answer a stop quickly.
    result.played = playInSlices(
        first, count, marks, std::int64_t {1} << 16, progress,
        [&](std::int64_t games) {
            playSlice<doorDrawn, strategies...>(
                streams, request.doors, request.chosenDoor, games, stayBelow, result.won.data());
        },
        [&] {
            for (std::size_t k = 0; k < kinds; ++k)
                result.wonAtCheckpoint[k].push_back(result.won[k]);
        });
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

std::uint64_t shareSeedOf(const Request& request, std::int64_t share)
{
    const std::uint64_t doorSeed
        = mix(request.seed ^ mix(static_cast<std::uint64_t>(request.doors)));
    return mix(doorSeed + static_cast<std::uint64_t>(share));
}

std::uint64_t stayBelowFor(std::int32_t switchPercent)
{
    // floor((100 - percent) 2^63 / 100), split so that nothing overflows 64 bits.
    constexpr std::uint64_t whole = std::uint64_t {1} << 63U;
    const auto stays = static_cast<std::uint64_t>(100 - switchPercent);
    return stays * (whole / 100) + stays * (whole % 100) / 100;
}

namespace {

// Keeping in 100 - percent of the games and switching in the rest; one in two is written as a
// half sum, so that the fair coin's figures stay as they have always been printed.
double mixed(double keep, double change, std::int32_t switchPercent)
{
    return switchPercent == 50 ? (keep + change) / 2
                               : keep + (change - keep) * switchPercent / 100.0;
}

} // namespace

double expectedRate(
    Strategy strategy, std::int32_t doors, const Host& host, std::int32_t switchPercent)
{
    if (!host.isTheGames()) {
        const double keep = host.knows ? TPartialHostGame::ExpectedKeepRate(doors)
                                       : TUninformedHostGame::ExpectedKeepRate();
        const double change = host.knows ? TPartialHostGame::ExpectedSwitchRate(doors, host.opens)
                                         : TUninformedHostGame::ExpectedSwitchRate();
        switch (strategy) {
        case Strategy::keep:
            return keep;
        case Strategy::switchDoor:
            return change;
        case Strategy::random:
            return mixed(keep, change, switchPercent);
        }
    }
    switch (strategy) {
    case Strategy::keep:
        return 1.0 / doors;
    case Strategy::switchDoor:
        return (doors - 1.0) / doors;
    case Strategy::random:
        // (1 + s(N-2))/N in one division, exact for a whole percentage s.
        return (100.0 + switchPercent * (doors - 2.0)) / (100.0 * doors);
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
    const SharePlayer play = request.host.isTheGames() ? sharePlayerFor(request) : playVariantShare;

    const std::int64_t atOnce = sharesAtOnce(request, shares);

    auto work = [&] {
        for (std::int64_t share = next.fetch_add(atOnce); share < shares && !progress.stop;
             share = next.fetch_add(atOnce)) {
            std::vector<ShareSpan> group;
            for (std::int64_t s = share; s < std::min(shares, share + atOnce); ++s) {
                const std::int64_t first = s * shareSize;
                group.push_back(
                    {shareSeedOf(request, s), first, std::min(shareSize, request.games - first)});
            }
            ShareResult* out = &results[static_cast<std::size_t>(share)];
            if (group.size() > 1)
                playLaneGroup(request, progress, group, marks, out);
            else
                *out
                    = play(request, progress, group[0].seed, group[0].first, group[0].count, marks);
        }
    };
    // A thread takes a group of shares or more: one with nothing to take would cost its start
    // and no more.
    const std::int64_t groups = (shares + atOnce - 1) / atOnce;
    const auto helpers = std::min<std::int64_t>(std::max(1, request.threads), groups) - 1;
    std::vector<std::thread> threads;
    threads.reserve(static_cast<std::size_t>(helpers));
    for (std::int64_t t = 0; t < helpers; ++t)
        threads.emplace_back(work);
    work();
    for (std::thread& thread : threads)
        thread.join();

    std::vector<Tally> tallies;
    for (std::size_t k = 0; k < request.strategies.size(); ++k) {
        Tally tally {request.strategies[k], 0, 0, {}, request.host, 0, request.switchPercent};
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
