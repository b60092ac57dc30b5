// The simulator's vector lanes against its scalar loop: for the same request, the same tallies,
// spoiled games and course, bit for bit, on every instruction set this processor has.
#include "sim/Simulation.h"
#include "sim/VectorPlay.h"

#include "SameTallies.h"

#include <QTest>

using Simulation::LaneSet;
using Simulation::Strategy;

namespace {

// "k", "s", "r": keep, switch, a coin; one letter per strategy, in order.
std::vector<Strategy> strategiesOf(const QString& letters)
{
    std::vector<Strategy> strategies;
    for (const QChar letter : letters)
        strategies.push_back(letter == u'k' ? Strategy::keep
                : letter == u's'            ? Strategy::switchDoor
                                            : Strategy::random);
    return strategies;
}

const char* nameOf(LaneSet set)
{
    switch (set) {
    case LaneSet::scalar:
        return "scalar";
    case LaneSet::sse2:
        return "SSE2";
    case LaneSet::avx2:
        return "AVX2";
    case LaneSet::avx512:
        return "AVX-512";
    }
    return "";
}

constexpr qlonglong share = Simulation::shareSize;

} // namespace

class TestSimulatorLanes : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { Simulation::useLanes(Simulation::fastestLanes()); }

    // Game counts that leave the last share short and lanes empty; threads that split the
    // shares unevenly. Seeds 5 and 6 at 999 doors reach a draw in the biased sliver that
    // Lemire's method draws again: the dealer's (5, in the second share) and the player's (6,
    // in the third); a coin shows a draw taken once too few, which the game's rules alone
    // would hardly show, each game being a loss for the keeper but 1 in 999.
    void lanesDealTheScalarLoopsGames_data()
    {
        QTest::addColumn<int>("doors");
        QTest::addColumn<QString>("strategies");
        QTest::addColumn<int>("door"); // 0: drawn
        QTest::addColumn<bool>("knows");
        QTest::addColumn<int>("opens");
        QTest::addColumn<qulonglong>("seed");
        QTest::addColumn<qlonglong>("games");
        QTest::addColumn<int>("threads");
        const qlonglong odd = 2 * share + 200001;
        QTest::newRow("3, both, door 1") << 3 << "ks" << 1 << true << 0 << 2026ULL << odd << 1;
        QTest::newRow("3, both, drawn, 2 threads")
            << 3 << "ks" << 0 << true << 0 << 2026ULL << 3000000LL << 2;
        QTest::newRow("3, coin, drawn") << 3 << "r" << 0 << true << 0 << 7ULL << odd << 1;
        QTest::newRow("3, keep and coin, door 3, 3 threads")
            << 3 << "kr" << 3 << true << 0 << 8ULL << 4 * share + 3 << 3;
        QTest::newRow("2, two coins, drawn") << 2 << "rr" << 0 << true << 0 << 9ULL << odd << 1;
        QTest::newRow("10, switch and keep, door 10")
            << 10 << "sk" << 10 << true << 0 << 10ULL << 3 * share + 1 << 2;
        QTest::newRow("20, switch, door 7") << 20 << "s" << 7 << true << 0 << 11ULL << odd << 1;
        QTest::newRow("999, keep and coin, door 1, dealer's retry")
            << 999 << "kr" << 1 << true << 0 << 5ULL << odd << 1;
        QTest::newRow("999, coin and switch, drawn, player's retry")
            << 999 << "rs" << 0 << true << 0 << 6ULL << odd << 1;
        QTest::newRow("uninformed 3, both, drawn")
            << 3 << "ks" << 0 << false << 0 << 2026ULL << odd << 1;
        QTest::newRow("uninformed 10, coin and switch, door 2, 3 threads")
            << 10 << "rs" << 2 << false << 0 << 12ULL << 4 * share + 5 << 3;
        QTest::newRow("uninformed 999, both, door 1, dealer's retry")
            << 999 << "ks" << 1 << false << 0 << 5ULL << odd << 1;
        QTest::newRow("uninformed 999, keep and coin, drawn, player's retry")
            << 999 << "kr" << 0 << false << 0 << 6ULL << odd << 2;
        QTest::newRow("opens 2 of 6, share by share")
            << 6 << "ks" << 0 << true << 2 << 13ULL << odd << 1;
        QTest::newRow("one share") << 3 << "ks" << 0 << true << 0 << 14ULL << 12345LL << 1;
    }

    void lanesDealTheScalarLoopsGames()
    {
        QFETCH(int, doors);
        QFETCH(QString, strategies);
        QFETCH(int, door);
        QFETCH(bool, knows);
        QFETCH(int, opens);
        QFETCH(qulonglong, seed);
        QFETCH(qlonglong, games);
        QFETCH(int, threads);
        Simulation::Request request {
            doors, games, strategiesOf(strategies), door, seed, 1, {knows, opens}};
        Simulation::useLanes(LaneSet::scalar);
        const auto scalar = Simulation::run(request);
        QCOMPARE(scalar.front().played + scalar.front().spoiled, games);
        request.threads = threads;
        for (LaneSet set : {LaneSet::sse2, LaneSet::avx2, LaneSet::avx512}) {
            if (set > Simulation::fastestLanes())
                break;
            Simulation::useLanes(set);
            QVERIFY2(sameTallies(scalar, Simulation::run(request)), nameOf(set));
        }
    }

    // The lanes toss only the even coin; another share must still deal the scalar loop's games.
    void aSwitchingShareDealsTheScalarLoopsGames()
    {
        Simulation::Request request {3, 2 * share + 7, strategiesOf("kr"), 0, 15ULL, 1, {}};
        request.switchPercent = 30;
        Simulation::useLanes(LaneSet::scalar);
        const auto scalar = Simulation::run(request);
        Simulation::useLanes(Simulation::fastestLanes());
        QVERIFY(sameTallies(scalar, Simulation::run(request)));
    }

    // The lanes report every game they play, and play none once a stop is asked.
    void lanesCountProgressAndStop()
    {
        Simulation::Progress progress;
        const std::int64_t games = 3 * share + 3;
        const std::vector<Strategy> both {Strategy::keep, Strategy::switchDoor};
        Simulation::run({3, games, both, 0, 1, 1, {}, &progress});
        QCOMPARE(progress.gamesDone.load(), games);
        progress.stop = true;
        QCOMPARE(Simulation::run({3, games, both, 0, 1, 1, {}, &progress}).front().played, 0);
        QCOMPARE(progress.gamesDone.load(), games);
    }
};

QTEST_GUILESS_MAIN(TestSimulatorLanes)
#include "test_sim_lanes.moc"
