#include "controls/CheckBox.h"

#include "accessibility/ChoiceAccessible.h"
#include "look/ChoiceStyle.h"

TCheckBox::TCheckBox(QWidget* parent)
    : QCheckBox(parent)
{
    ChoiceAccessible::install();
    setStyle(ChoiceStyle::instance());
}
