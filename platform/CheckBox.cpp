#include "platform/CheckBox.h"

#include "platform/ChoiceStyle.h"

TCheckBox::TCheckBox(QWidget* parent)
    : QCheckBox(parent)
{
    setStyle(ChoiceStyle::instance());
}
