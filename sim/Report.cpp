#include "sim/Report.h"

#include <QStringList>

#include "game/DoorGame.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace {

// Locale-independent: the C library would follow the process locale.
QString plain(double value, int decimals)
{
    std::array<char, 64> text {};
    const auto [end, error] = std::to_chars(
        text.data(), text.data() + text.size(), value, std::chars_format::fixed, decimals);
    return error == std::errc() ? QString::fromLatin1(text.data(), end - text.data()) : QString();
}

QString percent(double fraction, const QString& separator)
{
    return plain(fraction * 100, 2).replace(u'.', separator) + QStringLiteral(" %");
}

QString signedNumber(double value, const QString& separator)
{
    return (value >= 0 ? QStringLiteral("+") : QString())
        + plain(value, 2).replace(u'.', separator);
}

} // namespace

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

// Wilson's interval, which stays inside 0..1 and is sound also for rates near either end.
ReportRow reportRow(std::int32_t doors, const Simulation::Tally& tally)
{
    const auto n = static_cast<double>(tally.played);
    const double p = Simulation::expectedRate(tally.strategy, doors, tally.host);
    ReportRow row {doors, tally.strategy, tally.played, tally.won, p, 0, 1, 0};
    if (tally.played == 0)
        return row;
    const double observed = static_cast<double>(tally.won) / n;
    const double z2 = z95 * z95;
    const double centre = (observed + z2 / (2 * n)) / (1 + z2 / n);
    const double half
        = z95 * std::sqrt(observed * (1 - observed) / n + z2 / (4 * n * n)) / (1 + z2 / n);
    row.low = std::max(0.0, centre - half);
    row.high = std::min(1.0, centre + half);
    row.deviations = (static_cast<double>(tally.won) - n * p) / std::sqrt(n * p * (1 - p));
    return row;
}

QString tableText(const std::vector<ReportRow>& rows, const QString& separator)
{
    const std::string sep = separator.toStdString();
    std::vector<QStringList> lines {{QStringLiteral("Puertas"), QStringLiteral("Estrategia"),
        QStringLiteral("Partidas"), QStringLiteral("Aciertos"), QStringLiteral("Tasa"),
        QStringLiteral("Esperada"), QStringLiteral("IC 95 %"), QStringLiteral("Desviaciones")}};
    for (const ReportRow& row : rows) {
        lines.push_back({QString::number(row.doors), strategyName(row.strategy),
            QString::number(row.played), QString::number(row.won),
            QString::fromStdString(RateTextOf(row.won, row.played, sep)),
            percent(row.expected, separator),
            percent(row.low, separator) + QStringLiteral(" a ") + percent(row.high, separator),
            signedNumber(row.deviations, separator)});
    }
    std::vector<qsizetype> widths(static_cast<std::size_t>(lines.front().size()), 0);
    for (const QStringList& line : lines) {
        for (qsizetype c = 0; c < line.size(); ++c)
            widths[static_cast<std::size_t>(c)]
                = std::max(widths[static_cast<std::size_t>(c)], line[c].size());
    }
    QString text;
    for (const QStringList& line : lines) {
        QStringList cells;
        for (qsizetype c = 0; c < line.size(); ++c) {
            const auto width = static_cast<int>(widths[static_cast<std::size_t>(c)]);
            // Names to the left, numbers to the right.
            cells << (c == 1 ? line[c].leftJustified(width) : line[c].rightJustified(width));
        }
        text += cells.join(QStringLiteral("  ")) + u'\n';
    }
    return text;
}

QString csvText(const std::vector<ReportRow>& rows)
{
    QString text = QStringLiteral("puertas,estrategia,partidas,aciertos,tasa,esperada,ic95_"
                                  "inferior,ic95_superior,desviaciones\n");
    for (const ReportRow& row : rows) {
        const double rate
            = row.played > 0 ? static_cast<double>(row.won) / static_cast<double>(row.played) : 0;
        text += QStringList {QString::number(row.doors), strategyName(row.strategy),
                    QString::number(row.played), QString::number(row.won), plain(rate, 10),
                    plain(row.expected, 10), plain(row.low, 10), plain(row.high, 10),
                    plain(row.deviations, 4)}
                    .join(u',')
            + u'\n';
    }
    return text;
}
