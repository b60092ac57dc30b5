// The simulator: its engine on the game's rules, and the program as a user runs it.
#include "game/DoorGame.h"
#include "sim/Report.h"
#include "sim/RunSheets.h"
#include "sim/Simulation.h"
#include "sim/Table.h"

#include "SameTallies.h"
#include "SimulatorRun.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <csignal>
#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

using Simulation::Strategy;

namespace {

// The two strategies in the order keep, then switch; the tests below read tallies by position,
// taking index 0 as keep and index 1 as switch, so this order matters wherever both is passed.
const std::vector<Strategy> both {Strategy::keep, Strategy::switchDoor};

// A file under tests/sim/golden, compared byte for byte; what came instead is left beside the
// build for a look (and for copying over the golden file when a change of output is meant).
bool sameAsGolden(const QByteArray& actual, const QString& name)
{
    // The golden folder's path comes from the TRIVANEL_GOLDEN macro, joined to the name as a
    // string literal at compile time.
    QFile golden(QStringLiteral(TRIVANEL_GOLDEN "/") + name);
    // A golden file that is missing or cannot be opened counts as different. A new golden name
    // therefore fails on its first run and leaves its .actual file to copy into place.
    if (golden.open(QIODevice::ReadOnly) && golden.readAll() == actual)
        return true;
    // The .actual file lands in the current working directory, named after the golden file with
    // .actual added, and replaces any earlier one of that name.
    QFile instead(QDir::current().filePath(name + QStringLiteral(".actual")));
    // If the .actual file cannot be written, the comparison still fails and the warning still
    // names where it was meant to go.
    if (instead.open(QIODevice::WriteOnly))
        instead.write(actual);
    qWarning("%s differs; what came is in %s", qPrintable(golden.fileName()),
        qPrintable(instead.fileName()));
    return false;
}

// Builds one text line per point of the first tally's course: that point's game count, then each
// tally's wins at the same index, separated by spaces. For example, keep at 1000 games with 330
// wins and switch with 670 give "1000 330 670". The tallies must not be empty, and every course
// must be at least as long as the first, because the game counts are taken from the first tally
// only.
QByteArray courseText(const std::vector<Simulation::Tally>& tallies)
{
    QByteArray text;
    // front() needs at least one tally; the number of lines follows the first course's length.
    for (std::size_t i = 0; i < tallies.front().course.size(); ++i) {
        text += QByteArray::number(tallies.front().course[i].games);
        for (const auto& tally : tallies)
            text += ' ' + QByteArray::number(tally.course[i].won);
        text += '\n';
    }
    return text;
}

// The simulator with its standard error on a pseudo-terminal, so that it shows its progress bar:
// the sign that games are being played, whatever the machine's speed.
class Interruptible : public QProcess {
public:
    // Opens a pseudo-terminal of 24 rows and the given columns, makes its slave end the child's
    // standard error, and starts the simulator. It then closes the parent's copy of the slave, so
    // reads on master_ stop once the child's side is gone. Standard output stays a pipe read
    // through QProcess. If openpty fails, nothing is started and master_ stays -1, so every later
    // read fails and the waits return false.
    Interruptible(const QString& folder, const QStringList& arguments, int columns = 80,
        bool hangupIgnored = false)
    {
        int terminal = -1;
        winsize size {};
        size.ws_row = 24;
        // The terminal's width is what the progress bar is measured against;
        // progressFitsTheTerminal checks a refresh narrower than this even though COLUMNS below
        // says 250.
        size.ws_col = static_cast<unsigned short>(columns);
        if (openpty(&master_, &terminal, nullptr, nullptr, &size) != 0)
            return;
        setWorkingDirectory(folder);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // COLUMNS is fixed at 250 so that the table on standard output, which is a pipe here, is
        // laid out with every column whatever width the terminal was given.
        environment.insert(QStringLiteral("COLUMNS"), QStringLiteral("250"));
        setProcessEnvironment(environment);
        // Runs in the child between fork and exec. It captures the slave descriptor and the nohup
        // choice by value, because the constructor's locals are gone by the time the test ends.
        setChildProcessModifier([terminal, hangupIgnored] {
            ::dup2(terminal, STDERR_FILENO);
            // As a shell starts it: none of the stopping signals blocked, HUP ignored by nohup.
            sigset_t stopping;
            // The signal mask is inherited across exec, so any of these signals blocked in the
            // test runner would otherwise stay blocked in the simulator and the signal tests would
            // hang.
            sigemptyset(&stopping);
            for (int number : {SIGINT, SIGTERM, SIGHUP})
                sigaddset(&stopping, number);
            ::sigprocmask(SIG_UNBLOCK, &stopping, nullptr);
            // An ignored disposition survives exec, unlike a handler, which is how nohup leaves
            // SIGHUP for the program to find.
            if (hangupIgnored)
                ::signal(SIGHUP, SIG_IGN);
        });
        // After start the parent closes its copy of the slave end. The child keeps its own copy as
        // standard error, so reading the master reports end or an error only once the child has
        // exited.
        start(QStringLiteral(TRIVANEL_SIM), arguments);
        ::close(terminal);
    }

    // A child still running when the test ends is killed and waited for, so no simulator outlives
    // its test, and the terminal's master side is closed if it was opened.
    ~Interruptible() override
    {
        if (state() != NotRunning) {
            kill();
            waitForFinished();
        }
        if (master_ >= 0)
            ::close(master_);
    }

    // Copying is deleted because the object owns master_, and a copy would close that descriptor a
    // second time.
    Interruptible(const Interruptible&) = delete;
    Interruptible& operator=(const Interruptible&) = delete;

    // Reads the terminal until the bar shows once more, whole.
    bool waitForProgress()
    {
        // The search starts where the earlier bytes end, so an erase-to-end-of-line sequence that
        // was already seen does not count. Each call therefore waits for a new, complete refresh.
        const qsizetype from = seen_.size();
        std::array<char, 256> buffer {};
        while (seen_.indexOf("\033[K", from) < 0) {
            // A blocking read with no timeout. It returns false when the child has exited and the
            // terminal is closed, or when there is no terminal at all (master_ is -1).
            const ssize_t got = ::read(master_, buffer.data(), buffer.size());
            if (got <= 0)
                return false;
            seen_.append(buffer.data(), got);
        }
        return true;
    }

    // Reads the terminal until the bar counts games played (80 columns or more).
    bool waitForGames()
    {
        // A non-zero games-per-second rate, with digits that may be grouped by no-break spaces as
        // gamesText groups them. The bar shows this rate only at 80 columns or more, so at
        // narrower widths this wait runs until the child ends and returns false.
        static const QRegularExpression playing(QStringLiteral("[1-9][0-9\u00A0]* partidas/s"));
        while (waitForProgress()) {
            // Each refresh is started by a carriage return, so the last piece of the split is the
            // newest refresh, which waitForProgress has just seen completed.
            const QStringList refreshes = QString::fromUtf8(seen_).split(u'\r');
            if (playing.match(refreshes.back()).hasMatch())
                return true;
        }
        return false;
    }

    // Returns a copy of every byte read from the terminal so far, without reading more.
    QByteArray seen() const { return seen_; }

    // Everything the terminal showed, once the program has ended.
    QByteArray seenToTheEnd()
    {
        // Reads until the terminal reports end or an error. It is only meant for after the program
        // has ended; while the child runs with the terminal open, it blocks.
        std::array<char, 256> buffer {};
        for (ssize_t got = 0; (got = ::read(master_, buffer.data(), buffer.size())) > 0;)
            seen_.append(buffer.data(), got);
        return seen_;
    }

    // Reads standard output until it holds the text: the table is out, the files come next.
    bool waitForOutput(const QByteArray& text)
    {
        // output_ keeps every chunk read, so a text split across two reads is still found. Each
        // wait for more data is capped at 60 seconds, and a timeout or the end of the process
        // gives false.
        while (!output_.contains(text)) {
            if (!waitForReadyRead(60000))
                return false;
            output_ += readAllStandardOutput();
        }
        return true;
    }

    // Adds whatever standard output arrived since the last read, so the result holds everything,
    // including what came after waitForOutput returned.
    QByteArray output()
    {
        output_ += readAllStandardOutput();
        return output_;
    }

private:
    // -1 means no terminal was opened; both the reads and the destructor check for this.
    int master_ = -1;
    // seen_ only ever grows, and waitForProgress and waitForGames search it from where the last
    // call stopped.
    QByteArray seen_;
    // output_ collects standard output across waitForOutput and output(), because
    // readAllStandardOutput hands each byte out only once.
    QByteArray output_;
};

} // namespace

