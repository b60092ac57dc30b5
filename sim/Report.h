#pragma once

#include "sim/Simulation.h"

#include <QString>

#include <vector>

// The numbers a run is summed up in: per door count and strategy, the games, the wins, the
// observed and the expected rate, the 95 % interval around the observed rate, and how many
// standard deviations the observation lies from the expectation.
// The normal quantile of a two-sided 95 % interval.
constexpr double z95 = 1.959963984540054;

struct ReportRow {
    std::int32_t doors;
    Simulation::Strategy strategy;
    std::int64_t played;
    std::int64_t won;
    double expected;
    double low;
    double high;
    double deviations;
};

ReportRow reportRow(std::int32_t doors, const Simulation::Tally& tally);

QString strategyName(Simulation::Strategy strategy);

// The table for people, its rates written with the regional decimal separator; the observed
// rate is written as the game writes it.
QString tableText(const std::vector<ReportRow>& rows, const QString& separator);

// The same numbers for spreadsheets: rates as fractions with "." whatever the locale.
QString csvText(const std::vector<ReportRow>& rows);
