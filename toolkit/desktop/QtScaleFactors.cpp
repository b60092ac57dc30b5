/*
 * Checks each of Qt's scale-factor variables entry by entry and unsets any variable holding a
 * factor outside 0.5 to 5. It returns one message line for each variable unset.
 */
#include "desktop/QtScaleFactors.h"

#include <QByteArray>
#include <QList>

#include <cmath>

namespace {

bool plausible(const QByteArray& factor)
{
    constexpr double smallest = 0.5, largest = 5;
    bool number = false;
    // A value that does not parse as a number, or is not finite, counts as implausible.
    const double value = factor.trimmed().toDouble(&number);
    return number && std::isfinite(value) && value >= smallest && value <= largest;
}

// "1.5", or one factor per screen: "1;2", "HDMI-1=1.5;DP-1=2" (Qt takes "," too).
bool allPlausible(QByteArray factors)
{
    // The text after the last '=' is the factor, so "DP-1=2" and a bare "2" read alike. Empty
    // entries, such as after a trailing ';', are skipped.
    factors.replace(',', ';');
    for (const QByteArray& entry : factors.split(';')) {
        if (entry.trimmed().isEmpty())
            continue;
        if (!plausible(entry.mid(entry.lastIndexOf('=') + 1)))
            return false;
    }
    return true;
}

} // namespace

QStringList QtScaleFactors::leaveOutAbsurd()
{
    QStringList lines;
    for (const char* variable : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS"}) {
        const QByteArray value = qgetenv(variable);
        if (value.isEmpty() || allPlausible(value))
            continue;
        qunsetenv(variable);
        lines.append(QStringLiteral("Trivanel: se ignora %1=%2, que no es una escala entre 0,5 y 5")
                         .arg(QLatin1StringView(variable), QString::fromLocal8Bit(value)));
    }
    return lines;
}
