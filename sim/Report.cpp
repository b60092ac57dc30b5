/*
 * Formats numbers and names for the simulator's report and turns a tally into a row. Each row
 * holds the expected win rate, an interval built with z95 and the observed distance from that
 * rate. Decimal text comes from to_chars, so it is the same under any locale. groupedNumber
 * separates thousands with no-break spaces. The Spanish strategy and host texts return an empty
 * string when nothing applies.
 */
#include "sim/Report.h"

#include "game/DoorGame.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

// Locale-independent: the C library would follow the process locale.
QString fixedDecimals(double value, int decimals)
{
    std::array<char, 64> text {};
    const auto [end, error] = std::to_chars(
        text.data(), text.data() + text.size(), value, std::chars_format::fixed, decimals);
    // A value whose text does not fit in the buffer comes back as an empty string.
    return error == std::errc() ? QString::fromLatin1(text.data(), end - text.data()) : QString();
}

QString shortestDecimals(double value)
{
    std::array<char, 32> text {};
    // Prints the fewest digits that read back as the same double.
    const auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() ? QString::fromLatin1(text.data(), end - text.data()) : QString();
}

QString strategyName(Simulation::Strategy strategy)
{
    switch (strategy) {
    case Simulation::Strategy::keep:
        return QStringLiteral("quedarse");
    case Simulation::Strategy::switchDoor:
        return QStringLiteral("cambiar");
    case Simulation::Strategy::random:
        return QStringLiteral("azar");
    }
    return {};
}

QString hostSentence(const Simulation::Host& host)
{
    if (!host.knows)
        return QStringLiteral("Presentador que no sabe: abre N-2 puertas al azar; si abre la del "
                              "coche, la partida se estropea y no cuenta.\n");
    if (host.opens > 0)
        return QStringLiteral("Presentador que sabe y abre solo %1: quien cambia coge al azar "
                              "otra de las que quedan cerradas.\n")
            .arg(host.opens == 1 ? QStringLiteral("1 puerta")
                                 : QStringLiteral("%1 puertas").arg(host.opens));
    // A host who knows and opens no fixed count gets no sentence.
    return {};
}

QString hostCaption(const Simulation::Host& host)
{
    if (!host.knows)
        return QStringLiteral("presentador que no sabe, sin las partidas estropeadas");
    if (host.opens > 0)
        return host.opens == 1 ? QStringLiteral("el presentador abre 1 puerta")
                               : QStringLiteral("el presentador abre %1 puertas").arg(host.opens);
    return {};
}

// Wilson's interval, which stays inside 0..1 and is sound also for rates near either end.
ReportRow reportRow(std::int32_t doors, const Simulation::Tally& tally)
{
    const auto n = static_cast<double>(tally.played);
    const double p
        = Simulation::expectedRate(tally.strategy, doors, tally.host, tally.switchPercent);
    // The row starts with the interval 0 to 1 and a deviation of 0; these stay unchanged when no
    // game was played, which also avoids dividing by zero.
    ReportRow row {doors, tally.strategy, tally.played, tally.won, p, 0, 1, 0, tally.host,
        tally.spoiled, tally.switchPercent};
    if (tally.played == 0)
        return row;
    const double observed = static_cast<double>(tally.won) / n;
    const double z2 = z95 * z95;
    // Wilson's centre pulls the observed rate toward one half, more strongly when n is small.
    const double centre = (observed + z2 / (2 * n)) / (1 + z2 / n);
    const double half
        = z95 * std::sqrt(observed * (1 - observed) / n + z2 / (4 * n * n)) / (1 + z2 / n);
    row.low = std::max(0.0, centre - half);
    row.high = std::min(1.0, centre + half);
    // This is the distance of the wins from their expected count n·p, measured in binomial
    // standard deviations.
    row.deviations = (static_cast<double>(tally.won) - n * p) / std::sqrt(n * p * (1 - p));
    return row;
}

QString groupedNumber(std::int64_t value)
{
    QString digits = QString::number(value);
    // Four digits or fewer stay whole: 1234 stays "1234", while 12345 becomes "12 345".
    if (digits.size() <= 4)
        return digits;
    // Insertion runs from the right, so earlier positions stay valid: 1234567 gives "1 234 567".
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QChar(0x00A0));
    return digits;
}

QString gamesText(std::int64_t games)
{
    return groupedNumber(games)
        + (games == 1 ? QStringLiteral(" partida") : QStringLiteral(" partidas"));
}
