#pragma once

#include "desktop/PixelScale.h"
#include "startup/StartWatchdog.h"

#include <QApplication>

#include <optional>

class TForm;

// The application object: the classic look, the title, and the event loop of the one window.
// It reads no command line; Qt's own options come only from the environment.
class TApplication : public QApplication {
public:
    // Opens the window system and ends `opening`, the watchdog over that, once it is open.
    explicit TApplication(std::optional<StartWatchdog>& opening);

    // Shows the main window at the pixel scale of the application's font and runs until it is
    // closed. Work that can wait for the first paint (listening for changes of the regional
    // settings) is started after it. Without a window to show, says so in one line and
    // returns 1.
    int run(TForm& mainWindow);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    PixelScale pixelScale_;
};
