/*
 * Builds the one QApplication from a fixed argument list, then gives it the classic style, palette
 * and font and runs the main window's event loop. The environment is prepared and messages are
 * held before QApplication's constructor runs, because the base is built from
 * argumentCountAfterPreparing's result. The hold is released at once in the constructor body.
 */
#include "platform/Application.h"

#include "platform/AfterFirstPaint.h"
#include "platform/ClassicFont.h"
#include "platform/ClassicPalette.h"
#include "platform/HeldMessages.h"
#include "platform/PixelScale.h"
#include "platform/QtEnvironment.h"
#include "platform/RegionalSettings.h"
#include "platform/ScreenDpi.h"

#include <QFileInfo>
#include <QWidget>
#include <QStyle>

#include <array>

namespace {

// QApplication keeps a reference to the count and to the argv array for its whole life, so both
// live in namespace statics; the array ends in a null pointer.
int argumentCount = 1;
std::array<char, 9> programName = {"Trivanel"};
std::array<char*, 2> fixedCommandLine = {programName.data(), nullptr};

int& argumentCountAfterPreparing()
{
    QtEnvironment::prepare();
    HeldMessages::holdWhileOpening();
    return argumentCount;
}

} // namespace

TApplication::TApplication()
    : QApplication(argumentCountAfterPreparing(), fixedCommandLine.data())
{
    HeldMessages::release();
    useClassicLook();
    setDesktopFileName(QStringLiteral("org.trivanel.Trivanel"));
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

int TApplication::run(QWidget& mainWindow)
{
    afterFirstPaint(mainWindow, [] { RegionalSettings::watchForChanges(); });
    mainWindow.show();
    return exec();
}
