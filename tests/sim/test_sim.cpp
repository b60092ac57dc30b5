// The simulator: its engine on the game's rules, and the program as a user runs it.
#include "game/DoorGame.h"
#include "sim/Report.h"
#include "sim/Simulation.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <csignal>
#include <pty.h>
#include <unistd.h>

using Simulation::Strategy;

namespace {

const std::vector<Strategy> both {Strategy::keep, Strategy::switchDoor};

struct Run {
    int status;
    QString out;
    QString err;
};

Run simulator(const QStringList& arguments, const QString& folder = QDir::tempPath())
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral(TRIVANEL_SIM), arguments);
    process.waitForFinished(60000);
    return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardOutput()),
        QString::fromLocal8Bit(process.readAllStandardError())};
}

bool sameTallies(const std::vector<Simulation::Tally>& a, const std::vector<Simulation::Tally>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t k = 0; k < a.size(); ++k) {
        if (a[k].played != b[k].played || a[k].won != b[k].won
            || a[k].course.size() != b[k].course.size())
            return false;
        for (std::size_t i = 0; i < a[k].course.size(); ++i) {
            if (a[k].course[i].games != b[k].course[i].games
                || a[k].course[i].won != b[k].course[i].won)
                return false;
        }
    }
    return true;
}

// A file under tests/sim/golden, compared byte for byte; what came instead is left beside the
// build for a look (and for copying over the golden file when a change of output is meant).
bool sameAsGolden(const QByteArray& actual, const QString& name)
{
    QFile golden(QStringLiteral(TRIVANEL_GOLDEN "/") + name);
    if (golden.open(QIODevice::ReadOnly) && golden.readAll() == actual)
        return true;
    QFile instead(QDir::current().filePath(name + QStringLiteral(".actual")));
    if (instead.open(QIODevice::WriteOnly))
        instead.write(actual);
    qWarning("%s differs; what came is in %s", qPrintable(golden.fileName()),
        qPrintable(instead.fileName()));
    return false;
}

QByteArray courseText(const std::vector<Simulation::Tally>& tallies)
{
    QByteArray text;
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
    Interruptible(const QString& folder, const QStringList& arguments)
    {
        int terminal = -1;
        if (openpty(&master_, &terminal, nullptr, nullptr, nullptr) != 0)
            return;
        setWorkingDirectory(folder);
        setChildProcessModifier([terminal] { ::dup2(terminal, STDERR_FILENO); });
        start(QStringLiteral(TRIVANEL_SIM), arguments);
        ::close(terminal);
    }

    ~Interruptible() override
    {
        if (state() != NotRunning) {
            kill();
            waitForFinished();
        }
        if (master_ >= 0)
            ::close(master_);
    }

    Interruptible(const Interruptible&) = delete;
    Interruptible& operator=(const Interruptible&) = delete;

    // Reads the terminal until the bar shows a count of games.
    bool waitForProgress()
    {
        QByteArray seen;
        std::array<char, 256> buffer {};
        while (!seen.contains('%')) {
            const ssize_t got = ::read(master_, buffer.data(), buffer.size());
            if (got <= 0)
                return false;
            seen.append(buffer.data(), got);
        }
        return true;
    }

private:
    int master_ = -1;
};

} // namespace

class TestSimulator : public QObject {
    Q_OBJECT

private slots:
    // Shares of the run are dealt from their own seeds: threads only share out the work.
    void sameSeedSameOutcomeWithAnyNumberOfThreads()
    {
        const std::int64_t games = 3 * Simulation::shareSize + 12345;
        const auto one = Simulation::run({5, games, both, 0, 99, 1});
        QCOMPARE(one.front().played, games);
        for (int threads : {2, 3, 8})
            QVERIFY2(sameTallies(one, Simulation::run({5, games, both, 0, 99, threads})),
                qPrintable(QString::number(threads)));
        QVERIFY(!sameTallies(one, Simulation::run({5, games, both, 0, 100, 2})));
    }

