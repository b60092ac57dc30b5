#pragma once

#include <QApplication>

class QWidget;

#include <optional>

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
    // an implausible resolution reads as 96 dpi.
    static void useClassicLook(std::optional<int> dpi = std::nullopt);

    // Shows the main window and runs until it is closed. Work that can wait for the first
    // paint (listening for changes of the regional settings) is started after it. Without a
    // window to show, says so in one line and returns 1.
    int run(QWidget& mainWindow);
};
