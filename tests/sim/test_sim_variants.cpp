// The simulator with a variant host: the engine on the variants' own rules, and the program's
// options, table, CSV and charts for them.
#include "sim/Report.h"
#include "sim/Simulation.h"

#include "SameTallies.h"
#include "SimulatorRun.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using Simulation::Host;
using Simulation::Strategy;

namespace {

// Keep comes first and switch second, so a run over `both` yields the keep tally at index 0 and
// the switch tally at index 1; uninformedHostSpoilsTheSameDealsForBoth relies on that order.
const std::vector<Strategy> both {Strategy::keep, Strategy::switchDoor};
// Fields go in the order {knows, opens}, as in the tests below; this is the host who does not know
// where the car is.
const Host uninformed {false, 0};

// Builds the Request aggregate in its field order: doors, games, strategies, 0, seed, threads,
// host. The fixed default seed and two threads make every run repeatable, so tallies can be
// compared exactly.
Simulation::Request request(std::int32_t doors, std::int64_t games, const Host& host,
    std::vector<Strategy> strategies = both, std::uint64_t seed = 2026, int threads = 2)
{
    return {doors, games, std::move(strategies), 0, seed, threads, host};
}

// Takes line `index` of the output and splits it on runs of spaces, so the table's column padding
// disappears. value() gives an empty string past the last line, which yields an empty list instead
// of failing. Multi-word headers become several fields, for example "IC 95 %" becomes three.
QStringList lineOf(const QString& text, qsizetype index)
{
    return text.split(u'\n').value(index).split(u' ', Qt::SkipEmptyParts);
}

} // namespace

class TestSimulatorVariants : public QObject {
    Q_OBJECT

private slots:
    // Worked row, opens 1 of 10: keeping wins 1/10. Switching follows the chart legend
    // (N-1)/(N(N-2)), which is 9/(10·8) = 0.1125. For the uninformed host, the spoiled share is
    // (N-2)/N: 1/3 for 3 doors and 98/100 for 100 doors.
    void expectedRatesFollowTheHost_data()
    {
        QTest::addColumn<int>("doors");
        QTest::addColumn<bool>("knows");
        QTest::addColumn<int>("opens");
        QTest::addColumn<double>("keep");
        QTest::addColumn<double>("change");
        QTest::addColumn<double>("spoiled");
        QTest::newRow("the game's host, 3 doors") << 3 << true << 0 << 1.0 / 3 << 2.0 / 3 << 0.0;
        QTest::newRow("uninformed, 3 doors") << 3 << false << 0 << 0.5 << 0.5 << 1.0 / 3;
        QTest::newRow("uninformed, 100 doors") << 100 << false << 0 << 0.5 << 0.5 << 0.98;
        QTest::newRow("opens 1 of 10") << 10 << true << 1 << 0.1 << 0.1125 << 0.0;
        QTest::newRow("opens 8 of 10") << 10 << true << 8 << 0.1 << 0.9 << 0.0;
    }

    void expectedRatesFollowTheHost()
    {
        QFETCH(int, doors);
        QFETCH(bool, knows);
        QFETCH(int, opens);
        QFETCH(double, keep);
        QFETCH(double, change);
        QFETCH(double, spoiled);
        const Host host {knows, opens};
        QCOMPARE(Simulation::expectedRate(Strategy::keep, doors, host), keep);
        QCOMPARE(Simulation::expectedRate(Strategy::switchDoor, doors, host), change);
        // Random is checked as the mean of the other two; with the game's host and 3 doors that is
        // (1/3 + 2/3)/2 = 0.5.
        QCOMPARE(Simulation::expectedRate(Strategy::random, doors, host), (keep + change) / 2);
        // QCOMPARE on doubles is a relative fuzzy comparison, which cannot absorb rounding residue
        // around zero; shifting both sides by 1 lets the 0.0 rows compare.
        QCOMPARE(Simulation::expectedSpoiled(doors, host) + 1, spoiled + 1);
    }

    // Shares are dealt from their own seeds with a variant host too: the same seed gives the
    // same tallies on any number of threads, across share boundaries.
    void variantRunsReplayWithAnyNumberOfThreads_data()
    {
        QTest::addColumn<bool>("knows");
        QTest::addColumn<int>("opens");
        QTest::newRow("uninformed") << false << 0;
        QTest::newRow("opens 2") << true << 2;
    }

