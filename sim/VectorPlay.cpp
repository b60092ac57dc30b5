/*
 * Plays a group of shares at once, one per vector lane, and fills each share's result. The state
 * of each lane's dealer and player generators is held in the Block's arrays, word by word, one
 * column per lane. wordsOf and putWords move a lane's column into a RandomGenerator and back, so
 * each step draws exactly as a lone share would. gameRulesStep serves the host who knows and
 * uninformedStep the one who does not, and the kernel that sharesAtOnce and playLaneGroup use
 * comes from lanesInUse(). playLaneGroup runs the kernel until a lane's remaining count reaches
 * zero, then records checkpoints and progress and sets that lane's next stop.
 */
#include "sim/VectorPlay.h"

#include "game/RandomSource.h"
#include "sim/Lanes.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <limits>

namespace Simulation {
namespace {

using Lanes::Block;
using Lanes::Job;

// On x86-64 the widest of AVX-512F, AVX2 and SSE2 that the processor reports; SSE2 is the floor
// there, and other targets get scalar.
LaneSet detectedLanes()
{
#if defined(__x86_64__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f"))
        return LaneSet::avx512;
    if (__builtin_cpu_supports("avx2"))
        return LaneSet::avx2;
    return LaneSet::sse2;
#else
    return LaneSet::scalar;
#endif
}

// Starts at fastestLanes() and changes only through useLanes; it is atomic because threads read it
// while a test may set it.
std::atomic<LaneSet>& lanesInUse()
{
    static std::atomic<LaneSet> set {fastestLanes()};
    return set;
}

struct Kernel {
    int width;
    Lanes::Kernel play;
};

// Width is lanes per kernel call; scalar has no kernel (null), so its width of 1 makes
// sharesAtOnce return 1.
Kernel kernelOf(LaneSet set)
{
    switch (set) {
#if defined(__x86_64__)
    case LaneSet::avx512:
        return {8, Lanes::playAvx512};
    case LaneSet::avx2:
        return {4, Lanes::playAvx2};
    case LaneSet::sse2:
        return {2, Lanes::playSse2};
#endif
    default:
        return {1, nullptr};
    }
}

// Gathers lane's column of the four state words; putWords writes a generator's state back to the
// same column after it has drawn.
std::array<std::uint64_t, 4> wordsOf(const Lanes::Words& words, int lane)
{
    const auto i = static_cast<std::size_t>(lane);
    return {words[0][i], words[1][i], words[2][i], words[3][i]};
}

void putWords(Lanes::Words& words, int lane, const RandomGenerator& generator)
{
    const auto i = static_cast<std::size_t>(lane);
    for (std::size_t w = 0; w < 4; ++w)
        words[w][i] = generator.state()[w];
}

std::int32_t doorsOf(const Job& job)
{
    return static_cast<std::int32_t>(job.doors);
}

// One dealer's draw in each lane, as RandomGenerator::RandomBelow takes it: a draw in the
// biased sliver is spent and changes nothing, and the same draw is made again next step.
void gameRulesStep(Block& b, const Job& job)
{
    for (int lane = 0; lane < Lanes::most; ++lane) {
        const auto i = static_cast<std::size_t>(lane);
        RandomGenerator dealer(wordsOf(b.dealer, lane));
        // Multiply-high draw in [0, doors): the upper 32 bits of a draw times doors. The low half
        // decides rejection: below 2^32 mod doors the draw falls in the biased sliver. For doors =
        // 3, 2^32 mod 3 = 1, so only low == 0 is rejected. The low < doors test is cheap and comes
        // first, since the threshold is always below doors.
        const std::uint64_t product = (dealer.next() >> 32U) * job.doors;
        putWords(b.dealer, lane, dealer);
        const auto low = static_cast<std::uint32_t>(product);
        if (low < job.doors && low < (0U - job.doors) % job.doors)
            continue;
        // chosen is 0-based here. A draw naming it only sets carNamed for the next step; a draw
        // naming any other door ends a game.
        const bool named = (product >> 32U) == b.chosen[i];
        if (!named) {
            ++b.games[i];
            --b.remaining[i];
            // Keep wins when the draw just before named the chosen door.
            b.keepWins[i] += static_cast<std::int64_t>(b.carNamed[i]);
            RandomGenerator player(wordsOf(b.player, lane));
            // A coin's top bit XOR carNamed: when carNamed is 0 a set bit wins, when it is 1 a
            // clear bit wins.
            for (int coin = 0; coin < job.coins; ++coin)
                b.coinWins[coin][i]
                    += static_cast<std::int64_t>((player.next() >> 63U) ^ b.carNamed[i]);
            if (job.doorDrawn)
                b.chosen[i] = static_cast<std::uint64_t>(player.RandomBelow(doorsOf(job)));
            putWords(b.player, lane, player);
        }
        b.carNamed[i] = named ? 1 : 0;
    }
}

// One game in each lane, as TUninformedHostGame deals it.
void uninformedStep(Block& b, const Job& job)
{
    for (int lane = 0; lane < Lanes::most; ++lane) {
        const auto i = static_cast<std::size_t>(lane);
        RandomGenerator player(wordsOf(b.player, lane));
        // Player draws come first (door, then coins), then the dealer's car and host door; this
        // order keeps the two sources in step with a lone share.
        const std::int32_t chosen = job.doorDrawn ? player.RandomBelow(doorsOf(job))
                                                  : static_cast<std::int32_t>(b.chosen[i]);
        std::array<bool, 2> coin {};
        for (int k = 0; k < job.coins; ++k)
            coin[static_cast<std::size_t>(k)] = (player.next() >> 63U) != 0;
        RandomGenerator dealer(wordsOf(b.dealer, lane));
        const std::int32_t car = dealer.RandomBelow(doorsOf(job));
        // Drawn among doors - 1 and moved past chosen, so host never equals chosen: with 3 doors
        // and chosen 1, draws 0 and 1 give doors 0 and 2.
        std::int32_t host = dealer.RandomBelow(doorsOf(job) - 1);
        if (host >= chosen)
            ++host;
        putWords(b.player, lane, player);
        putWords(b.dealer, lane, dealer);
        const bool keeps = car == chosen;
        const bool switches = car == host;
        ++b.games[i];
        --b.remaining[i];
        // Spoiled when the car is behind neither the chosen door nor the host's door.
        b.spoiled[i] += !keeps && !switches ? 1 : 0;
        b.keepWins[i] += keeps ? 1 : 0;
        b.switchWins[i] += switches ? 1 : 0;
        for (int k = 0; k < job.coins; ++k)
            b.coinWins[k][i] += (coin[static_cast<std::size_t>(k)] ? switches : keeps) ? 1 : 0;
    }
}

// Where a lane's share stands, and where it next stops: at a checkpoint, at the share's end,
// or after a slice short enough to answer a stop quickly, as the scalar loop does.
struct LaneShare {
    std::int64_t first = 0;
    std::int64_t count = 0;
    std::int64_t played = 0;
    // Games already added to progress.gamesDone, so each report adds only the difference.
    std::int64_t reported = 0;
    // Next checkpoint not yet reached; marks are absolute game numbers, so mark - first is the
    // count within this share.
    std::vector<std::int64_t>::const_iterator mark;
    bool live = false;

