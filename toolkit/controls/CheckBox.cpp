/*
 * Builds the check box with the shared ChoiceStyle instance as its style.
 */
#include "controls/CheckBox.h"

#include "look/ChoiceStyle.h"

TCheckBox::TCheckBox(QWidget* parent)
    : QCheckBox(parent)
{
    setStyle(ChoiceStyle::instance());
}
