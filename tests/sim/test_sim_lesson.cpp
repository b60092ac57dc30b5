// The simulator in a lesson: the per-game record, the switching share, the class's own tallies,
// exact odds for a class and the charts for them.
#include "sim/ClassOdds.h"
#include "sim/ExactOdds.h"
#include "sim/GameRecord.h"
#include "sim/Simulation.h"

#include "SimulatorRun.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <map>

using Simulation::Host;
using Simulation::Strategy;

namespace {

// The two fixed strategies, keep first; repeatedClassesFollowTheExactDistribution asks classOdds
// for both.
const std::vector<Strategy> both {Strategy::keep, Strategy::switchDoor};

// The rows of a CSV file as column name to field, whatever the order of its columns.
std::vector<std::map<QString, QString>> csvRows(const QString& path)
{
    // A file that cannot be opened gives no rows, so a later size check fails before any at()
    // looks up a key.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Blank lines are dropped, so a trailing newline adds no empty row. Fields are split on every
    // comma, with no handling of quotes.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    std::vector<std::map<QString, QString>> rows;
    // An empty file gives a header of one empty name and no rows.
    const QStringList header = lines.value(0).split(u',');
    for (const QString& line : lines.mid(1)) {
        const QStringList fields = line.split(u',');
        std::map<QString, QString> row;
        // A line shorter or longer than the header keeps only the columns both have, so an absent
        // field shows up later as an absent key for at().
        for (qsizetype c = 0; c < header.size() && c < fields.size(); ++c)
            row[header[c]] = fields[c];
        rows.push_back(std::move(row));
    }
    return rows;
}

bool near(double a, double b, double relative)
{
    // The tolerance is relative to the larger magnitude: near(1000, 1001, 1e-3) holds since 1 ≤
    // 1.001. Two zeros are always near, and zero against any non-zero value never is for a
    // relative below 1.
    return std::abs(a - b) <= relative * std::max(std::abs(a), std::abs(b));
}

} // namespace

class TestSimulatorLesson : public QObject {
    Q_OBJECT

private slots:
    // Each row sets the host's knowledge and opened-door count, the strategies and the chosen
    // door. A chosen door of 0 leaves the door to the draw, as the row names say, and percent is
    // the switching share the coin uses.
    void recordIsTheRunsOwnGames_data()
    {
        QTest::addColumn<int>("doors");
        QTest::addColumn<QList<int>>("strategies");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<bool>("knows");
        QTest::addColumn<int>("opens");
        QTest::addColumn<int>("percent");
        const QList<int> keepAndSwitch {int(Strategy::keep), int(Strategy::switchDoor)};
        const QList<int> coin {int(Strategy::random)};
        QTest::newRow("the game's host, door drawn") << 3 << keepAndSwitch << 0 << true << 0 << 50;
        QTest::newRow("the game's host, door 2, 999 doors")
            << 999 << keepAndSwitch << 2 << true << 0 << 50;
        QTest::newRow("a coin switching 30 %") << 10 << coin << 0 << true << 0 << 30;
        QTest::newRow("a host who does not know") << 3 << keepAndSwitch << 0 << false << 0 << 50;
        // Mixing keep with the coin, under a host who opens 2 doors, checks that each strategy
        // keeps its own entries in the record and that the opened lists have the asked length.
        QTest::newRow("a host who opens 2 of 10, a coin")
            << 10 << QList<int> {int(Strategy::keep), int(Strategy::random)} << 0 << true << 2
            << 70;
    }

