/*
 * Checks for a modal box over the control's window, not over the control.
 */
#include "controls/TakesAction.h"

#include "frame/BoxModality.h"

#include <QWidget>

bool takesAction(const QWidget& control)
{
    return control.isVisible() && control.isEnabled()
        && BoxModality::boxOver(*control.window()) == nullptr;
}
