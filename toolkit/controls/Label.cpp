/*
 * Fits a plain-text label to its text when it is shown and whenever its parent asks for a layout,
 * by filtering the parent's events and following its own reparenting.
 */
#include "controls/Label.h"

#include "desktop/PixelScale.h"

#include <QEvent>

TLabel::TLabel(QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setAutoFillBackground(true);
    if (parent)
        parent->installEventFilter(this);
}

QSize TLabel::sizeHint() const
{
    return {QLabel::sizeHint().width(), PixelScale::of(*this).textHeight()};
}

bool TLabel::event(QEvent* event)
{
    switch (event->type()) {
    // The filter moves from the old parent to the new one, so the label only ever watches its
    // current parent.
    case QEvent::ParentAboutToChange:
        if (parentWidget())
            parentWidget()->removeEventFilter(this);
        break;
    case QEvent::ParentChange:
        if (parentWidget())
            parentWidget()->installEventFilter(this);
        break;
    case QEvent::Show:
        fitToText();
        break;
    default:
        break;
    }
    return QLabel::event(event);
}

bool TLabel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::LayoutRequest)
        fitToText();
    return QLabel::eventFilter(watched, event);
}

void TLabel::fitToText()
{
    // adjustSize runs only when the hint differs, because every layout request of the parent
    // passes through here.
    if (size() != sizeHint())
        adjustSize();
}
