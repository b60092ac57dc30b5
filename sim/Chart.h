#pragma once

#include "sim/Report.h"
#include "sim/Simulation.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QSize>
#include <QString>

#include <functional>
#include <span>
#include <vector>

class QPainter;

// A chart draws the report's rows, the very numbers of the table and the CSV, and for the
// convergence chart each row's running rate beside it.
using Courses = std::vector<std::vector<Simulation::Point>>;

// The rows of one door count, the strategies played with it, in order; courses as many, or
// none where the run's course is not drawn.
struct ChartPanel {
    std::int32_t doors;
    std::span<const ReportRow> rows;
    std::span<const std::vector<Simulation::Point>> courses;
};

// The rows cut at each change of door count; courses, if given, one per row.
std::vector<ChartPanel> chartPanels(const std::vector<ReportRow>& rows, const Courses& courses);

// convergence: the running success rate of each strategy against the games played, on a
// logarithmic axis, with the expected rate and the 95 % band a fair run stays in, one panel per
// door count. doors: the final success rate against the number of doors, observed with its 95 %
// interval beside the expected curves (1/N and (N-1)/N with the game's host), readable for any
// number of door counts. bars: for a slide, each strategy's final rate as a bar with its 95 %
// interval and the expected rate marked, a group of bars per door count.
enum class ChartKind { convergence, doors, bars };

// More door counts than this do not fit as convergence panels.
constexpr std::size_t maxConvergencePanels = 4;

struct ChartRequest {
    ChartKind kind;
    bool svg; // else PNG
    QSize size;
    QString caption;
    QString separator; // the decimal symbol
};

// The convergence or doors chart's bytes (barChart() draws the bars), or none if it could not
// be drawn. Needs a QGuiApplication (offscreen will do).
//
// Drawn with QPainter rather than Qt Charts: Qt Charts needs Qt Widgets and a QApplication in
// a command-line program, has no series for an interval around a point, and its legend neither
// shows a dashed line as dashed nor keeps off the lines; the hand-drawn chart does all three in
// less code than bending Qt Charts to it.
QByteArray chartImage(
    const ChartRequest& request, const std::vector<ReportRow>& rows, const Courses& courses);

// The charts' face at this pixel size; fitted, no wider than width for text, smaller if need be.
QFont chartFont(int pixels, bool bold = false);
QFont fittedFont(int pixels, bool bold, const QString& text, int width);
// A lesson chart's title and caption, centred across the width, in type of the unit's size.
void paintHeading(QPainter& p, int width, int unit, const QString& title, const QString& caption);

// A strategy's colour, the same in every chart.
QColor strategyColour(Simulation::Strategy strategy);

// What paint draws on a white page of the request's size, encoded as the request asks.
QByteArray paintedImage(
    const ChartRequest& request, const QString& title, const std::function<void(QPainter&)>& paint);
