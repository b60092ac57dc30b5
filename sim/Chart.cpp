/*
 * Draws the simulation's charts into PNG or SVG bytes. chartPanels cuts the report rows into runs
 * of equal door count, with their game courses beside them. RateChart then draws either the
 * convergence chart, with one panel per door count showing rate against games on a logarithmic
 * axis inside the 95 % band around the expected rate, or the door chart, with rate against door
 * count on a logarithmic axis. In the door chart the observed intervals appear as markers or a
 * band, and the expected rate as a dashed curve. The free functions give fonts, heading, colours
 * and the PNG/SVG output shared with the bar chart.
 */
#include "sim/Chart.h"

#include "sim/Report.h"
#include "sim/SwitchShare.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSvgGenerator>

#include <algorithm>
#include <cmath>

namespace {

using Simulation::Strategy;

QColor colourOf(Strategy strategy)
{
    switch (strategy) {
    case Strategy::keep:
        // Each strategy has one colour, used for its lines, markers, labels and, made translucent,
        // its bands.
        return {0x1f, 0x5f, 0xbf};
    case Strategy::switchDoor:
        return {0xc0, 0x39, 0x2b};
    case Strategy::random:
        return {0x2e, 0x8b, 0x57};
    }
    // Reached only by a value outside the three strategies.
    return Qt::black;
}

QColor bandOf(Strategy strategy)
{
    QColor fill = colourOf(strategy);
    // Alpha 50 of 255 keeps overlapping bands and the lines under them visible.
    fill.setAlpha(50);
    return fill;
}

// In the rate-against-doors chart the expected curve is drawn over the observed line it
// follows closely, so it is darker there to stay visible.
QColor expectedColourOf(Strategy strategy, bool convergence)
{
    // darker(170) lowers the brightness to about 59 %, so the dashed curve stands out on the
    // observed line of the same hue.
    return convergence ? colourOf(strategy) : colourOf(strategy).darker(170);
}

// The expected rate with this host, as a formula in N.
QString expectedFormula(Strategy strategy, const Simulation::Host& host, std::int32_t switchPercent)
{
    // A host who does not know gives "1/2" whatever the strategy.
    if (!host.knows)
        return QStringLiteral("1/2");
    // With k doors opened, switching gives "(N-1)/(N(N-k-1))": for one opened door this is
    // "(N-1)/(N(N-2))", which is 2/3 at N = 3.
    QString change = host.opens == 0 ? QStringLiteral("(N-1)/N")
                                     : QStringLiteral("(N-1)/(N(N-%1))").arg(host.opens + 1);
    switch (strategy) {
    case Strategy::keep:
        return QStringLiteral("1/N");
    case Strategy::switchDoor:
        return change;
    case Strategy::random:
        // The mixed strategy's formula depends on its switching share and on the host, so
        // mixedFormula builds it.
        return mixedFormula(switchPercent, host);
    }
    // Reached only by a value outside the three strategies.
    return {};
}

QString powerOfTen(int exponent)
{
    // Exponents below 4 are written out: 1, 10, 100, 1000. From 4 on, "10" takes superscript
    // digits, so 4 gives "10⁴" and 12 gives "10¹²".
    if (exponent < 4)
        return QString::number(static_cast<int>(std::pow(10, exponent)));
    static const QString superscripts = QStringLiteral("⁰¹²³⁴⁵⁶⁷⁸⁹");
    QString text = QStringLiteral("10");
    for (QChar digit : QString::number(exponent))
        text += superscripts[digit.digitValue()];
    return text;
}

// How a legend item is drawn: a thick line, a dashed line, a translucent band, or a dot on a
// whisker.
enum class Swatch { solid, dashed, band, marker };

// The convergence and door-count charts, drawn with QPainter itself: a class only for what
// every step of the drawing shares, the request, the unit of type its size gives, and whether
// door counts are drawn as points.
class RateChart {
public:
    // Points with their intervals while they stand apart; a line and a band for many.
    RateChart(QPainter& p, const ChartRequest& request, bool markers)
        : p_(p)
        , request_(request)
        , size_(request.size)
        , unit_(std::clamp(std::min(size_.height() / 45, size_.width() / 60), 8, 40))
        , markers_(markers)
    {
    }

