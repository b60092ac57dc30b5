#include "look/ChoiceStyle.h"

#include "desktop/ScreenDpi.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOption>

namespace {

class WholeRectStyle : public QProxyStyle {
public:
    WholeRectStyle()
        : QProxyStyle(QStringLiteral("Windows"))
    {
    }

    QRect subElementRect(
        SubElement element, const QStyleOption* option, const QWidget* widget) const override
    {
        if (element == SE_RadioButtonClickRect || element == SE_CheckBoxClickRect)
            return option->rect;
        return QProxyStyle::subElementRect(element, option, widget);
    }

    // Qt sizes the mark and its gap to the caption by the screen's own resolution; where the
    // layout reads that as 96 (an absurd one), they follow the layout, or the mark would shrink
    // to a dot or cover the caption.
    int pixelMetric(
        PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        const int dpi = qRound(option != nullptr ? option->fontMetrics.fontDpi() : screenDpi());
        if (usableDpi(dpi) == dpi)
            return QProxyStyle::pixelMetric(metric, option, widget);
        QStyleOption atDesignDpi = option != nullptr ? *option : QStyleOption();
        atDesignDpi.fontMetrics = QFontMetrics(
            widget != nullptr ? widget->font() : QApplication::font(), &designDpiDevice());
        return QProxyStyle::pixelMetric(metric, &atDesignDpi, widget);
    }

private:
    // A paint device at 96 dpi, for fonts measured there.
    static QPaintDevice& designDpiDevice()
    {
        static QImage device = [] {
            constexpr int dotsPerMetre = 3780; // 96 dpi
            QImage image(1, 1, QImage::Format_Mono);
            image.setDotsPerMeterX(dotsPerMetre);
            image.setDotsPerMeterY(dotsPerMetre);
            return image;
        }();
        return device;
    }
};

} // namespace

QStyle* ChoiceStyle::instance()
{
    static QPointer<QStyle> style;
    if (!style) {
        style = new WholeRectStyle;
        style->setParent(qApp);
    }
    return style;
}
