#include "controls/RadioButton.h"

#include "look/ChoiceStyle.h"

TRadioButton::TRadioButton(QWidget* parent)
    : QRadioButton(parent)
{
    setStyle(ChoiceStyle::instance());
    setFocusPolicy(Qt::ClickFocus);
    connect(this, &QAbstractButton::toggled, this,
        [this](bool checked) { setFocusPolicy(checked ? Qt::StrongFocus : Qt::ClickFocus); });
}

// Qt's own focus-in would make whichever radio has the focus the group's tab stop.
void TRadioButton::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event); // NOLINT(bugprone-parent-virtual-call): skipping it is the point
}
