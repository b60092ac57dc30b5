/*
 * A check box that installs the shared choice accessibility and takes the shared choice style.
 */
#include "platform/CheckBox.h"

#include "platform/ChoiceAccessible.h"
#include "platform/ChoiceStyle.h"

TCheckBox::TCheckBox(QWidget* parent)
    : QCheckBox(parent)
{
    ChoiceAccessible::install();
    setStyle(ChoiceStyle::instance());
}
