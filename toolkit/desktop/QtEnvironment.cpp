#include "desktop/QtEnvironment.h"

#include "desktop/AccessibilityBus.h"
#include "desktop/BusProbe.h"
#include "desktop/QtScaleFactors.h"

#include <QByteArray>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>

#include <cstdio>

namespace {

// Whether prepare() set QT_QPA_PLATFORM, and QT_WAYLAND_DISABLE_WINDOWDECORATION: facts about
// the environment, as global as it is.
bool chosenHere = false;
bool decorationLeftOut = false;

// The layout follows the screen's resolution by itself, through the font's text height.
// Qt's own scaling on top would scale it twice and move the frame, so it stays off, with the
// factors a desktop session may export, unless the user has asked Qt for it; then only the
// absurd factors are left out.
void leaveScalingToTheLayout()
{
    if (qEnvironmentVariableIsSet("QT_ENABLE_HIGHDPI_SCALING")) {
        for (const QString& line : QtScaleFactors::leaveOutAbsurd())
            std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
        return;
    }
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

// Qt's Wayland decoration (read only by its Wayland plugin) shows minimize and maximize whatever
// the window's flags; the layer draws a frame of its own instead where the compositor draws
// none (TitleBar). Left to Qt when the compositor handed over its connection: then nothing
// else can ask the compositor whether it draws frames.
void leaveOutQtsWaylandDecoration()
{
    if (qEnvironmentVariableIsSet("QT_WAYLAND_DISABLE_WINDOWDECORATION")
        || qEnvironmentVariableIsSet("WAYLAND_SOCKET"))
        return;
    qputenv("QT_WAYLAND_DISABLE_WINDOWDECORATION", "1");
    decorationLeftOut = true;
}

// The game's only fields take digits: neither an input method nor Qt's compose plugin (dead
// keys) has anything to do, so none is loaded unless the user names one.
void leaveOutInputMethods()
{
    if (!qEnvironmentVariableIsSet("QT_IM_MODULE"))
        qputenv("QT_IM_MODULE", "none");
}

// Qt 6.4 joins the accessibility bus only if it says accessibility is on when the game starts
// (or when the bus itself starts later), and never looks again: a screen reader started after
// the game would find nothing. Neither QAccessible::setActive(true) nor anything else public
// brings the bridge up later, so it comes up at start, as GTK programs do; with nobody
// listening, it stays quiet.
// Qt 6.8 follows the bus's status and joins when a screen reader starts (measured with Orca 48).
void stayReachableByScreenReaders()
{
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    if (!qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"))
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
#endif
}

// The socket libdbus connects to for the session bus: the one in DBUS_SESSION_BUS_ADDRESS,
// or else the user's $XDG_RUNTIME_DIR/bus, if there is a socket there.
QByteArray sessionBusSocket()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return BusProbe::socketOf(qgetenv("DBUS_SESSION_BUS_ADDRESS"));
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        return {};
    const QByteArray socket = runtime + "/bus";
    struct stat status { };
    return ::stat(socket.constData(), &status) == 0 && S_ISSOCK(status.st_mode) ? socket
                                                                                : QByteArray();
}

// Qt's accessibility and theme code connect to the session bus while the application starts,
// and wait until the bus has replied to Hello. A bus that has not replied within two seconds
// is left out for this run, and the game plays without it. Unsetting the address would not
// do: libdbus would then try $XDG_RUNTIME_DIR/bus, often the same silent socket, or start a
// bus of its own; an address of a kind libdbus does not know fails at once instead.
void leaveOutASilentSessionBus()
{
    const QByteArray socket = sessionBusSocket();
    if (!socket.isEmpty() && !BusProbe::answersWithin(socket, std::chrono::seconds(2)))
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}

// With neither an address nor $XDG_RUNTIME_DIR/bus, libdbus "autolaunches": it forks the game
// to run dbus-launch, from its own folder or else from PATH, and the window waits for it. Where
// there is no dbus-launch to run, that fork can only fail, so the bus is left out at once.
void leaveOutABusThatCannotStart()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") || !sessionBusSocket().isEmpty())
        return;
    if (QFileInfo(QStringLiteral("/usr/bin/dbus-launch")).isExecutable()
        || !QStandardPaths::findExecutable(QStringLiteral("dbus-launch")).isEmpty())
        return;
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}

} // namespace

void QtEnvironment::prepare()
{
    leaveScalingToTheLayout();
    preferX11();
    leaveOutQtsWaylandDecoration();
    leaveOutInputMethods();
    stayReachableByScreenReaders();
    leaveOutASilentSessionBus();
    leaveOutABusThatCannotStart();
    AccessibilityBus::leaveOutWhenSilent(sessionBusSocket());
}

bool QtEnvironment::platformChosenHere()
{
    return chosenHere;
}

bool QtEnvironment::windowDecorationLeftOut()
{
    return decorationLeftOut;
}

bool QtEnvironment::displayAvailable()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}
