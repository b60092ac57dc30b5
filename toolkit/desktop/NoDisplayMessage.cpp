/*
 * Builds the message shown when no window can be opened. It blames QT_QPA_PLATFORM when the user
 * set it, and otherwise names whichever of DISPLAY and WAYLAND_DISPLAY are set, suggesting
 * xvfb-run with the program's own file name.
 */
#include "desktop/NoDisplayMessage.h"

#include "desktop/QtEnvironment.h"

#include <QFileInfo>

namespace {

// The command as the player would type it: the running program's own file name.
QString programName()
{
    // An empty target, when the link cannot be read, falls back to the fixed name.
    const QString name = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    return name.isEmpty() ? QStringLiteral("Trivanel") : QFileInfo(name).fileName();
}

} // namespace

QString noDisplayMessage()
{
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    // A platform set by the program itself, as QtEnvironment::platformChosenHere reports, falls
    // through to the display checks.
    if (!platform.isEmpty() && !QtEnvironment::platformChosenHere()) {
        return QStringLiteral("Trivanel: no se puede usar el sistema de ventanas «%1» indicado en "
                              "QT_QPA_PLATFORM; quite esa variable o inicie el juego desde una "
                              "sesión de escritorio")
            .arg(platform);
    }
    const QString display = qEnvironmentVariable("DISPLAY");
    const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
    QString where;
    // One of four cases: neither variable set, only DISPLAY, only WAYLAND_DISPLAY, or both.
    if (display.isEmpty() && wayland.isEmpty())
        where = QStringLiteral("DISPLAY no está definida");
    else if (wayland.isEmpty())
        where = QStringLiteral("nada responde en DISPLAY=%1").arg(display);
    else if (display.isEmpty())
        where = QStringLiteral("nada responde en WAYLAND_DISPLAY=%1").arg(wayland);
    else
        where = QStringLiteral("nada responde en DISPLAY=%1 ni en WAYLAND_DISPLAY=%2")
                    .arg(display, wayland);
    return QStringLiteral("Trivanel: no hay pantalla donde abrir la ventana (%1); inicie el juego "
                          "desde una sesión de escritorio, o con Xvfb: xvfb-run %2")
        .arg(where, programName());
}