    // Every panel is assumed to list the same strategies in the same order as the first one, which
    // also supplies the host and the switching share. chartPanels never makes a panel without
    // rows, so front() is valid when there are panels.
    void draw(const std::vector<ChartPanel>& panels)
    {
        p_.setRenderHint(QPainter::Antialiasing);
        p_.fillRect(QRect(QPoint(0, 0), size_), Qt::white);
        std::vector<Strategy> strategies;
        Simulation::Host host;
        if (!panels.empty()) {
            for (const ReportRow& row : panels.front().rows)
                strategies.push_back(row.strategy);
            host = panels.front().rows.front().host;
            switchPercent_ = panels.front().rows.front().switchPercent;
        }
        const bool convergence = request_.kind == ChartKind::convergence;
        int top
            = heading(convergence ? QStringLiteral("Tasa de aciertos según avanzan las partidas")
                                  : QStringLiteral("Tasa de aciertos según el número de puertas"));
        top = legend(strategies, host, top, convergence);
        // Seven units on each side leave room for the percent labels at the left and the
        // expected-rate labels at the right; four at the bottom hold the tick labels and the axis
        // title.
        const QRect area(7 * unit_, top, size_.width() - 7 * unit_ - 7 * unit_,
            size_.height() - top - 4 * unit_);
        if (convergence)
            drawConvergence(panels, area);
        else
            drawDoors(panels, area);
    }

private:
    QFont font(double scale, bool bold = false) const
    {
        QFont f(QStringLiteral("DejaVu Sans"));
        // Scaled from the unit, and at least 1 px, so a tiny image still gets a valid font.
        f.setPixelSize(std::max(1, static_cast<int>(unit_ * scale)));
        f.setBold(bold);
        return f;
    }

    // The title and the caption; returns where the rest begins.
    int heading(const QString& title)
    {
        p_.setPen(Qt::black);
        p_.setFont(font(1.6, true));
        const int titleHeight = 2 * unit_ + unit_ / 2;
        p_.drawText(QRect(0, unit_ / 2, size_.width(), titleHeight),
            Qt::AlignHCenter | Qt::AlignTop, title);
        p_.setFont(font(1.0));
        p_.drawText(QRect(0, unit_ / 2 + titleHeight, size_.width(), unit_ * 2),
            Qt::AlignHCenter | Qt::AlignTop, request_.caption);
        // The next free row, below the title and the two units given to the caption.
        return unit_ / 2 + titleHeight + 2 * unit_;
    }

    void swatch(Swatch kind, const QColor& colour, const QRectF& at)
    {
        const double y = at.center().y();
        switch (kind) {
        case Swatch::solid:
            p_.setPen(QPen(colour, unit_ / 4.0));
            p_.drawLine(QPointF(at.left(), y), QPointF(at.right(), y));
            break;
        case Swatch::dashed:
            p_.setPen(QPen(colour, unit_ / 6.0, Qt::DashLine));
            p_.drawLine(QPointF(at.left(), y), QPointF(at.right(), y));
            break;
        case Swatch::band:
            // The band swatch is trimmed by a fifth at top and bottom, so it reads as an area
            // rather than a line.
            p_.fillRect(at.adjusted(0, at.height() / 5, 0, -at.height() / 5), colour);
            break;
        case Swatch::marker:
            // A vertical whisker with a dot on it, as the door chart draws each point.
            p_.setPen(QPen(colour, unit_ / 8.0));
            p_.drawLine(QPointF(at.center().x(), at.top()), QPointF(at.center().x(), at.bottom()));
            p_.setBrush(colour);
            p_.drawEllipse(at.center(), unit_ / 4.5, unit_ / 4.5);
            p_.setBrush(Qt::NoBrush);
            break;
        }
    }

