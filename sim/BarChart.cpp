/*
 * Paints the slide bar chart through paintedImage, as PNG or SVG. paintBars groups the rows by
 * door count with chartPanels and draws, in order, the heading, a centred legend, the percent grid
 * and axes, and then, for each group, its bars side by side with whisker, dashed expected mark and
 * labels. Every size comes from one unit of type derived from the image size, so the layout scales
 * with the requested resolution.
 */
#include "sim/BarChart.h"

#include "sim/Report.h"
#include "sim/SwitchShare.h"

#include <QPainter>
#include <QStringList>

#include <algorithm>

namespace {

QString percentText(double rate, const QString& separator)
{
    // For example, 0.6667 with "," as separator gives "66,7 %": one decimal, then the locale's
    // symbol in place of the point.
    return QString::number(rate * 100, 'f', 1).replace(u'.', separator) + QStringLiteral(" %");
}

void paintBars(QPainter& p, const ChartRequest& request, const std::vector<ReportRow>& rows)
{
    // No courses are passed: the bars need only the rows' tallies, intervals and expected rates.
    const std::vector<ChartPanel> panels = chartPanels(rows, {});
    const QSize size = request.size;
    // One unit of type: 24 px at 1280x720, so the smallest text is still 20 px there.
    const int unit = std::clamp(std::min(size.height() / 30, size.width() / 53), 9, 60);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRect(QPoint(0, 0), size), Qt::white);

    p.setPen(Qt::black);
    const QString title = QStringLiteral("¿Quedarse o cambiar? Tasa de aciertos");
    paintHeading(p, size.width(), unit, title, request.caption);

    // The legend: what the bar, the whisker and the dashes are.
    const int legendY = unit / 3 + 3 * unit + unit / 2;
    struct Item {
        int kind;
        QString text;
    };
    // Kind 0 is the bar swatch, 1 the whisker and 2 the dashed expected mark, as the drawing loop
    // below tells them apart.
    const std::vector<Item> items {{0, QStringLiteral("observada")},
        {1, QStringLiteral("intervalo del 95 %")}, {2, QStringLiteral("esperada")}};
    // Its own unit, smaller than the chart's where the three items would not fit in a row.
    const auto widthAt = [&](int lu) {
        const QFontMetrics metrics(chartFont(lu * 5 / 6));
        int width = 0;
        for (const Item& item : items)
            width += 2 * lu + lu / 2 + metrics.horizontalAdvance(item.text) + 2 * lu;
        return width - 2 * lu;
    };
    int lu = unit;
    // The legend unit shrinks one pixel at a time until the row fits within the width less one
    // unit, but not below 4 px.
    while (lu > 4 && widthAt(lu) > size.width() - unit)
        --lu;
    const int legendWidth = widthAt(lu);
    const QFontMetrics small(chartFont(lu * 5 / 6));
    // Centres the row, using the same width the loop below advances by.
    int x = (size.width() - legendWidth) / 2;
    for (const Item& item : items) {
        const QRect swatch(x, legendY, 2 * lu, lu);
        if (item.kind == 0) {
            // The bar swatch is narrowed by half a unit on each side, so it looks like a bar
            // rather than a block.
            p.fillRect(swatch.adjusted(lu / 2, 0, -lu / 2, 0), QColor(0x80, 0x80, 0x80));
        } else if (item.kind == 1) {
            p.setPen(QPen(Qt::black, std::max(2, lu / 8)));
            p.drawLine(swatch.center().x(), swatch.top(), swatch.center().x(), swatch.bottom());
            p.drawLine(swatch.center().x() - lu / 3, swatch.top(), swatch.center().x() + lu / 3,
                swatch.top());
            p.drawLine(swatch.center().x() - lu / 3, swatch.bottom(), swatch.center().x() + lu / 3,
                swatch.bottom());
        } else {
            p.setPen(QPen(Qt::black, std::max(3, lu / 6), Qt::DashLine));
            p.drawLine(swatch.left(), swatch.center().y(), swatch.right(), swatch.center().y());
        }
        p.setPen(Qt::black);
        p.setFont(chartFont(lu * 5 / 6));
        p.drawText(QRect(x + 2 * lu + lu / 2, legendY - lu / 2, legendWidth, 2 * lu),
            Qt::AlignLeft | Qt::AlignVCenter, item.text);
        // The advance matches widthAt, so the items land where the centring assumed.
        x += 2 * lu + lu / 2 + small.horizontalAdvance(item.text) + 2 * lu;
    }

    // Below the bars: the strategy, its tally, and the door count of the group.
    const QRect plot(5 * unit, legendY + 2 * unit, size.width() - 6 * unit,
        size.height() - legendY - 2 * unit - 5 * unit);
    // Maps a rate to a pixel row: 0 to the plot's bottom, 1 to its top, 0.5 halfway up.
    const auto yOf = [&](double rate) { return plot.bottom() - rate * plot.height(); };
    p.setFont(chartFont(unit * 5 / 6));
    // Grid every 10 % when the plot is at least ten units high, else at 0, 25, 50, 75 and 100 %.
    for (int percent = 0; percent <= 100; percent += plot.height() >= 10 * unit ? 10 : 25) {
        const double y = yOf(percent / 100.0);
        p.setPen(QPen(QColor(0xd0, 0xd0, 0xd0), 1));
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        p.setPen(Qt::black);
        p.drawText(QRectF(0, y - unit, plot.left() - unit / 3.0, 2 * unit),
            Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("%1 %").arg(percent));
    }
    p.setPen(QPen(Qt::black, 2));
    p.drawLine(plot.bottomLeft(), plot.bottomRight());
    p.drawLine(plot.bottomLeft(), plot.topLeft());