// QtTest runs each private slot as a test, and a slot ending in _data fills the rows that its
// namesake reads with QFETCH.
class TestSimulator : public QObject {
    Q_OBJECT

private slots:
    // Shares of the run are dealt from their own seeds: threads only share out the work.
    void sameSeedSameOutcomeWithAnyNumberOfThreads()
    {
        // Three full shares plus 12345 games, so the run spans four shares and the last one is
        // partial. The brace fields, as fixedSeedsKeepTheirOutcome names them, are doors, games,
        // strategies, chosen door, seed and threads.
        const std::int64_t games = 3 * Simulation::shareSize + 12345;
        // The single-threaded run is the reference that every other thread count must match
        // exactly.
        const auto one = Simulation::run({5, games, both, 0, 99, 1});
        QCOMPARE(one.front().played, games);
        for (int threads : {2, 3, 8})
            QVERIFY2(sameTallies(one, Simulation::run({5, games, both, 0, 99, threads})),
                qPrintable(QString::number(threads)));
        // A different seed must give a different outcome, which also shows that sameTallies does
        // not pass everything.
        QVERIFY(!sameTallies(one, Simulation::run({5, games, both, 0, 100, 2})));
    }

    // Today's numbers for fixed seeds, over runs of several shares: a faster or reorganised
    // engine must deal the very same games.
    void goldenOutputForFixedSeeds_data()
    {
        // Each row gives the command-line arguments and a base name; the golden files are that
        // name with .csv, and with -80.txt or -120.txt added.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("name");
        QTest::newRow("2, 3, 10 and 999 doors, both")
            << QStringList {"--puertas", "2,3,10,999", "--partidas", "3000000"} << "ambas";
        QTest::newRow("7 doors, a coin, door 2") << QStringList {"--puertas", "7", "--partidas",
            "3000000", "--estrategia", "azar", "--eleccion", "2"}
                                                 << "azar";
        // The variant hosts deal from their own rules types, the player from the same stream.
        QTest::newRow("3 and 10 doors, the host who does not know") << QStringList {"--puertas",
            "3,10", "--partidas", "3000000", "--presentador", "no-sabe"}
                                                                    << "no-sabe";
        QTest::newRow("5 and 10 doors, the host opens 2") << QStringList {"--puertas", "5,10",
            "--partidas", "3000000", "--abre", "2"} << "abre-2";
    }

