/*
 * Shows a one-line progress display on standard error, drawn by a background thread that polls the
 * shared game counter. The constructor starts the thread only when standard error is a terminal.
 * The thread wakes every 100 ms, stays silent for the first second, then redraws the share done,
 * the speed and the time left over the previous line. The destructor stops and joins the thread
 * and erases the line if it was drawn, so the Progress object must outlive the ProgressBar.
 */
#include "sim/ProgressBar.h"

#include "sim/Report.h"

#include <QString>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

int terminalColumns()
{
    winsize size {};
    // Falls back to 80 columns when the ioctl fails or reports a width of zero.
    return ::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
}

QString clockText(double seconds)
{
    // Rounds to whole seconds, and minutes get two digits only when hours are shown: 35 s gives
    // "0:35" and 3725 s gives "1:02:05".
    const std::int64_t whole = std::llround(seconds);
    const std::int64_t hours = whole / 3600;
    const QString minutesAndSeconds
        = QStringLiteral("%1:%2")
              .arg(hours > 0 ? whole / 60 % 60 : whole / 60, hours > 0 ? 2 : 1, 10, QChar(u'0'))
              .arg(whole % 60, 2, 10, QChar(u'0'));
    return hours > 0 ? QStringLiteral("%1:%2").arg(hours).arg(minutesAndSeconds)
                     : minutesAndSeconds;
}

// "[#####     ]  42 %  12 345 678 partidas/s  quedan 0:35", cut to the terminal's width: the
// share done always, then the time left, the bar and the speed as far as they fit.
QString line(double done, double perSecond, double secondsLeft, int columns)
{
    // Truncated rather than rounded, so the display reaches 100 only when every game is done.
    const QString percent = QStringLiteral("%1 %").arg(static_cast<int>(done * 100), 3);
    const QString left = QStringLiteral("  quedan ") + clockText(secondsLeft);
    const QString speed = QStringLiteral("  %1 partidas/s")
                              .arg(groupedNumber(static_cast<std::int64_t>(perSecond)));
    constexpr qsizetype shortestBar = 10 + 3; // "[", ten marks, "] "
    const qsizetype room = columns - 1; // the last column would wrap on some terminals
    qsizetype used = percent.size();
    // Fields are admitted in priority order: percent, time left, bar, speed. At 80 columns with
    // the example in the comment above, the line uses 5 + 13 + 13 + 23 = 54 of 79 columns.
    const bool withLeft = used + left.size() <= room;
    used += withLeft ? left.size() : 0;
    const bool withBar = used + shortestBar <= room;
    used += withBar ? shortestBar : 0;
    const bool withSpeed = used + speed.size() <= room;
    used += withSpeed ? speed.size() : 0;
    QString text;
    if (withBar) {
        // The bar gets the spare room plus the ten marks already counted, capped at 50. In the
        // example that is min(50, 79 − 54 + 10) = 35.
        const auto width = static_cast<int>(std::min<qsizetype>(50, room - used + 10));
        const int filled = static_cast<int>(done * width);
        text = u'[' + QString(filled, u'#') + QString(width - filled, u' ') + QStringLiteral("] ");
    }
    return text + percent + (withSpeed ? speed : QString()) + (withLeft ? left : QString());
}

} // namespace

ProgressBar::ProgressBar(const Simulation::Progress& progress, std::int64_t total)
{
    if (::isatty(STDERR_FILENO) == 0)
        return;
    // shown_ is a plain bool because the destructor reads it only after join.
    thread_ = std::thread([this, &progress, total] {
        using namespace std::chrono;
        const auto start = steady_clock::now();
        while (!finished_.load()) {
            std::this_thread::sleep_for(milliseconds(100));
            const double seconds
                = duration_cast<duration<double>>(steady_clock::now() - start).count();
            if (seconds < 1)
                continue;
            const auto done = static_cast<double>(progress.gamesDone.load());
            const double perSecond = done / seconds;
            // With no games done yet, the time left shows 0:00.
            const double left = perSecond > 0 ? (static_cast<double>(total) - done) / perSecond : 0;
            const QByteArray text
                = line(done / static_cast<double>(total), perSecond, left, terminalColumns())
                      .toLocal8Bit();
            // "\r" returns to the start of the line and "\033[K" erases what a longer earlier line
            // left behind.
            std::fprintf(stderr, "\r%s\033[K", text.constData());
            shown_ = true;
        }
    });
}

ProgressBar::~ProgressBar()
{
    finished_ = true;
    if (thread_.joinable())
        thread_.join();
    if (shown_)
        std::fputs("\r\033[K", stderr);
}
