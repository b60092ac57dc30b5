#pragma once

#include "sim/Chart.h"
#include "sim/ClassOdds.h"

// Many classes of n games: the histogram of their success rates, for each strategy, beside the
// exact binomial chance of each rate, on linear axes.
QByteArray oddsChart(const ChartRequest& request, const ClassOdds& odds);