    // The record's running wins are the run's own: its tallies over the recorded games, and its
    // course through a longer run, game for game.
    void recordIsTheRunsOwnGames()
    {
        QFETCH(int, doors);
        QFETCH(QList<int>, strategies);
        QFETCH(int, chosen);
        QFETCH(bool, knows);
        QFETCH(int, opens);
        QFETCH(int, percent);
        std::vector<Strategy> asked;
        for (int strategy : strategies)
            asked.push_back(static_cast<Strategy>(strategy));
        // Host is built as {knows, opens}. With opens 0 the row names call it the game's host.
        const Host host {knows, opens};
        // 5000 games are recorded, and the plain run below is of the same length, so the two can
        // be compared whole.
        const std::int64_t recorded = 5000;
        Simulation::Request request {
            doors, recorded, asked, chosen, 2026, 2, host, nullptr, percent};
        const auto games = recordGames(request, recorded);
        // There is one entry per game and strategy, so 5000 games with two strategies give 10000
        // entries.
        QCOMPARE(games.size(), static_cast<std::size_t>(recorded) * asked.size());

        // Wins per strategy after each count of games that count, and the spoiled ones.
        std::vector<std::map<std::int64_t, std::int64_t>> winsAfter(
            asked.size(), std::map<std::int64_t, std::int64_t> {{0, 0}});
        // counted and won skip spoiled games. winsAfter[k] maps each count of counted games to the
        // wins so far, starting from {0, 0}, so its keys run without gaps from 0 to counted[k].
        std::vector<std::int64_t> counted(asked.size(), 0);
        std::vector<std::int64_t> won(asked.size(), 0);
        // Spoiled games are counted once per game, from the first strategy's entry, because each
        // strategy's tally is then compared to this one number.
        std::int64_t spoiled = 0;
        for (std::size_t i = 0; i < games.size(); ++i) {
            const RecordedGame& game = games[i];
            // Entries interleave the strategies: entry i is game i / n + 1 for strategy i % n.
            // With two strategies, entries 6 and 7 are game 4 for asked[0] and asked[1].
            const std::size_t k = i % asked.size();
            QCOMPARE(game.number, static_cast<std::int64_t>(i / asked.size()) + 1);
            QCOMPARE(game.strategy, asked[k]);
            // The final door is the other door exactly when the player switched, and the other
            // door is never the chosen one.
            QCOMPARE(game.finalDoor, game.switched ? game.otherDoor : game.chosenDoor);
            QVERIFY(game.otherDoor != game.chosenDoor);
            // A positive chosen door must be the chosen door of every game. With 0 the door is
            // drawn, so nothing is checked.
            if (chosen > 0)
                QCOMPARE(game.chosenDoor, chosen);
            // Only the coin may go either way: keep never switches and switchDoor always does.
            if (asked[k] != Strategy::random)
                QCOMPARE(game.switched, asked[k] == Strategy::switchDoor);
            // With a host who opens doors, the record lists exactly that many opened doors.
            if (opens > 0) {
                QCOMPARE(game.opened.size(), static_cast<std::size_t>(opens));
                QVERIFY(std::is_sorted(game.opened.begin(), game.opened.end())); // as listed
            }
            // A spoiled game counts toward neither played nor won, so it adds no point to
            // winsAfter.
            if (game.spoiled) {
                spoiled += k == 0 ? 1 : 0;
                continue;
            }
            // A counted game is won exactly when the final door hides the car.
            QCOMPARE(game.won, game.finalDoor == game.carDoor);
            won[k] += game.won ? 1 : 0;
            // counted[k] is raised before it is used as the key, so after the third counted game
            // winsAfter[k][3] holds the wins among those three.
            winsAfter[k][++counted[k]] = won[k];
        }
        // A plain run of the same length must give the record's tallies, strategy by strategy.
        const auto ofThatLength = Simulation::run(request);
        for (std::size_t k = 0; k < asked.size(); ++k) {
            QCOMPARE(ofThatLength[k].won, won[k]);
            QCOMPARE(ofThatLength[k].played, counted[k]);
            // Every strategy must report the same spoiled count, the one taken from the first
            // strategy's entries.
            QCOMPARE(ofThatLength[k].spoiled, spoiled);
        }
        // A run three shares long has a course that reaches past the recorded games. Its points up
        // to counted[k] games must equal the record's wins after as many games.
        request.games = 3 * Simulation::shareSize;
        const auto longer = Simulation::run(request);
        for (std::size_t k = 0; k < asked.size(); ++k) {
            int compared = 0;
            for (const Simulation::Point& point : longer[k].course) {
                // The loop stops at the first point past the recorded games, so it compares the
                // whole recorded stretch only when the course lists its points in ascending games.
                if (point.games > counted[k])
                    break;
                // at() finds every count from 0 to counted[k], so a point inside that range always
                // has a value to compare.
                QCOMPARE(point.won, winsAfter[k].at(point.games));
                ++compared;
            }
            // More than 50 points must fall inside the recorded games, so the check cannot pass on
            // a handful of early points.
            QVERIFY(compared > 50);
        }
    }

