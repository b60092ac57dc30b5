#include "platform/Application.h"

#include "platform/ClassicFont.h"
#include "platform/MaskEdit.h"
#include "platform/PixelScale.h"
#include "platform/RegionalSettings.h"

#include <QFileInfo>
#include <QPalette>
#include <QScreen>
#include <QStyle>
#include <QTimer>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>

namespace {

// --- before Qt starts: the environment it reads ----------------------------------------------

int argumentCount = 1;
std::array<char, 9> programName = {"Trivanel"};
std::array<char*, 2> fixedCommandLine = {programName.data(), nullptr};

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
bool platformChosenHere = false;

void preferX11()
{
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return;
    qputenv(
        "QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ? "xcb" : "xcb;wayland");
    platformChosenHere = true;
}

// While Qt opens its window system, its messages wait here: if it fails, Qt would print
// several lines and abort; the player gets one line and exit code 1 instead.
struct HeldMessage {
    QString category;
    QString text;
};

QList<HeldMessage>& heldMessages()
{
    static QList<HeldMessage> held;
    return held;
}

void holdWhileOpening(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg) {
        heldMessages().append(
            {QString::fromLatin1(context.category), qFormatLogMessage(type, context, message)});
        return;
    }
    std::fprintf(stderr, "%s\n", TApplication::noDisplayMessage().toLocal8Bit().constData());
    std::_Exit(EXIT_FAILURE);
}

// Once a window system is open, what Qt said of one it tried before (X11 before Wayland) is
// no longer news.
void releaseHeldMessages()
{
    qInstallMessageHandler(nullptr);
    for (const HeldMessage& message : std::exchange(heldMessages(), {})) {
        if (!message.category.startsWith(u"qt.qpa"))
            std::fprintf(stderr, "%s\n", message.text.toLocal8Bit().constData());
    }
}

int& argumentCountAfterPreparing()
{
    leaveScalingToTheLayout();
    preferX11();
    qInstallMessageHandler(holdWhileOpening);
    return argumentCount;
}

// --- the classic look ---------------------------------------------------------------------------

QPalette classicPalette()
{
    const QColor face(0xc0, 0xc0, 0xc0);
    const QColor dark(0x80, 0x80, 0x80);
    QPalette palette(Qt::black, face, Qt::white, dark, dark, Qt::black, Qt::white, Qt::white, face);
    palette.setColor(QPalette::Midlight, face);
    palette.setColor(QPalette::Shadow, Qt::black);
    palette.setColor(QPalette::Highlight, QColor(0x00, 0x00, 0x80));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, dark);
    palette.setColor(QPalette::Disabled, QPalette::Base, Qt::white);
    return palette;
}

// With Qt's scaling off, X11 desktops publish their resolution as Xft.dpi, which Qt reports
// as the logical dpi. It is read once: X11 has one for all its screens.
int screenDpi()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? qRound(screen->logicalDotsPerInch()) : PixelScale::designDpi;
}

// --- after the first paint
// ------------------------------------------------------------------------

class AfterFirstPaint : public QObject {
public:
    AfterFirstPaint(QWidget& window, std::function<void()> work)
        : QObject(&window)
        , work_(std::move(work))
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, watched, work_);
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> work_;
};

} // namespace

TApplication::TApplication()
    : QApplication(argumentCountAfterPreparing(), fixedCommandLine.data())
{
    releaseHeldMessages();
    useClassicLook();
    setDesktopFileName(QStringLiteral("org.trivanel.Trivanel"));
    TMaskEdit::installAccessibility();
}

bool TApplication::displayAvailable()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

QString TApplication::noDisplayMessage()
{
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platformChosenHere) {
        return QStringLiteral("Trivanel: the window system \"%1\" named in QT_QPA_PLATFORM "
                              "cannot be used; unset it, or start the game from a desktop session")
            .arg(platform);
    }
    const QString display = qEnvironmentVariable("DISPLAY");
    const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
    QString where;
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

QString TApplication::titleFor(const QString& executablePath)
{
    const QString name = QFileInfo(executablePath).fileName().section(u'.', 0, 0);
    return name.left(1) + name.mid(1).toLower();
}

QString TApplication::title()
{
    return titleFor(applicationFilePath());
}

void TApplication::useClassicLook(std::optional<int> dpi)
{
    setStyle(QStringLiteral("Windows"));
    setPalette(classicPalette());
    const ClassicFont classic = classicFontFor(dpi.value_or(screenDpi()));
    setFont(classic.font);
    PixelScale::setTextHeight(classic.textHeight);
}

void TApplication::afterFirstPaint(QWidget& window, std::function<void()> work)
{
    new AfterFirstPaint(window, std::move(work));
}

int TApplication::run(QWidget& mainWindow)
{
    afterFirstPaint(mainWindow, [] { RegionalSettings::watchForChanges(); });
    mainWindow.show();
    return exec();
}
