#pragma once

#include "sim/Simulation.h"

#include <QString>

#include <vector>

// The normal quantile of a two-sided 95 % interval.
constexpr double z95 = 1.959963984540054;

// The numbers a run is summed up in: per door count and strategy, the games, the wins, the
// expected rate, the 95 % interval around the observed rate, how many standard deviations the
// observation lies from the expectation, and a variant host's spoiled games.
struct ReportRow {
    std::int32_t doors;
    Simulation::Strategy strategy;
    std::int64_t played;
    std::int64_t won;
    double expected;
    double low;
    double high;
    double deviations;
    Simulation::Host host {};
    std::int64_t spoiled = 0;
    std::int32_t switchPercent = 50;
    bool cutShort = false; // stopped before all the games asked were played
};

ReportRow reportRow(std::int32_t doors, const Simulation::Tally& tally);

QString strategyName(Simulation::Strategy strategy);

// What a variant host does, said before the table, and in a few words for a chart's caption;
// nothing for the game's own host.
QString hostSentence(const Simulation::Host& host);
QString hostCaption(const Simulation::Host& host);

// A number with so many decimals and "." as separator, whatever the process locale.
QString fixedDecimals(double value, int decimals);

// The shortest text that reads back as the same double, "." whatever the locale.
QString shortestDecimals(double value);

// A whole number as Spanish writes it: digits in groups of three from four figures on,
// "10 000", "1 000 000", but "1000" (joined by no-break spaces).
QString groupedNumber(std::int64_t value);

// "1 partida", "1 000 000 partidas".
QString gamesText(std::int64_t games);
