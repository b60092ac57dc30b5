#include "sim/Table.h"

#include "game/DoorGame.h"
#include "sim/SwitchShare.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

QString percent(double fraction, int decimals, const QString& separator)
{
    return fixedDecimals(fraction * 100, decimals).replace(u'.', separator) + QStringLiteral(" %");
}

// won / played as a percentage to so many decimals, halves up, in integers: the same rounding
// as the game's own rate, so the two never disagree in the digits they share.
QString exactPercent(std::int64_t won, std::int64_t played, int decimals, const QString& separator)
{
    if (played <= 0)
        return percent(0, decimals, separator);
    // Long division, a decimal at a time, so every product stays far inside 64 bits.
    std::int64_t units = won * 100 / played;
    std::int64_t rest = won * 100 % played;
    std::int64_t unit = 1;
    for (int d = 0; d < decimals; ++d) {
        rest *= 10;
        units = units * 10 + rest / played;
        rest %= played;
        unit *= 10;
    }
    if (2 * rest >= played)
        ++units;
    const QString fraction = QString::number(units % unit).rightJustified(decimals, u'0');
    return QString::number(units / unit) + (decimals > 0 ? separator + fraction : QString())
        + QStringLiteral(" %");
}

// With its sign, but none on a value that rounds to zero. The magnitude is rounded once, halves
// up, after the last bits of floating-point noise are cleared: keeping's and switching's
// deviations are exact opposites and print as mirror images (+0,13 and -0,13 for 0,125).
QString signedNumber(double value, const QString& separator)
{
    const double cleared = std::round(std::abs(value) * 1e6);
    const double hundredths = std::floor(cleared / 1e4 + 0.5);
    QString magnitude = fixedDecimals(hundredths / 100, 2).replace(u'.', separator);
    if (hundredths == 0)
        return magnitude;
    return (value < 0 ? QStringLiteral("-") : QStringLiteral("+")) + magnitude;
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

struct Column {
    QString heading;
    QString shortHeading;
    QStringList cells;
    QStringList shortCells; // empty: the same cells
    int place; // left to right
    bool leftAligned = false;

    const QStringList& cellsFor(bool compact) const
    {
        return compact && !shortCells.isEmpty() ? shortCells : cells;
    }

    qsizetype width(bool compact) const
    {
        qsizetype widest = (compact ? shortHeading : heading).size();
        for (const QString& cell : cellsFor(compact))
            widest = std::max(widest, cell.size());
        return widest;
    }
};

// The columns in the order they are given up last to first.
std::vector<Column> columnsOf(const std::vector<ReportRow>& rows, const QString& separator)
{
    const std::string sep = separator.toStdString();
    const int decimals = percentDecimals(rows);
    const bool spoils = std::any_of(
        rows.begin(), rows.end(), [](const ReportRow& row) { return !row.host.knows; });
    std::vector<Column> columns {{"Puertas", "Puertas", {}, {}, 0},
        {"Estrategia", "Estrategia", {}, {}, 1, true}, {"Partidas", "Partidas", {}, {}, 2},
        {"Aciertos", "Aciertos", {}, {}, 4}, {"Tasa", "Tasa", {}, {}, 5},
        {"Esperada", "Esperada", {}, {}, 6}};
    if (spoils)
        columns.push_back({"Estropeadas", "Estrop.", {}, {}, 3});
    columns.push_back({"IC 95 %", "IC 95 %", {}, {}, 7});
    columns.push_back({"Desviaciones", "Desv.", {}, {}, 8});
    columns.push_back({"Tasa en el juego", "En el juego", {}, {}, 9});
    for (const ReportRow& row : rows) {
        QStringList cells {QString::number(row.doors),
            strategyLabel(row.strategy, row.switchPercent), QString::number(row.played),
            QString::number(row.won), exactPercent(row.won, row.played, decimals, separator),
            percent(row.expected, decimals, separator)};
        if (spoils)
            cells << QString::number(row.spoiled);
        cells << percent(row.low, decimals, separator) + QStringLiteral(" a ")
                + percent(row.high, decimals, separator)
              << signedNumber(row.deviations, separator)
              << QString::fromStdString(RateTextOf(row.won, row.played, sep));
        for (qsizetype c = 0; c < cells.size(); ++c)
            columns[static_cast<std::size_t>(c)].cells << cells[c];
        // The interval's first end without its sign, where every column counts.
        Column& interval = columns[spoils ? 7 : 6];
        interval.shortCells << fixedDecimals(row.low * 100, decimals).replace(u'.', separator)
                + QStringLiteral(" a ") + percent(row.high, decimals, separator);
        if (spoils) {
            // With the share of all games dealt, beside what the host was expected to spoil.
            const auto dealt = static_cast<double>(row.played + row.spoiled);
            Column& spoiled = columns[6];
            spoiled.shortCells << spoiled.cells.back();
            spoiled.cells.back()
                = QStringLiteral("%1 (%2; esperadas %3)")
                      .arg(row.spoiled)
                      .arg(percent(dealt > 0 ? static_cast<double>(row.spoiled) / dealt : 0,
                               decimals, separator),
                          percent(Simulation::expectedSpoiled(row.doors, row.host), decimals,
                              separator));
        }
    }
    return columns;
}

qsizetype widthOf(const std::vector<Column>& columns, std::size_t kept, bool compact)
{
    qsizetype total = 0;
    for (std::size_t c = 0; c < kept; ++c)
        total += columns[c].width(compact);
    return total + static_cast<qsizetype>(kept - 1) * (compact ? 1 : 2);
}

} // namespace