    // The record as a file: one typed row per game and strategy, and its wins are the table's.
    void recordFileAgreesWithTheTable()
    {
        QTemporaryDir folder;
        // 300 games with seed 5 are all recorded to r.csv and tallied to t.csv. With no
        // --estrategia, the line count below requires two strategies per game.
        const Run run = simulator({"--partidas", "300", "--semilla", "5", "--registro", "r.csv",
                                      "--registro-partidas", "300", "--csv", "t.csv"},
            folder.path());
        QCOMPARE(run.status, 0);
        QFile file(folder.filePath(QStringLiteral("r.csv")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines
            = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.front(),
            "partida,puertas,estrategia,coche,elegida,otra,cambia,final,gana,semilla,presentador");
        // One header plus one line per game and strategy: 1 + 2 · 300 = 601 lines.
        QCOMPARE(lines.size(), 1 + 2 * 300);
        std::map<QString, qint64> wins;
        for (const QString& line : lines.mid(1)) {
            const QStringList fields = line.split(u',');
            QCOMPARE(fields.size(), 11);
            // Column 9 is the seed as given and column 10 is the host, here the one who knows.
            QCOMPARE(fields[9], "5");
            QCOMPARE(fields[10], "sabe");
            // Every column except the strategy name (2) and the last two must parse as a whole
            // number.
            for (int c : {0, 1, 3, 4, 5, 6, 7, 8}) {
                bool whole = false;
                fields[c].toLongLong(&whole);
                QVERIFY2(whole, qPrintable(line));
            }
            // Column 8 is the line's win as 0 or 1, so summing it per strategy name gives each
            // strategy's wins.
            wins[fields[2]] += fields[8].toLongLong();
        }
        const auto table = csvRows(folder.filePath(QStringLiteral("t.csv")));
        QCOMPARE(table.size(), std::size_t {2});
        for (const auto& row : table)
            QCOMPARE(wins[row.at("estrategia")], row.at("aciertos").toLongLong());
    }

    // With the door fixed the coin is the player's only draw: never switching is keeping and
    // always switching is switching, game for game.
    void switchingShareSpansKeepToSwitch_data()
    {
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("same");
        // At 0 % the coin must play as keep, and at 100 % as switchDoor.
        QTest::newRow("0 %") << 0 << int(Strategy::keep);
        QTest::newRow("100 %") << 100 << int(Strategy::switchDoor);
    }

    void switchingShareSpansKeepToSwitch()
    {
        QFETCH(int, percent);
        QFETCH(int, same);
        // Both runs use 7 doors, door 3 fixed and seed 11. Only the strategy and the share differ.
        const auto coin
            = Simulation::run({7, 200000, {Strategy::random}, 3, 11, 2, {}, nullptr, percent});
        const auto plain = Simulation::run({7, 200000, {static_cast<Strategy>(same)}, 3, 11, 2});
        // The win counts must be equal, not merely close, over 200000 games.
        QCOMPARE(coin.front().won, plain.front().won);
    }

    void switchingShareHasItsExactRate_data()
    {
        QTest::addColumn<int>("doors");
        QTest::addColumn<int>("opens");
        QTest::addColumn<int>("percent");
        QTest::addColumn<double>("expected");
        // At three doors, 30 %: 0.7 · 1/3 + 0.3 · 2/3 = 1.3/3 = 13/30.
        QTest::newRow("30 % at 3 doors, 13/30") << 3 << 0 << 30 << 13.0 / 30;
        QTest::newRow("50 % stays one half") << 10 << 0 << 50 << 0.5;
        // At ten doors, 80 %: 0.2 · 0.1 + 0.8 · 0.9 = 0.74, written as (100 + 640)/1000.
        QTest::newRow("80 % at 10 doors") << 10 << 0 << 80 << (100 + 80 * 8) / 1000.0;
        // The expected rate splits as 0.75 · 1/10 + 0.25 · 9/80 = (600 + 225)/8000 = 0.103125.
        QTest::newRow("25 %, the host opens 1 of 10")
            << 10 << 1 << 25 << (75.0 * 8 + 25 * 9) / 8000;
    }

    void switchingShareHasItsExactRate()
    {
        QFETCH(int, doors);
        QFETCH(int, opens);
        QFETCH(int, percent);
        QFETCH(double, expected);
        const Host host {true, opens};
        // The exact rate must agree almost to the last bit, within a relative 1e-15.
        QVERIFY(near(
            Simulation::expectedRate(Strategy::random, doors, host, percent), expected, 1e-15));
        const auto tally = Simulation::run(
            {doors, 400000, {Strategy::random}, 0, 2026, 2, host, nullptr, percent})
                               .front();
        // This is the binomial standard error of a rate over 400000 games. For 13/30 it is about
        // 7.8e-4, so the simulated rate must lie within about 0.0031 of it.
        const double sigma = std::sqrt(expected * (1 - expected) / 400000);
        QVERIFY2(std::abs(static_cast<double>(tally.won) / 400000 - expected) < 4 * sigma,
            qPrintable(QString::number(tally.won)));
    }

    // 30 games at 3 doors: each chance is C(30,k) 2^(30-k) / 3^30, exactly in integers here.
    void binomialOfAClassIsExact()
    {
        // logBinomial gives log chances indexed by wins 0 to 30: here for a win chance of 1/3
        // (keep) and 2/3 (switch).
        const auto keep = logBinomial(30, 1.0 / 3);
        const auto change = logBinomial(30, 2.0 / 3);
        // 3^30 ≈ 2.06 · 10^14 fits in 64 bits, as does every product below.
        std::int64_t thirty = 1;
        for (int i = 0; i < 30; ++i)
            thirty *= 3;
        std::int64_t choose = 1;
        for (int k = 0; k <= 30; ++k) {
            if (k > 0)
                choose = choose * (30 - k + 1) / k;
            // choose · 2^(30−k) stays below 2^53, so the double is exact and only the division
            // rounds. Its largest value is at k = 10: 30045015 · 2^20 ≈ 3.15 · 10^13.
            const double exact = static_cast<double>(choose)
                * static_cast<double>(std::int64_t {1} << (30 - k)) / static_cast<double>(thirty);
            QVERIFY2(near(std::exp(keep[static_cast<std::size_t>(k)]), exact, 1e-12),
                qPrintable(QString::number(k)));
            // Switching's chance of 30 − k wins equals keeping's chance of k wins, since the
            // chances 2/3 and 1/3 are swapped.
            QVERIFY(near(std::exp(change[static_cast<std::size_t>(30 - k)]), exact, 1e-12));
        }
        // From Python's fractions over the same binomials.
        QVERIFY(near(std::exp(logAtMost(keep)[10]), 0.5847595987710101, 1e-12));
        // odds.fewer is the chance that switching wins fewer of 30 than keeping, about 0.26 %.
        // fewer, tied and more must together cover every case.
        const Comparison odds = compare(change, keep);
        QVERIFY(near(odds.fewer, 0.0025574545821085747, 1e-10));
        QVERIFY(near(odds.tied, 0.002995568715051899, 1e-10));
        QVERIFY(near(odds.fewer + odds.tied + odds.more, 1, 1e-12));
    }

    // Values computed with Python's fractions.Fraction over math.comb, two-sided as R's
    // fisher.test sums them (tables no likelier than the one seen).
    void fisherTestMatchesExactFractions_data()
    {
        QTest::addColumn<qint64>("keepWon");
        QTest::addColumn<qint64>("keepPlayed");
        QTest::addColumn<qint64>("switchWon");
        QTest::addColumn<qint64>("switchPlayed");
        QTest::addColumn<double>("twoSided");
        QTest::addColumn<double>("switchBetter");
        QTest::newRow("the class: keep 27 of 80, switch 112 of 170")
            << qint64 {27} << qint64 {80} << qint64 {112} << qint64 {170} << 2.723966435475255e-06
            << 1.6813748262152398e-06;
        QTest::newRow("3 of 10 against 7 of 10")
            << qint64 {3} << qint64 {10} << qint64 {7} << qint64 {10} << 0.17889540799757517
            << 0.08944770399878758;
        QTest::newRow("a class of 30 each")
            << qint64 {10} << qint64 {30} << qint64 {20} << qint64 {30} << 0.019383188261789967
            << 0.009691594130894984;
        // 0 of 5 against 5 of 5, with 5 wins in 10 games: this split has chance 1/C(10,5) = 1/252
        // ≈ 0.00397. The mirrored split is as unlikely, so the two-sided value is 2/252.
        QTest::newRow("all or nothing") << qint64 {0} << qint64 {5} << qint64 {5} << qint64 {5}
                                        << 0.007936507936507936 << 0.003968253968253968;
        // With equal tallies the table seen is the likeliest, so every table counts and the
        // two-sided value is 1.
        QTest::newRow("a tie") << qint64 {12} << qint64 {30} << qint64 {12} << qint64 {30} << 1.0
                               << 0.6037528787046343;
    }

    void fisherTestMatchesExactFractions()
    {
        QFETCH(qint64, keepWon);
        QFETCH(qint64, keepPlayed);
        QFETCH(qint64, switchWon);
        QFETCH(qint64, switchPlayed);
        QFETCH(double, twoSided);
        QFETCH(double, switchBetter);
        // Tallies go in as {won, played}, keep first.
        const FisherTest test = fisherTest({keepWon, keepPlayed}, {switchWon, switchPlayed});
        QCOMPARE(test.totalWins, keepWon + switchWon);
        // The test gives log chances. They are compared after exp, within a relative 1e-9, and
        // printed to 17 digits on failure.
        QVERIFY2(near(std::exp(test.logTwoSided), twoSided, 1e-9),
            qPrintable(QString::number(std::exp(test.logTwoSided), 'g', 17)));
        QVERIFY2(near(std::exp(test.logSwitchBetter), switchBetter, 1e-9),
            qPrintable(QString::number(std::exp(test.logSwitchBetter), 'g', 17)));
    }

    // The simulated classes fall as the exact distribution says, bin by bin.
    void repeatedClassesFollowTheExactDistribution()
    {
        // 30 games at 3 doors, both strategies, seed 2026. The number of classes played must be
        // repeatedClasses.
        const ClassOdds odds = classOdds({3, 30, both, 0, 2026, 1});
        QCOMPARE(odds.classes, repeatedClasses);
        for (const StrategyOdds& one : odds.strategies) {
            std::int64_t total = 0;
            for (std::size_t k = 0; k < one.classesWith.size(); ++k) {
                const double p = std::exp(one.logPoints[k]);
                // Each bin's count is binomial over the classes, with mean n · p and spread √(n p
                // (1 − p)). The test allows 5 spreads plus one class, which covers bins whose p is
                // near 0.
                const double expected = p * static_cast<double>(odds.classes);
                const double spread = std::sqrt(expected * (1 - p));
                QVERIFY2(
                    std::abs(static_cast<double>(one.classesWith[k]) - expected) <= 5 * spread + 1,
                    qPrintable(QStringLiteral("%1 wins: %2").arg(k).arg(one.classesWith[k])));
                total += one.classesWith[k];
            }
            // Every class falls into exactly one bin, so the bins add up to the classes.
            QCOMPARE(total, odds.classes);
        }
        // The classes in which switching won fewer are checked against n · fewer, allowing 5 · √(n
        // · fewer) plus one.
        const double fewer = odds.exact.fewer * static_cast<double>(odds.classes);
        QVERIFY(
            std::abs(static_cast<double>(odds.simulatedFewer) - fewer) <= 5 * std::sqrt(fewer) + 1);
    }

    // The class's tallies give the table of simulated games, the exact test under it, a chart.
    void classTalliesGiveTheTableAndTheTest()
    {
        QTemporaryDir folder;
        const Run run
            = simulator({"--clase-quedarse", "27/80", "--clase-cambiar", "112 de 170", "--grafico",
                            "c.png", "--tamano", "1280x720", "--csv", "t.csv"},
                folder.path());
        QCOMPARE(run.status, 0);
        QCOMPARE(run.err, QString());
        QVERIFY(run.out.startsWith("Partidas de la clase:\n"));
        const auto table = csvRows(folder.filePath(QStringLiteral("t.csv")));
        QCOMPARE(table.size(), std::size_t {2});
        // The keep row at 3 doors: 27 of 80, expected rate 1/3 to ten decimals, and its 95 %
        // interval.
        const std::map<QString, QString> keep {{"puertas", "3"}, {"estrategia", "quedarse"},
            {"partidas", "80"}, {"aciertos", "27"}, {"esperada", "0.3333333333"},
            {"ic95_inferior", "0.2434561261"}, {"ic95_superior", "0.4464347660"}};
        for (const auto& [column, value] : keep)
            QCOMPARE(table[0].at(column), value);
        QCOMPARE(table[1].at("estrategia"), "cambiar");
        QCOMPARE(table[1].at("aciertos"), "112");
        QCOMPARE(table[1].at("partidas"), "170");
        // 139 = 27 + 112 wins out of 250 = 80 + 170 games. The two-sided chance 2.72 · 10⁻⁶ from
        // the Fisher rows prints as 2.7·10⁻⁴ %.
        QVERIFY2(run.out.contains("dados los 139 aciertos de las 250 partidas")
                && run.out.contains("tan desigual como este o más: 2.7·10⁻⁴ %"),
            qPrintable(run.out));
        // The chart must be exactly the asked 1280 by 720 pixels.
        QCOMPARE(QImage(folder.filePath(QStringLiteral("c.png"))).size(), QSize(1280, 720));
    }

    void oddsOfAClass()
    {
        QTemporaryDir folder;
        const Run run = simulator(
            {"--probabilidades", "30", "--semilla", "1", "--grafico", "o.svg", "--csv", "o.csv"},
            folder.path());
        QCOMPARE(run.status, 0);
        // This is the row for 10 wins. Keep's chance C(30,10) · 2^20 / 3^30 ≈ 15.30 % and its
        // chance of at most 10 wins ≈ 58.48 % are the values checked in binomialOfAClassIsExact.
        QVERIFY2(run.out.contains("\n        10       15.30 %       58.48 %       0.01 %       "
                                  "0.02 %\n"),
            qPrintable(run.out));
        // 0.26 % is odds.fewer from binomialOfAClassIsExact, 0.0025575, rounded.
        QVERIFY(run.out.contains("cambiar gana menos partidas que quedarse: 0.26 %\n"));
        QFile csv(folder.filePath(QStringLiteral("o.csv")));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QStringList rows = QString::fromUtf8(csv.readAll()).split(u'\n', Qt::SkipEmptyParts);
        // One header plus one row for each win count from 0 to 30.
        QCOMPARE(rows.size(), 1 + 31);
        // rows[11] is the row for 10 wins, right after the header and the rows for 0 to 9.
        QVERIFY(rows[11].startsWith("10,0.3333333333,0.1530"));
        QVERIFY(QFile::exists(folder.filePath(QStringLiteral("o.svg"))));
    }

    void lessonOptionsAreCheckedInSpanish_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        // Each row pairs refused arguments with the Spanish message that must follow the program
        // name on the error stream.
        QTest::newRow("more wins than games") << QStringList {"--clase-quedarse", "90/80"}
                                              << "--clase-quedarse «90/80» no vale: los aciertos "
                                                 "(90) no pueden pasar de las partidas (80)";
        QTest::newRow("a tally of another shape")
            << QStringList {"--clase-cambiar", "112"} << "--clase-cambiar «112» no vale";
        QTest::newRow("the class at two door counts") << QStringList {"--clase-quedarse", "1/3",
            "--puertas", "3,4"} << "las partidas de la clase se dan para un solo número de puertas";
        QTest::newRow("the class with another host")
            << QStringList {"--clase-quedarse", "1/3", "--presentador", "no-sabe"}
            << "las partidas de la clase se juegan en la ventana del juego";
        QTest::newRow("the class's course")
            << QStringList {"--clase-quedarse", "1/3", "--tipo-grafico", "convergencia"}
            << "de las partidas de la clase solo se conocen los totales";
        QTest::newRow("a share over 100")
            << QStringList {"--cambia", "120"} << "--cambia «120» no vale";
        QTest::newRow("a share with both strategies") << QStringList {"--cambia", "30",
            "--estrategia", "ambas"} << "--cambia solo vale con --estrategia azar";
        QTest::newRow("odds of too big a class")
            << QStringList {"--probabilidades", "1001"} << "--probabilidades «1001» no vale";
        QTest::newRow("odds with spoiled games") << QStringList {"--probabilidades", "30",
            "--presentador", "no-sabe"} << "--probabilidades no vale con --presentador no-sabe";
        QTest::newRow("a record of too many games") << QStringList {"--registro", "r.csv",
            "--registro-partidas", "1000001"} << "--registro-partidas «1000001» no vale";
        QTest::newRow("the record over the table") << QStringList {"--registro", "t.csv", "--csv",
            "./t.csv"} << "--registro y --csv nombran el mismo archivo «./t.csv»";
        QTest::newRow("bars for too many door counts")
            << QStringList {"--puertas", "2-8", "--tipo-grafico", "barras", "--grafico", "b.png"}
            << "--tipo-grafico barras dibuja hasta 6 números de puertas";
    }

