#pragma once

#include "sim/RunOptions.h"

#include <QString>
#include <QStringList>

#include <optional>

// The options a lesson brings besides a run's: a switching share for the random strategy, the
// record of the first games, the class's own tallies and the exact odds of a class.

// Each reads its option's value into options: the message when the value is wrong, none when
// it is right.
std::optional<QString> readSwitchPercent(
    const QString& name, const QString& value, Options& options); // --cambia
std::optional<QString> readRecord(
    const QString& name, const QString& value, Options& options); // --registro
std::optional<QString> readSheet(
    const QString& name, const QString& value, Options& options); // --hoja
std::optional<QString> readRecordedGames(
    const QString& name, const QString& value, Options& options); // --registro-partidas
// --clase-quedarse and --clase-cambiar, told apart by name.
std::optional<QString> readClassTally(const QString& name, const QString& value, Options& options);
std::optional<QString> readOdds(
    const QString& name, const QString& value, Options& options); // --probabilidades

// Once every option is read: what does not go together, and notes on what changes nothing.
std::optional<QString> checkLessonOptions(Options& options, const QStringList& given);
