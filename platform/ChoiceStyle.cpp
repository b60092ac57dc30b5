/*
 * Provides one shared style, built on Qt's "Windows" style, in which the whole widget rectangle of
 * a radio button or check box counts as its click area, so a click anywhere on the caption toggles
 * it.
 */
#include "platform/ChoiceStyle.h"

#include <QApplication>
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
        // Only the two click rectangles are widened; every other sub-element keeps the base
        // style's geometry.
        if (element == SE_RadioButtonClickRect || element == SE_CheckBoxClickRect)
            return option->rect;
        return QProxyStyle::subElementRect(element, option, widget);
    }
};

} // namespace

QStyle* ChoiceStyle::instance()
{
    // The style is parented to the application, so it is deleted with it; the QPointer then reads
    // null, and a later call builds a new one.
    static QPointer<QStyle> style;
    if (!style) {
        style = new WholeRectStyle;
        style->setParent(qApp);
    }
    return style;
}
