#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// What reading any option's value takes: the options of a run, a lesson's and the class's
// tallies alike.

// A whole number of decimal digits only, within the bounds.
inline std::optional<std::int64_t> wholeNumber(
    const QString& text, std::int64_t low, std::int64_t high)
{
    if (text.isEmpty() || text.size() > 18)
        return {};
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return {};
    }
    const std::int64_t value = text.toLongLong();
    if (value < low || value > high)
        return {};
    return value;
}

// "trivanel-sim: OPTION «VALUE» no vale: ACCEPTED".
inline QString wrong(const QString& option, const QString& value, const QString& accepted)
{
    return QStringLiteral("trivanel-sim: %1 «%2» no vale: %3").arg(option, value, accepted);
}
