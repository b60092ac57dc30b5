/*
 * Builds a run's three tables (the results, the first games, a class's exact odds) as Sheets of
 * typed cells and turns any Sheet into CSV text. Each builder sets the headings first and then
 * pushes rows whose cells line up with them; where a column exists only for some hosts, the
 * heading and every row's cell are added at the same place. csvText writes each cell through
 * csvField, which prints numbers and rates with fixed or shortest decimals and then swaps the "."
 * for the format's decimal symbol. Every row of all three tables ends with the seed, as text, and
 * the host.
 */
#include "sim/RunSheets.h"

#include "sim/SwitchShare.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// A seed runs to 2^64 - 1, and a spreadsheet's number is a double, exact only up to 2^53: as
// text, every digit stays and the run can be replayed from it.
SheetCell seedCell(std::uint64_t seed)
{
    return SheetCell::words(QString::number(seed));
}

SheetCell hostCell(const Simulation::Host& host)
{
    // Only whether the host knows goes here; how many doors a knowing host opens has its own
    // column in the table.
    return SheetCell::words(host.knows ? QStringLiteral("sabe") : QStringLiteral("no-sabe"));
}

SheetCell count(std::int64_t value)
{
    // Zero decimals, so a count such as 1000 is written "1000", never "1000.0".
    return SheetCell::number(static_cast<double>(value), 0);
}

// Rates with ten decimals, as scripts have always read them.
SheetCell rate(double value)
{
    return SheetCell::rate(value, 10);
}

QString csvField(const SheetCell& cell, QChar decimal)
{
    if (cell.kind == SheetCell::Kind::text)
        return cell.text;
    // A negative decimals means none was given: the shortest text that reads back as the same
    // double; otherwise exactly that many decimals.
    const QString digits = cell.decimals < 0 ? shortestDecimals(cell.value)
                                             : fixedDecimals(cell.value, cell.decimals);
    // Both formatters write ".", so one replace gives the regional form, e.g. "0.6666666667"
    // becomes "0,6666666667".
    return QString(digits).replace(u'.', decimal);
}

SheetCell yes(bool value)
{
    return count(value ? 1 : 0);
}

} // namespace

Sheet tableSheet(const std::vector<ReportRow>& rows, std::uint64_t seed)
{
    // A host who does not know can spoil games; the spoiled column is then added to every row, or
    // to none.
    const bool spoils = std::any_of(
        rows.begin(), rows.end(), [](const ReportRow& row) { return !row.host.knows; });
    Sheet sheet {QStringLiteral("Tabla"),
        {QStringLiteral("puertas"), QStringLiteral("estrategia"), QStringLiteral("partidas"),
            QStringLiteral("aciertos"), QStringLiteral("tasa"), QStringLiteral("esperada"),
            QStringLiteral("ic95_inferior"), QStringLiteral("ic95_superior"),
            QStringLiteral("desviaciones"), QStringLiteral("semilla"),
            QStringLiteral("presentador"), QStringLiteral("abiertas"),
            QStringLiteral("interrumpida")},
        {}};
    // Index 3 puts "estropeadas" right after "partidas"; the cell insert in each row below must
    // use the same index, or every later column shifts by one.
    if (spoils)
        sheet.header.insert(3, QStringLiteral("estropeadas"));
    for (const ReportRow& row : rows) {
        // A row with no games played, for example one cut short at once, gets a rate of 0 instead
        // of a division by zero.
        const double share
            = row.played > 0 ? static_cast<double>(row.won) / static_cast<double>(row.played) : 0;
        std::vector<SheetCell> cells {count(row.doors),
            SheetCell::words(strategyLabel(row.strategy, row.switchPercent)), count(row.played),
            count(row.won), rate(share), rate(row.expected), rate(row.low), rate(row.high),
            SheetCell::number(row.deviations, 4), seedCell(seed), hostCell(row.host),
            count(row.host.opens > 0 ? row.host.opens : row.doors - 2),
            SheetCell::words(row.cutShort ? QStringLiteral("sí") : QStringLiteral("no"))};
        if (spoils)
            cells.insert(cells.begin() + 3, count(row.spoiled));
        sheet.rows.push_back(std::move(cells));
    }
    return sheet;
}

