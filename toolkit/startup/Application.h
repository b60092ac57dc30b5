#pragma once

#include "desktop/PixelScale.h"

#include <QApplication>

#include <optional>

class TForm;

// The application object: the classic look, the title, and the event loop of the one window.
// It reads no command line; Qt's own options come only from the environment.
class TApplication : public QApplication {
public:
    TApplication();

    // The executable's file name, cut at its first ".", every character after the first in
    // lower case: "PROGRAM.EXE" gives "Program".
    static QString title();
    static QString titleFor(const QString& executablePath);

    // Qt's "Windows" style over the classic grey palette, and the 8-point "MS Sans Serif" at
    // the screen's resolution, or at the one given (the offscreen platform has none to read);
    // an implausible resolution reads as 96 dpi. Returns the pixel scale of that font, for the
    // forms shown in it.
    static PixelScale useClassicLook(std::optional<int> dpi = std::nullopt);

    // Shows the main window at the pixel scale of the application's font and runs until it is
    // closed. Work that can wait for the first paint (listening for changes of the regional
    // settings) is started after it. Without a window to show, says so in one line and
    // returns 1.
    int run(TForm& mainWindow);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    PixelScale pixelScale_;
};
