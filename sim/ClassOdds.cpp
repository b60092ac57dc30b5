/*
 * Works out, for a class that plays a given number of games, the exact binomial odds of every win
 * count for each strategy, and checks them against simulated classes. classOdds fills a ClassOdds
 * in two stages. First, each strategy's expected rate gives the log probabilities of each win
 * count and their running sums. Then repeatedClasses classes are simulated, each strategy with its
 * own derived seed, tallying how often each win count came up. oddsText only reads that result to
 * build a Spanish text table. chanceText and fisherText format log probabilities that may be too
 * small for a double, and every percentage uses the caller's decimal separator.
 */
#include "sim/ClassOdds.h"

#include "game/RandomSource.h"
#include "sim/SwitchShare.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <numbers>

using Simulation::Strategy;

namespace {

// A seed of its own for each class and strategy, unrelated to its neighbours'.
std::uint64_t classSeed(std::uint64_t seed, std::int64_t index)
{
    // Scaling the index by the constant before the XOR and the mixing keeps neighbouring class and
    // strategy indices from getting neighbouring seeds, all derived from the one request seed.
    std::uint64_t state = seed ^ (static_cast<std::uint64_t>(index) * 0x9e3779b97f4a7c15ULL);
    return splitmix64(state);
}

QString percentText(double chance, const QString& separator)
{
    // With a comma separator, 0.6667 becomes "66.67" and then "66,67 %"; the replace swaps only
    // the point that QString::number writes.
    return QString::number(chance * 100, 'f', 2).replace(u'.', separator) + QStringLiteral(" %");
}

// A cell of the table: a percentage; "<0,01 %" and ">99,99 %" for what would round to nothing
// or to certainty without being either.
QString cellText(double logChance, const QString& separator)
{
    const double chance = std::exp(logChance);
    // Below 0.00005 the value is under 0.005 % and would print as "0,00 %". Exactly zero still
    // prints "0,00 %", and exactly one prints "100,00 %".
    if (chance > 0 && chance < 0.00005)
        return QStringLiteral("<0") + separator + QStringLiteral("01 %");
    if (chance < 1 && chance >= 0.99995)
        return QStringLiteral(">99") + separator + QStringLiteral("99 %");
    return percentText(chance, separator);
}

} // namespace

QString chanceText(double logChance, const QString& separator)
{
    const double chance = std::exp(logChance);
    // Chances of at least 0.01 % print as plain percentages. An infinite log also takes this path:
    // −∞ gives exp exactly 0, and the power-of-ten path would have no finite exponent for it.
    if (chance >= 0.0001 || std::isinf(logChance))
        return percentText(chance, separator);
    // As a percentage m · 10^e, from the logarithm, since the chance itself may underflow.
    const double log10Percent = logChance / std::numbers::ln10 + 2;
    auto exponent = static_cast<int>(std::floor(log10Percent));
    double mantissa = std::pow(10.0, log10Percent - exponent);
    // A mantissa such as 9.97 would print as "10.0". This shifts it to 1.0 with the exponent one
    // higher, so one digit always stands before the point.
    if (std::round(mantissa * 10) >= 100) {
        mantissa /= 10;
        ++exponent;
    }
    static const QString superscripts = QStringLiteral("⁰¹²³⁴⁵⁶⁷⁸⁹");
    QString power = exponent < 0 ? QStringLiteral("⁻") : QString();
    // Each decimal digit of the exponent picks its superscript, using the digit's value as the
    // index.
    for (QChar digit : QString::number(std::abs(exponent)))
        power += superscripts[digit.digitValue()];
    return QString::number(mantissa, 'f', 1).replace(u'.', separator) + QStringLiteral("·10")
        + power + QStringLiteral(" %");
}

ClassOdds classOdds(const Simulation::Request& request)
{
    const auto games = static_cast<std::int32_t>(request.games);
    // The strategies start empty, and the number of classes is fixed at repeatedClasses.
    ClassOdds odds {request.doors, games, repeatedClasses, request.host, request.switchPercent, {}};
    for (Strategy strategy : request.strategies) {
        StrategyOdds one {strategy,
            Simulation::expectedRate(strategy, request.doors, request.host, request.switchPercent),
            {}, {}, std::vector<std::int64_t>(static_cast<std::size_t>(games) + 1, 0)};
        // logPoints[k] holds the log probability of exactly k wins, and logAtMost[k] that of at
        // most k.
        one.logPoints = logBinomial(games, one.rate);
        one.logAtMost = logAtMost(one.logPoints);
        odds.strategies.push_back(std::move(one));
    }
    // The exact comparison needs exactly keep then switch, in that order, because index 1 is read
    // as switching and index 0 as keeping; any other list skips it.
    odds.compared = request.strategies == std::vector {Strategy::keep, Strategy::switchDoor};
    if (odds.compared)
        odds.exact = compare(odds.strategies[1].logPoints, odds.strategies[0].logPoints);

    const std::size_t kinds = request.strategies.size();
    for (std::int64_t c = 0; c < odds.classes; ++c) {
        std::vector<std::int64_t> won;
        for (std::size_t k = 0; k < kinds; ++k) {
            // Each strategy is run alone as one class, single-threaded and without progress
            // reports, so the first row of the result is that strategy's win count.
            Simulation::Request one = request;
            one.strategies = {request.strategies[k]};
            // The index c · kinds + k differs for every pair of class and strategy.
            one.seed = classSeed(
                request.seed, c * static_cast<std::int64_t>(kinds) + static_cast<std::int64_t>(k));
            one.threads = 1;
            one.progress = nullptr;
            won.push_back(Simulation::run(one).front().won);
            ++odds.strategies[k].classesWith[static_cast<std::size_t>(won.back())];
        }
        // This counts only strict losses for switching; ties count as neither.
        if (odds.compared && won[1] < won[0])
            ++odds.simulatedFewer;
    }
    return odds;
}