    // One legend for the whole chart, in a strip of its own above the plots, so that it covers
    // nothing; its items flow over as many rows as they need. Returns where the plots begin.
    int legend(const std::vector<Strategy>& strategies, const Simulation::Host& host, int top,
        bool convergence)
    {
        struct Item {
            Swatch kind;
            QColor colour;
            QString text;
        };
        std::vector<std::vector<Item>> rows;
        for (Strategy strategy : strategies) {
            const QString name = strategyLabel(strategy, switchPercent_);
            // Each strategy gets three items in fixed columns: observed, expected with its
            // formula, and the band. The observed item is a marker only on a door chart with
            // markers.
            rows.push_back({{convergence || !markers_ ? Swatch::solid : Swatch::marker,
                                colourOf(strategy), name + QStringLiteral(", observada")},
                {Swatch::dashed, expectedColourOf(strategy, convergence),
                    name + QStringLiteral(", esperada ")
                        + expectedFormula(strategy, host, switchPercent_)},
                {Swatch::band, bandOf(strategy),
                    convergence ? QStringLiteral("banda del 95 % alrededor de lo esperado")
                                : QStringLiteral("intervalo del 95 % de lo observado")}});
        }
        p_.setFont(font(0.85));
        const QFontMetrics metrics(p_.font());
        // A third of a unit between rows.
        const int rowHeight = metrics.height() + unit_ / 3;
        // Columns as wide as their widest item, so that the rows line up.
        std::vector<int> widths(3, 0);
        for (const auto& row : rows) {
            for (std::size_t c = 0; c < row.size(); ++c)
                widths[c] = std::max(widths[c], metrics.horizontalAdvance(row[c].text));
        }
        int y = top + unit_ / 2;
        for (const auto& row : rows) {
            int x = 7 * unit_;
            for (std::size_t c = 0; c < row.size(); ++c) {
                swatch(row[c].kind, row[c].colour,
                    QRectF(x, y + rowHeight / 6.0, 2 * unit_, rowHeight * 2 / 3.0));
                p_.setPen(Qt::black);
                p_.drawText(QRect(x + 2 * unit_ + unit_ / 2, y, widths[c] + unit_, rowHeight),
                    Qt::AlignLeft | Qt::AlignVCenter, row[c].text);
                // Swatch, gap, the column's width and two units, so every row's columns start at
                // the same x.
                x += 2 * unit_ + unit_ / 2 + widths[c] + 2 * unit_;
            }
            y += rowHeight;
        }
        // A unit of space between the legend and the plots.
        return y + unit_;
    }

    void frame(const QRect& plot, const QString& yTitle)
    {
        p_.setPen(QPen(Qt::black, 1.5));
        p_.drawRect(plot);
        p_.save();
        p_.setFont(font(0.9));
        // The y title is written upward along the plot and falls back to "Tasa" when it is longer
        // than the plot is high.
        const QString title = QFontMetrics(p_.font()).horizontalAdvance(yTitle) <= plot.height()
            ? yTitle
            : QStringLiteral("Tasa");
        // Moves the origin 1.2 units from the left at the plot's middle height, then rotates a
        // quarter turn back, so the text reads from bottom to top centred on the plot.
        p_.translate(unit_ * 1.2, plot.center().y());
        p_.rotate(-90);
        p_.drawText(
            QRectF(-plot.height() / 2.0, -unit_, plot.height(), 2 * unit_), Qt::AlignCenter, title);
        p_.restore();
    }

    void rateScale(const QRect& plot)
    {
        p_.setFont(font(0.9));
        // Every quarter where there is room for the labels, else every half.
        const int step = plot.height() >= 8 * unit_ ? 25 : 50;
        for (int percent = 0; percent <= 100; percent += step) {
            const double y = yOf(plot, percent / 100.0);
            p_.setPen(QPen(QColor(0xd0, 0xd0, 0xd0), 1));
            p_.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
            p_.setPen(Qt::black);
            p_.drawText(QRectF(0, y - unit_, plot.left() - unit_ / 2.0, 2 * unit_),
                Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("%1 %").arg(percent));
        }
    }

    void verticalGridLine(const QRect& plot, double x, const QString& label)
    {
        p_.setPen(QPen(QColor(0xd0, 0xd0, 0xd0), 1));
        p_.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        p_.setPen(Qt::black);
        p_.setFont(font(0.9));
        p_.drawText(QRectF(x - 3 * unit_, plot.bottom() + unit_ / 3.0, 6 * unit_, 1.5 * unit_),
            Qt::AlignHCenter | Qt::AlignTop, label);
    }