QString tableText(const std::vector<ReportRow>& rows, const QString& separator, int width)
{
    std::vector<Column> columns = columnsOf(rows, separator);
    // Doors, strategy, games, wins and rate always; the rest as far as they fit.
    constexpr std::size_t fewest = 5;
    std::size_t kept = columns.size();
    bool compact = false;
    for (;; --kept) {
        if (widthOf(columns, kept, false) <= width)
            break;
        compact = true;
        if (widthOf(columns, kept, true) <= width || kept == fewest)
            break;
    }
    QStringList leftOut;
    for (std::size_t c = kept; c < columns.size(); ++c)
        leftOut << columns[c].heading;
    columns.resize(kept);
    std::sort(columns.begin(), columns.end(),
        [](const Column& a, const Column& b) { return a.place < b.place; });

    const QString gap = compact ? QStringLiteral(" ") : QStringLiteral("  ");
    QString text;
    for (qsizetype line = -1; line < static_cast<qsizetype>(rows.size()); ++line) {
        QStringList cells;
        for (const Column& column : columns) {
            const auto columnWidth = static_cast<int>(column.width(compact));
            const QString& cell = line < 0 ? (compact ? column.shortHeading : column.heading)
                                           : column.cellsFor(compact)[line];
            // Names to the left, numbers to the right.
            cells << (column.leftAligned ? cell.leftJustified(columnWidth)
                                         : cell.rightJustified(columnWidth));
        }
        text += cells.join(gap) + u'\n';
    }
    if (!leftOut.isEmpty()) {
        text += QStringLiteral("No caben en %1 columnas: %2.\n")
                    .arg(width)
                    .arg(leftOut.join(QStringLiteral(", ")));
    }
    return text;
}

QString wrapped(const QString& text, int width)
{
    QString lines;
    for (const QString& paragraph : text.split(u'\n')) {
        QString line;
        for (const QString& word : paragraph.split(u' ', Qt::SkipEmptyParts)) {
            if (!line.isEmpty() && line.size() + 1 + word.size() > width) {
                lines += line + u'\n';
                line.clear();
            }
            line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
        }
        lines += line + u'\n';
    }
    lines.chop(1);
    return lines;
}

int tableWidthFor(int descriptor)
{
    winsize size {};
    if (::ioctl(descriptor, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    if (const char* columns = std::getenv("COLUMNS")) {
        const int asked = std::atoi(columns);
        if (asked >= 20 && asked <= 1000)
            return asked;
    }
    return 80;
}
