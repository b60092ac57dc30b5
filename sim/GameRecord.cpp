/*
 * Replays the first games of a run one at a time, so each row shows the car, the doors and the
 * outcome for every strategy. recordGames clamps the count, then takes either the game's own deal,
 * dealt from a dealer stream, or one variant game object per strategy, with a host who knows or
 * one who does not. Both paths seed the dealer from the run's first share and the player from a
 * seed derived from it, and draw the player's door before each strategy's coin, in request order.
 */
#include "sim/GameRecord.h"

#include "game/DoorGame.h"
#include "game/PartialHostGame.h"
#include "game/UninformedHostGame.h"
#include "sim/Share.h"

#include <algorithm>
#include <type_traits>

namespace {

using Simulation::Request;
using Simulation::Strategy;

// Keeping never switches and draws nothing, switching always switches, and only the random
// strategy spends a player draw, so the player stream advances once per random strategy per game.
bool takes(Strategy strategy, std::uint64_t stayBelow, auto& player)
{
    return strategy == Strategy::switchDoor
        || (strategy == Strategy::random && Simulation::switchesOn(player.next(), stayBelow));
}

// The game's host, as the run's fast loop deals: the deals from one stream, the player's door
// and coins, in the order of the strategies, from the other.
std::vector<RecordedGame> recordTheGames(const Request& request, std::int64_t count)
{
    // The same seed gives the same streams, so every call with the same request replays the same
    // games.
    const std::uint64_t seed = Simulation::shareSeedOf(request, 0);
    RandomGenerator dealer(seed);
    RandomGenerator player(Simulation::playerSeedOf(seed));
    const std::uint64_t stayBelow = Simulation::stayBelowFor(request.switchPercent);
    std::vector<RecordedGame> games;
    for (std::int64_t game = 1; game <= count; ++game) {
        // A chosenDoor above 0 fixes the door and spends no draw; otherwise the player draws it
        // before any coin, counted from 0 and shifted: with 3 doors, draws 0 to 2 give doors 1 to
        // 3.
        const std::int32_t chosen
            = request.chosenDoor > 0 ? request.chosenDoor : player.RandomBelow(request.doors) + 1;
        // One deal per game serves every strategy, so the rows of a game differ only in switched
        // and what follows from it.
        const TDoorGame::Deal deal = TDoorGame::DealFor(request.doors, chosen, dealer);
        for (Strategy strategy : request.strategies) {
            const bool switched = takes(strategy, stayBelow, player);
            games.push_back(
                {game, request.doors, strategy, deal.carDoor, chosen, deal.hostDoor, switched,
                    deal.FinalDoor(chosen, switched), deal.Wins(chosen, switched), false, {}});
        }
    }
    return games;
}

// A variant host, as the run's variant loop deals: one game object per strategy from the same
// seed, so that every strategy sees the same deals.
template <class Game>
std::vector<RecordedGame> recordVariant(const Request& request, std::int64_t count)
{
    const std::uint64_t seed = Simulation::shareSeedOf(request, 0);
    std::vector<Game> variants;
    for (std::size_t k = 0; k < request.strategies.size(); ++k) {
        variants.emplace_back(RandomSource::fromSeed(seed));
        // Only the host who opens some doors is told how many.
        if constexpr (std::is_same_v<Game, TPartialHostGame>)
            variants.back().Start(request.doors, request.host.opens);
        else
            variants.back().Start(request.doors);
    }
    RandomSource player = RandomSource::fromSeed(Simulation::playerSeedOf(seed));
    const std::uint64_t stayBelow = Simulation::stayBelowFor(request.switchPercent);
    std::vector<RecordedGame> games;
    for (std::int64_t game = 1; game <= count; ++game) {
        const std::int32_t chosen
            = request.chosenDoor > 0 ? request.chosenDoor : player.RandomBelow(request.doors) + 1;
        for (std::size_t k = 0; k < variants.size(); ++k) {
            const Strategy strategy = request.strategies[k];
            const bool switched = takes(strategy, stayBelow, player);
            Game& variant = variants[k];
            // Each variant deals from a stream of its own, so their deals stay in step as long as
            // each makes the same draws.
            variant.HostDiscards(chosen);
            // otherDoor and finalDoor start at 0 and are filled from the variant below.
            RecordedGame row {game, request.doors, strategy, variant.CarDoor(), chosen, 0, switched,
                0, false, false, {}};
            if constexpr (std::is_same_v<Game, TPartialHostGame>) {
                row.otherDoor = variant.SwitchDoor();
                row.opened = variant.OpenedDoors();
                // Sorted ascending, so the row lists the opened doors in door order whatever order
                // the host opened them in.
                std::sort(row.opened.begin(), row.opened.end());
                const auto outcome = variant.Settle(chosen, switched);
                row.finalDoor = outcome.finalDoor;
                row.won = outcome.won;
            } else {
                row.otherDoor = variant.HostDoor();
                const auto outcome = variant.Settle(chosen, switched);
                row.finalDoor = outcome.finalDoor;
                row.won = outcome.won;
                // Only the host who does not know can spoil a game.
                row.spoiled = outcome.spoiled;
            }
            games.push_back(std::move(row));
        }
    }
    return games;
}

} // namespace

std::vector<RecordedGame> recordGames(const Request& request, std::int64_t count)
{
    // Asking 2000 games of a 500-game run gives 500, and a negative count gives none.
    count = std::clamp<std::int64_t>(count, 0, std::min(request.games, maxRecordedGames));
    if (request.host.isTheGames())
        return recordTheGames(request, count);
    return request.host.knows ? recordVariant<TPartialHostGame>(request, count)
                              : recordVariant<TUninformedHostGame>(request, count);
}
