#include "sim/Chart.h"

#include "sim/Report.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSvgGenerator>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

QColor colourOf(Simulation::Strategy strategy)
{
    switch (strategy) {
    case Simulation::Strategy::keep:
        return {0x1f, 0x5f, 0xbf};
    case Simulation::Strategy::switchDoor:
        return {0xc0, 0x39, 0x2b};
    case Simulation::Strategy::random:
        return {0x2e, 0x8b, 0x57};
    }
    return Qt::black;
}

QString powerOfTen(int exponent)
{
    if (exponent < 4)
        return QString::number(static_cast<int>(std::pow(10, exponent)));
    static const QString superscripts = QStringLiteral("⁰¹²³⁴⁵⁶⁷⁸⁹");
    QString text = QStringLiteral("10");
    for (QChar digit : QString::number(exponent))
        text += superscripts[digit.digitValue()];
    return text;
}

class Painter {
public:
    Painter(QPainter& p, QSize size, QString separator)
        : p_(p)
        , size_(size)
        , separator_(std::move(separator))
        , unit_(std::clamp(size.height() / 45, 10, 40))
    {
    }

    void draw(const std::vector<ChartPanel>& panels, const QString& caption)
    {
        p_.setRenderHint(QPainter::Antialiasing);
        p_.fillRect(QRect(QPoint(0, 0), size_), Qt::white);
        p_.setPen(Qt::black);
        p_.setFont(font(1.6, true));
        const int titleHeight = 2 * unit_ + unit_ / 2;
        p_.drawText(QRect(0, unit_ / 2, size_.width(), titleHeight),
            Qt::AlignHCenter | Qt::AlignTop,
            QStringLiteral("Tasa de aciertos según avanzan las partidas"));
        p_.setFont(font(1.0));
        p_.drawText(QRect(0, unit_ / 2 + titleHeight, size_.width(), unit_ * 2),
            Qt::AlignHCenter | Qt::AlignTop, caption);

        const int top = unit_ / 2 + titleHeight + unit_ * 2;
        const int bottom = size_.height() - 4 * unit_;
        const int count = static_cast<int>(panels.size());
        const int gap = 2 * unit_;
        const int each = (bottom - top - gap * (count - 1)) / std::max(1, count);
        for (int i = 0; i < count; ++i) {
            const QRect plot(7 * unit_, top + i * (each + gap), size_.width() - 10 * unit_, each);
            drawPanel(panels[static_cast<std::size_t>(i)], plot, i == count - 1);
        }
    }

private:
    QFont font(double scale, bool bold = false) const
    {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(static_cast<int>(unit_ * scale));
        f.setBold(bold);
        return f;
    }

    double xOf(double games) const
    {
        return plot_.left() + std::log10(games) / std::log10(maxGames_) * plot_.width();
    }
    double yOf(double rate) const { return plot_.bottom() - rate * plot_.height(); }

    void drawPanel(const ChartPanel& panel, const QRect& plot, bool withAxisTitle)
    {
        plot_ = plot;
        std::int64_t games = 1;
        for (const auto& tally : panel.tallies)
            games = std::max(games, tally.played);
        maxGames_ = std::max<double>(10, static_cast<double>(games));

        // Grid and scales.
        p_.setFont(font(0.9));
        for (int percent = 0; percent <= 100; percent += 25) {
            const double y = yOf(percent / 100.0);
            p_.setPen(QPen(QColor(0xd0, 0xd0, 0xd0), 1));
            p_.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
            p_.setPen(Qt::black);
            p_.drawText(QRectF(0, y - unit_, plot.left() - unit_ / 2.0, 2 * unit_),
                Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("%1 %").arg(percent));
        }
        for (int exponent = 0; std::pow(10, exponent) <= maxGames_ * 1.0001; ++exponent) {
            const double x = xOf(std::pow(10, exponent));
            p_.setPen(QPen(QColor(0xd0, 0xd0, 0xd0), 1));
            p_.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
            p_.setPen(Qt::black);
            p_.drawText(QRectF(x - 3 * unit_, plot.bottom() + unit_ / 3.0, 6 * unit_, 1.5 * unit_),
                Qt::AlignHCenter | Qt::AlignTop, powerOfTen(exponent));
        }
        p_.setPen(QPen(Qt::black, 1.5));
        p_.drawRect(plot);
        p_.save();
        p_.translate(unit_ * 1.2, plot.center().y());
        p_.rotate(-90);
        p_.drawText(QRectF(-plot.height() / 2.0, -unit_, plot.height(), 2 * unit_), Qt::AlignCenter,
            QStringLiteral("Tasa de aciertos"));
        p_.restore();
        if (withAxisTitle) {
            p_.drawText(QRectF(plot.left(), plot.bottom() + 1.8 * unit_, plot.width(), 1.8 * unit_),
                Qt::AlignHCenter | Qt::AlignTop,
                QStringLiteral("Partidas jugadas (escala logarítmica)"));
        }
        p_.setFont(font(1.0, true));
        p_.drawText(plot.adjusted(unit_, unit_ / 2, 0, 0), Qt::AlignLeft | Qt::AlignTop,
            QStringLiteral("%1 puertas").arg(panel.doors));

        p_.setClipRect(plot);
        for (const auto& tally : panel.tallies)
            drawStrategy(tally, panel.doors);
        p_.setClipping(false);
        drawLegend(panel);
    }