    std::int64_t nextStop(const std::vector<std::int64_t>& marks) const
    {
        // At most 65536 more games, cut short at the next mark. With first 1000, count 200000,
        // played 0 and next mark 5000: min(200000, 65536) = 65536, and 5000 - 1000 = 4000 is
        // smaller, so the stop is 4000.
        std::int64_t end = std::min(count, played + (std::int64_t {1} << 16));
        if (mark != marks.end() && *mark - first <= end)
            end = *mark - first;
        return end;
    }
};

std::int64_t wonBy(const Request& request, std::size_t k, const Block& b, std::size_t lane)
{
    switch (request.strategies[k]) {
    case Strategy::keep:
        return b.keepWins[lane];
    case Strategy::switchDoor:
        // With the informed host every game that keep does not win goes to switch, so it is games
        // minus keep's wins.
        return request.host.knows ? b.games[lane] - b.keepWins[lane] : b.switchWins[lane];
    case Strategy::random:
        break;
    }
    // The coin index is how many random strategies come before k: for {random, keep, random}, k =
    // 2 reads coin 1.
    const auto coin = std::count(request.strategies.begin(),
        request.strategies.begin() + static_cast<std::ptrdiff_t>(k), Strategy::random);
    return b.coinWins[coin][lane];
}

} // namespace

LaneSet fastestLanes()
{
    static const LaneSet fastest = detectedLanes();
    return fastest;
}

void useLanes(LaneSet set)
{
    // The enum runs from narrowest to widest, so min never asks for more than the processor has.
    lanesInUse() = std::min(set, fastestLanes());
}

std::int64_t sharesAtOnce(const Request& request, std::int64_t shares)
{
    // Cases the lanes do not cover play one share per call: a host who opens only some doors, and
    // a random strategy switching in a share other than one in two.
    if (request.host.knows && !request.host.isTheGames())
        return 1;
    // The lanes toss the even coin (the draw's top bit); another switching share plays scalar.
    if (request.switchPercent != 50 && std::ranges::count(request.strategies, Strategy::random) > 0)
        return 1;
    const LaneSet set = lanesInUse();
    // Two lanes that draw the player's door too are no faster than the scalar loop from 5 doors
    // on (an AMD EPYC on SSE2 alone: 5.2 ns a game both ways at 5 doors, 4.1 against 3.1 at 20).
    if (set == LaneSet::sse2 && request.host.isTheGames() && request.chosenDoor == 0
        && request.doors > 4)
        return 1;
    const std::int64_t width = kernelOf(set).width;
    const std::int64_t threads = std::max(1, request.threads);
    // Rounds are calls per thread at full width; the group size then spreads the shares evenly
    // over those rounds. For 20 shares, 2 threads and width 8: rounds = 2, size = ceil(20 / 4) =
    // 5, so four groups of five.
    const std::int64_t rounds = (shares + threads * width - 1) / (threads * width);
    return std::max<std::int64_t>(1, (shares + threads * rounds - 1) / (threads * rounds));
}

void playLaneGroup(const Request& request, Progress& progress, std::span<const ShareSpan> shares,
    const std::vector<std::int64_t>& marks, ShareResult* results)
{
    const Kernel kernel = kernelOf(lanesInUse());
    const bool doorDrawn = request.chosenDoor == 0;
    // Coins count the random strategies; spoiled games are tallied only for the uninformed host,
    // and the step follows host.knows.
    const Job job {static_cast<std::uint32_t>(request.doors), doorDrawn,
        static_cast<int>(
            std::count(request.strategies.begin(), request.strategies.end(), Strategy::random)),
        !request.host.knows, request.host.knows ? gameRulesStep : uninformedStep};
    Block block {};
    std::array<LaneShare, Lanes::most> lanes {};
    for (int lane = 0; lane < Lanes::most; ++lane) {
        const auto i = static_cast<std::size_t>(lane);
        // Lanes that hold no share never stop, as their remaining count never reaches zero.
        block.remaining[i] = std::numeric_limits<std::int64_t>::max();
        // Lanes without a share still draw, so they get a generator too.
        std::uint64_t seed = static_cast<std::uint64_t>(lane) + 1;
        if (i < shares.size()) {
            const ShareSpan& share = shares[i];
            seed = share.seed;
            // upper_bound skips any mark equal to first, which would fall before the share's first
            // game.
            lanes[i] = {share.first, share.count, 0, 0,
                std::upper_bound(marks.begin(), marks.end(), share.first), share.count > 0};
        }
        putWords(block.dealer, lane, RandomGenerator(seed));
        RandomGenerator player(playerSeedOf(seed));
        if (doorDrawn && request.host.knows) // the first game's door: later ones as games end
            block.chosen[i] = static_cast<std::uint64_t>(player.RandomBelow(request.doors));
        else if (!doorDrawn)
            block.chosen[i] = static_cast<std::uint64_t>(request.chosenDoor - 1);
        putWords(block.player, lane, player);
        // remaining counts the games left until the lane's next stop, and the kernel returns once
        // a lane reaches zero.
        if (lanes[i].live)
            block.remaining[i] = lanes[i].nextStop(marks);
    }
    for (std::size_t i = 0; i < shares.size(); ++i)
        results[i].wonAtCheckpoint.assign(request.strategies.size(), {});

    // A finished lane draws on with the others, so its counts are taken as it finishes.
    const auto finish = [&](std::size_t i) {
        ShareResult& result = results[i];
        // Counts are read now, because the lane's generators keep drawing in later kernel calls.
        result.played = block.games[i];
        progress.gamesDone.fetch_add(result.played - lanes[i].reported, std::memory_order_relaxed);
        for (std::size_t k = 0; k < request.strategies.size(); ++k)
            result.won.push_back(wonBy(request, k, block, i));
        result.spoiled = block.spoiled[i];
        lanes[i].live = false;
        block.remaining[i] = std::numeric_limits<std::int64_t>::max();
    };
    const auto anyLive = [&] {
        return std::any_of(lanes.begin(), lanes.end(), [](const LaneShare& l) { return l.live; });
    };
    // A stop request is seen only between kernel calls.
    while (anyLive() && !progress.stop.load(std::memory_order_relaxed)) {
        kernel.play(block, job);
        for (std::size_t i = 0; i < shares.size(); ++i) {
            LaneShare& lane = lanes[i];
            if (!lane.live || block.remaining[i] != 0)
                continue;
            lane.played = block.games[i];
            progress.gamesDone.fetch_add(lane.played - lane.reported, std::memory_order_relaxed);
            lane.reported = lane.played;
            ShareResult& result = results[i];
            // A checkpoint is recorded only when the stop is exactly at a mark; a stop after a
            // slice records nothing.
            if (lane.mark != marks.end() && *lane.mark - lane.first == lane.played) {
                for (std::size_t k = 0; k < request.strategies.size(); ++k)
                    result.wonAtCheckpoint[k].push_back(wonBy(request, k, block, i));
                if (!request.host.knows)
                    result.spoiledAtCheckpoint.push_back(block.spoiled[i]);
                ++lane.mark;
            }
            // A lane still short of its count gets its next stop as a distance from the games it
            // has already played.
            lane.live = lane.played < lane.count;
            if (lane.live)
                block.remaining[i] = lane.nextStop(marks) - lane.played;
            else
                finish(i);
        }
    }
    for (std::size_t i = 0; i < shares.size(); ++i) {
        if (lanes[i].live) // stopped midway: the games it finished count
            finish(i);
    }
}

} // namespace Simulation
