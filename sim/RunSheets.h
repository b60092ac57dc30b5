#pragma once

#include "sim/ClassOdds.h"
#include "sim/GameRecord.h"
#include "sim/Report.h"
#include "sim/Sheet.h"

#include <QChar>
#include <QString>

#include <cstdint>
#include <vector>

// A run's results as tables, one per file kind, each written both as a CSV file and as a sheet
// of the .ods: counts and deviations as numbers, rates as fractions, names as text. Every row
// also says the seed and the host, so that a file copied elsewhere still tells its lesson.

// The table, of simulated games or of the class's own; each row also says whether its games
// were cut short by an interruption.
Sheet tableSheet(const std::vector<ReportRow>& rows, std::uint64_t seed);
// The first games, one row per game and strategy; 1 and 0 for yes and no, so that R, pandas and
// spreadsheets read every column typed.
Sheet recordSheet(const std::vector<RecordedGame>& games, const Simulation::Host& host,
    std::int32_t switchPercent, std::uint64_t seed);
// A class's exact odds beside the simulated classes.
Sheet oddsSheet(const ClassOdds& odds, std::uint64_t seed);

// How the CSV separates fields and writes decimals: by default "," and "." whatever the locale,
// stable for scripts; regional, what a spreadsheet of a locale whose decimal symbol is ","
// opens as numbers.
struct CsvFormat {
    QChar field = u',';
    QChar decimal = u'.';
    static CsvFormat regional(const QString& decimalSymbol);
};

// The table as a CSV file, one typed value a field.
QString csvText(const Sheet& sheet, const CsvFormat& format = {});
