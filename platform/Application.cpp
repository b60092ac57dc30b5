#include "platform/Application.h"

#include "platform/MaskEdit.h"
#include "platform/RegionalSettings.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QPalette>
#include <QStyle>
#include <QTimer>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>

namespace {

// Wine's LGPL "MS Sans Serif", from Debian's fonts-wine. Only this file: the package's .fon
// files register a second family of the same name whose 8-point strike has other widths.
constexpr auto fontFile = "/usr/share/wine/fonts/ms_sans_serif.ttf";

int argumentCount = 1;
std::array<char, 9> programName = {"Trivanel"};
std::array<char*, 2> fixedCommandLine = {programName.data(), nullptr};

// While Qt opens its window system, its messages wait here: if it fails, Qt would print
// several lines and abort; the player gets one line and exit code 1 instead.
QStringList& heldMessages()
{
    static QStringList held;
    return held;
}

void holdWhileOpening(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg) {
        heldMessages() << qFormatLogMessage(type, context, message);
        return;
    }
    std::fprintf(stderr, "%s\n", TApplication::noDisplayMessage().toLocal8Bit().constData());
    std::_Exit(EXIT_FAILURE);
}

// The window is laid out in pixels at 96 dpi, in a bitmap font of which Qt offers only the
// 13-pixel strike. Scaled by the screen's resolution, Qt would move the window and space that
// strike's letters apart; so the layout stays in pixels on every screen, unless the user
// asks Qt otherwise.
int& argumentCountForPixelLayout()
{
    if (!qEnvironmentVariableIsSet("QT_ENABLE_HIGHDPI_SCALING"))
        qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    if (!qEnvironmentVariableIsSet("QT_FONT_DPI"))
        qputenv("QT_FONT_DPI", "96");
    qInstallMessageHandler(holdWhileOpening);
    return argumentCount;
}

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

QFont classicFont()
{
    const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(fontFile));
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        std::fprintf(
            stderr, "Trivanel: %s not found (install fonts-wine); using a sans serif.\n", fontFile);
        QFont fallback(QStringLiteral("Sans Serif"));
        fallback.setPixelSize(11);
        return fallback;
    }
    QFont font(families.first());
    font.setPointSize(8);
    return font;
}

// Runs a piece of work once the window has painted for the first time.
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
    : QApplication(argumentCountForPixelLayout(), fixedCommandLine.data())
{
    qInstallMessageHandler(nullptr);
    for (const QString& message : std::exchange(heldMessages(), {}))
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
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
    if (!platform.isEmpty()) {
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
        where = QStringLiteral("nothing answers at DISPLAY=%1 or WAYLAND_DISPLAY=%2").arg(display, wayland);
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

void TApplication::useClassicLook()
{
    setStyle(QStringLiteral("Windows"));
    setPalette(classicPalette());
    setFont(classicFont());
}

int TApplication::run(QWidget& mainWindow)
{
    new AfterFirstPaint(mainWindow, [] { RegionalSettings::watchForChanges(); });
    mainWindow.show();
    return exec();
}
