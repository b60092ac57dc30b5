#pragma once

#include <QByteArray>

#include <chrono>
#include <thread>

// Bounds the wait for the window system. Qt waits for ever on a display socket that accepts
// and stays silent (X11's set-up reply, Wayland's first round trip), with nothing on screen.
class StartWatchdog {
public:
    // Unless destroyed within `limit`, prints `line` on stderr and ends the program with 1.
    StartWatchdog(QByteArray line, std::chrono::milliseconds limit);

private:
    std::jthread watch_;
};
