#pragma once

#include "sim/Simulation.h"

#include <QString>

#include <cstdint>
#include <vector>

// The random strategy switches in a share of the games that the teacher may set; one game in
// two unless told otherwise, and then it is written as it always was.

// "quedarse", "cambiar", "azar", and "azar 30 %" for another share.
QString strategyLabel(Simulation::Strategy strategy, std::int32_t switchPercent);

// The expected rate of the random strategy as a formula in N, for the legend and the sentence.
QString mixedFormula(std::int32_t switchPercent, const Simulation::Host& host);

// Said before the table when the share is not one in two: how often the player switches and the
// exact expected rate, as a fraction, for each door count (the first ones of a long list).
QString switchShareSentence(std::int32_t switchPercent, const std::vector<std::int32_t>& doors,
    const Simulation::Host& host, const QString& separator);
