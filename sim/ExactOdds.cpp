/*
 * Computes exact odds entirely as logarithms: logBinomial gives each win count's log chance,
 * logAtMost folds those into running log sums, compare pairs two such distributions, and
 * fisherTest sums hypergeometric shares. Zero chance is carried as none, minus infinity, and sums
 * are taken after shifting by the largest term so nothing underflows.
 */
#include "sim/ExactOdds.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double none = -std::numeric_limits<double>::infinity();

// Log of n choose k from log-gamma, so no factorial overflows; n 4 and k 2 give log 6.
double logChoose(std::int64_t n, std::int64_t k)
{
    return std::lgamma(static_cast<double>(n) + 1) - std::lgamma(static_cast<double>(k) + 1)
        - std::lgamma(static_cast<double>(n - k) + 1);
}

} // namespace

std::vector<double> logBinomial(std::int32_t games, double p)
{
    std::vector<double> logs(static_cast<std::size_t>(games) + 1, none);
    for (std::int32_t k = 0; k <= games; ++k) {
        // A sure rate puts everything on one count; log(0) would give 0 · -inf elsewhere.
        if ((p == 0 && k > 0) || (p == 1 && k < games))
            continue;
        // With games 2 and p 0.5, k 1 gives log 2 + log 0.5 + log 0.5, that is log 0.5.
        const double wins = k == 0 ? 0 : k * std::log(p);
        const double losses = k == games ? 0 : (games - k) * std::log1p(-p);
        logs[static_cast<std::size_t>(k)] = logChoose(games, k) + wins + losses;
    }
    return logs;
}

double logSum(const std::vector<double>& logs)
{
    if (logs.empty())
        return none;
    const double top = *std::max_element(logs.begin(), logs.end());
    // An empty list or one of zero chances only sums to zero chance, instead of the NaN that
    // infinity minus infinity would give.
    if (top == none)
        return none;
    double sum = 0;
    for (double log : logs)
        sum += std::exp(log - top);
    return top + std::log(sum);
}

std::vector<double> logAtMost(const std::vector<double>& logPoints)
{
    std::vector<double> cumulative;
    double running = none;
    for (double log : logPoints) {
        const double top = std::max(running, log);
        running
            = top == none ? none : top + std::log(std::exp(running - top) + std::exp(log - top));
        // Each step adds the next point to the running total in log form, and rounding can push
        // the total a hair above log 1, hence the clamp; points 0.25, 0.5, 0.25 give 0.25, 0.75,
        // 1.
        cumulative.push_back(std::min(running, 0.0));
    }
    return cumulative;
}

Comparison compare(const std::vector<double>& logFirst, const std::vector<double>& logSecond)
{
    // P(first < second) = sum over k of P(second = k) P(first <= k - 1).
    const std::vector<double> firstAtMost = logAtMost(logFirst);
    std::vector<double> fewer;
    std::vector<double> tied;
    for (std::size_t k = 0; k < logSecond.size() && k < logFirst.size(); ++k) {
        // At k 0 the first cannot win fewer, so there is no term.
        if (k > 0)
            fewer.push_back(logSecond[k] + firstAtMost[k - 1]);
        tied.push_back(logSecond[k] + logFirst[k]);
    }
    const double below = std::exp(logSum(fewer));
    const double same = std::exp(logSum(tied));
    // The third chance is what remains, clamped so rounding never makes it negative.
    return {below, same, std::max(0.0, 1 - below - same)};
}

FisherTest fisherTest(const ClassTally& keep, const ClassTally& change)
{
    const std::int64_t wins = keep.won + change.won;
    const std::int64_t games = keep.played + change.played;
    // Keep's share k runs only over counts both groups can hold: keep 27 of 80 and switch 50 of 80
    // give 77 wins, and k from 0 to 77.
    const std::int64_t lowest = std::max<std::int64_t>(0, wins - change.played);
    const std::int64_t highest = std::min(keep.played, wins);
    // The chance that keeping got k of the wins.
    const auto logShare = [&](std::int64_t k) {
        return logChoose(keep.played, k) + logChoose(change.played, wins - k)
            - logChoose(games, wins);
    };
    const double seen = logShare(keep.won);
    std::vector<double> asLikely;
    std::vector<double> switchAsGood;
    for (std::int64_t k = lowest; k <= highest; ++k) {
        const double log = logShare(k);
        // R's relative tolerance, so that shares as likely as the one seen count despite rounding.
        if (log <= seen + 1e-7)
            asLikely.push_back(log);
        // k at most the seen keep wins means switching got at least the wins it was seen to get.
        if (k <= keep.won)
            switchAsGood.push_back(log);
    }
    return {wins, std::min(0.0, logSum(asLikely)), std::min(0.0, logSum(switchAsGood))};
}
