#include "platform/QtEnvironment.h"

#include "platform/BusProbe.h"

#include <QByteArray>

namespace {

bool chosenHere = false;

// The layout follows the screen's resolution by itself, through the font's text height.
// Qt's own scaling on top would scale it twice and move the frame, so it stays off, with the
// factors a desktop session may export, unless the user has asked Qt for it.
void leaveScalingToTheLayout()
{
    if (qEnvironmentVariableIsSet("QT_ENABLE_HIGHDPI_SCALING"))
        return;
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    for (const char* factors :
        {"QT_SCREEN_SCALE_FACTORS", "QT_SCALE_FACTOR", "QT_AUTO_SCREEN_SCALE_FACTOR"})
        qunsetenv(factors);
}

// X11 first, also under a Wayland compositor (through XWayland), where the frame, its place
// and its fixed size are the window's own; native Wayland only where there is no X display.
void preferX11()
{
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return;
    qputenv(
        "QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ? "xcb" : "xcb;wayland");
    chosenHere = true;
}

// Qt 6.4 joins the accessibility bus only if it says accessibility is on when the game starts
// (or when the bus itself starts later), and never looks again: a screen reader started after
// the game would find nothing. Neither QAccessible::setActive(true) nor anything else public
// brings the bridge up later, so it comes up at start, as GTK programs do; with nobody
// listening, it stays quiet.
void stayReachableByScreenReaders()
{
    if (!qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"))
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
}

// Qt's accessibility and theme code connect to the session bus while the application starts,
// and wait until the bus has replied to Hello. A bus that has not replied within two seconds
// is left out for this run, and the game plays without it.
void leaveOutASilentSessionBus()
{
    const QByteArray socket = BusProbe::socketOf(qgetenv("DBUS_SESSION_BUS_ADDRESS"));
    if (!socket.isEmpty() && !BusProbe::answersWithin(socket, std::chrono::seconds(2)))
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}

} // namespace

void QtEnvironment::prepare()
{
    leaveScalingToTheLayout();
    preferX11();
    stayReachableByScreenReaders();
    leaveOutASilentSessionBus();
}

bool QtEnvironment::platformChosenHere()
{
    return chosenHere;
}

bool QtEnvironment::displayAvailable()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}