    void axisTitle(const QRect& plot, const QString& title)
    {
        p_.setPen(Qt::black);
        p_.setFont(font(0.9));
        p_.drawText(QRectF(plot.left(), plot.bottom() + 1.8 * unit_, plot.width(), 1.8 * unit_),
            Qt::AlignHCenter | Qt::AlignTop, title);
    }

    static double yOf(const QRect& plot, double rate)
    {
        // Rate 0 lands on the plot's bottom, 1 on its top.
        return plot.bottom() - rate * plot.height();
    }

    // The expected rates at the right of the plot, in their colours, apart where they are close.
    void expectedLabels(const QRect& plot, std::vector<std::pair<double, Strategy>> rates)
    {
        // Sorted by rate, with equal rates kept once, since their labels would be the same. The
        // loop then starts at the lowest rate, which is the lowest on screen.
        std::sort(rates.begin(), rates.end());
        rates.erase(std::unique(rates.begin(), rates.end(),
                        [](const auto& a, const auto& b) { return a.first == b.first; }),
            rates.end());
        p_.setFont(font(0.85));
        // Starts far below any plot, so the first label stays at its own rate.
        double lastY = 1e9;
        for (const auto& [rate, strategy] : rates) {
            // Each label goes at least 1.1 units above the previous one. With a 16 px unit on a
            // 400 px plot, rates 0.33 and 0.34 sit at 132 and 136 px above the bottom; the second
            // is pushed to about 150.
            const double y = std::min(yOf(plot, rate), lastY - unit_ * 1.1);
            lastY = y;
            p_.setPen(colourOf(strategy));
            p_.drawText(QRectF(plot.right() + unit_ / 2.0, y - unit_, 7 * unit_, 2 * unit_),
                Qt::AlignLeft | Qt::AlignVCenter,
                QString::number(rate * 100, 'f', 2).replace(u'.', request_.separator)
                    + QStringLiteral(" %"));
        }
    }

    void drawConvergence(const std::vector<ChartPanel>& panels, const QRect& area)
    {
        const int count = std::max<int>(1, static_cast<int>(panels.size()));
        const int labelHeight = 3 * unit_ / 2;
        const int gap = 2 * unit_;
        // Panels share the height left after the gaps. For a 500 px area, 3 panels and a 32 px
        // gap: (500 - 64) / 3 = 145 px each.
        const int each = (area.height() - gap * (count - 1)) / count;
        for (int i = 0; i < static_cast<int>(panels.size()); ++i) {
            const ChartPanel& panel = panels[static_cast<std::size_t>(i)];
            const int top = area.top() + i * (each + gap);
            p_.setPen(Qt::black);
            p_.setFont(font(1.0, true));
            p_.drawText(QRect(area.left(), top, area.width(), labelHeight),
                Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("%1 puertas").arg(panel.doors));
            drawPanel(panel,
                QRect(area.left(), top + labelHeight, area.width(), each - labelHeight),
                i == count - 1);
        }
    }

