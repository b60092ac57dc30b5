/*
 * Paints the odds chart for many classes of the same number of games. For each strategy it shows a
 * histogram of how often a class got k wins, drawn from classesWith divided by the number of
 * classes. Over the histogram it draws the exact chance of each k, taken from logPoints through
 * exp. paintOdds lays out, in order, the heading, a legend row per strategy, the plot frame sized
 * to what the legend left, the axes with round ticks, the bars, and then the curves. oddsChart
 * hands paintOdds to paintedImage as the painting step.
 */
#include "sim/OddsChart.h"

#include "sim/SwitchShare.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// Past this many games a dot per count of wins would hide the line.
constexpr std::int32_t maxDottedGames = 100;

void paintOdds(QPainter& p, const ChartRequest& request, const ClassOdds& odds)
{
    const QSize size = request.size;
    // One unit scales every margin and font. For 1200x800, min(800/36, 1200/55) = min(22, 21)
    // gives 21, which lies inside the clamp of 9 to 50.
    const int unit = std::clamp(std::min(size.height() / 36, size.width() / 55), 9, 50);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    p.setPen(Qt::black);
    const QString title = QStringLiteral("Tasa de aciertos de una clase: simulada y exacta");
    paintHeading(p, size.width(), unit, title, request.caption);

    // The legend, a row per strategy: the simulated classes' bars, then the exact chances.
    int y = unit / 3 + 3 * unit + unit / 2;
    // Its own unit, smaller than the chart's where a row would not fit.
    const auto columnsAt = [&](int lu) {
        // At a legend unit lu, this measures the widest text of each legend column across all
        // strategies, so the second column lines up on every row.
        const QFontMetrics metrics(chartFont(lu * 5 / 6));
        std::pair<int, int> widths {0, 0};
        for (const StrategyOdds& one : odds.strategies) {
            const QString name = strategyLabel(one.strategy, odds.switchPercent);
            widths.first = std::max(widths.first,
                metrics.horizontalAdvance(
                    QStringLiteral("%1: %2 clases simuladas").arg(name).arg(odds.classes)));
            widths.second = std::max(widths.second,
                metrics.horizontalAdvance(QStringLiteral("%1: exacta (binomial)").arg(name)));
        }
        return widths;
    };
    int lu = unit;
    // The legend unit shrinks one pixel at a time until the margin, swatches, gaps and both
    // columns fit the width, stopping at 4 even if the legend still does not fit.
    while (lu > 4 && 6 * unit + 9 * lu + columnsAt(lu).first + columnsAt(lu).second > size.width())
        --lu;
    const int column = columnsAt(lu).first;
    for (const StrategyOdds& one : odds.strategies) {
        const QColor colour = strategyColour(one.strategy);
        QColor fill = colour;
        fill.setAlpha(110);
        const QString name = strategyLabel(one.strategy, odds.switchPercent);
        int x = 6 * unit;
        p.setFont(chartFont(lu * 5 / 6));
        p.fillRect(QRect(x, y + lu / 6, 2 * lu, lu * 2 / 3), fill);
        p.setPen(Qt::black);
        p.drawText(QRect(x + 2 * lu + lu / 2, y - lu / 3, column + lu, lu * 5 / 3),
            Qt::AlignLeft | Qt::AlignVCenter,
            QStringLiteral("%1: %2 clases simuladas").arg(name).arg(odds.classes));
        // x moves past the swatch, its gap, the widest first-column text and a 2·lu gap, so every
        // row's line sample starts at the same x.
        x += 2 * lu + lu / 2 + column + 2 * lu;
        p.setPen(QPen(colour.darker(150), std::max(2, lu / 6)));
        p.drawLine(x, y + lu / 2, x + 2 * lu, y + lu / 2);
        if (odds.games <= maxDottedGames) {
            p.setBrush(colour.darker(150));
            p.drawEllipse(QPointF(x + lu, y + lu / 2.0), lu / 4.0, lu / 4.0);
            p.setBrush(Qt::NoBrush);
        }
        p.setPen(Qt::black);
        p.drawText(QRect(x + 2 * lu + lu / 2, y - lu / 3, size.width(), lu * 5 / 3),
            Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("%1: exacta (binomial)").arg(name));
        y += lu * 3 / 2;
    }

    // The plot's top depends on y, which has grown by one legend row per strategy.
    const QRect plot(6 * unit, y + unit, size.width() - 8 * unit, size.height() - y - 5 * unit);
    // Starting at 0.01 keeps highest positive, so the log10 below stays finite even when every
    // share and chance is zero.
    double highest = 0.01;
    for (const StrategyOdds& one : odds.strategies) {
        for (std::size_t k = 0; k < one.logPoints.size(); ++k) {
            highest = std::max(highest, std::exp(one.logPoints[k]));
            highest = std::max(highest,
                static_cast<double>(one.classesWith[k]) / static_cast<double>(odds.classes));
        }
    }
    // A round top for the share of classes: the next step of 1, 2 or 5 in the right decade.
    const double decade = std::pow(10.0, std::floor(std::log10(highest)));
    double step = decade / 10;
    // For highest = 0.23 the decade is 0.1. The factors give steps of 0.01, then 0.02 with 11.5
    // steps, then 0.05 with 4.6 steps, which is at most 8, so the loop stops there and top is
    // ceil(4.6)·0.05 = 0.25.
    for (double factor : {0.1, 0.2, 0.5, 1.0}) {
        step = decade * factor;
        if (highest / step <= 8)
            break;
    }
    const double top = std::ceil(highest / step) * step;
    const auto xOf = [&](double rate) { return plot.left() + rate * plot.width(); };
    const auto yOf = [&](double share) { return plot.bottom() - share / top * plot.height(); };

    p.setFont(chartFont(unit * 5 / 6));
    // A step of 0.05 is 5 % and gets 0 decimals, a step of 0.002 is 0.2 % and gets 1, and anything
    // smaller gets 2.
    const int decimals = step * 100 >= 1 ? 0 : (step * 100 >= 0.1 ? 1 : 2);
    // lround absorbs floating error such as 0.25/0.05 coming out just under 5.
    const auto steps = static_cast<int>(std::lround(top / step));
    for (int i = 0; i <= steps; ++i) {
        const double share = i * step;
        p.setPen(QPen(QColor(0xd0, 0xd0, 0xd0), 1));
        p.drawLine(QPointF(plot.left(), yOf(share)), QPointF(plot.right(), yOf(share)));
        p.setPen(Qt::black);
        p.drawText(QRectF(0, yOf(share) - unit, plot.left() - unit / 3.0, 2 * unit),
            Qt::AlignRight | Qt::AlignVCenter,
            QString::number(share * 100, 'f', decimals).replace(u'.', request.separator)
                + QStringLiteral(" %"));
    }
    // The horizontal axis is the win rate k/games, so it always runs from 0 to 100 % in steps of
    // ten.
    for (int percent = 0; percent <= 100; percent += 10) {
        const double x = xOf(percent / 100.0);
        p.setPen(QPen(QColor(0xd0, 0xd0, 0xd0), 1));
        p.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        p.setPen(Qt::black);
        p.drawText(QRectF(x - 2 * unit, plot.bottom() + unit / 4.0, 4 * unit, 1.3 * unit),
            Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("%1 %").arg(percent));
    }
    p.drawText(QRectF(plot.left(), plot.bottom() + 1.6 * unit, plot.width(), 1.5 * unit),
        Qt::AlignHCenter | Qt::AlignTop,
        QStringLiteral("Tasa de aciertos de la clase (aciertos de %1)").arg(gamesText(odds.games)));
    p.save();
    p.translate(unit, plot.center().y());
    p.rotate(-90);
    p.drawText(QRectF(-plot.height() / 2.0, -unit, plot.height(), 2 * unit), Qt::AlignCenter,
        QStringLiteral("Parte de las clases"));
    p.restore();
    p.setPen(QPen(Qt::black, 1.5));
    p.drawRect(plot);

    // There are games+1 possible win counts, 0 through games, and each bar takes 90 % of its slot
    // but never less than one pixel. With 80 games on a 1000-pixel plot, that is 1000/81·0.9 ≈
    // 11.1 pixels.
    const double binWidth = std::max(1.0, plot.width() / (odds.games + 1.0) * 0.9);
    for (const StrategyOdds& one : odds.strategies) {
        QColor fill = strategyColour(one.strategy);
        fill.setAlpha(110);
        for (std::size_t k = 0; k < one.classesWith.size(); ++k) {
            // Counts no class reached draw nothing, not even a zero-height rect.
            if (one.classesWith[k] == 0)
                continue;
            const double share
                = static_cast<double>(one.classesWith[k]) / static_cast<double>(odds.classes);
            // Each bar is centred on its rate k/games; at k = 0 and k = games it overhangs the
            // frame by half a bar.
            const double x = xOf(static_cast<double>(k) / odds.games);
            p.fillRect(
                QRectF(x - binWidth / 2, yOf(share), binWidth, plot.bottom() - yOf(share)), fill);
        }
    }
    // The exact chances over the bars, where they can be seen against them.
    for (const StrategyOdds& one : odds.strategies) {
        const QColor colour = strategyColour(one.strategy).darker(150);
        QPainterPath line;
        // exp turns each stored logarithm back into the chance of exactly k wins before it is
        // placed.
        for (std::size_t k = 0; k < one.logPoints.size(); ++k) {
            const QPointF at(
                xOf(static_cast<double>(k) / odds.games), yOf(std::exp(one.logPoints[k])));
            if (k == 0)
                line.moveTo(at);
            else
                line.lineTo(at);
        }
        p.setPen(QPen(colour, std::max(2, unit / 6)));
        p.drawPath(line);
        // The dots follow the same maxDottedGames rule as the legend's sample, so the legend
        // matches the curve.
        if (odds.games <= maxDottedGames) {
            p.setBrush(colour);
            for (std::size_t k = 0; k < one.logPoints.size(); ++k)
                p.drawEllipse(QPointF(xOf(static_cast<double>(k) / odds.games),
                                  yOf(std::exp(one.logPoints[k]))),
                    unit / 4.0, unit / 4.0);
            p.setBrush(Qt::NoBrush);
        }
    }
}

} // namespace

// The same title string is passed for the image as the heading that paintOdds draws.
QByteArray oddsChart(const ChartRequest& request, const ClassOdds& odds)
{
    return paintedImage(request, QStringLiteral("Tasa de aciertos de una clase: simulada y exacta"),
        [&](QPainter& painter) { paintOdds(painter, request, odds); });
}
