#pragma once

// The lanes' loops, written once over an instruction set's operations (Ops) and compiled in the
// file of each set. Everything is local to the file that includes it: those files are built
// for instruction sets the processor may lack, so nothing of theirs may be shared.

#include "sim/Lanes.h"

#include <cstdint>

namespace Simulation::Lanes {
namespace {

// The operations of a set whose masks fill whole registers (all ones in a lane where true), as
// SSE2's and AVX2's do, made from the few that Set gives in its own intrinsics: its loads and
// stores of unsigned words, set1, add, sub, the bitwise and, andnot, or and xor, and its shifts.
template <class Set> struct WholeMasks : Set {
    using V = typename Set::V;
    using M = V;
    using Set::load;
    using Set::store;

    static V load(const std::int64_t* words)
    {
        return Set::load(reinterpret_cast<const std::uint64_t*>(words));
    }
    static void store(std::int64_t* words, V v)
    {
        Set::store(reinterpret_cast<std::uint64_t*>(words), v);
    }
    static V bxor(V a, V b) { return Set::bitXor(a, b); }
    template <int bits> static V rotl(V a)
    {
        return Set::bitOr(Set::template shl<bits>(a), Set::template shr<64 - bits>(a));
    }
    static M mand(M a, M b) { return Set::bitAnd(a, b); }
    static M mandnot(M a, M b) { return Set::bitAndNot(a, b); }
    static M mor(M a, M b) { return Set::bitOr(a, b); }
    static M mxor(M a, M b) { return Set::bitXor(a, b); }
    static M mnot(M a) { return Set::bitXor(a, Set::set1(~std::uint64_t {0})); }
    // A true lane is -1: subtracting it counts one.
    static V countIf(V count, M m) { return Set::sub(count, m); }
    static V countDownIf(V count, M m) { return Set::add(count, m); }
    static M maskOf(V words) { return Set::eq(words, Set::set1(1)); }
    static V wordsOf(M m) { return Set::bitAnd(m, Set::set1(1)); }
};

// xoshiro256** in every lane, as RandomGenerator::next; * 5 and * 9 as shifts and adds.
template <class Ops> struct Generator {
    using V = typename Ops::V;
    V s0, s1, s2, s3;

    static Generator loaded(const Words& words)
    {
        return {Ops::load(words[0]), Ops::load(words[1]), Ops::load(words[2]), Ops::load(words[3])};
    }
    void storeTo(Words& words) const
    {
        Ops::store(words[0], s0);
        Ops::store(words[1], s1);
        Ops::store(words[2], s2);
        Ops::store(words[3], s3);
    }
    V next()
    {
        const V times5 = Ops::add(s1, Ops::template shl<2>(s1));
        const V rotated = Ops::template rotl<7>(times5);
        const V result = Ops::add(rotated, Ops::template shl<3>(rotated));
        const V t = Ops::template shl<17>(s1);
        s2 = Ops::bxor(s2, s0);
        s3 = Ops::bxor(s3, s1);
        s1 = Ops::bxor(s1, s2);
        s0 = Ops::bxor(s0, s3);
        s2 = Ops::bxor(s2, t);
        s3 = Ops::template rotl<45>(s3);
        return result;
    }
    static Generator chosen(typename Ops::M mask, const Generator& a, const Generator& b)
    {
        return {Ops::select(mask, a.s0, b.s0), Ops::select(mask, a.s1, b.s1),
            Ops::select(mask, a.s2, b.s2), Ops::select(mask, a.s3, b.s3)};
    }
};

// Lemire's draw below bound: the draw is the product's high word; a low word below the bound
// may lie in the biased sliver, and that rare step is left to the block's fallback.
template <class Ops> struct Draw {
    typename Ops::V value;
    typename Ops::M suspect;

    static Draw of(typename Ops::V raw, typename Ops::V bound)
    {
        const typename Ops::V product = Ops::mul32(Ops::template shr<32>(raw), bound);
        return {Ops::template shr<32>(product), Ops::lowBelow(product, bound)};
    }
};

template <int width> std::int64_t fewestRemaining(const Block& block)
{
    std::int64_t fewest = block.remaining[0];
    for (int lane = 1; lane < width; ++lane)
        fewest = block.remaining[lane] < fewest ? block.remaining[lane] : fewest;
    return fewest;
}

// The tallies of a lane, kept in registers between the steps.
template <class Ops> struct Tallies {
    using V = typename Ops::V;
    V remaining, games, spoiled, keepWins, switchWins, coinWins0, coinWins1;

    static Tallies loaded(const Block& b)
    {
        return {Ops::load(b.remaining), Ops::load(b.games), Ops::load(b.spoiled),
            Ops::load(b.keepWins), Ops::load(b.switchWins), Ops::load(b.coinWins[0]),
            Ops::load(b.coinWins[1])};
    }
    void storeTo(Block& b) const
    {
        Ops::store(b.remaining, remaining);
        Ops::store(b.games, games);
        Ops::store(b.spoiled, spoiled);
        Ops::store(b.keepWins, keepWins);
        Ops::store(b.switchWins, switchWins);
        Ops::store(b.coinWins[0], coinWins0);
        Ops::store(b.coinWins[1], coinWins1);
    }
};

// The game's own rules, one dealer's draw a step: the car's door, then, while it is the named
// door, the host's draws until one falls elsewhere. Either phase compares the draw with the
// named door, so a game ends on the first draw that is not it, and keeping won exactly when
// that draw came after the car's. The player's coins and next door are drawn as a game ends.
template <class Ops, bool doorDrawn, int coins> void playGameRules(Block& block, const Job& job)
{
    using V = typename Ops::V;
    using M = typename Ops::M;
    const V doors = Ops::set1(job.doors);
    for (std::int64_t steps = fewestRemaining<Ops::width>(block); steps > 0;
         steps = fewestRemaining<Ops::width>(block)) {
        Generator<Ops> dealer = Generator<Ops>::loaded(block.dealer);
        Generator<Ops> player = Generator<Ops>::loaded(block.player);
        V chosen = Ops::load(block.chosen);
        M carNamed = Ops::maskOf(Ops::load(block.carNamed));
        Tallies<Ops> counts = Tallies<Ops>::loaded(block);
        for (; steps > 0; --steps) {
            Generator<Ops> nextDealer = dealer;
            const Draw<Ops> door = Draw<Ops>::of(nextDealer.next(), doors);
            M suspect = door.suspect;
            const M named = Ops::eq(door.value, chosen);
            const M ends = Ops::mnot(named);
            Generator<Ops> nextPlayer = player;
            M coin0 {};
            M coin1 {};
            if constexpr (coins > 0)
                coin0 = Ops::topBit(nextPlayer.next());
            if constexpr (coins > 1)
                coin1 = Ops::topBit(nextPlayer.next());
            V nextChosen = chosen;
            if constexpr (doorDrawn) {
                const Draw<Ops> pick = Draw<Ops>::of(nextPlayer.next(), doors);
                suspect = Ops::mor(suspect, pick.suspect);
                nextChosen = pick.value;
            }
            if (Ops::any(suspect)) {
                dealer.storeTo(block.dealer);
                player.storeTo(block.player);
                Ops::store(block.chosen, chosen);
                Ops::store(block.carNamed, Ops::wordsOf(carNamed));
                counts.storeTo(block);
                job.fallback(block, job);
                dealer = Generator<Ops>::loaded(block.dealer);
                player = Generator<Ops>::loaded(block.player);
                chosen = Ops::load(block.chosen);
                carNamed = Ops::maskOf(Ops::load(block.carNamed));
                counts = Tallies<Ops>::loaded(block);
                continue;
            }
            dealer = nextDealer;
            counts.games = Ops::countIf(counts.games, ends);
            counts.remaining = Ops::countDownIf(counts.remaining, ends);
            counts.keepWins = Ops::countIf(counts.keepWins, Ops::mand(ends, carNamed));
            if constexpr (coins > 0)
                counts.coinWins0
                    = Ops::countIf(counts.coinWins0, Ops::mand(ends, Ops::mxor(coin0, carNamed)));
            if constexpr (coins > 1)
                counts.coinWins1
                    = Ops::countIf(counts.coinWins1, Ops::mand(ends, Ops::mxor(coin1, carNamed)));
            if constexpr (coins > 0 || doorDrawn)
                player = Generator<Ops>::chosen(ends, nextPlayer, player);
            if constexpr (doorDrawn)
                chosen = Ops::select(ends, nextChosen, chosen);
            carNamed = named;
        }
        dealer.storeTo(block.dealer);
        player.storeTo(block.player);
        Ops::store(block.chosen, chosen);
        Ops::store(block.carNamed, Ops::wordsOf(carNamed));
        counts.storeTo(block);
    }
}

// The uninformed host, one game a step: the player's door and coins, the car's door, and the
// door he leaves closed among the N-1 the player did not name.
template <class Ops, bool doorDrawn, int coins> void playUninformed(Block& block, const Job& job)
{
    using V = typename Ops::V;
    using M = typename Ops::M;
    const V doors = Ops::set1(job.doors);
    const V others = Ops::set1(job.doors - 1);
    const V one = Ops::set1(1);
    for (std::int64_t steps = fewestRemaining<Ops::width>(block); steps > 0;
         steps = fewestRemaining<Ops::width>(block)) {
        Generator<Ops> dealer = Generator<Ops>::loaded(block.dealer);
        Generator<Ops> player = Generator<Ops>::loaded(block.player);
        const V fixedDoor = Ops::load(block.chosen);
        Tallies<Ops> counts = Tallies<Ops>::loaded(block);
        for (; steps > 0; --steps) {
            Generator<Ops> nextPlayer = player;
            M suspect {};
            V chosen = fixedDoor;
            if constexpr (doorDrawn) {
                const Draw<Ops> pick = Draw<Ops>::of(nextPlayer.next(), doors);
                suspect = pick.suspect;
                chosen = pick.value;
            }
            M coin0 {};
            M coin1 {};
            if constexpr (coins > 0)
                coin0 = Ops::topBit(nextPlayer.next());
            if constexpr (coins > 1)
                coin1 = Ops::topBit(nextPlayer.next());
            Generator<Ops> nextDealer = dealer;
            const Draw<Ops> car = Draw<Ops>::of(nextDealer.next(), doors);
            const Draw<Ops> left = Draw<Ops>::of(nextDealer.next(), others);
            suspect = doorDrawn ? Ops::mor(suspect, car.suspect) : car.suspect;
            suspect = Ops::mor(suspect, left.suspect);
            if (Ops::any(suspect)) {
                dealer.storeTo(block.dealer);
                player.storeTo(block.player);
                counts.storeTo(block);
                job.fallback(block, job);
                dealer = Generator<Ops>::loaded(block.dealer);
                player = Generator<Ops>::loaded(block.player);
                counts = Tallies<Ops>::loaded(block);
                continue;
            }
            // The player's door is skipped: draws from it on move one door up.
            const V hostDoor
                = Ops::countIf(left.value, Ops::mnot(Ops::greater(chosen, left.value)));
            const M keeps = Ops::eq(car.value, chosen);
            const M switches = Ops::eq(car.value, hostDoor);
            counts.games = Ops::add(counts.games, one);
            counts.remaining = Ops::sub(counts.remaining, one);
            counts.spoiled = Ops::countIf(counts.spoiled, Ops::mnot(Ops::mor(keeps, switches)));
            counts.keepWins = Ops::countIf(counts.keepWins, keeps);
            counts.switchWins = Ops::countIf(counts.switchWins, switches);
            if constexpr (coins > 0)
                counts.coinWins0 = Ops::countIf(counts.coinWins0,
                    Ops::mor(Ops::mand(coin0, switches), Ops::mandnot(coin0, keeps)));
            if constexpr (coins > 1)
                counts.coinWins1 = Ops::countIf(counts.coinWins1,
                    Ops::mor(Ops::mand(coin1, switches), Ops::mandnot(coin1, keeps)));
            dealer = nextDealer;
            player = nextPlayer;
        }
        dealer.storeTo(block.dealer);
        player.storeTo(block.player);
        counts.storeTo(block);
    }
}

template <class Ops, bool doorDrawn> void playFor(Block& block, const Job& job)
{
    if (job.uninformed) {
        switch (job.coins) {
        case 0:
            return playUninformed<Ops, doorDrawn, 0>(block, job);
        case 1:
            return playUninformed<Ops, doorDrawn, 1>(block, job);
        default:
            return playUninformed<Ops, doorDrawn, 2>(block, job);
        }
    }
    switch (job.coins) {
    case 0:
        return playGameRules<Ops, doorDrawn, 0>(block, job);
    case 1:
        return playGameRules<Ops, doorDrawn, 1>(block, job);
    default:
        return playGameRules<Ops, doorDrawn, 2>(block, job);
    }
}

template <class Ops> void play(Block& block, const Job& job)
{
    if (job.doorDrawn)
        playFor<Ops, true>(block, job);
    else
        playFor<Ops, false>(block, job);
}

} // namespace
} // namespace Simulation::Lanes