    void drawPanel(const ChartPanel& panel, const QRect& plot, bool withAxisTitle)
    {
        // Games start at 1 and the axis reaches at least 10, so log10 of the maximum is at least 1
        // and never divides by zero. One game lands on the left edge and the most games on the
        // right.
        std::int64_t games = 1;
        for (const ReportRow& row : panel.rows)
            games = std::max(games, row.played);
        const double most = std::max<double>(10, static_cast<double>(games));
        const auto xOf = [&](double n) {
            return plot.left() + std::log10(n) / std::log10(most) * plot.width();
        };

        rateScale(plot);
        // A grid line at each power of ten up to the axis end; the tolerance keeps a maximum such
        // as exactly 1000 from losing its line to rounding. A maximum of 1000 gives lines at 1,
        // 10, 100 and 1000.
        for (int exponent = 0; std::pow(10, exponent) <= most * 1.0001; ++exponent)
            verticalGridLine(plot, xOf(std::pow(10, exponent)), powerOfTen(exponent));
        frame(plot, QStringLiteral("Tasa de aciertos"));
        if (withAxisTitle)
            axisTitle(plot, QStringLiteral("Partidas jugadas (escala logarítmica)"));

        // Clipped to the plot, so bands and lines that start outside the rate range stay inside
        // the frame.
        p_.setClipRect(plot);
        std::vector<std::pair<double, Strategy>> rates;
        std::vector<std::pair<QPointF, QColor>> points;
        for (std::size_t k = 0; k < panel.rows.size(); ++k) {
            const Strategy strategy = panel.rows[k].strategy;
            const double p = panel.rows[k].expected;
            // Collected for the expected-rate labels at the right, drawn after the loop.
            rates.emplace_back(p, strategy);
            // The 95 % band a fair run stays in: p within 1.96 standard deviations, after n games.
            QPolygonF band;
            constexpr int steps = 240;
            for (int i = 0; i <= steps; ++i) {
                // 241 game counts spaced evenly on the log axis, from 1 up to the axis end.
                const double n = std::pow(most, static_cast<double>(i) / steps);
                // The upper edge goes left to right and the lower edge comes back right to left,
                // closing one polygon. Both are clamped to 0 to 1. At p = 0.5 and n = 100 the band
                // is 0.5 ± 0.098.
                band << QPointF(
                    xOf(n), yOf(plot, std::min(1.0, p + z95 * std::sqrt(p * (1 - p) / n))));
            }
            for (int i = steps; i >= 0; --i) {
                const double n = std::pow(most, static_cast<double>(i) / steps);
                band << QPointF(
                    xOf(n), yOf(plot, std::max(0.0, p - z95 * std::sqrt(p * (1 - p) / n))));
            }
            p_.setPen(Qt::NoPen);
            p_.setBrush(bandOf(strategy));
            p_.drawPolygon(band);
            p_.setBrush(Qt::NoBrush);

            p_.setPen(QPen(colourOf(strategy), unit_ / 6.0, Qt::DashLine));
            // The expected rate as a dashed line across the whole axis.
            p_.drawLine(QPointF(xOf(1), yOf(plot, p)), QPointF(xOf(most), yOf(plot, p)));

            QPainterPath observed;
            // Courses are indexed like the panel's rows: course k belongs to row k.
            const std::vector<Simulation::Point>& course = panel.courses[k];
            for (const Simulation::Point& point : course) {
                const QPointF at(xOf(static_cast<double>(point.games)),
                    yOf(plot, static_cast<double>(point.won) / static_cast<double>(point.games)));
                if (observed.elementCount() == 0)
                    observed.moveTo(at);
                else
                    observed.lineTo(at);
            }
            p_.setPen(QPen(colourOf(strategy), unit_ / 4.0));
            p_.drawPath(observed);
            // A path of one point draws nothing, so its position is kept and drawn as a dot.
            if (course.size() == 1) // a single game is a point, not a line
                points.emplace_back(observed.currentPosition(), colourOf(strategy));
        }
        // Clipping is turned off before the dots, so a dot on the frame is not cut.
        p_.setClipping(false);
        // Whole, also on the plot's edge, where a single game's rate of 0 or 1 lies.
        for (const auto& [at, colour] : points) {
            p_.setPen(Qt::NoPen);
            p_.setBrush(colour);
            p_.drawEllipse(at, unit_ / 2.0, unit_ / 2.0);
            p_.setBrush(Qt::NoBrush);
        }
        expectedLabels(plot, rates);
    }

