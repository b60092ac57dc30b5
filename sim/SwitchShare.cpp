/*
 * Writes the texts that describe the random strategy when it switches in some share of games other
 * than one in two: its label, its expected-rate formula, and a sentence that gives that rate as an
 * exact fraction for up to three door counts. exactRate does the integer arithmetic and reduces by
 * the greatest common divisor; switchShareSentence combines it with mixedFormula. For the fair
 * coin the label is the plain name and the sentence is empty.
 */
#include "sim/SwitchShare.h"

#include "sim/Report.h"

#include <QStringList>

#include <numeric>

QString strategyLabel(Simulation::Strategy strategy, std::int32_t switchPercent)
{
    // Only the random strategy with a percentage other than 50 gets its own label: 30 gives "azar
    // 30 %".
    if (strategy != Simulation::Strategy::random || switchPercent == 50)
        return strategyName(strategy);
    return QStringLiteral("azar %1 %").arg(switchPercent);
}

namespace {

// The random strategy's exact rate over the games not spoiled, numerator and denominator.
std::pair<std::int64_t, std::int64_t> exactRate(
    std::int32_t percent, std::int32_t doors, const Simulation::Host& host)
{
    // A host who does not know leaves a rate of 1/2 whatever the switch share.
    if (!host.knows)
        return {1, 2};
    // (100 - s)/100 · 1/N + s/100 · (N-1)/(N·M), M the closed doors a switcher chooses among.
    const std::int64_t closed = host.opens == 0 ? 1 : doors - 1 - host.opens;
    const std::int64_t numerator = (100 - percent) * closed + std::int64_t {percent} * (doors - 1);
    const std::int64_t denominator = std::int64_t {100} * doors * closed;
    const std::int64_t common = std::gcd(numerator, denominator);
    return {numerator / common, denominator / common};
}

} // namespace

QString mixedFormula(std::int32_t switchPercent, const Simulation::Host& host)
{
    if (!host.knows)
        return QStringLiteral("1/2");
    // A host who opens k doors leaves N - k - 1 closed to switch to, hence the denominator printed
    // with opens + 1.
    const QString change = host.opens == 0 ? QStringLiteral("(N-1)/N")
                                           : QStringLiteral("(N-1)/(N(N-%1))").arg(host.opens + 1);
    if (switchPercent == 50)
        return host.opens == 0 ? QStringLiteral("1/2") : QStringLiteral("(1/N + %1)/2").arg(change);
    return QStringLiteral("%1 % de 1/N + %2 % de %3")
        .arg(100 - switchPercent)
        .arg(switchPercent)
        .arg(change);
}

QString switchShareSentence(std::int32_t switchPercent, const std::vector<std::int32_t>& doors,
    const Simulation::Host& host, const QString& separator)
{
    if (switchPercent == 50)
        return {};
    QStringList exact;
    // At most three door counts are listed; when more were given, a "…" line closes the text.
    for (std::size_t i = 0; i < doors.size() && i < 3; ++i) {
        const auto [numerator, denominator] = exactRate(switchPercent, doors[i], host);
        const double rate = static_cast<double>(numerator) / static_cast<double>(denominator);
        exact << QStringLiteral("con %1 puertas, %2 = %3")
                     .arg(doors[i])
                     .arg(numerator == 0 ? QStringLiteral("0")
                                         : QStringLiteral("%1/%2").arg(numerator).arg(denominator))
                     .arg(QString::number(rate * 100, 'f', 2).replace(u'.', separator)
                         + QStringLiteral(" %"));
    }
    QString text = QStringLiteral("Al azar se cambia en el %1 % de las partidas; la tasa esperada "
                                  "es\n%2:")
                       .arg(switchPercent)
                       .arg(mixedFormula(switchPercent, host));
    // A single door count follows the formula on the same line, ending the sentence there.
    if (exact.size() == 1)
        return text + u' ' + exact.front() + QStringLiteral(".\n");
    for (const QString& line : exact)
        text += QStringLiteral("\n  ") + line;
    return text
        + (doors.size() > static_cast<std::size_t>(exact.size()) ? QStringLiteral("\n  …\n")
                                                                 : QStringLiteral("\n"));
}