QString oddsText(const ClassOdds& odds, const QString& separator)
{
    QString text = QStringLiteral("Probabilidades exactas para una clase de %1 con %2 puertas, "
                                  "de la\ndistribución binomial (sin aproximar). Cada partida la "
                                  "gana:\n")
                       .arg(gamesText(odds.games))
                       .arg(odds.doors);
    for (const StrategyOdds& one : odds.strategies)
        text += QStringLiteral("  %1, con un %2\n")
                    .arg(strategyLabel(one.strategy, odds.switchPercent),
                        percentText(one.rate, separator));

    std::vector<QStringList> lines {{QStringLiteral("Aciertos k")}};
    for (const StrategyOdds& one : odds.strategies) {
        const QString name = strategyLabel(one.strategy, odds.switchPercent);
        lines.front() << name + QStringLiteral(" = k") << name + QStringLiteral(" ≤ k");
    }
    // Only the counts a class can see: the others are each less than half a hundredth of a
    // percent, which the table would show as nothing. A large class's are shown every few wins,
    // so that the table stays within a screen.
    const auto visible = [&](std::int32_t k) {
        return std::any_of(
            odds.strategies.begin(), odds.strategies.end(), [&](const StrategyOdds& one) {
                return std::exp(one.logPoints[static_cast<std::size_t>(k)]) >= 0.00005;
            });
    };
    // lowest stops at games and highest stops at lowest, so at least one row is shown even when no
    // count passes the threshold.
    std::int32_t lowest = 0;
    while (lowest < odds.games && !visible(lowest))
        ++lowest;
    std::int32_t highest = odds.games;
    while (highest > lowest && !visible(highest))
        --highest;
    // Example: visible counts from 17 to 83 span 66, so step = (66 + 40) / 40 = 2. A row is kept
    // when k is a multiple of step, or is either end, giving 17, 18, 20, …, 82, 83. Any span under
    // 40 gives step 1.
    const std::int32_t step = std::max(1, (highest - lowest + 40) / 40);
    for (std::int32_t k = lowest; k <= highest; ++k) {
        if (k % step != 0 && k != lowest && k != highest)
            continue;
        const auto at = static_cast<std::size_t>(k);
        lines.push_back({QString::number(k)});
        for (const StrategyOdds& one : odds.strategies)
            lines.back() << cellText(one.logPoints[at], separator)
                         << cellText(one.logAtMost[at], separator);
    }
    // Each column is as wide as its longest cell, header included. Cells are padded on the left,
    // so the figures line up on the right.
    std::vector<qsizetype> widths(static_cast<std::size_t>(lines.front().size()), 0);
    for (const QStringList& line : lines) {
        for (qsizetype c = 0; c < line.size(); ++c)
            widths[static_cast<std::size_t>(c)]
                = std::max(widths[static_cast<std::size_t>(c)], line[c].size());
    }
    for (const QStringList& line : lines) {
        QStringList cells;
        for (qsizetype c = 0; c < line.size(); ++c)
            cells << line[c].rightJustified(widths[static_cast<std::size_t>(c)]);
        text += cells.join(QStringLiteral("  ")) + u'\n';
    }
    if (step > 1)
        text += QStringLiteral("De %1 en %2 aciertos; el CSV (--csv) los da todos.\n")
                    .arg(step)
                    .arg(step);
    if (lowest > 0 || highest < odds.games)
        text += QStringLiteral("Fuera de %1 a %2 aciertos, cada k tiene menos de un 0")
                    .arg(lowest)
                    .arg(highest)
            + separator + QStringLiteral("005 %.\n");
    if (odds.compared) {
        text += QStringLiteral("Si una clase juega %1 quedándose y otra, %1 cambiando:\n")
                    .arg(gamesText(odds.games));
        text += QStringLiteral("  cambiar gana menos partidas que quedarse: %1\n")
                    .arg(percentText(odds.exact.fewer, separator));
        text += QStringLiteral("  empatan:                                 %1\n")
                    .arg(percentText(odds.exact.tied, separator));
        text += QStringLiteral("  cambiar gana más:                        %1\n")
                    .arg(percentText(odds.exact.more, separator));
        // The simulated share of class pairs where switching won fewer appears beside the exact
        // chance above, so the two can be compared.
        text
            += QStringLiteral("En %1 parejas de clases simuladas, cambiar ganó menos en %2 (%3).\n")
                   .arg(groupedNumber(odds.classes))
                   .arg(odds.simulatedFewer)
                   .arg(percentText(
                       static_cast<double>(odds.simulatedFewer) / static_cast<double>(odds.classes),
                       separator));
    }
    return text;
}

QString fisherText(const ClassTally& keep, const ClassTally& change, const QString& separator)
{
    const FisherTest test = fisherTest(keep, change);
    // Fisher's probabilities can be far below what a double holds, so they arrive as logarithms
    // and chanceText writes the smallest as powers of ten.
    const QString tiedShare = chanceText(test.logTwoSided, separator);
    const QString better = chanceText(test.logSwitchBetter, separator);
    return QStringLiteral("Prueba exacta de Fisher, dados los %1 aciertos de las %2 partidas: si\n"
                          "quedarse y cambiar fueran igual de buenos, la probabilidad de\n"
                          "  un reparto de los aciertos tan desigual como este o más: %3\n"
                          "  que cambiar gane tanto como aquí o más:                  %4\n")
        .arg(test.totalWins)
        .arg(keep.played + change.played)
        .arg(tiedShare, better);
}