    void drawDoors(const std::vector<ChartPanel>& panels, const QRect& area)
    {
        const QRect& plot = area;
        // Used when there are no panels: a span from 2 to 3 doors.
        double low = 2;
        double high = 3;
        if (!panels.empty()) {
            low = panels.front().doors;
            high = panels.back().doors;
        }
        // A span of at least a factor of 2, so that a single door count sits inside the plot.
        if (high / low < 2) {
            low = std::max(2.0, low / 1.5);
            high = std::max(high * 1.5, low * 2);
        }
        const auto xOf = [&](double doors) {
            // Log of the ratio to low: low lands on the left edge, high on the right, and equal
            // ratios take equal distances.
            return plot.left() + std::log(doors / low) / std::log(high / low) * plot.width();
        };

        rateScale(plot);
        // Ticks at 1, 2, 3 and 5 times each power of ten that falls inside the span. From 2 to 100
        // this gives 2, 3, 5, 10, 20, 30, 50 and 100.
        for (int decade = 1; decade <= high; decade *= 10) {
            for (double step : {1.0, 2.0, 3.0, 5.0}) {
                const double doors = decade * step;
                if (doors >= low && doors <= high)
                    verticalGridLine(plot, xOf(doors), QString::number(doors));
            }
        }
        if (high >= 999 && low < 999)
            verticalGridLine(plot, xOf(999), QStringLiteral("999"));
        frame(plot, QStringLiteral("Tasa de aciertos"));
        axisTitle(plot, QStringLiteral("Número de puertas N (escala logarítmica)"));

        // The clip is widened by a unit, so markers and intervals on the frame are drawn whole.
        p_.setClipRect(plot.adjusted(-unit_, -unit_, unit_, unit_));
        // The strategies come from the first panel; every panel is indexed by the same k.
        const std::size_t kinds = panels.empty() ? 0 : panels.front().rows.size();
        std::vector<std::pair<double, Strategy>> rates;
        for (std::size_t k = 0; k < kinds; ++k) {
            const Strategy strategy = panels.front().rows[k].strategy;
            const QColor colour = colourOf(strategy);
            // The observed intervals, joined into a band where the points are many.
            QPolygonF upper;
            QPolygonF lower;
            QPolygonF observed;
            for (const ChartPanel& panel : panels) {
                const ReportRow& row = panel.rows[k];
                // Rows with no games are skipped, so the point lists share indices with each other
                // but not with the panels.
                if (row.played == 0)
                    continue;
                const double x = xOf(panel.doors);
                upper << QPointF(x, yOf(plot, row.high));
                // Prepending reverses the lower edge, so upper + lower outlines the band. Point
                // i's lower end is therefore at size - 1 - i.
                lower.prepend(QPointF(x, yOf(plot, row.low)));
                observed << QPointF(
                    x, yOf(plot, static_cast<double>(row.won) / static_cast<double>(row.played)));
            }
            p_.setPen(Qt::NoPen);
            p_.setBrush(bandOf(strategy));
            if (markers_) {
                for (qsizetype i = 0; i < observed.size(); ++i)
                    p_.drawRect(QRectF(QPointF(observed[i].x() - unit_ / 3.0, upper[i].y()),
                        QPointF(observed[i].x() + unit_ / 3.0, lower[lower.size() - 1 - i].y()))
                                    .normalized()
                                    .adjusted(0, -1, 0, 1));
            } else {
                p_.drawPolygon(upper + lower);
            }
            p_.setBrush(Qt::NoBrush);

            if (markers_) {
                p_.setPen(QPen(colour, unit_ / 8.0));
                for (qsizetype i = 0; i < observed.size(); ++i)
                    p_.drawLine(QPointF(observed[i].x(), upper[i].y()),
                        QPointF(observed[i].x(), lower[lower.size() - 1 - i].y()));
                p_.setBrush(colour);
                for (const QPointF& at : observed)
                    p_.drawEllipse(at, unit_ / 4.5, unit_ / 4.5);
                p_.setBrush(Qt::NoBrush);
            } else {
                // With many door counts the observed values become one line and the intervals one
                // band.
                p_.setPen(QPen(colour, unit_ / 3.0)); // wider than the expected curve drawn over it
                p_.drawPolyline(observed);
            }
            // The expected curve, through every door count of the span, played or not: the
            // only rates not in the rows.
            const Simulation::Host host = panels.front().rows[k].host;
            QPainterPath expected;
            // One sample for every whole door count from the span's start, or from the host's
            // fewest doors if that is larger, up to its end.
            for (auto doors
                 = std::max(static_cast<std::int32_t>(std::ceil(low)), host.fewestDoors());
                 doors <= high; ++doors) {
                const QPointF at(xOf(doors),
                    yOf(plot, Simulation::expectedRate(strategy, doors, host, switchPercent_)));
                if (expected.elementCount() == 0)
                    expected.moveTo(at);
                else
                    expected.lineTo(at);
            }
            p_.setPen(QPen(expectedColourOf(strategy, false), unit_ / 6.0, Qt::DashLine));
            p_.drawPath(expected);

            // The label at the right gives the expected rate of the largest door count.
            rates.emplace_back(panels.back().rows[k].expected, strategy);
        }
        p_.setClipping(false);
        expectedLabels(plot, rates);
    }

