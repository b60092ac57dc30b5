#include "sim/Report.h"

#include <QStringList>

#include "game/DoorGame.h"
#include "sim/SwitchShare.h"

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

QString percent(double fraction, int decimals, const QString& separator)
{
    return plain(fraction * 100, decimals).replace(u'.', separator) + QStringLiteral(" %");
}

// With its sign, but none on a value that rounds to zero.
QString signedNumber(double value, const QString& separator)
{
    QString text = plain(value, 2);
    if (text.startsWith(u'-') && text.mid(1).toDouble() == 0)
        text.remove(0, 1);
    else if (!text.startsWith(u'-') && text.toDouble() != 0)
        text.prepend(u'+');
    return text.replace(u'.', separator);
}

// Enough decimals for the narrowest interval to show its two ends apart (two at least).
int percentDecimals(const std::vector<ReportRow>& rows)
{
    int decimals = 2;
    for (const ReportRow& row : rows) {
        const double width = (row.high - row.low) * 100;
        if (width > 0)
            decimals = std::max(decimals, static_cast<int>(std::ceil(-std::log10(width))) + 1);
    }
    return std::min(decimals, 9);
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

namespace {

bool anySpoils(const std::vector<ReportRow>& rows)
{
    return std::any_of(
        rows.begin(), rows.end(), [](const ReportRow& row) { return !row.host.knows; });
}

} // namespace

// Wilson's interval, which stays inside 0..1 and is sound also for rates near either end.
ReportRow reportRow(std::int32_t doors, const Simulation::Tally& tally)
{
    const auto n = static_cast<double>(tally.played);
    const double p
        = Simulation::expectedRate(tally.strategy, doors, tally.host, tally.switchPercent);
    ReportRow row {doors, tally.strategy, tally.played, tally.won, p, 0, 1, 0, tally.host,
        tally.spoiled, tally.switchPercent};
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
    const int decimals = percentDecimals(rows);
    std::vector<QStringList> lines {{QStringLiteral("Puertas"), QStringLiteral("Estrategia"),
        QStringLiteral("Partidas"), QStringLiteral("Aciertos"), QStringLiteral("Tasa del juego"),
        QStringLiteral("Esperada"), QStringLiteral("IC 95 %"), QStringLiteral("Desviaciones")}};
    const bool spoils = anySpoils(rows);
    if (spoils)
        lines.front().insert(3, QStringLiteral("Estropeadas"));
    for (const ReportRow& row : rows) {
        lines.push_back({QString::number(row.doors), strategyLabel(row.strategy, row.switchPercent),
            QString::number(row.played), QString::number(row.won),
            QString::fromStdString(RateTextOf(row.won, row.played, sep)),
            percent(row.expected, decimals, separator),
            percent(row.low, decimals, separator) + QStringLiteral(" a ")
                + percent(row.high, decimals, separator),
            signedNumber(row.deviations, separator)});
        if (spoils) {
            // With the share of all games dealt, beside what the host was expected to spoil.
            const auto dealt = static_cast<double>(row.played + row.spoiled);
            lines.back().insert(3,
                QStringLiteral("%1 (%2; esperadas %3)")
                    .arg(row.spoiled)
                    .arg(percent(dealt > 0 ? static_cast<double>(row.spoiled) / dealt : 0, decimals,
                             separator),
                        percent(Simulation::expectedSpoiled(row.doors, row.host), decimals,
                            separator)));
        }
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

CsvFormat CsvFormat::regional(const QString& decimalSymbol)
{
    return decimalSymbol == u"," ? CsvFormat {u';', u','} : CsvFormat {};
}

QString csvText(const std::vector<ReportRow>& rows, const CsvFormat& format)
{
    const bool spoils = anySpoils(rows);
    QStringList header {QStringLiteral("puertas"), QStringLiteral("estrategia"),
        QStringLiteral("partidas"), QStringLiteral("aciertos"), QStringLiteral("tasa"),
        QStringLiteral("esperada"), QStringLiteral("ic95_inferior"),
        QStringLiteral("ic95_superior"), QStringLiteral("desviaciones")};
    if (spoils)
        header.insert(3, QStringLiteral("estropeadas"));
    QString text = header.join(format.field) + u'\n';
    const auto number = [&](double value, int decimals) {
        return plain(value, decimals).replace(u'.', format.decimal);
    };
    for (const ReportRow& row : rows) {
        const double rate
            = row.played > 0 ? static_cast<double>(row.won) / static_cast<double>(row.played) : 0;
        QStringList fields {QString::number(row.doors),
            strategyLabel(row.strategy, row.switchPercent), QString::number(row.played),
            QString::number(row.won), number(rate, 10), number(row.expected, 10),
            number(row.low, 10), number(row.high, 10), number(row.deviations, 4)};
        if (spoils)
            fields.insert(3, QString::number(row.spoiled));
        text += fields.join(format.field) + u'\n';
    }
    return text;
}

QString groupedNumber(std::int64_t value)
{
    QString digits = QString::number(value);
    if (digits.size() <= 4)
        return digits;
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QChar(0x00A0));
    return digits;
}

QString gamesText(std::int64_t games)
{
    return groupedNumber(games)
        + (games == 1 ? QStringLiteral(" partida") : QStringLiteral(" partidas"));
}
