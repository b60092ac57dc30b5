#pragma once

#include "sim/Chart.h"

// For a slide: each strategy's success rate as a bar on a linear axis from 0 to 100 %, its 95 %
// interval as a whisker and its expected rate as a dashed mark across it, the bars of a door
// count side by side; big type, for 1280x720 on a projector.
constexpr std::size_t maxBarGroups = 6;

QByteArray barChart(const ChartRequest& request, const std::vector<ReportRow>& rows);