    // Every row runs twice, at 80 and at 120 columns, each time in a fresh folder with seed 2026.
    // Both runs are checked against the same name.csv, so the CSV must not depend on the terminal
    // width, while the printed table has its own golden file for each width.
    void goldenOutputForFixedSeeds()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, name);
        // The table as a terminal of 80 and of 120 columns shows it.
        for (int columns : {80, 120}) {
            QTemporaryDir folder;
            // Three million games per run, so each door count crosses several share boundaries.
            const Run run
                = simulator(arguments + QStringList {"--semilla", "2026", "--csv", "t.csv"},
                    folder.path(), columns);
            QCOMPARE(run.status, 0);
            QFile csv(folder.filePath(QStringLiteral("t.csv")));
            QVERIFY(csv.open(QIODevice::ReadOnly));
            QVERIFY(sameAsGolden(csv.readAll(), name + QStringLiteral(".csv")));
            QVERIFY(
                sameAsGolden(run.out.toUtf8(), QStringLiteral("%1-%2.txt").arg(name).arg(columns)));
        }
    }

    // The running rate recorded across share boundaries, point by point.
    void goldenCourseAcrossShares()
    {
        // Three doors, both strategies, seed 2026 and two threads. Every point of both courses is
        // checked against curso-3.txt through courseText.
        QVERIFY(sameAsGolden(courseText(Simulation::run({3, 3000000, both, 0, 2026, 2})),
            QStringLiteral("curso-3.txt")));
    }

    // Each share deals games of its own: the second share's wins are not the first's again.
    void sharesDealGamesOfTheirOwn()
    {
        // Each door count is run once over exactly one share and once over two, both with seed 5.
        for (int doors : {2, 3, 10}) {
            const auto one = Simulation::run({doors, Simulation::shareSize, both, 0, 5, 2});
            const auto two = Simulation::run({doors, 2 * Simulation::shareSize, both, 0, 5, 2});
            // If the second share dealt the first share's games again, the two-share wins would be
            // exactly double the one-share wins. For example, 500 and then 1000 would make two
            // minus one equal one, and the check would fail.
            for (std::size_t k = 0; k < both.size(); ++k)
                QVERIFY2(two[k].won - one[k].won != one[k].won,
                    qPrintable(QStringLiteral("%1 doors").arg(doors)));
        }
    }

    // The course runs on over the shares: wins only grow, and the rate stays near its
    // expectation instead of starting again from the share's own games.
    void courseIsContinuousAcrossShares()
    {
        // Three full shares plus 777 games on three threads, so shares end at different places
        // than the threads do.
        const std::int64_t games = 3 * Simulation::shareSize + 777;
        for (const auto& tally : Simulation::run({3, games, both, 0, 31, 3})) {
            // The expected rate for this strategy with 3 doors; the table test shows these as
            // 33.3333 % for keep and 66.6667 % for switch.
            const double p = Simulation::expectedRate(tally.strategy, 3);
            std::int64_t before = 0;
            for (const Simulation::Point& point : tally.course) {
                // Wins are cumulative, so along the course they may stay the same but never fall.
                QVERIFY(point.won >= before);
                before = point.won;
                // Only points past the first share are held within 0.01 of the expectation,
                // because the earliest points have too few games for so tight a bound.
                if (point.games > Simulation::shareSize)
                    QVERIFY2(
                        std::abs(
                            static_cast<double>(point.won) / static_cast<double>(point.games) - p)
                            < 0.01,
                        qPrintable(QString::number(point.games)));
            }
            // The course ends at the run's total, with the same wins as the tally.
            QCOMPARE(tally.course.back().games, games);
            QCOMPARE(tally.course.back().won, tally.won);
        }
    }

    // The tallies and running rates that these seeds have always given, across shares: a
    // faster engine must deal and settle exactly the same games.
    void fixedSeedsKeepTheirOutcome_data()
    {
        // Each row gives the door count, the strategies as ints, the chosen door, the seed, the
        // number of games, the wins expected for each strategy in order, and a weighted sum over
        // the course.
        QTest::addColumn<int>("doors");
        QTest::addColumn<QList<int>>("strategies");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<qulonglong>("seed");
        QTest::addColumn<qlonglong>("games");
        QTest::addColumn<QList<qlonglong>>("won");
        QTest::addColumn<qlonglong>("courseSum");
        // The strategies are carried as ints, cast back to Strategy in the test, so that QTest can
        // hold them as a plain QList<int>.
        const QList<int> keep {int(Strategy::keep)};
        const QList<int> switchDoor {int(Strategy::switchDoor)};
        const QList<int> random {int(Strategy::random)};
        const QList<int> keepAndSwitch {int(Strategy::keep), int(Strategy::switchDoor)};
        QTest::newRow("3 doors, both, door drawn")
            << 3 << keepAndSwitch << 0 << 2026ULL << 3000000LL
            << QList<qlonglong> {1000993, 1999007} << 57168943LL;
        QTest::newRow("999 doors, both, door 2")
            << 999 << keepAndSwitch << 2 << 987654321ULL << 1048577LL
            << QList<qlonglong> {1069, 1047508} << 24814567LL;
        QTest::newRow("20 doors, coin, door 1")
            << 20 << random << 1 << 1ULL << 3000000LL << QList<qlonglong> {1500603} << 17158697LL;
        QTest::newRow("2 doors, keep, door drawn")
            << 2 << keep << 0 << 1ULL << 1048577LL << QList<qlonglong> {524175} << 6207161LL;
        QTest::newRow("999 doors, switch, door drawn")
            << 999 << switchDoor << 0 << 2026ULL << 3000000LL << QList<qlonglong> {2997039}
            << 34267140LL;
    }

    void fixedSeedsKeepTheirOutcome()
    {
        QFETCH(int, doors);
        QFETCH(QList<int>, strategies);
        QFETCH(int, chosen);
        QFETCH(qulonglong, seed);
        QFETCH(qlonglong, games);
        QFETCH(QList<qlonglong>, won);
        QFETCH(qlonglong, courseSum);
        std::vector<Strategy> asked;
        for (int strategy : strategies)
            asked.push_back(static_cast<Strategy>(strategy));
        // Two threads, so the run is dealt in shares over more than one worker.
        const auto tallies = Simulation::run({doors, games, asked, chosen, seed, 2});
        // One tally per asked strategy, in the same count as the expected wins.
        QCOMPARE(tallies.size(), static_cast<std::size_t>(won.size()));
        qlonglong sum = 0;
        for (std::size_t k = 0; k < tallies.size(); ++k) {
            QCOMPARE(tallies[k].played, games);
            QCOMPARE(tallies[k].won, won[static_cast<qsizetype>(k)]);
            // Each course point's wins are weighted by the strategy's position plus one, so the
            // first tally counts once and the second twice, and swapping two courses changes the
            // sum. For example, keep points of 10 and 20 wins and a switch point of 15 give 10 +
            // 20 + 2 × 15 = 60.
            for (const Simulation::Point& point : tallies[k].course)
                sum += point.won * static_cast<qlonglong>(k + 1);
        }
        QCOMPARE(sum, courseSum);
    }

    // Rows give a door count and the chosen door; the row names read 0 as a drawn door.
    void keepAndSwitchOnTheSameDealsAddUpToTheGames_data()
    {
        QTest::addColumn<int>("doors");
        QTest::addColumn<int>("chosen");
        QTest::newRow("2 doors, door drawn") << 2 << 0;
        QTest::newRow("3 doors, door 1") << 3 << 1;
        QTest::newRow("999 doors, door drawn") << 999 << 0;
    }

    void keepAndSwitchOnTheSameDealsAddUpToTheGames()
    {
        QFETCH(int, doors);
        QFETCH(int, chosen);
        // Both strategies are played on the same deals with seed 7, and the test holds each game
        // to be won by exactly one of them, so the two win counts add up to the 200000 games.
        const auto tallies = Simulation::run({doors, 200000, both, chosen, 7, 2});
        QCOMPARE(tallies[0].won + tallies[1].won, 200000);
        // Points are matched by game count rather than by index. Every keep point must have a
        // switch point at the same count, and at each such pair the wins must add up to that
        // count.
        for (const auto& point : tallies[0].course) {
            const auto other = std::find_if(tallies[1].course.begin(), tallies[1].course.end(),
                [&](const Simulation::Point& p) { return p.games == point.games; });
            QVERIFY(other != tallies[1].course.end());
            QCOMPARE(point.won + other->won, point.games);
        }
    }

    // For a fixed seed every observed rate is close to its expectation and its interval holds it.
    void observedRatesLieWithinTheirIntervals()
    {
        // Every strategy, including the coin, at 2, 3, 20 and 999 doors; each is run alone for
        // 500000 games with seed 2026 and a drawn door.
        for (Strategy strategy : {Strategy::keep, Strategy::switchDoor, Strategy::random}) {
            for (int doors : {2, 3, 20, 999}) {
                const auto tally = Simulation::run({doors, 500000, {strategy}, 0, 2026, 2}).front();
                // reportRow supplies the table's figures for the tally: the expected rate, the
                // interval's ends and the deviations.
                const ReportRow row = reportRow(doors, tally);
                const QString where
                    = QStringLiteral("%1 doors, %2").arg(doors).arg(strategyName(strategy));
                // The 95 % interval around the observed rate must contain the expectation, and the
                // observed rate must lie within 3 deviations of it.
                QVERIFY2(row.low <= row.expected && row.expected <= row.high, qPrintable(where));
                QVERIFY2(std::abs(row.deviations) < 3, qPrintable(where));
                // The course's last point covers all the games and wins.
                QCOMPARE(tally.course.back().games, 500000);
                QCOMPARE(tally.course.back().won, tally.won);
            }
        }
    }

    // What a spreadsheet reads is what the table shows.
    void csvParsesBackToThePrintedNumbers()
    {
        // The door list 3,7-8 expands to 3, 7 and 8; with two strategies that gives six rows under
        // one header.
        QTemporaryDir folder;
        const Run run = simulator(
            {"--puertas", "3,7-8", "--partidas", "40000", "--semilla", "11", "--csv", "t.csv"},
            folder.path());
        QCOMPARE(run.status, 0);
        QFile csv(folder.filePath(QStringLiteral("t.csv")));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(csv.readAll()).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.front(),
            "puertas,estrategia,partidas,aciertos,tasa,esperada,ic95_inferior,ic95_superior,"
            "desviaciones,semilla,presentador,abiertas,interrumpida");
        QCOMPARE(lines.size(), 1 + 3 * 2);
        // Empty lines are dropped, and the first two lines of standard output, the seed line and
        // the column titles, are skipped, so table[i - 1] lines up with CSV line i.
        const QStringList table = run.out.split(u'\n', Qt::SkipEmptyParts).mid(2);
        QCOMPARE(table.size(), lines.size() - 1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QStringList f = lines[i].split(u',');
            // The table row is split on spaces, so each "%" and each "a" between the interval's
            // ends are tokens of their own. Token 4 is the rate, 6 the expected rate, 8 and 11 the
            // interval's ends, 13 the deviations and 14 the rate as the game writes it.
            const QStringList shown = table[i - 1].split(u' ', Qt::SkipEmptyParts);
            // Doors, strategy, games and wins must appear in the table exactly as in the CSV.
            QCOMPARE(shown.mid(0, 4), f.mid(0, 4));
            // The observed rate also as the game writes it.
            QCOMPARE(shown[14] + " %",
                QString::fromStdString(RateTextOf(f[3].toLongLong(), f[2].toLongLong(), ".")));
            // Each pair maps a printed token to a CSV field holding a fraction. The printed figure
            // is a percentage, so the fraction is multiplied by 100: a field of 0.3331 must print
            // within 0.005 of 33.31. The 0.005 is half a unit in the second decimal, and 1e-9
            // absorbs floating-point error.
            for (const auto& [printed, fraction] :
                {std::pair {4, 4}, {6, 5}, {8, 6}, {11, 7}, {14, 4}})
                QVERIFY2(std::abs(shown[printed].toDouble() - f[fraction].toDouble() * 100)
                        <= 0.005 + 1e-9,
                    qPrintable(lines[i]));
            // The deviations are printed to two decimals and stored unscaled in field 8, so they
            // are compared directly with the same tolerance.
            QVERIFY(std::abs(shown[13].toDouble() - f[8].toDouble()) <= 0.005 + 1e-9);
            // The last four fields are the seed (11), the host ("sabe"), the doors opened, which
            // is the door count minus 2 (7 doors give 5), and "no", meaning the run was not
            // interrupted.
            QCOMPARE(
                f.mid(9), QStringList({"11", "sabe", QString::number(f[0].toInt() - 2), "no"}));
        }
    }

    // What a spreadsheet under a "," locale opens as numbers: ";" between fields, "," decimals;
    // under a "." locale the default, which stays the same everywhere. Each row says its seed,
    // its host and whether it was cut short, in columns of their own.
    void regionalCsvFormat()
    {
        // A hand-made tally of keep with 1000 games and 331 wins; no run is needed to check the
        // formatting.
        const Simulation::Tally tally {Strategy::keep, 1000, 331, {}};
        const std::vector<ReportRow> rows {reportRow(3, tally)};
        const QString header = "puertas;estrategia;partidas;aciertos;tasa;esperada;ic95_inferior;"
                               "ic95_superior;desviaciones;semilla;presentador;abiertas;"
                               "interrumpida\n";
        // The "," regional format separates fields with ";" and writes decimals with ",": 331 /
        // 1000 is printed as 0,3310000000, next to an expectation of one third.
        QCOMPARE(csvText(tableSheet(rows, 2026), CsvFormat::regional(",")),
            header
                + "3;quedarse;1000;331;0,3310000000;0,3333333333;0,3025295138;0,3607639305;"
                  "-0,1565;2026;sabe;1;no\n");
        // The "." regional format must give exactly the default CSV.
        QCOMPARE(csvText(tableSheet(rows, 2026), CsvFormat::regional(".")),
            csvText(tableSheet(rows, 2026)));
        // The default CSV has a header and one row of 13 fields each, so exactly 12 commas per
        // line: no decimal or note may contain a comma.
        QCOMPARE(csvText(tableSheet(rows, 2026)).count(u','), 2 * 12);
    }

    // The table shows an interval's two ends apart however many games, and no "-0,00"; the
    // deviations, rounded once, are mirror images.
    void tableShowsNarrowIntervalsAndNoNegativeZero_data()
    {
        // Each row gives a terminal width and the lines that tableText must produce at that width.
        QTest::addColumn<int>("columns");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("120 columns")
            << 120
            << QStringList {"Puertas  Estrategia    Partidas   Aciertos       Tasa   Esperada    "
                            "            IC 95 %  Desviaciones  Tasa en el juego",
                   "      3  quedarse    1000000000  333333333  33,3333 %  33,3333 %  33,3304 % "
                   "a 33,3363 %          0,00           33,33 %",
                   "      3  cambiar     1000000000  666666667  66,6667 %  66,6667 %  66,6637 % "
                   "a 66,6696 %          0,00           66,67 %"};
        // At 80 columns the columns are packed tighter, the "%" after the interval's low end is
        // dropped, and the last two columns are left out and named on a closing line.
        QTest::newRow("80 columns")
            << 80
            << QStringList {"Puertas Estrategia   Partidas  Aciertos      Tasa  Esperada        "
                            "     IC 95 %",
                   "      3 quedarse   1000000000 333333333 33,3333 % 33,3333 % 33,3304 a "
                   "33,3363 %",
                   "      3 cambiar    1000000000 666666667 66,6667 % 66,6667 % 66,6637 a "
                   "66,6696 %",
                   "No caben en 80 columnas: Desviaciones, Tasa en el juego."};
    }

    void tableShowsNarrowIntervalsAndNoNegativeZero()
    {
        QFETCH(int, columns);
        QFETCH(QStringList, lines);
        // A billion games makes the 95 % interval only a few thousandths of a point wide, so its
        // two ends differ only in the third decimal of the percentage.
        const std::int64_t games = 1'000'000'000;
        // Keep gets games / 3 = 333333333 wins, which is about 3.3e-10 below one third, so its
        // deviations are slightly negative and must still print as 0,00. Switch gets the remaining
        // 666666667, slightly above two thirds.
        const std::vector<ReportRow> rows {reportRow(3, {Strategy::keep, games, games / 3, {}}),
            reportRow(3, {Strategy::switchDoor, games, games - games / 3, {}})};
        // tableText is called with "," as the decimal mark, and blank lines are dropped before
        // comparing.
        QCOMPARE(tableText(rows, ",", columns).split(u'\n', Qt::SkipEmptyParts), lines);
    }

    // Whatever the width and the host, no line of the table is wider than the terminal.
    void tableFitsTheTerminal_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // An empty list means the simulator's defaults.
        QTest::newRow("the default") << QStringList {};
        QTest::newRow("an uninformed host") << QStringList {"--presentador", "no-sabe"};
        QTest::newRow("a host who opens one") << QStringList {"--puertas", "3-20", "--abre", "1"};
        QTest::newRow("many games, a coin")
            << QStringList {"--partidas", "20000000", "--estrategia", "azar"};
    }

    void tableFitsTheTerminal()
    {
        QFETCH(QStringList, arguments);
        // Each row runs at 80, 100 and 120 columns with seed 3, and every line of standard output,
        // including any closing note, must fit the width.
        for (int columns : {80, 100, 120}) {
            const Run run
                = simulator(arguments + QStringList {"--semilla", "3"}, QDir::tempPath(), columns);
            QCOMPARE(run.status, 0);
            for (const QString& line : run.out.split(u'\n'))
                QVERIFY2(
                    line.size() <= columns, qPrintable(QString::number(columns) + u'\n' + run.out));
        }
    }

    void gamesAreCountedAsSpanishWritesThem_data()
    {
        // gamesText writes "partida" for one game and groups digits by threes with no-break spaces
        // only from five figures on, so 2000 stays ungrouped.
        QTest::addColumn<qint64>("games");
        QTest::addColumn<QString>("text");
        QTest::newRow("one") << qint64 {1} << "1 partida";
        QTest::newRow("four figures") << qint64 {2000} << "2000 partidas";
        QTest::newRow("five figures") << qint64 {10000} << "10\u00A0000 partidas";
        QTest::newRow("a million") << qint64 {1000000} << "1\u00A0000\u00A0000 partidas";
    }

    void gamesAreCountedAsSpanishWritesThem()
    {
        QFETCH(qint64, games);
        QFETCH(QString, text);
        QCOMPARE(gamesText(games), text);
    }

    // The run's progress object counts what was played and stops the run when asked.
    void progressCountsAndStops()
    {
        // The last two brace fields here are left empty and given the progress object; its
        // gamesDone counter and stop flag are shared with the run.
        Simulation::Progress progress;
        const auto played = Simulation::run({3, 300000, both, 0, 1, 2, {}, &progress});
        // The first run counts every game it plays.
        QCOMPARE(progress.gamesDone.load(), 300000);
        progress.stop = true;
        // A run handed a progress object whose stop is already set plays nothing. The counter
        // keeps its 300000, so the run does not reset it.
        const auto stopped = Simulation::run({3, 300000, both, 0, 1, 2, {}, &progress});
        QCOMPARE(stopped.front().played, 0);
        QCOMPARE(progress.gamesDone.load(), 300000);
        // A run without a progress object is not affected by the stop flag, which belongs to that
        // object only.
        QCOMPARE(Simulation::run({3, 300000, both, 0, 1, 2}).front().played, 300000);
    }

    void chartIsWrittenAtTheAskedSize_data()
    {
        // One row per chart format, the format chosen by the file's extension.
        QTest::addColumn<QString>("name");
        QTest::newRow("png") << "convergencia.png";
        QTest::newRow("svg") << "convergencia.svg";
    }

    void chartIsWrittenAtTheAskedSize()
    {
        QFETCH(QString, name);
        QTemporaryDir folder;
        // Two door counts, 20000 games and seed 4, with the chart asked at 800 by 600.
        const Run run = simulator({"--puertas", "3,10", "--partidas", "20000", "--semilla", "4",
                                      "--grafico", name, "--tamano", "800x600"},
            folder.path());
        QCOMPARE(run.status, 0);
        // Standard error must stay empty, with no note and no progress bar, since here it is a
        // pipe rather than a terminal.
        QCOMPARE(run.err, QString());
        const QString path = folder.filePath(name);
        // A PNG is checked by its decoded pixel size, an SVG by its view box.
        if (name.endsWith(u".png")) {
            const QImage chart(path);
            QCOMPARE(chart.size(), QSize(800, 600));
        } else {
            QSvgRenderer chart(path);
            QVERIFY(chart.isValid());
            QCOMPARE(chart.viewBox(), QRect(0, 0, 800, 600));
        }
    }

    void badInputIsNamedAndLeavesNoFile_data()
    {
        // Each row gives the bad arguments and the message that standard error must start with.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("fewer than 2 doors")
            << QStringList {"--puertas", "1"} << "--puertas «1» no vale";
        QTest::newRow("a range upside down")
            << QStringList {"--puertas", "9-3"} << "--puertas «9-3» no vale";
        QTest::newRow("no games") << QStringList {"--partidas", "0"} << "--partidas «0» no vale";
        // The games limit is 10^12 inclusive, so one game more is refused.
        QTest::newRow("more than 10^12 games")
            << QStringList {"--partidas", "1000000000001"} << "--partidas «1000000000001» no vale";
        QTest::newRow("text for a number")
            << QStringList {"--partidas", "mil"} << "--partidas «mil» no vale";
        QTest::newRow("unknown option")
            << QStringList {"--rapido"} << "opción desconocida «--rapido»";
        QTest::newRow("unknown strategy")
            << QStringList {"--estrategia", "nunca"} << "--estrategia «nunca» no vale";
        QTest::newRow("a door past the last") << QStringList {"--puertas", "3", "--eleccion", "4"}
                                              << "--eleccion 4 no vale con 3 puertas";
        QTest::newRow("a value missing")
            << QStringList {"--semilla"} << "a --semilla le falta su valor";
        QTest::newRow("a chart of another kind")
            << QStringList {"--grafico", "c.jpg"} << "--grafico «c.jpg» no vale";
        QTest::newRow("an unwritable chart")
            << QStringList {"--grafico", "no/such/folder/c.png"}
            << "--grafico «no/such/folder/c.png» no se puede escribir: la carpeta no existe";
        QTest::newRow("an unwritable table")
            << QStringList {"--csv", "no/such/folder/t.csv"}
            << "--csv «no/such/folder/t.csv» no se puede escribir: la carpeta no existe";
        QTest::newRow("a folder for a table")
            << QStringList {"--csv", "."} << "--csv «.» no se puede escribir: es una carpeta";
        // c.png and ./c.png name the same file, and the message quotes the second spelling.
        QTest::newRow("one file for table and chart") << QStringList {"--csv", "c.png", "--grafico",
            "./c.png"} << "--csv y --grafico nombran el mismo archivo «./c.png»";
        QTest::newRow("an option twice") << QStringList {"--puertas", "3", "--puertas", "10"}
                                         << "--puertas se dio más de una vez";
        // The accented and unaccented spellings count as one option when the repeat is detected.
        QTest::newRow("an option twice, once with its accent") << QStringList {
            "--tamano", "800x600", "--tamaño", "900x700"} << "--tamano se dio más de una vez";
        // A near miss of a known option gets a suggestion, whether or not the real option has an
        // accented spelling.
        QTest::newRow("a slip of the keyboard") << QStringList {
            "--tamao", "800x600"} << "opción desconocida «--tamao»; ¿quiso decir --tamano?";
        QTest::newRow("a slip in an accented option") << QStringList {
            "--grafco", "c.png"} << "opción desconocida «--grafco»; ¿quiso decir --grafico?";
        QTest::newRow("nothing near") << QStringList {"--xyzzyplugh"}
                                      << "opción desconocida «--xyzzyplugh» (--ayuda las explica)";
        QTest::newRow("a value for a switch")
            << QStringList {"--version=2"} << "--version no lleva valor";
        QTest::newRow("an unknown chart kind")
            << QStringList {"--tipo-grafico", "tarta"} << "--tipo-grafico «tarta» no vale";
        // Only the start of the message is compared, so the text that follows "(de 800x600" is not
        // checked.
        QTest::newRow("a chart too small to read")
            << QStringList {"--grafico", "c.png", "--tamano", "600x400"}
            << "--tamano «600x400» no vale: se admite ANCHOxALTO en píxeles, como 1200x800 (de "
               "800x600";
        QTest::newRow("convergence panels too many to read")
            << QStringList {"--grafico", "c.png", "--tipo-grafico", "convergencia", "--puertas",
                   "2-12"}
            << "--tipo-grafico convergencia dibuja hasta 4 números de puertas, y se pidieron 11";
        QTest::newRow("a seed after a blank")
            << QStringList {"--semilla", " 5"} << "--semilla « 5» no vale";
        QTest::newRow("a seed before a blank")
            << QStringList {"--semilla", "5 "} << "--semilla «5 » no vale";
        QTest::newRow("the English name of an option") << QStringList {
            "--seed", "5"} << "opción desconocida «--seed»; en español es --semilla";
        QTest::newRow("an English name in capitals") << QStringList {
            "--Doors", "5"} << "opción desconocida «--Doors»; en español es --puertas";
        QTest::newRow("a thousand the English way")
            << QStringList {"--partidas", "1,000"} << "--partidas «1,000» no vale";
        QTest::newRow("groups that are not of three")
            << QStringList {"--partidas", "10.00"} << "--partidas «10.00» no vale";
        QTest::newRow("groups of two kinds")
            << QStringList {"--partidas", "1.000 000"} << "--partidas «1.000 000» no vale";
        // With a single door count, too few for the host to open two doors, there is nothing left
        // to play and the run is refused; compare the note given at 1130 when other counts remain.
        QTest::newRow("a host with too few doors everywhere")
            << QStringList {"--puertas", "3", "--abre", "2"}
            << "--abre 2 no vale con 3 puertas: el presentador abre 2 puertas; con 3 puertas, "
               "--abre 1 como mucho";
        // /proc/version exists but cannot be written, which gives the message for a file that
        // refuses writing.
        QTest::newRow("a file nobody may write")
            << QStringList {"--csv", "/proc/version"}
            << "--csv «/proc/version» no se puede escribir: no admite que se escriba en él";
    }

    // Every bad input must end with status 2, a message prefixed by the program's name, nothing on
    // standard output, and no file at all left in the folder, hidden ones included.
    void badInputIsNamedAndLeavesNoFile()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        QTemporaryDir folder;
        // A file asked for besides, which must not be left either.
        QStringList asked;
        // A second output file is added before the bad arguments: a CSV when none is named,
        // otherwise a chart. Rows that already name both add nothing. The final emptiness check
        // then shows that refused input also leaves no partial or temporary file.
        if (!arguments.contains("--csv"))
            asked = QStringList {"--csv", "t.csv"};
        else if (!arguments.contains("--grafico"))
            asked = QStringList {"--grafico", "t.png"};
        const Run run = simulator(asked + arguments, folder.path());
        QCOMPARE(run.status, 2);
        QVERIFY2(
            run.err.startsWith(QStringLiteral("trivanel-sim: ") + message), qPrintable(run.err));
        QCOMPARE(run.out, QString());
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void interruptedRunWritesWhatWasPlayed_data()
    {
        // Each row gives the signal to send: SIGINT, SIGTERM or SIGHUP.
        QTest::addColumn<int>("signal");
        QTest::newRow("Ctrl+C") << SIGINT;
        QTest::newRow("a killed job") << SIGTERM;
        QTest::newRow("a closed terminal") << SIGHUP;
    }

    // The table, the CSV and the chart of what was played, each saying that the run was cut.
    void interruptedRunWritesWhatWasPlayed()
    {
        QFETCH(int, signal);
        QTemporaryDir folder;
        // 10^12 games on two threads, so the run can only end by the signal, with a chart and a
        // CSV asked for.
        Interruptible process(folder.path(),
            {"--partidas", "1000000000000", "--hilos", "2", "--grafico", "c.png", "--csv",
                "t.csv"});
        // The signal is sent only once the bar shows a games-per-second rate, so some games have
        // certainly been played.
        QVERIFY(process.waitForGames());
        ::kill(static_cast<pid_t>(process.processId()), signal);
        QVERIFY(process.waitForFinished(20000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        // The program catches the signal and exits normally with the shell's code of 128 plus the
        // signal's number, after saving its files.
        QCOMPARE(process.exitCode(), 128 + signal);
        const QStringList lines = QString::fromLocal8Bit(process.readAllStandardOutput())
                                      .split(u'\n', Qt::SkipEmptyParts);
        // Five lines: the seed, the column titles, the two strategy rows and the closing line
        // about the interruption.
        QCOMPARE(lines.size(), 5);
        // The third token of the keep row is its game count.
        const qint64 played = lines[2].split(u' ', Qt::SkipEmptyParts)[2].toLongLong();
        QVERIFY(played > 0 && played < 1000000000000);
        // The closing line groups the count the way groupedNumber does.
        QCOMPARE(lines[4], "Interrumpido tras " + groupedNumber(played) + " partidas.");
        QFile csv(folder.filePath(QStringLiteral("t.csv")));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QStringList rows = QString::fromUtf8(csv.readAll()).split(u'\n', Qt::SkipEmptyParts);
        // Said in a column of its own, so that every other column keeps its type.
        QCOMPARE(rows.size(), 3);
        QVERIFY(rows[0].endsWith(",interrumpida"));
        // The keep row's game count matches the printed table, and both rows end with "sí" in the
        // interruption column.
        QVERIFY(rows[1].startsWith("3,quedarse," + QString::number(played) + ","));
        QVERIFY(rows[1].endsWith(QStringLiteral(",sí")));
        QVERIFY(rows[2].endsWith(QStringLiteral(",sí")));
        // With no size asked, the chart is 1200 by 800.
        QCOMPARE(QImage(folder.filePath(QStringLiteral("c.png"))).size(), QSize(1200, 800));
    }

    // Whatever signals come and when, what was played reaches every file, whole, and nothing
    // else is left in the folder. When each signal is sent, by the sign waited for:
    //   back to back      games are being played; two at once
    //   during the chart  games are being played; one, then one more once the table is out
    //   after the games   a short run's table is out (its chart is being drawn); one
    void signalsLoseNothing_data()
    {
        // Each row gives the number of games to ask for, whether the second SIGINT waits for
        // "Interrumpido tras" on standard output, and whether the only signal waits for the seed
        // line instead.
        QTest::addColumn<QString>("games");
        QTest::addColumn<bool>("secondAfterTheTable");
        QTest::addColumn<bool>("firstAfterTheTable");
        // Both SIGINTs are sent right after the bar shows a rate.
        QTest::newRow("back to back") << "1000000000000" << false << false;
        QTest::newRow("during the chart") << "1000000000000" << true << false;
        // A run of 100000 games, signalled once after "Semilla: 4" has reached standard output.
        QTest::newRow("after the games") << "100000" << false << true;
    }

    void signalsLoseNothing()
    {
        QFETCH(QString, games);
        QFETCH(bool, secondAfterTheTable);
        QFETCH(bool, firstAfterTheTable);
        QTemporaryDir folder;
        // A large chart, so that drawing it takes a while.
        Interruptible process(folder.path(),
            {"--partidas", games, "--hilos", "2", "--grafico", "c.png", "--tamano", "6000x4000",
                "--csv", "t.csv", "--semilla", "4", "--registro", "r.csv", "--hoja", "h.ods"});
        // The pid is taken once and used for every signal sent below.
        const auto pid = static_cast<pid_t>(process.processId());
        if (firstAfterTheTable) {
            // This is the only signal in this case, so the games were not cut and the CSV says
            // "no".
            QVERIFY(process.waitForOutput("Semilla: 4\n"));
            ::kill(pid, SIGINT);
        } else {
            QVERIFY(process.waitForGames());
            ::kill(pid, SIGINT);
            // Without this wait the second SIGINT follows the first at once; with it, the second
            // arrives after the table is out, while the files are being written.
            if (secondAfterTheTable)
                QVERIFY(process.waitForOutput("Interrumpido tras"));
            ::kill(pid, SIGINT);
        }
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 128 + SIGINT);
        // The interruption column is "no" only when the signal came after the games; otherwise it
        // is "sí".
        const QString cut = firstAfterTheTable ? QStringLiteral("no") : QStringLiteral("sí");
        QFile csv(folder.filePath(QStringLiteral("t.csv")));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QStringList rows = QString::fromUtf8(csv.readAll()).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(rows.size(), 3);
        QVERIFY2(rows[2].endsWith(u',' + cut), qPrintable(rows[2]));
        // The chart has its full asked size even when a signal arrived while it was being drawn.
        QCOMPARE(QImage(folder.filePath(QStringLiteral("c.png"))).size(), QSize(6000, 4000));
        // The record of the first games played, each row whole.
        QFile record(folder.filePath(QStringLiteral("r.csv")));
        QVERIFY(record.open(QIODevice::ReadOnly));
        const QByteArray recorded = record.readAll();
        // A record that ends in a newline was not cut in the middle of a row.
        QVERIFY(recorded.endsWith('\n'));
        const QStringList recordRows = QString::fromUtf8(recorded).split(u'\n', Qt::SkipEmptyParts);
        // The header plus at least one row and at most 100 rows per strategy.
        QVERIFY(recordRows.size() > 1 && recordRows.size() <= 1 + 2 * 100);
        // Every row has 11 fields, so no row is half written.
        for (const QString& row : recordRows)
            QCOMPARE(row.count(u','), 10);
        // The spreadsheet whole, from its first entry to the zip's closing record.
        QFile sheet(folder.filePath(QStringLiteral("h.ods")));
        QVERIFY(sheet.open(QIODevice::ReadOnly));
        const QByteArray zip = sheet.readAll();
        // A zip must start with a local file header and end with the end-of-central-directory
        // record, whose minimal form, without a comment, is 22 bytes long.
        QVERIFY(zip.startsWith("PK\x03\x04") && zip.right(22).startsWith("PK\x05\x06"));
        // Exactly the four files asked for, sorted by name: no temporary file or leftover copy
        // remains.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList({"c.png", "h.ods", "r.csv", "t.csv"}));
        // output() gathers all of standard output, including what came after any wait.
        QVERIFY(process.output().contains("Semilla: 4\n"));
        // When the second signal comes while the files are being saved, the program says on the
        // terminal that it is already saving. seenToTheEnd reads what is left after the exit, and
        // a failure shows the last 300 bytes seen.
        if (secondAfterTheTable)
            QVERIFY2(process.seenToTheEnd().contains("ya se está guardando lo jugado"),
                process.seen().right(300).constData());
    }

    // Under nohup a hang-up is ignored: the run goes on until something else stops it.
    void ignoredHangupStaysIgnored()
    {
        // The last argument starts the child with SIGHUP ignored, as nohup does.
        QTemporaryDir folder;
        Interruptible process(
            folder.path(), {"--partidas", "1000000000000", "--hilos", "2"}, 80, true);
        QVERIFY(process.waitForGames());
        const auto pid = static_cast<pid_t>(process.processId());
        ::kill(pid, SIGHUP);
        // Still playing: the bar goes on being drawn, as a stopped run's is not.
        for (int refresh = 0; refresh < 5; ++refresh)
            QVERIFY(process.waitForProgress());
        ::kill(pid, SIGINT);
        // SIGINT, which is not ignored, still ends the run with 128 plus its number.
        QVERIFY(process.waitForFinished(20000));
        QCOMPARE(process.exitCode(), 128 + SIGINT);
    }

    // A file that exists is written into as cp and the shell's ">" write: it keeps its owner,
    // its mode and its other names; one the shell may not write is refused as the shell refuses.
    void existingFileIsWrittenIntoAsTheShellDoes()
    {
        // t.csv is made with a second hard-linked name u.csv and mode 0640; under root it is also
        // given to another user and group.
        QTemporaryDir folder;
        const QByteArray name = QFile::encodeName(folder.filePath(QStringLiteral("t.csv")));
        const QByteArray other = QFile::encodeName(folder.filePath(QStringLiteral("u.csv")));
        QFile old(QString::fromLocal8Bit(name));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(5000, 'x')); // longer than what comes, so it must be cut
        old.close();
        // With two names on one inode, writing a new file and renaming it over t.csv would leave
        // u.csv holding the old x's. So the checks below ask for the same inode, the same mode and
        // owner, two links, and the new contents seen through u.csv.
        QCOMPARE(::link(name.constData(), other.constData()), 0);
        QCOMPARE(::chmod(name.constData(), 0640), 0);
        // Only root may hand a file to another user; for anyone else the owner checks compare the
        // test's own ids.
        const bool root = ::geteuid() == 0;
        if (root) // another user's file, as root writes into it
            QCOMPARE(::chown(name.constData(), 4242, 4343), 0);
        struct stat before { };
        QCOMPARE(::stat(name.constData(), &before), 0);
        // 100 games written into the existing t.csv in the folder.
        const Run run = simulator({"--partidas", "100", "--csv", "t.csv"}, folder.path());
        QCOMPARE(run.status, 0);
        struct stat after { };
        QCOMPARE(::stat(name.constData(), &after), 0);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(after.st_gid, before.st_gid);
        // Both names still point at the one inode.
        QCOMPARE(after.st_nlink, nlink_t {2});
        QFile linked(QString::fromLocal8Bit(other));
        QVERIFY(linked.open(QIODevice::ReadOnly));
        const QByteArray contents = linked.readAll();
        QVERIFY(contents.startsWith("puertas,"));
        // The CSV is shorter than the 5000 x's, so any x left would mean the file was not
        // truncated.
        QVERIFY(!contents.contains('x'));

        // Read-only: the shell's verdict on a twin of it is ours too.
        const QString locked = folder.filePath(QStringLiteral("r.csv"));
        const QString twin = folder.filePath(QStringLiteral("s.csv"));
        for (const QString& path : {locked, twin}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("old\n");
            file.close();
            QVERIFY(file.setPermissions(
                QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        }
        const int shell = QProcess::execute(
            QStringLiteral("sh"), {"-c", QStringLiteral("echo new > '%1'").arg(twin)});
        // The simulator succeeds exactly when the shell did.
        const Run refused = simulator({"--partidas", "100", "--csv", "r.csv"}, folder.path());
        QCOMPARE(refused.status == 0, shell == 0);
        // When refused, the message names the permission problem and the file keeps its old
        // contents.
        if (shell != 0) {
            QVERIFY2(refused.err.contains("«r.csv» no se puede escribir: no hay permiso"),
                qPrintable(refused.err));
            QFile file(locked);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), "old\n");
        }
    }

    // The longest names a folder takes are taken: no temporary name is built beside them.
    void longestNamesAreAccepted_data()
    {
        // Each row gives the total name length in bytes, the .csv suffix included; the names are
        // all ASCII, so bytes and characters agree.
        QTest::addColumn<int>("length");
        QTest::newRow("248 bytes") << 248;
        QTest::newRow("255 bytes") << 255;
    }

    void longestNamesAreAccepted()
    {
        QFETCH(int, length);
        QTemporaryDir folder;
        // 255 gives 251 a's plus ".csv".
        const QString name = QString(length - 4, u'a') + QStringLiteral(".csv");
        const Run run = simulator({"--partidas", "100", "--csv", name}, folder.path());
        QCOMPARE(run.status, 0);
        // The file is written under exactly that name, with nothing else left beside it.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList {name});
    }

    // Each column of each CSV holds one type, as R's read.csv and pandas' read_csv guess it:
    // all whole numbers, all decimals, or all text; no comment or note breaks a column.
    void csvColumnsAreTyped_data()
    {
        // Each row gives arguments for one kind of run: a range of door counts, the uninformed
        // host, a host who opens one, and an interrupted run.
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("the game's host") << QStringList {"--puertas", "2-6"};
        QTest::newRow("the uninformed host") << QStringList {"--presentador", "no-sabe"};
        QTest::newRow("a host who opens one") << QStringList {"--puertas", "4,9", "--abre", "1"};
        QTest::newRow("interrupted") << QStringList {"--partidas", "1000000000000"};
    }

    void csvColumnsAreTyped()
    {
        QFETCH(QStringList, arguments);
        QTemporaryDir folder;
        const QStringList asked = arguments + QStringList {"--csv", "t.csv", "--hilos", "2"};
        // The run of 10^12 games is started on a terminal and stopped with SIGINT once games are
        // shown; its exit is not checked here, only its CSV.
        if (arguments.contains("1000000000000")) {
            Interruptible process(folder.path(), asked);
            QVERIFY(process.waitForGames());
            ::kill(static_cast<pid_t>(process.processId()), SIGINT);
            QVERIFY(process.waitForFinished(20000));
        } else {
            QCOMPARE(simulator(asked, folder.path()).status, 0);
        }
        QFile csv(folder.filePath(QStringLiteral("t.csv")));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(csv.readAll()).split(u'\n', Qt::SkipEmptyParts);
        // At least a header and two data rows.
        QVERIFY(lines.size() >= 3);
        const auto header = lines.front().split(u',');
        // A field is whole if optionally signed digits, decimal if digits with a point and digits
        // after it, and text otherwise, empty fields included. For example, -0.1565 is decimal and
        // sabe is text.
        static const QRegularExpression whole(QStringLiteral("^-?[0-9]+$"));
        static const QRegularExpression decimal(QStringLiteral("^-?[0-9]+\\.[0-9]+$"));
        for (qsizetype c = 0; c < header.size(); ++c) {
            QSet<int> kinds;
            for (const QString& line : lines.mid(1)) {
                const QStringList fields = line.split(u',');
                // Every row has as many fields as the header, so no value contains a comma.
                QCOMPARE(fields.size(), header.size());
                // The kind of each field is collected for the column: 0 whole, 1 decimal, 2 text.
                kinds << (whole.match(fields[c]).hasMatch()   ? 0
                        : decimal.match(fields[c]).hasMatch() ? 1
                                                              : 2);
            }
            // A column passes only if all its rows are of one kind; on failure the message names
            // the column.
            QVERIFY2(kinds.size() == 1, qPrintable(header[c]));
        }
    }

    // The help fits an 80-column terminal and ends with examples.
    void helpFitsEightyColumns()
    {
        // The help text, printed with status 0.
        const Run run = simulator({"--ayuda"});
        QCOMPARE(run.status, 0);
        const QStringList lines = run.out.split(u'\n');
        // Lines must be strictly shorter than 80, so none fills the last column.
        for (const QString& line : lines)
            QVERIFY2(line.size() < 80, qPrintable(line));
        // The help ends with an examples section whose first example is a run of 1000 games.
        QVERIFY(run.out.contains(u"\nEjemplos:\n  trivanel-sim --partidas 1000\n"));
    }

    // A narrow terminal gets a line that fits, a wide one the speed and the time left too.
    void progressFitsTheTerminal_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<QString>("shown");
        // At 80 columns the bar must show the games-per-second rate followed by the time left; at
        // 40 and 12 only a percentage is required.
        QTest::newRow("80 columns") << 80 << "partidas/s  quedan ";
        QTest::newRow("40 columns") << 40 << "%";
        QTest::newRow("12 columns") << 12 << "%";
    }

    void progressFitsTheTerminal()
    {
        QFETCH(int, columns);
        QFETCH(QString, shown);
        QTemporaryDir folder;
        // One thread, 10^12 games, and a terminal of the row's width.
        Interruptible process(
            folder.path(), {"--partidas", "1000000000000", "--hilos", "1"}, columns);
        QVERIFY(process.waitForProgress());
        // Two whole refreshes are awaited, so a complete one precedes whatever the kill
        // interrupts.
        QVERIFY(process.waitForProgress()); // a second refresh, whole
        ::kill(static_cast<pid_t>(process.processId()), SIGINT);
        QVERIFY(process.waitForFinished(20000));
        // The output is split on carriage returns, and the second-to-last piece, with its erase
        // sequences removed, is taken as the last complete refresh.
        const QStringList refreshes = QString::fromUtf8(process.seen()).split(u'\r');
        const QString last
            = QString(refreshes[refreshes.size() - 2]).remove(QStringLiteral("\033[K"));
        QVERIFY2(last.contains(shown), qPrintable(last));
        // The refresh must be narrower than the terminal, and from 40 columns on it starts with
        // the bar's opening bracket.
        QVERIFY2(last.size() < columns, qPrintable(last));
        if (columns >= 40)
            QVERIFY2(last.startsWith(u'['), qPrintable(last));
    }

    // A FIFO or /dev/stdout is written into, never replaced by a file of the same name.
    void nonRegularTargetsAreWrittenDirectly()
    {
        QTemporaryDir folder;
        // A FIFO named tubo, readable and writable by the owner.
        const QByteArray fifo = QFile::encodeName(folder.filePath(QStringLiteral("tubo")));
        QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
        // A reader that is there already, so that neither side waits for the other.
        const int reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK);
        QVERIFY(reader >= 0);
        // The CSV for 100 games stays in the FIFO's buffer after the simulator ends, and one read
        // of up to 4096 bytes collects it.
        const Run written = simulator({"--partidas", "100", "--csv", "tubo"}, folder.path());
        std::array<char, 4096> got {};
        const ssize_t size = ::read(reader, got.data(), got.size());
        ::close(reader);
        QCOMPARE(written.status, 0);
        QVERIFY(size > 0 && QByteArray(got.data(), size).startsWith("puertas,estrategia,"));
        struct stat after { };
        QCOMPARE(::stat(fifo.constData(), &after), 0);
        // The name must still be a FIFO, not a regular file put in its place.
        QVERIFY(S_ISFIFO(after.st_mode));

        // With /dev/stdout the CSV follows the table on the same standard output, which is why a
        // newline comes before its header.
        const Run run = simulator({"--partidas", "100", "--csv", "/dev/stdout"});
        QCOMPARE(run.status, 0);
        QVERIFY2(run.out.contains("\npuertas,estrategia,"), qPrintable(run.out + run.err));
    }

    void fullDiskIsSaid_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // Each row gives a different kind of output to standard output, plus one row where the CSV
        // itself goes to /dev/full.
        QTest::newRow("help") << QStringList {"--ayuda"};
        QTest::newRow("version") << QStringList {"--version"};
        QTest::newRow("table") << QStringList {"--partidas", "10"};
        QTest::newRow("CSV on standard output") << QStringList {"--partidas", "10", "--csv", "-"};
        QTest::newRow("a CSV file") << QStringList {"--partidas", "10", "--csv", "/dev/full"};
    }

    void fullDiskIsSaid()
    {
        QFETCH(QStringList, arguments);
        QProcess process;
        // Every write to /dev/full fails with "no space left on device", so each row must report
        // that the write failed, say why, and exit with 2.
        process.setStandardOutputFile(QStringLiteral("/dev/full"));
        process.start(QStringLiteral(TRIVANEL_SIM), arguments);
        QVERIFY(process.waitForFinished(20000));
        QCOMPARE(process.exitCode(), 2);
        const QString err = QString::fromLocal8Bit(process.readAllStandardError());
        QVERIFY2(
            err.contains("no se pudo escribir") && err.contains("no queda espacio en el disco"),
            qPrintable(err));
    }

    // | head -1: the files asked for are written, then the program ends as a closed pipe ends it.
    void closedOutputStillWritesTheFiles()
    {
        QTemporaryDir folder;
        std::array<int, 2> ends {};
        // The read end is closed at once, so any write to the write end meets a closed pipe, as
        // with a reader like head that has exited.
        QCOMPARE(::pipe(ends.data()), 0);
        ::close(ends[0]);
        QProcess process;
        process.setWorkingDirectory(folder.path());
        const int writeEnd = ends[1];
        // The child's standard output becomes the write end of the pipe.
        process.setChildProcessModifier([writeEnd] { ::dup2(writeEnd, STDOUT_FILENO); });
        process.start(QStringLiteral(TRIVANEL_SIM),
            {"--partidas", "1000", "--csv", "t.csv", "--grafico", "c.png"});
        ::close(writeEnd);
        QVERIFY(process.waitForFinished(20000));
        // The program ends by the pipe signal, as a writer in a pipeline does, but only after both
        // files have been written.
        QCOMPARE(process.exitStatus(), QProcess::CrashExit);
        QCOMPARE(process.exitCode(), SIGPIPE);
        QVERIFY(QFile::exists(folder.filePath(QStringLiteral("t.csv"))));
        // The chart is whole, at its default size of 1200 by 800.
        QCOMPARE(QImage(folder.filePath(QStringLiteral("c.png"))).size(), QSize(1200, 800));
    }

    // Started with standard input, output or error closed: the files asked for take other
    // numbers, so they hold just their own contents, and what would have gone to the closed
    // one goes nowhere.
    void closedStandardDescriptorsKeepTheFiles_data()
    {
        // Each row lists the standard descriptors to close in the child before it runs, named
        // after the shell redirection that does the same.
        QTest::addColumn<QList<int>>("closed");
        QTest::newRow(">&-") << QList<int> {STDOUT_FILENO};
        QTest::newRow("2>&-") << QList<int> {STDERR_FILENO};
        QTest::newRow("<&-") << QList<int> {STDIN_FILENO};
        QTest::newRow("all three") << QList<int> {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO};
    }

    void closedStandardDescriptorsKeepTheFiles()
    {
        QFETCH(QList<int>, closed);
        QTemporaryDir folder;
        QProcess process;
        process.setWorkingDirectory(folder.path());
        // The descriptors are closed between fork and exec, so the first files the simulator opens
        // may get numbers 0, 1 or 2, which is the case being tested.
        process.setChildProcessModifier([closed] {
            for (const int fd : closed)
                ::close(fd);
        });
        process.start(QStringLiteral(TRIVANEL_SIM),
            {"--partidas", "10", "--semilla", "1", "--csv", "t.csv", "--grafico", "c.png"});
        QVERIFY(process.waitForFinished(20000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        // Closed descriptors must not make the run fail.
        QCOMPARE(process.exitCode(), 0);
        QFile csv(folder.filePath(QStringLiteral("t.csv")));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QByteArray table = csv.readAll();
        QVERIFY2(table.startsWith("puertas,estrategia,"), table.left(80).constData());
        QFile chart(folder.filePath(QStringLiteral("c.png")));
        QVERIFY(chart.open(QIODevice::ReadOnly));
        const QByteArray picture = chart.readAll();
        // The chart must start with the PNG signature, so nothing else was written into it first.
        QVERIFY(picture.startsWith("\x89PNG\r\n\x1a\n"));
        // The seed line, meant for standard output, must appear in neither file.
        for (const QByteArray& file : {table, picture})
            QVERIFY(!file.contains("Semilla"));
    }

    // Spanish spellings and any case, as people type them.
    void optionsAsPeopleTypeThem_data()
    {
        // Each row gives the arguments and a text that standard output must contain.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("out");
        QTest::newRow("accents") << QStringList {"--tamaño", "800x600", "--gráfico", "c.png",
            "--elección", "2"} << "      3  quedarse";
        // Option values are matched case-insensitively, the size's x included.
        QTest::newRow("values in capitals") << QStringList {"--estrategia", "Cambiar", "--eleccion",
            "AZAR", "--tamano", "800X600", "--grafico", "c.png", "--tipo-grafico", "Puertas"}
                                            << "      3  cambiar";
        QTest::newRow("help in Spanish") << QStringList {"--ayuda"} << "Uso: trivanel-sim";
        QTest::newRow("help, accented") << QStringList {"-h"} << "Uso: trivanel-sim";
        QTest::newRow("version") << QStringList {"--version"} << "trivanel-sim 1.0\n";
        // A thousand written with a point or with a space is read as 1000 and printed ungrouped.
        QTest::newRow("a thousand as Spain writes it")
            << QStringList {"--partidas", "1.000"} << "      3  quedarse        1000";
        QTest::newRow("a thousand with a space")
            << QStringList {"--partidas", "1 000"} << "      3  quedarse        1000";
    }

    void optionsAsPeopleTypeThem()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, out);
        QTemporaryDir folder;
        QStringList given = arguments;
        // Rows that set no game count get 100 games; every row runs with seed 1.
        if (!given.contains("--partidas"))
            given << "--partidas"
                  << "100";
        const Run run = simulator(given + QStringList {"--semilla", "1"}, folder.path());
        QCOMPARE(run.status, 0);
        QVERIFY2(run.out.contains(out), qPrintable(run.out));
        // None of these spellings may draw a note on standard error.
        QCOMPARE(run.err, QString());
    }

    // What changes nothing is said, and the run goes on.
    void optionsThatChangeNothingAreSaid_data()
    {
        // Each row gives the arguments, the note that standard error must start with, and the
        // number of lines expected after the seed line and the column titles.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("note");
        QTest::addColumn<int>("rows");
        // 3,4,3,2-4 comes down to 2, 3 and 4, so three counts times two strategies give six rows,
        // and the note names the repeated 3 and 4.
        QTest::newRow("a door count twice")
            << QStringList {"--puertas", "3,4,3,2-4"}
            << "--puertas nombra más de una vez 3,4; se juega una vez cada una" << 6;
        QTest::newRow("a size without a chart")
            << QStringList {"--tamano", "800x600"} << "--tamano no cambia nada sin --grafico" << 2;
        QTest::newRow("a chart kind without a chart")
            << QStringList {"--tipo-grafico", "puertas"}
            << "--tipo-grafico no cambia nada sin --grafico" << 2;
        QTest::newRow("a regional CSV without a CSV")
            << QStringList {"--csv-regional"} << "--csv-regional no cambia nada sin --csv" << 2;
        QTest::newRow("a regional CSV where the decimal is the point")
            << QStringList {"--csv-regional", "--csv", "/dev/null"}
            << "--csv-regional no cambia nada: aquí el decimal es el punto, y el CSV sale como "
               "siempre; --hoja ARCHIVO.ods da una hoja de cálculo con los números como números"
            << 2;
        // Counts too few for the host are left out while others remain (a line more: the
        // sentence on the host).
        QTest::newRow("a range from 2 for the uninformed host")
            << QStringList {"--puertas", "2-50", "--presentador", "no-sabe"}
            << "--presentador no-sabe necesita 3 puertas o más; se empieza en 3" << 2 * 48 + 1;
        // --abre 4 drops 2, 3 and 5, so only 10 is played: two rows plus one line about the host.
        QTest::newRow("counts too few for K")
            << QStringList {"--puertas", "2,3,10,5", "--abre", "4"}
            << "--abre 4 necesita 6 puertas o más; se empieza en 10" << 2 + 1;
        // The longest list a command line holds still names at most the 998 door counts.
        QTest::newRow("every count, 20000 times")
            << QStringList {"--puertas", QStringList(20000, "2-999").join(u',')}
            << "--puertas nombra más de una vez 2,3,4,5,6,7,8,9,10,11…; se juega una vez cada una"
            << 2 * 998;
    }

    void optionsThatChangeNothingAreSaid()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, note);
        QFETCH(int, rows);
        // 10 games, run in the default temporary folder.
        const Run run = simulator(arguments + QStringList {"--partidas", "10"});
        QCOMPARE(run.status, 0);
        QVERIFY2(run.err.startsWith("trivanel-sim: " + note + "\n"), qPrintable(run.err));
        // Standard output has the seed line and the column titles, and then the row's count of
        // lines.
        QCOMPARE(run.out.count(u'\n'), 2 + rows);
    }

    // With --csv - standard output is the CSV alone; the seed and the table go to standard error.
    void csvOnStandardOutputIsCsvAlone()
    {
        // --csv - sends the CSV to standard output, 1000 games with seed 3.
        const Run run = simulator({"--partidas", "1000", "--semilla", "3", "--csv", "-"});
        QCOMPARE(run.status, 0);
        QVERIFY(run.out.startsWith("puertas,estrategia,partidas,"));
        // The header and one row per strategy, three lines in all.
        QCOMPARE(run.out.count(u'\n'), 3);
        // Standard error starts with the seed line and then the table's titles.
        QVERIFY(run.err.startsWith("Semilla: 3\nPuertas  Estrategia"));
    }

    // Many door counts draw the rate against the doors, a few the convergence; either on asking.
    void chartKindFollowsTheDoorCounts_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("title");
        // The two chart titles expected in the SVG.
        const QString convergence = "Tasa de aciertos según avanzan las partidas";
        const QString doors = "Tasa de aciertos según el número de puertas";
        // Four door counts still get convergence panels, five switch to the rate against the
        // doors, and asking for a kind overrides the count.
        QTest::newRow("4 counts") << QStringList {"--puertas", "3,10,100,999"} << convergence;
        QTest::newRow("5 counts") << QStringList {"--puertas", "2-6"} << doors;
        QTest::newRow("2-999") << QStringList {"--puertas", "2-999"} << doors;
        QTest::newRow("one count, asked by doors")
            << QStringList {"--tipo-grafico", "puertas"} << doors;
        // More than four counts as convergence panels are refused (too thin to read).
        QTest::newRow("4 counts, asked as convergence")
            << QStringList {"--puertas", "2-5", "--tipo-grafico", "convergencia"} << convergence;
    }

    void chartKindFollowsTheDoorCounts()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, title);
        QTemporaryDir folder;
        // An SVG is written, so the chart's title element can be read back as text.
        const Run run = simulator(
            arguments + QStringList {"--partidas", "50", "--grafico", "c.svg"}, folder.path());
        QCOMPARE(run.status, 0);
        QFile svg(folder.filePath(QStringLiteral("c.svg")));
        QVERIFY(svg.open(QIODevice::ReadOnly));
        // The chart's title element must hold the title expected for that row.
        QVERIFY(QString::fromUtf8(svg.readAll()).contains("<title>" + title + "</title>"));
    }
};

// Runs every test slot under a core application, without a window system.
QTEST_GUILESS_MAIN(TestSimulator)
#include "test_sim.moc"
