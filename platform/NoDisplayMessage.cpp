/*
 * Builds the one-line message printed when no window system can be opened. A platform the user
 * named in QT_QPA_PLATFORM is blamed first. Otherwise the message says which of DISPLAY and
 * WAYLAND_DISPLAY were tried.
 */
#include "platform/NoDisplayMessage.h"

#include "platform/QtEnvironment.h"

QString noDisplayMessage()
{
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    // Only a platform set outside QtEnvironment is blamed; one that QtEnvironment chose itself
    // leads to the display variables instead.
    if (!platform.isEmpty() && !QtEnvironment::platformChosenHere()) {
        return QStringLiteral("Trivanel: the window system \"%1\" named in QT_QPA_PLATFORM "
                              "cannot be used; unset it, or start the game from a desktop session")
            .arg(platform);
    }
    const QString display = qEnvironmentVariable("DISPLAY");
    const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
    QString where;
    // For example, with DISPLAY=:0 and no WAYLAND_DISPLAY, the text reads "nothing answers at
    // DISPLAY=:0".
    if (display.isEmpty() && wayland.isEmpty())
        where = QStringLiteral("DISPLAY is not set");
    else if (wayland.isEmpty())
        where = QStringLiteral("nothing answers at DISPLAY=%1").arg(display);
    else if (display.isEmpty())
        where = QStringLiteral("nothing answers at WAYLAND_DISPLAY=%1").arg(wayland);
    else
        where = QStringLiteral("nothing answers at DISPLAY=%1 or WAYLAND_DISPLAY=%2")
                    .arg(display, wayland);
    return QStringLiteral("Trivanel: no display to open the window on (%1); start it from a "
                          "desktop session, or under Xvfb: xvfb-run scripts/run")
        .arg(where);
}