    void drawStrategy(const Simulation::Tally& tally, std::int32_t doors)
    {
        const QColor colour = colourOf(tally.strategy);
        const double p = Simulation::expectedRate(tally.strategy, doors, tally.host);

        // The 95 % band a fair run stays in: p within 1.96 standard deviations, after n games.
        QPolygonF band;
        constexpr int steps = 240;
        for (int i = 0; i <= steps; ++i) {
            const double n = std::pow(maxGames_, static_cast<double>(i) / steps);
            band << QPointF(xOf(n), yOf(std::min(1.0, p + z95 * std::sqrt(p * (1 - p) / n))));
        }
        for (int i = steps; i >= 0; --i) {
            const double n = std::pow(maxGames_, static_cast<double>(i) / steps);
            band << QPointF(xOf(n), yOf(std::max(0.0, p - z95 * std::sqrt(p * (1 - p) / n))));
        }
        QColor fill = colour;
        fill.setAlpha(45);
        p_.setPen(Qt::NoPen);
        p_.setBrush(fill);
        p_.drawPolygon(band);
        p_.setBrush(Qt::NoBrush);

        p_.setPen(QPen(colour, unit_ / 6.0, Qt::DashLine));
        p_.drawLine(QPointF(xOf(1), yOf(p)), QPointF(xOf(maxGames_), yOf(p)));

        QPainterPath observed;
        for (const Simulation::Point& point : tally.course) {
            const QPointF at(xOf(static_cast<double>(point.games)),
                yOf(static_cast<double>(point.won) / static_cast<double>(point.games)));
            if (observed.elementCount() == 0)
                observed.moveTo(at);
            else
                observed.lineTo(at);
        }
        p_.setPen(QPen(colour, unit_ / 4.0));
        p_.drawPath(observed);
    }

    void drawLegend(const ChartPanel& panel)
    {
        p_.setFont(font(0.85));
        const QFontMetrics metrics(p_.font());
        QStringList lines;
        for (const auto& tally : panel.tallies) {
            const double p = Simulation::expectedRate(tally.strategy, panel.doors, tally.host);
            lines << QStringLiteral("%1: observada; esperada %2 %")
                         .arg(strategyName(tally.strategy),
                             QString::number(p * 100, 'f', 2).replace(u'.', separator_));
        }
        lines << QStringLiteral("banda del 95 % alrededor de lo esperado");
        int width = 0;
        for (const QString& line : lines)
            width = std::max(width, metrics.horizontalAdvance(line));
        const int lineHeight = metrics.height() + unit_ / 4;
        // Where the lines are not, at the right, where they have settled: between keep and
        // switch, or away from the one rate shown.
        double lowest = 1;
        double highest = 0;
        for (const auto& tally : panel.tallies) {
            lowest = std::min(
                lowest, Simulation::expectedRate(tally.strategy, panel.doors, tally.host));
            highest = std::max(
                highest, Simulation::expectedRate(tally.strategy, panel.doors, tally.host));
        }
        const double free
            = lowest < highest ? (lowest + highest) / 2 : (highest > 0.5 ? 0.25 : 0.75);
        const int boxHeight = lineHeight * static_cast<int>(lines.size()) + unit_ / 2;
        const int boxTop = std::clamp(static_cast<int>(yOf(free)) - boxHeight / 2,
            plot_.top() + unit_ / 2, plot_.bottom() - boxHeight - unit_ / 2);
        const QRect box(
            plot_.right() - width - 4 * unit_, boxTop, width + 3 * unit_ + unit_ / 2, boxHeight);
        p_.setPen(QPen(QColor(0x90, 0x90, 0x90), 1));
        p_.setBrush(QColor(255, 255, 255, 230));
        p_.drawRect(box);
        p_.setBrush(Qt::NoBrush);
        for (int i = 0; i < lines.size(); ++i) {
            const int y = box.top() + unit_ / 4 + i * lineHeight + lineHeight / 2;
            if (i < static_cast<int>(panel.tallies.size())) {
                p_.setPen(QPen(
                    colourOf(panel.tallies[static_cast<std::size_t>(i)].strategy), unit_ / 4.0));
                p_.drawLine(box.left() + unit_ / 2, y, box.left() + 2 * unit_, y);
            } else {
                p_.fillRect(
                    QRect(box.left() + unit_ / 2, y - unit_ / 3, 3 * unit_ / 2, 2 * unit_ / 3),
                    QColor(0, 0, 0, 45));
            }
            p_.setPen(Qt::black);
            p_.drawText(
                QRect(box.left() + 5 * unit_ / 2, y - lineHeight / 2, width + unit_, lineHeight),
                Qt::AlignLeft | Qt::AlignVCenter, lines[i]);
        }
    }

    QPainter& p_;
    QSize size_;
    QString separator_;
    int unit_;
    QRect plot_;
    double maxGames_ = 10;
};

} // namespace

bool writeChart(QIODevice& out, const QString& fileName, QSize size,
    const std::vector<ChartPanel>& panels, const QString& caption, const QString& separator)
{
    if (fileName.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
        QSvgGenerator svg;
        svg.setOutputDevice(&out);
        svg.setSize(size);
        svg.setResolution(96); // so that a viewer at 96 dpi shows it at its size in pixels
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setTitle(QStringLiteral("Tasa de aciertos según avanzan las partidas"));
        QPainter painter(&svg);
        Painter(painter, size, separator).draw(panels, caption);
        return painter.end();
    }
    QImage image(size, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        Painter(painter, size, separator).draw(panels, caption);
    }
    return image.save(&out, "PNG");
}
