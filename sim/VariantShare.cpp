/*
 * Plays one share of a run, game by game, for a host who knows where the car is but opens only
 * some doors (PartialHost) or for one who does not know (UninformedHost). Both wrappers offer the
 * same construction, play, won and spoiled calls, so one template drives either. Each strategy
 * gets its own game built from the share seed, so every strategy faces the same deals. A separate
 * player source draws the door once per game, then a coin for each random strategy in strategy
 * order. playVariantShare picks the wrapper from host.knows.
 */
#include "game/PartialHostGame.h"
#include "game/UninformedHostGame.h"
#include "sim/Share.h"

#include <algorithm>

namespace Simulation {
namespace {

// The two variants behind one face: started, played, counted.
struct UninformedHost {
    TUninformedHostGame game;

    // Every strategy's wrapper is built from the same seed, and the door count is fixed once at
    // Start, before any game is played.
    UninformedHost(std::uint64_t seed, const Request& request)
        : game(RandomSource::fromSeed(seed))
    {
        game.Start(request.doors);
    }
    void play(std::int32_t chosen, bool takes)
    {
        game.HostDiscards(chosen);
        game.Settle(chosen, takes);
    }
    std::int64_t won() const { return game.GamesWon(); }
    std::int64_t spoiled() const { return game.GamesSpoiled(); }
};

struct PartialHost {
    TPartialHostGame game;

    PartialHost(std::uint64_t seed, const Request& request)
        : game(RandomSource::fromSeed(seed))
    {
        game.Start(request.doors, request.host.opens);
    }
    void play(std::int32_t chosen, bool takes)
    {
        game.HostDiscards(chosen);
        game.Settle(chosen, takes);
    }
    std::int64_t won() const { return game.GamesWon(); }
    // Static and always zero, because no game with this host is counted as spoiled, at checkpoints
    // or at the end.
    static std::int64_t spoiled() { return 0; }
};

// The same deals for every strategy, as the game's own loop has them: one game object per
// strategy from the same seed, the player's door and coin from a source of their own.
template <class Game>
ShareResult play(const Request& request, Progress& progress, std::uint64_t shareSeed,
    std::int64_t first, std::int64_t count, const std::vector<std::int64_t>& marks)
{
    const std::size_t kinds = request.strategies.size();
    std::vector<Game> games;
    games.reserve(kinds);
    for (std::size_t k = 0; k < kinds; ++k)
        games.emplace_back(shareSeed, request);
    // Kept apart from the game sources so the player's draws do not shift the deals; the door
    // comes first each game, then one draw per random strategy, an order any replay of the share
    // must keep.
    RandomSource player = RandomSource::fromSeed(playerSeedOf(shareSeed));
    const std::uint64_t stayBelow = stayBelowFor(request.switchPercent);

    ShareResult result;
    result.wonAtCheckpoint.assign(kinds, {});
    // A variant's game costs more than the game's own: shorter slices answer a stop as soon.
    result.played = playInSlices(
        first, count, marks, std::int64_t {1} << 12, progress,
        [&](std::int64_t slice) {
            for (std::int64_t game = 0; game < slice; ++game) {
                // chosenDoor is 1-based: a positive value is used as given, otherwise
                // RandomBelow's 0-based draw is shifted up by one, and all strategies play that
                // same door this game.
                const std::int32_t chosen = request.chosenDoor > 0
                    ? request.chosenDoor
                    : player.RandomBelow(request.doors) + 1;
                for (std::size_t k = 0; k < kinds; ++k) {
                    const Strategy strategy = request.strategies[k];
                    games[k].play(chosen,
                        strategy == Strategy::switchDoor
                            || (strategy == Strategy::random
                                && switchesOn(player.next(), stayBelow)));
                }
            }
        },
        [&] {
            for (std::size_t k = 0; k < kinds; ++k)
                result.wonAtCheckpoint[k].push_back(games[k].won());
            // Spoiled is read from the first strategy's game alone, here and in the final count.
            result.spoiledAtCheckpoint.push_back(games.front().spoiled());
        });
    for (const Game& game : games)
        result.won.push_back(game.won());
    result.spoiled = games.front().spoiled();
    return result;
}

} // namespace

ShareResult playVariantShare(const Request& request, Progress& progress, std::uint64_t shareSeed,
    std::int64_t first, std::int64_t count, const std::vector<std::int64_t>& marks)
{
    return request.host.knows
        ? play<PartialHost>(request, progress, shareSeed, first, count, marks)
        : play<UninformedHost>(request, progress, shareSeed, first, count, marks);
}

} // namespace Simulation
