/*
 * Parses a tally the class typed into a won and played pair, and turns whichever of the keep and
 * switch tallies are present into run tallies, keep first.
 */
#include "sim/ClassTallies.h"

#include "sim/OptionWords.h"

#include <QRegularExpression>

std::optional<ClassTally> classTallyOf(const QString& text)
{
    // Spaces may pad either end, and "de" needs a space on each side in any letter case: "27 de
    // 80" gives 27 and 80, while "27de80" matches nothing.
    static const QRegularExpression shape(
        QStringLiteral("^\\s*([0-9]+)\\s*(?:/|\\s[dD][eE]\\s)\\s*([0-9]+)\\s*$"));
    const QRegularExpressionMatch match = shape.match(text);
    if (!match.hasMatch())
        return {};
    const auto won = wholeNumber(match.captured(1), 0, maxClassGames);
    const auto played = wholeNumber(match.captured(2), 1, maxClassGames);
    if (!won || !played)
        return {};
    return ClassTally {*won, *played};
}

std::vector<Simulation::Tally> classTallies(
    const std::optional<ClassTally>& keep, const std::optional<ClassTally>& change)
{
    std::vector<Simulation::Tally> tallies;
    for (const auto& [strategy, tally] : {std::pair {Simulation::Strategy::keep, keep},
             std::pair {Simulation::Strategy::switchDoor, change}}) {
        // An absent tally adds no row, so with neither given the vector is empty.
        if (tally)
            tallies.push_back({strategy, tally->played, tally->won, {}});
    }
    return tallies;
}