    // At least one group, so the width division never divides by zero; with no panels the loop
    // draws nothing.
    const int groups = std::max<int>(1, static_cast<int>(panels.size()));
    const double groupWidth = static_cast<double>(plot.width()) / groups;
    for (int g = 0; g < static_cast<int>(panels.size()); ++g) {
        const ChartPanel& panel = panels[static_cast<std::size_t>(g)];
        const int bars = std::max<int>(1, static_cast<int>(panel.rows.size()));
        // Bars share 80 % of the group's width, and each bar fills 60 % of its slot. With a 1000
        // px plot, 2 groups and 3 bars: groupWidth 500, slot about 133, bar 80.
        const double slot = groupWidth * 0.8 / bars;
        const double barWidth = slot * 0.6;
        // A 10 % margin on the left centres the 80 % that the bars use.
        const double left = plot.left() + g * groupWidth + groupWidth * 0.1;
        for (int b = 0; b < static_cast<int>(panel.rows.size()); ++b) {
            const ReportRow& row = panel.rows[static_cast<std::size_t>(b)];
            const double centre = left + (b + 0.5) * slot;
            // A strategy with no games shows an empty bar at 0.
            const double rate = row.played > 0
                ? static_cast<double>(row.won) / static_cast<double>(row.played)
                : 0;
            // The bar runs from its rate down to the axis.
            const QRectF bar(centre - barWidth / 2, yOf(rate), barWidth, plot.bottom() - yOf(rate));
            p.fillRect(bar, strategyColour(row.strategy));
            // The interval's whisker, in black over the bar's colour and the white above it.
            p.setPen(QPen(Qt::black, std::max(2, unit / 8)));
            const double cap = barWidth / 5;
            p.drawLine(QPointF(centre, yOf(row.low)), QPointF(centre, yOf(row.high)));
            p.drawLine(QPointF(centre - cap, yOf(row.low)), QPointF(centre + cap, yOf(row.low)));
            p.drawLine(QPointF(centre - cap, yOf(row.high)), QPointF(centre + cap, yOf(row.high)));
            p.setPen(QPen(Qt::black, std::max(3, unit / 6), Qt::DashLine));
            // The dash reaches 0.7 bar widths on each side, so it shows past the bar's edges.
            p.drawLine(QPointF(centre - barWidth * 0.7, yOf(row.expected)),
                QPointF(centre + barWidth * 0.7, yOf(row.expected)));

            // The observed rate above the whisker; under the bar what it is, its tally and what
            // was expected, where no neighbour's bar can cover it.
            p.setPen(Qt::black);
            const QString observed = percentText(rate, request.separator);
            // Shrunk to the slot's width, so a long percentage does not run into the neighbouring
            // bar.
            p.setFont(fittedFont(unit, true, observed, static_cast<int>(slot)));
            // Sits just above the whisker's top, so the label never covers the interval.
            p.drawText(QRectF(centre - slot / 2, yOf(row.high) - 1.6 * unit, slot, 1.4 * unit),
                Qt::AlignHCenter | Qt::AlignBottom, observed);
            const QStringList below {strategyLabel(row.strategy, row.switchPercent),
                QStringLiteral("%1 de %2").arg(groupedNumber(row.won), groupedNumber(row.played)),
                QStringLiteral("esperada %1").arg(percentText(row.expected, request.separator))};
            for (qsizetype line = 0; line < below.size(); ++line) {
                p.setFont(fittedFont(unit * 5 / 6, false, below[line], static_cast<int>(slot)));
                // The three lines go 1.05 units apart, starting a quarter unit under the axis.
                p.drawText(QRectF(centre - slot / 2,
                               plot.bottom() + unit / 4.0 + static_cast<double>(line) * 1.05 * unit,
                               slot, 1.2 * unit),
                    Qt::AlignHCenter | Qt::AlignTop, below[line]);
            }
        }
        p.setFont(chartFont(unit * 5 / 6, true));
        // The door count goes 3.5 units under the axis, below the three lines under each bar.
        p.drawText(QRectF(left, plot.bottom() + 3.5 * unit, groupWidth * 0.8, 1.3 * unit),
            Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("%1 puertas").arg(panel.doors));
    }
}

} // namespace

QByteArray barChart(const ChartRequest& request, const std::vector<ReportRow>& rows)
{
    // The title repeats the painted one; paintedImage uses it as the SVG's title.
    return paintedImage(request, QStringLiteral("¿Quedarse o cambiar? Tasa de aciertos"),
        [&](QPainter& painter) { paintBars(painter, request, rows); });
}