    // Today's numbers for fixed seeds, over runs of several shares: a faster or reorganised
    // engine must deal the very same games.
    void goldenOutputForFixedSeeds_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("name");
        QTest::newRow("2, 3, 10 and 999 doors, both")
            << QStringList {"--puertas", "2,3,10,999", "--partidas", "3000000"} << "ambas";
        QTest::newRow("7 doors, a coin, door 2") << QStringList {"--puertas", "7", "--partidas",
            "3000000", "--estrategia", "azar", "--eleccion", "2"}
                                                 << "azar";
    }

    void goldenOutputForFixedSeeds()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, name);
        QTemporaryDir folder;
        const Run run = simulator(
            arguments + QStringList {"--semilla", "2026", "--csv", "t.csv"}, folder.path());
        QCOMPARE(run.status, 0);
        QFile csv(folder.filePath(QStringLiteral("t.csv")));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        QVERIFY(sameAsGolden(csv.readAll(), name + QStringLiteral(".csv")));
        QVERIFY(sameAsGolden(run.out.toUtf8(), name + QStringLiteral(".txt")));
    }

    // The running rate recorded across share boundaries, point by point.
    void goldenCourseAcrossShares()
    {
        QVERIFY(sameAsGolden(courseText(Simulation::run({3, 3000000, both, 0, 2026, 2})),
            QStringLiteral("curso-3.txt")));
    }

    // Each share deals games of its own: the second share's wins are not the first's again.
    void sharesDealGamesOfTheirOwn()
    {
        for (int doors : {2, 3, 10}) {
            const auto one = Simulation::run({doors, Simulation::shareSize, both, 0, 5, 2});
            const auto two = Simulation::run({doors, 2 * Simulation::shareSize, both, 0, 5, 2});
            for (std::size_t k = 0; k < both.size(); ++k)
                QVERIFY2(two[k].won - one[k].won != one[k].won,
                    qPrintable(QStringLiteral("%1 doors").arg(doors)));
        }
    }

    // The course runs on over the shares: wins only grow, and the rate stays near its
    // expectation instead of starting again from the share's own games.
    void courseIsContinuousAcrossShares()
    {
        const std::int64_t games = 3 * Simulation::shareSize + 777;
        for (const auto& tally : Simulation::run({3, games, both, 0, 31, 3})) {
            const double p = Simulation::expectedRate(tally.strategy, 3);
            std::int64_t before = 0;
            for (const Simulation::Point& point : tally.course) {
                QVERIFY(point.won >= before);
                before = point.won;
                if (point.games > Simulation::shareSize)
                    QVERIFY2(
                        std::abs(
                            static_cast<double>(point.won) / static_cast<double>(point.games) - p)
                            < 0.01,
                        qPrintable(QString::number(point.games)));
            }
            QCOMPARE(tally.course.back().games, games);
            QCOMPARE(tally.course.back().won, tally.won);
        }
    }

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
        const auto tallies = Simulation::run({doors, 200000, both, chosen, 7, 2});
        QCOMPARE(tallies[0].won + tallies[1].won, 200000);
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
        for (Strategy strategy : {Strategy::keep, Strategy::switchDoor, Strategy::random}) {
            for (int doors : {2, 3, 20, 999}) {
                const auto tally = Simulation::run({doors, 500000, {strategy}, 0, 2026, 2}).front();
                const ReportRow row = reportRow(doors, tally);
                const QString where
                    = QStringLiteral("%1 doors, %2").arg(doors).arg(strategyName(strategy));
                QVERIFY2(row.low <= row.expected && row.expected <= row.high, qPrintable(where));
                QVERIFY2(std::abs(row.deviations) < 3, qPrintable(where));
                QCOMPARE(tally.course.back().games, 500000);
                QCOMPARE(tally.course.back().won, tally.won);
            }
        }
    }

    // What a spreadsheet reads is what the table shows.
    void csvParsesBackToThePrintedNumbers()
    {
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
            "desviaciones");
        QCOMPARE(lines.size(), 1 + 3 * 2);
        const QStringList table = run.out.split(u'\n', Qt::SkipEmptyParts).mid(2);
        QCOMPARE(table.size(), lines.size() - 1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QStringList f = lines[i].split(u',');
            const QStringList shown = table[i - 1].split(u' ', Qt::SkipEmptyParts);
            QCOMPARE(shown.mid(0, 4), f.mid(0, 4));
            // Percentages to two decimals, the observed one written as the game writes it.
            QCOMPARE(shown[4] + " %",
                QString::fromStdString(RateTextOf(f[3].toLongLong(), f[2].toLongLong(), ".")));
            for (const auto& [printed, fraction] : {std::pair {4, 4}, {6, 5}, {8, 6}, {11, 7}})
                QVERIFY2(std::abs(shown[printed].toDouble() - f[fraction].toDouble() * 100)
                        <= 0.005 + 1e-9,
                    qPrintable(lines[i]));
            QVERIFY(std::abs(shown[13].toDouble() - f[8].toDouble()) <= 0.005 + 1e-9);
        }
    }

    void chartIsWrittenAtTheAskedSize_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("png") << "convergencia.png";
        QTest::newRow("svg") << "convergencia.svg";
    }

    void chartIsWrittenAtTheAskedSize()
    {
        QFETCH(QString, name);
        QTemporaryDir folder;
        const Run run = simulator({"--puertas", "3,10", "--partidas", "20000", "--semilla", "4",
                                      "--grafico", name, "--tamano", "640x480"},
            folder.path());
        QCOMPARE(run.status, 0);
        QCOMPARE(run.err, QString());
        const QString path = folder.filePath(name);
        if (name.endsWith(u".png")) {
            const QImage chart(path);
            QCOMPARE(chart.size(), QSize(640, 480));
        } else {
            QSvgRenderer chart(path);
            QVERIFY(chart.isValid());
            QCOMPARE(chart.viewBox(), QRect(0, 0, 640, 480));
        }
    }

    void badInputIsNamedAndLeavesNoFile_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("fewer than 2 doors")
            << QStringList {"--puertas", "1"} << "--puertas «1» no vale";
        QTest::newRow("a range upside down")
            << QStringList {"--puertas", "9-3"} << "--puertas «9-3» no vale";
        QTest::newRow("no games") << QStringList {"--partidas", "0"} << "--partidas «0» no vale";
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
        QTest::newRow("an unwritable chart") << QStringList {"--grafico",
            "no/such/folder/c.png"} << "--grafico «no/such/folder/c.png» no se puede escribir";
        QTest::newRow("an unwritable table") << QStringList {"--csv", "no/such/folder/t.csv"}
                                             << "--csv «no/such/folder/t.csv» no se puede escribir";
    }

    void badInputIsNamedAndLeavesNoFile()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        QTemporaryDir folder;
        const Run run = simulator(QStringList {"--csv", "t.csv"} + arguments, folder.path());
        QCOMPARE(run.status, 2);
        QVERIFY2(
            run.err.startsWith(QStringLiteral("trivanel-sim: ") + message), qPrintable(run.err));
        QCOMPARE(run.out, QString());
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // Ctrl+C ends the run cleanly with a table of what was played.
    void interruptedRunShowsWhatWasPlayed()
    {
        QTemporaryDir folder;
        Interruptible process(
            folder.path(), {"--partidas", "1000000000000", "--hilos", "2", "--grafico", "c.png"});
        QVERIFY(process.waitForProgress());
        ::kill(static_cast<pid_t>(process.processId()), SIGINT);
        QVERIFY(process.waitForFinished(20000));
        QCOMPARE(process.exitCode(), 130);
        const QStringList lines = QString::fromLocal8Bit(process.readAllStandardOutput())
                                      .split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 4);
        const qint64 played = lines[2].split(u' ', Qt::SkipEmptyParts)[2].toLongLong();
        QVERIFY(played > 0 && played < 1000000000000);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestSimulator)
#include "test_sim.moc"