    void variantRunsReplayWithAnyNumberOfThreads()
    {
        QFETCH(bool, knows);
        QFETCH(int, opens);
        const Host host {knows, opens};
        // Two full shares plus a partial third, so the run crosses two share boundaries and ends
        // on an uneven share.
        const std::int64_t games = 2 * Simulation::shareSize + 4321;
        // The single-thread run with seed 99 is the reference that the other thread counts must
        // reproduce exactly.
        const auto one = Simulation::run(request(6, games, host, both, 99, 1));
        for (int threads : {2, 3})
            QVERIFY(sameTallies(one, Simulation::run(request(6, games, host, both, 99, threads))));
        // A different seed must change the tallies; otherwise the equality above would prove
        // nothing.
        QVERIFY(!sameTallies(one, Simulation::run(request(6, games, host, both, 100, 2))));
        // The default Host must also give different tallies, so the host takes part in what is
        // dealt and not only in how it is reported.
        QVERIFY(!sameTallies(one, Simulation::run(request(6, games, {}, both, 99, 2))));
    }

    // Keep and switch see the same deals: the spoiled games are the same ones, and of the
    // others exactly one strategy wins each. The course counts only the games that count.
    void uninformedHostSpoilsTheSameDealsForBoth_data()
    {
        QTest::addColumn<int>("doors");
        QTest::newRow("3 doors") << 3;
        QTest::newRow("10 doors") << 10;
        QTest::newRow("100 doors") << 100;
    }

    void uninformedHostSpoilsTheSameDealsForBoth()
    {
        QFETCH(int, doors);
        // One full share plus 999 games, so the course and the totals span a share boundary.
        const std::int64_t games = Simulation::shareSize + 999;
        const auto tallies = Simulation::run(request(doors, games, uninformed));
        const auto& keep = tallies[0];
        const auto& change = tallies[1];
        // Both strategies see the same deals, so they spoil the same games and play the same
        // count.
        QCOMPARE(keep.spoiled, change.spoiled);
        QCOMPARE(keep.played, change.played);
        QCOMPARE(keep.played + keep.spoiled, games);
        // Of the games that count, exactly one strategy wins each: keep wins when the named door
        // hides the car, switch wins otherwise.
        QCOMPARE(keep.won + change.won, keep.played);
        QCOMPARE(keep.course.size(), change.course.size());
        std::int64_t before = 0;
        // Each course point is cumulative: games never decrease, both strategies record the same
        // game counts, and their wins sum to those counts. The last point must equal the totals.
        for (std::size_t i = 0; i < keep.course.size(); ++i) {
            QCOMPARE(keep.course[i].games, change.course[i].games);
            QCOMPARE(keep.course[i].won + change.course[i].won, keep.course[i].games);
            QVERIFY(keep.course[i].games >= before);
            before = keep.course[i].games;
        }
        QCOMPARE(keep.course.back().games, keep.played);
        QCOMPARE(keep.course.back().won, keep.won);

        // The spoiled share within five standard deviations of (N-2)/N.
        const double p = Simulation::expectedSpoiled(doors, uninformed);
        const auto n = static_cast<double>(games);
        // Binomial bound: for 3 doors p = 1/3, so the allowed gap is 5·√(n·2/9), about 2.36·√n
        // spoiled games.
        QVERIFY2(
            std::abs(static_cast<double>(keep.spoiled) - n * p) < 5 * std::sqrt(n * p * (1 - p)),
            qPrintable(QString::number(keep.spoiled)));
    }

    // Every strategy's observed rate lies near the variant's own expectation.
    void observedRatesMatchTheVariant_data()
    {
        QTest::addColumn<int>("doors");
        QTest::addColumn<bool>("knows");
        QTest::addColumn<int>("opens");
        QTest::newRow("uninformed, 3 doors") << 3 << false << 0;
        QTest::newRow("uninformed, 10 doors") << 10 << false << 0;
        QTest::newRow("uninformed, 100 doors") << 100 << false << 0;
        QTest::newRow("opens 1 of 3") << 3 << true << 1;
        QTest::newRow("opens 1 of 10") << 10 << true << 1;
        QTest::newRow("opens 8 of 10") << 10 << true << 8;
        QTest::newRow("opens 1 of 100") << 100 << true << 1;
        QTest::newRow("opens 98 of 100") << 100 << true << 98;
    }

