// Plays GAMES games (default 3000) by keys in the offscreen window, checking the score after
// each, and prints resident memory after the first thousand games and at the end. It fails
// when memory grows by more than 1 MiB after the first thousand games; under AddressSanitizer,
// whose quarantine keeps freed memory on purpose, LeakSanitizer gives the verdict instead.
#include "controls/ErrorBox.h"
#include "look/ClassicLook.h"
#include "window/Unit1.h"

#include "PhaseTable.h"

#include <QTest>

#include <cstdio>
#include <fstream>

namespace {

long residentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmRSS:"))
            return std::stol(line.substr(6));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    useClassicLook();
    ErrorBox::setSinkForTesting([](const QString& message) {
        std::fprintf(stderr, "unexpected error box: %s\n", qPrintable(message));
        std::exit(1);
    });
    const int games = argc > 1 ? std::atoi(argv[1]) : 3000;

    TForm1 form {RandomSource::fromSeed(42)};
    form.show();
    if (!QTest::qWaitForWindowActive(&form))
        return 1;
    QWindow* window = form.windowHandle();

    long afterWarmUp = 0;
    QTest::keyClick(window, Qt::Key_Return);
    for (int game = 1; game <= games; ++game) {
        QTest::keyClick(window, Qt::Key_Return); // the host discards
        if (game % 2 == 0) { // switch or keep in turn, by keys
            QTest::keyClick(window, Qt::Key_Tab);
            QTest::keyClick(window, Qt::Key_Tab);
            QTest::keyClick(window, Qt::Key_Down);
            QTest::keyClick(window, Qt::Key_Space);
        }
        QTest::keyClick(window, Qt::Key_Return); // settle
        if (!scoreMismatch(form).isEmpty() || form.game().GamesPlayed() != game) {
            std::fprintf(stderr, "game %d: %s\n", game, qPrintable(scoreMismatch(form)));
            return 1;
        }
        QTest::keyClick(window, Qt::Key_Return); // next game
        if (game == 1000)
            afterWarmUp = residentKiB();
    }
    const long atEnd = residentKiB();
    std::printf("%d games: resident %ld KiB after 1000 games, %ld KiB at the end (%+ld KiB)\n",
        games, afterWarmUp, atEnd, atEnd - afterWarmUp);
#if defined(__SANITIZE_ADDRESS__)
    return 0;
#else
    const bool grew = games > 1000 && atEnd - afterWarmUp > 1024;
    return grew ? 1 : 0;
#endif
}
