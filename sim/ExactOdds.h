#pragma once

#include "sim/ClassTallies.h"

#include <cstdint>
#include <vector>

// Exact odds for a class-sized experiment, in log space so that no tail underflows on the way
// and no normal approximation is made: the binomial distribution of a class's wins, and Fisher's
// exact test of the class's own tallies.
constexpr std::int32_t maxOddsGames = 1000;

// log P(X = k) for k = 0..games, X the wins in that many games won each with chance p.
std::vector<double> logBinomial(std::int32_t games, double p);

// log of the sum of the exponentials, without overflow or underflow on the way.
double logSum(const std::vector<double>& logs);

// log P(X <= k) for k = 0..games, from log P(X = k).
std::vector<double> logAtMost(const std::vector<double>& logPoints);

// For wins of two independent classes of the same size, with these distributions: the chances
// that the first wins fewer games than the second, as many, and more.
struct Comparison {
    double fewer;
    double tied;
    double more;
};
Comparison compare(const std::vector<double>& logFirst, const std::vector<double>& logSecond);

// Fisher's exact test: given the wins of both groups together, every way of sharing them out
// between keeping and switching is equally likely when both strategies are equally good, which
// fixes the chance of each share (hypergeometric) without knowing the common rate. twoSided
// sums the shares no likelier than the one seen (as R's fisher.test does); switchBetter, the
// shares that give switching as many wins as seen or more. Both as log chances.
struct FisherTest {
    std::int64_t totalWins;
    double logTwoSided;
    double logSwitchBetter;
};
FisherTest fisherTest(const ClassTally& keep, const ClassTally& change);