    void observedRatesMatchTheVariant()
    {
        QFETCH(int, doors);
        QFETCH(bool, knows);
        QFETCH(int, opens);
        const Host host {knows, opens};
        for (Strategy strategy : {Strategy::keep, Strategy::switchDoor, Strategy::random}) {
            // Each strategy runs alone over 300000 games, so front() is its only tally.
            const auto tally = Simulation::run(request(doors, 300000, host, {strategy})).front();
            const ReportRow row = reportRow(doors, tally);
            // reportRow must take its expectation from the same expectedRate as the engine, so the
            // deviation is measured against the variant's own rate.
            QCOMPARE(row.expected, Simulation::expectedRate(strategy, doors, host));
            // Four standard deviations, checked across eight rows and three strategies each.
            QVERIFY2(std::abs(row.deviations) < 4,
                qPrintable(strategyName(strategy) + QString::number(row.deviations)));
        }
    }

    // Each row pairs arguments with the start of the message the program must print; the rows
    // cover K above N-2, 2 doors, K with the uninformed host, and K or host values that are not
    // accepted at all.
    void badVariantIsNamed_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("opens more than N-2")
            << QStringList {"--puertas", "3", "--abre", "2"}
            << "--abre 2 no vale con 3 puertas: el presentador "
               "abre 2 puertas; con 3 puertas, --abre 1 como mucho";
        QTest::newRow("every door count too few for K")
            << QStringList {"--puertas", "3,4", "--abre", "4"} << "--abre 4 no vale con 4 puertas";
        QTest::newRow("2 doors leave nothing to open") << QStringList {"--puertas", "2", "--abre",
            "1"} << "--abre 1 no vale con 2 puertas: no queda ninguna puerta que abrir";
        QTest::newRow("2 doors for the uninformed host") << QStringList {"--puertas", "2",
            "--presentador", "no-sabe"} << "--presentador no-sabe no vale con 2 puertas";
        QTest::newRow("K for the host who does not know") << QStringList {"--presentador",
            "no-sabe", "--abre", "1"} << "--abre solo vale con el presentador que sabe";
        QTest::newRow("no doors opened") << QStringList {"--abre", "0"} << "--abre «0» no vale";
        QTest::newRow("negative K") << QStringList {"--abre", "-1"} << "--abre «-1» no vale";
        QTest::newRow("text for K") << QStringList {"--abre", "dos"} << "--abre «dos» no vale";
        QTest::newRow("past any door count")
            << QStringList {"--puertas", "999", "--abre", "998"} << "--abre «998» no vale";
        QTest::newRow("an unknown host")
            << QStringList {"--presentador", "quizas"} << "--presentador «quizas» no vale";
    }

    void badVariantIsNamed()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        QTemporaryDir folder;
        // `--csv t.csv` is always given, so the test can also check that a refused variant writes
        // no file.
        const Run run = simulator(QStringList {"--csv", "t.csv"} + arguments, folder.path());
        // Exit status 2 for refused options, with the message after the program prefix on standard
        // error and nothing on standard output.
        QCOMPARE(run.status, 2);
        QVERIFY2(
            run.err.startsWith(QStringLiteral("trivanel-sim: ") + message), qPrintable(run.err));
        QCOMPARE(run.out, QString());
        // Hidden files are included, so not even a partly written CSV or a temporary file may be
        // left in the folder.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // The table says who the host is and counts the spoiled games apart; the CSV has them too.
    void uninformedHostTableAndCsv()
    {
        QTemporaryDir folder;
        const Run run = simulator({"--puertas", "3,10", "--presentador", "no-sabe", "--partidas",
                                      "60000", "--semilla", "8", "--csv", "t.csv"},
            folder.path());
        QCOMPARE(run.status, 0);
        QVERIFY2(
            run.out.split(u'\n')[1].startsWith(u"Presentador que no sabe"), qPrintable(run.out));
        QCOMPARE(lineOf(run.out, 2),
            QStringList({"Puertas", "Estrategia", "Partidas", "Estropeadas", "Aciertos", "Tasa",
                "Esperada", "IC", "95", "%", "Desviaciones", "Tasa", "en", "el", "juego"}));
        QFile csv(folder.filePath(QStringLiteral("t.csv")));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(csv.readAll()).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.front(),
            "puertas,estrategia,partidas,estropeadas,aciertos,tasa,esperada,ic95_inferior,"
            "ic95_superior,desviaciones,semilla,presentador,abiertas,interrumpida");
        // One header line plus two door counts times two strategies.
        QCOMPARE(lines.size(), 1 + 2 * 2);
        for (qsizetype i = 1; i < lines.size(); i += 2) {
            const QStringList keep = lines[i].split(u',');
            const QStringList change = lines[i + 1].split(u',');
            const QStringList shown = lineOf(run.out, 2 + i);
            // Played plus spoiled covers every game asked for.
            QCOMPARE(keep[2].toLongLong() + keep[3].toLongLong(), 60000);
            QCOMPARE(keep[4].toLongLong() + change[4].toLongLong(), keep[2].toLongLong());
            // For the uninformed host, both strategies are expected to win half of the games that
            // count, written with ten decimals.
            QCOMPARE(keep[6], "0.5000000000");
            // Count and share of the spoiled games, near (N-2)/N, beside (N-2)/N itself; then
            // the wins and the rates: "N (S %; esperadas E %) aciertos tasa % esperada % ...".
            QCOMPARE(shown.mid(0, 4), keep.mid(0, 4));
            const double doors = keep[0].toDouble();
            // shown[4] is "(S", the observed spoiled percentage; mid(1) drops the parenthesis. For
            // 10 doors it must lie within one point of 80 %.
            QVERIFY2(std::abs(shown[4].mid(1).toDouble() / 100 - (doors - 2) / doors) < 0.01,
                qPrintable(lines[i]));
            // shown[7] is E, the expected spoiled share: 33.33 for 3 doors and 80.00 for 10 doors.
            QCOMPARE(shown[7], QString::number((doors - 2) / doors * 100, 'f', 2));
            QCOMPARE(shown[9], keep[4]);
            // shown[12] is the expected rate as a percentage; shown[9] is the win count.
            QCOMPARE(shown[12], "50.00");
        }
    }

    // The "Done when" of the variants at a smaller scale: switching after one opened door of ten
    // is expected to win 11.25 %.
    void hostOpeningOneDoorOfTen()
    {
        const Run run = simulator(
            {"--puertas", "10", "--abre", "1", "--partidas", "200000", "--semilla", "3"});
        QCOMPARE(run.status, 0);
        QVERIFY2(run.out.split(u'\n')[1].startsWith(u"Presentador que sabe y abre solo 1 puerta:"),
            qPrintable(run.out));
        // With the knowing host nothing is spoiled, so no Estropeadas column appears and Aciertos
        // is the fourth column.
        const QStringList header = lineOf(run.out, 2);
        QCOMPARE(header.mid(0, 4), QStringList({"Puertas", "Estrategia", "Partidas", "Aciertos"}));
        const QStringList keep = lineOf(run.out, 3);
        const QStringList change = lineOf(run.out, 4);
        QCOMPARE(keep[1], "quedarse");
        // Column 6 is the expected rate: 1/10 for keeping, and 9/80 = 11.25 % for switching.
        QCOMPARE(keep[6], "10.00");
        QCOMPARE(change[1], "cambiar");
        QCOMPARE(change[6], "11.25");
        // The standard deviation of the switch rate over 200000 games is √(0.1125·0.8875/200000) ≈
        // 0.071 points, so 0.3 points is about four standard deviations.
        QVERIFY2(std::abs(change[4].toDouble() - 11.25) < 0.3, qPrintable(run.out));
    }

    // Every other option goes with the variants: a strategy, a fixed door, threads (which change
    // nothing), the CSV on standard output, and both kinds of chart.
    void variantsCombineWithEveryOption_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("uninformed, a coin, door 2, svg") << QStringList {"--presentador", "no-sabe",
            "--puertas", "3,7", "--estrategia", "azar", "--eleccion", "2", "--grafico", "c.svg"};
        QTest::newRow("uninformed, keep, CSV on standard output, png")
            << QStringList {"--presentador", "no-sabe", "--puertas", "4-6", "--estrategia",
                   "quedarse", "--csv", "-", "--grafico", "c.png"};
        QTest::newRow("opens 3, switch, png") << QStringList {"--abre", "3", "--puertas", "5,20",
            "--estrategia", "cambiar", "--grafico", "c.png", "--tamano", "800x600"};
        QTest::newRow("the host who knows, said so") << QStringList {"--presentador", "sabe",
            "--abre", "1", "--puertas", "3", "--csv", "-", "--grafico", "c.svg"};
    }

    void variantsCombineWithEveryOption()
    {
        QFETCH(QStringList, arguments);
        QTemporaryDir one;
        QTemporaryDir three;
        const QStringList common {"--partidas", "30000", "--semilla", "12"};
        // The same options are run on one thread and on three, each into its own folder, so the
        // charts cannot overwrite each other.
        const Run onOne = simulator(common + arguments + QStringList {"--hilos", "1"}, one.path());
        const Run onThree
            = simulator(common + arguments + QStringList {"--hilos", "3"}, three.path());
        QCOMPARE(onOne.status, 0);
        // Standard output and standard error must match byte for byte; threads change nothing in
        // the results.
        QCOMPARE(onOne.out, onThree.out);
        QCOMPARE(onOne.err, onThree.err);
        // The table goes to standard error when the CSV takes standard output.
        const QString& table = arguments.contains(u"-") ? onOne.err : onOne.out;
        QVERIFY2(table.split(u'\n')[1].startsWith(u"Presentador que"), qPrintable(table));
        // Exactly one chart, named by `--grafico`, written and not empty; only the single-thread
        // folder is inspected.
        const QStringList charts = QDir(one.path()).entryList({"c.*"}, QDir::Files);
        QCOMPARE(charts.size(), 1);
        QVERIFY(QFileInfo(one.filePath(charts.front())).size() > 0);
    }

    // Both kinds of chart name the variant and give its expected rates in their legend.
    void chartsFollowTheVariant_data()
    {
        // Each row gives the arguments and the texts the SVG must contain: the variant's name and
        // its expected-rate legend entries.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("uninformed, convergence")
            << QStringList {"--presentador", "no-sabe", "--puertas", "3"}
            << QStringList {
                   "presentador que no sabe", "quedarse, esperada 1/2", "cambiar, esperada 1/2"};
        QTest::newRow("uninformed, rate against doors")
            << QStringList {"--presentador", "no-sabe", "--puertas", "3-10"}
            << QStringList {"según el número de puertas", "cambiar, esperada 1/2"};
        QTest::newRow("opens 1, convergence")
            << QStringList {"--abre", "1", "--puertas", "10"}
            << QStringList {"el presentador abre 1 puerta", "quedarse, esperada 1/N",
                   "cambiar, esperada (N-1)/(N(N-2))"};
        QTest::newRow("opens 2, rate against doors, a coin")
            << QStringList {"--abre", "2", "--puertas", "4-20", "--estrategia", "azar"}
            << QStringList {
                   "el presentador abre 2 puertas", "azar, esperada (1/N + (N-1)/(N(N-3)))/2"};
    }

    void chartsFollowTheVariant()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, shown);
        QTemporaryDir folder;
        // 2000 games are enough for the chart to exist; only its text is checked.
        const Run run = simulator(
            arguments + QStringList {"--partidas", "2000", "--grafico", "c.svg"}, folder.path());
        QCOMPARE(run.status, 0);
        QFile chart(folder.filePath(QStringLiteral("c.svg")));
        QVERIFY(chart.open(QIODevice::ReadOnly));
        const QString svg = QString::fromUtf8(chart.readAll());
        for (const QString& text : shown)
            QVERIFY2(svg.contains(text.toHtmlEscaped()), qPrintable(text));
        // The formula (N-1)/N, which gives the game's host's switch rate of 2/3 for 3 doors, must
        // not appear as a legend text, closed by '<', in any variant chart.
        QVERIFY(!svg.contains(u"(N-1)/N<"));
    }

    // Naming the game's own host changes nothing: the same bytes as a run without it.
    void theGamesHostIsTheDefault()
    {
        // The CSV goes to standard output, so the table comes out on standard error.
        const QStringList run {
            "--puertas", "3,10", "--partidas", "50000", "--semilla", "9", "--csv", "-"};
        const Run plain = simulator(run);
        const Run named = simulator(run + QStringList {"--presentador", "sabe"});
        QCOMPARE(plain.status, 0);
        // Naming the knowing host explicitly must give the same bytes on both streams.
        QCOMPARE(named.out, plain.out);
        QCOMPARE(named.err, plain.err);
        // The default run shows no host line in the table and no spoiled column in the CSV.
        QVERIFY(!plain.err.contains(u"Presentador"));
        QVERIFY(!plain.out.contains(u"estropeadas"));
    }

    void helpNamesTheVariants()
    {
        const Run run = simulator({"--help"});
        QCOMPARE(run.status, 0);
        // Exact help lines, including the column spacing that aligns the option descriptions.
        QVERIFY(run.out.contains(u"\n  --presentador P      sabe (el del juego) o no-sabe"));
        QVERIFY(run.out.contains(u"\n  --abre K             el presentador que sabe abre solo K"));
    }
};

// Runs the tests with a non-GUI application object; the simulator itself is driven as a separate
// process by simulator().
QTEST_GUILESS_MAIN(TestSimulatorVariants)
#include "test_sim_variants.moc"
