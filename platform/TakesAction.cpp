/*
 * A control takes action only when visible, enabled, and in the active modal window, if any.
 */
#include "platform/TakesAction.h"

#include <QApplication>
#include <QWidget>

bool takesAction(const QWidget& control)
{
    const QWidget* modal = QApplication::activeModalWidget();
    return control.isVisible() && control.isEnabled()
        && (modal == nullptr || modal == control.window());
}