    // p_ and request_ are references, so a RateChart must not outlive the painter and request it
    // was made with; chartImage uses it as a temporary only.
    QPainter& p_;
    const ChartRequest& request_;
    QSize size_;
    // For 1280x720 this is min(16, 21) = 16 px, kept between 8 and 40.
    int unit_;
    bool markers_;
    // Stays 50 until draw reads the first row's share.
    std::int32_t switchPercent_ = 50;
};

} // namespace

QFont chartFont(int pixels, bool bold)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(std::max(1, pixels));
    font.setBold(bold);
    return font;
}

QFont fittedFont(int pixels, bool bold, const QString& text, int width)
{
    QFont font = chartFont(pixels, bold);
    const int wide = QFontMetrics(font).horizontalAdvance(text);
    // Shrinks in proportion to the overflow: 20 px text that is 300 px wide in a 240 px space
    // becomes 16 px. The check on wide keeps the division away from zero.
    if (wide > width && wide > 0)
        font.setPixelSize(std::max(1, pixels * width / wide));
    return font;
}

void paintHeading(QPainter& p, int width, int unit, const QString& title, const QString& caption)
{
    // Starts at one and a half units and shrinks to the width less one unit; the caption below
    // does the same at five sixths of a unit.
    p.setFont(fittedFont(unit * 3 / 2, true, title, width - unit));
    p.drawText(QRect(0, unit / 3, width, 2 * unit), Qt::AlignHCenter | Qt::AlignVCenter, title);
    p.setFont(fittedFont(unit * 5 / 6, false, caption, width - unit));
    p.drawText(QRect(0, unit / 3 + 2 * unit, width, unit + unit / 3),
        Qt::AlignHCenter | Qt::AlignVCenter, caption);
}

QColor strategyColour(Strategy strategy)
{
    return colourOf(strategy);
}

QByteArray paintedImage(
    const ChartRequest& request, const QString& title, const std::function<void(QPainter&)>& paint)
{
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    if (request.svg) {
        QSvgGenerator svg;
        svg.setOutputDevice(&out);
        svg.setSize(request.size);
        svg.setResolution(96); // so that a viewer at 96 dpi shows it at its size in pixels
        svg.setViewBox(QRect(QPoint(0, 0), request.size));
        svg.setTitle(title);
        QPainter painter(&svg);
        paint(painter);
        // Ending the painter finishes the SVG in the buffer; a failure gives empty bytes.
        if (!painter.end())
            return {};
        return bytes;
    }
    // Left uninitialised here; each paint function fills it white first.
    QImage image(request.size, QImage::Format_RGB32);
    {
        // Kept in its own scope, so the painter ends before the image is saved.
        QPainter painter(&image);
        paint(painter);
    }
    if (!image.save(&out, "PNG"))
        return {};
    return bytes;
}

std::vector<ChartPanel> chartPanels(const std::vector<ReportRow>& rows, const Courses& courses)
{
    std::vector<ChartPanel> panels;
    const std::span<const ReportRow> all(rows);
    // Groups consecutive rows of equal door count, so the rows must come grouped. Doors 3, 3, 4
    // give one panel of 3 doors with two rows and one of 4 doors with one row.
    for (std::size_t first = 0; first < rows.size();) {
        std::size_t end = first + 1;
        while (end < rows.size() && rows[end].doors == rows[first].doors)
            ++end;
        panels.push_back({rows[first].doors, all.subspan(first, end - first),
            courses.empty() ? std::span<const std::vector<Simulation::Point>>()
                            : std::span(courses).subspan(first, end - first)});
        first = end;
    }
    return panels;
}

QByteArray chartImage(
    const ChartRequest& request, const std::vector<ReportRow>& rows, const Courses& courses)
{
    const std::vector<ChartPanel> panels = chartPanels(rows, courses);
    return paintedImage(request,
        request.kind == ChartKind::convergence
            ? QStringLiteral("Tasa de aciertos según avanzan las partidas")
            : QStringLiteral("Tasa de aciertos según el número de puertas"),
        [&](QPainter& painter) { RateChart(painter, request, panels.size() <= 60).draw(panels); });
}