    void lessonOptionsAreCheckedInSpanish()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        QTemporaryDir folder;
        const Run run = simulator(arguments, folder.path());
        // Status 2 marks a refused command line.
        QCOMPARE(run.status, 2);
        QVERIFY2(
            run.err.startsWith(QStringLiteral("trivanel-sim: ") + message), qPrintable(run.err));
        // No file, hidden or not, may be left in the working folder, so refusal comes before
        // anything is written.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void lessonChartsAreWrittenAtTheAskedSize_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("bars for a slide")
            << QStringList {"--puertas", "3,10", "--tipo-grafico", "barras"};
        // --partidas 2000 and the chart options are appended to both rows.
        QTest::newRow("repeated classes") << QStringList {"--probabilidades", "200"};
    }

    void lessonChartsAreWrittenAtTheAskedSize()
    {
        QFETCH(QStringList, arguments);
        // Each size runs in a fresh folder, so one size's chart cannot stand in for the other's.
        for (const QString& size : {QStringLiteral("1280x720"), QStringLiteral("800x600")}) {
            QTemporaryDir folder;
            const Run run = simulator(arguments
                    + QStringList {"--partidas", "2000", "--grafico", "c.png", "--tamano", size},
                folder.path());
            QCOMPARE(run.status, 0);
            // The size string WxH gives the expected width and height.
            const QStringList sides = size.split(u'x');
            QCOMPARE(QImage(folder.filePath(QStringLiteral("c.png"))).size(),
                QSize(sides[0].toInt(), sides[1].toInt()));
        }
    }
};

QTEST_GUILESS_MAIN(TestSimulatorLesson)
#include "test_sim_lesson.moc"
