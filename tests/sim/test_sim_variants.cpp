// The simulator with a variant host: the engine on the variants' own rules, and the program's
// options, table, CSV and charts for them.
#include "sim/Report.h"
#include "sim/Simulation.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using Simulation::Host;
using Simulation::Strategy;

namespace {

const std::vector<Strategy> both {Strategy::keep, Strategy::switchDoor};
const Host uninformed {false, 0};

Simulation::Request request(std::int32_t doors, std::int64_t games, const Host& host,
    std::vector<Strategy> strategies = both, std::uint64_t seed = 2026, int threads = 2)
{
    return {doors, games, std::move(strategies), 0, seed, threads, host};
}

bool sameTallies(const std::vector<Simulation::Tally>& a, const std::vector<Simulation::Tally>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t k = 0; k < a.size(); ++k) {
        if (a[k].played != b[k].played || a[k].won != b[k].won || a[k].spoiled != b[k].spoiled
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

} // namespace

class TestSimulatorVariants : public QObject {
    Q_OBJECT

private slots:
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
        QCOMPARE(Simulation::expectedRate(Strategy::random, doors, host), (keep + change) / 2);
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
        const std::int64_t games = 2 * Simulation::shareSize + 4321;
        const auto one = Simulation::run(request(6, games, host, both, 99, 1));
        for (int threads : {2, 3})
            QVERIFY(sameTallies(one, Simulation::run(request(6, games, host, both, 99, threads))));
        QVERIFY(!sameTallies(one, Simulation::run(request(6, games, host, both, 100, 2))));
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
        const std::int64_t games = Simulation::shareSize + 999;
        const auto tallies = Simulation::run(request(doors, games, uninformed));
        const auto& keep = tallies[0];
        const auto& change = tallies[1];
        QCOMPARE(keep.spoiled, change.spoiled);
        QCOMPARE(keep.played, change.played);
        QCOMPARE(keep.played + keep.spoiled, games);
        QCOMPARE(keep.won + change.won, keep.played);
        QCOMPARE(keep.course.size(), change.course.size());
        std::int64_t before = 0;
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
            const auto tally = Simulation::run(request(doors, 300000, host, {strategy})).front();
            const ReportRow row = reportRow(doors, tally);
            QCOMPARE(row.expected, Simulation::expectedRate(strategy, doors, host));
            QVERIFY2(std::abs(row.deviations) < 4,
                qPrintable(strategyName(strategy) + QString::number(row.deviations)));
        }
    }
};

QTEST_GUILESS_MAIN(TestSimulatorVariants)
#include "test_sim_variants.moc"