Sheet recordSheet(const std::vector<RecordedGame>& games, const Simulation::Host& host,
    std::int32_t switchPercent, std::uint64_t seed)
{
    Sheet sheet {QStringLiteral("Registro"),
        {QStringLiteral("partida"), QStringLiteral("puertas"), QStringLiteral("estrategia"),
            QStringLiteral("coche"), QStringLiteral("elegida"), QStringLiteral("otra"),
            QStringLiteral("cambia"), QStringLiteral("final"), QStringLiteral("gana"),
            QStringLiteral("semilla"), QStringLiteral("presentador")},
        {}};
    // The last column depends on the host: spoiled or not for one who does not know, the opened
    // doors for one who opens a set number, and nothing for the game's own host.
    if (!host.knows)
        sheet.header << QStringLiteral("estropeada");
    else if (host.opens > 0)
        sheet.header << QStringLiteral("abiertas");
    for (const RecordedGame& game : games) {
        std::vector<SheetCell> cells {count(game.number), count(game.doors),
            SheetCell::words(strategyLabel(game.strategy, switchPercent)), count(game.carDoor),
            count(game.chosenDoor), count(game.otherDoor), yes(game.switched),
            count(game.finalDoor), yes(game.won), seedCell(seed), hostCell(host)};
        if (!host.knows) {
            cells.push_back(yes(game.spoiled));
        } else if (host.opens > 0) {
            // The doors opened, apart by spaces: one field whatever the separator.
            QStringList opened;
            for (std::int32_t door : game.opened)
                opened << QString::number(door);
            cells.push_back(SheetCell::words(opened.join(u' ')));
        }
        sheet.rows.push_back(std::move(cells));
    }
    return sheet;
}

Sheet oddsSheet(const ClassOdds& odds, std::uint64_t seed)
{
    Sheet sheet {
        QStringLiteral("Probabilidades"), {QStringLiteral("aciertos"), QStringLiteral("tasa")}, {}};
    // Three columns per strategy, in the same order as the cells pushed for each row below.
    for (const StrategyOdds& one : odds.strategies) {
        const QString name = strategyName(one.strategy);
        sheet.header << name + QStringLiteral("_exacta") << name + QStringLiteral("_acumulada")
                     << name + QStringLiteral("_clases");
    }
    sheet.header << QStringLiteral("semilla") << QStringLiteral("presentador");
    // One row per possible win count, 0 through odds.games, so games + 1 rows; the rate is k over
    // the class's games.
    for (std::int32_t k = 0; k <= odds.games; ++k) {
        const auto at = static_cast<std::size_t>(k);
        std::vector<SheetCell> cells {count(k), rate(static_cast<double>(k) / odds.games)};
        for (const StrategyOdds& one : odds.strategies) {
            // The odds are kept as logarithms; exp turns them back into probabilities, written
            // with the shortest exact decimals.
            cells.push_back(SheetCell::number(std::exp(one.logPoints[at])));
            cells.push_back(SheetCell::number(std::exp(one.logAtMost[at])));
            cells.push_back(count(one.classesWith[at]));
        }
        cells.push_back(seedCell(seed));
        cells.push_back(hostCell(odds.host));
        sheet.rows.push_back(std::move(cells));
    }
    return sheet;
}

CsvFormat CsvFormat::regional(const QString& decimalSymbol)
{
    // Only a decimal comma switches to ";" between fields, since "," would then split numbers; any
    // other symbol keeps the default "," and ".".
    return decimalSymbol == u"," ? CsvFormat {u';', u','} : CsvFormat {};
}

QString csvText(const Sheet& sheet, const CsvFormat& format)
{
    // Every line, the last included, ends in a newline, and fields are joined by the format's
    // separator without quoting.
    QString text = sheet.header.join(format.field) + u'\n';
    for (const auto& row : sheet.rows) {
        QStringList fields;
        for (const SheetCell& cell : row)
            fields << csvField(cell, format.decimal);
        text += fields.join(format.field) + u'\n';
    }
    return text;
}
