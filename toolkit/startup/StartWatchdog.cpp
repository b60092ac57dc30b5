/*
 * Starts a thread that waits up to the limit; destroying the jthread requests a stop, which lets
 * the thread return silently, otherwise it prints the line and exits with 1.
 */
#include "startup/StartWatchdog.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>

StartWatchdog::StartWatchdog(QByteArray line, std::chrono::milliseconds limit)
    : watch_([line = std::move(line), limit](const std::stop_token& stop) {
        std::mutex mutex;
        std::condition_variable_any cancelled;
        std::unique_lock lock(mutex);
        // The predicate is always false, so only a stop or the limit ends the wait.
        cancelled.wait_for(lock, stop, limit, [] { return false; });
        if (stop.stop_requested())
            return;
        std::fprintf(stderr, "%s\n", line.constData());
        std::_Exit(EXIT_FAILURE);
    })
{
}
