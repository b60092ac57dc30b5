/*
 * A plain-text caption that resizes to its text on each change and stays one scaled text line
 * high.
 */
#include "platform/Label.h"

#include "platform/PixelScale.h"

TLabel::TLabel(QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setAutoFillBackground(true);
}

void TLabel::setText(const QString& text)
{
    QLabel::setText(text);
    adjustSize();
}

QSize TLabel::sizeHint() const
{
    return {QLabel::sizeHint().width(), PixelScale::textHeight()};
}
