#include "platform/Label.h"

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
