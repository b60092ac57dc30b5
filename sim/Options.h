#pragma once

#include "sim/RunOptions.h"

#include <QString>
#include <QStringList>

#include <variant>

// The options, or the message that says which one is wrong and what it accepts.
std::variant<Options, QString> parseOptions(const QStringList& arguments);

QString helpText();
