#pragma once

#include "sim/Simulation.h"

#include <QSize>
#include <QString>

#include <vector>

class QIODevice;

// One panel of the chart: the strategies played with one door count.
struct ChartPanel {
    std::int32_t doors;
    std::vector<Simulation::Tally> tallies;
};

// Draws the running success rate of each strategy against the games played, on a logarithmic
// axis, with the expected rate and the 95 % band around it, one panel per door count; as PNG
// or as SVG, by the file name's suffix. Needs a QGuiApplication (on any platform, offscreen
// will do). Returns false when the picture could not be written.
bool writeChart(QIODevice& out, const QString& fileName, QSize size,
    const std::vector<ChartPanel>& panels, const QString& caption, const QString& separator);
