#pragma once

#include "sim/RunOptions.h"

#include <QString>
#include <QStringList>

#include <optional>

// The options a lesson brings besides a run's: a switching share for the random strategy, the
// record of the first games, the class's own tallies and the exact odds of a class.

// Reads one of those options into options; the message when its value is wrong, none when it
// is right or the option is none of them.
std::optional<QString> readLessonOption(
    const QString& name, const QString& value, Options& options);

// Once every option is read: what does not go together, and notes on what changes nothing.
std::optional<QString> checkLessonOptions(Options& options, const QStringList& given);
