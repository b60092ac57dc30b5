/*
 * Checks TDoorGame, where HostDiscards deals for the player's door and leaves one other door, the
 * host's, and Settle decides whether keeping or taking it wins, counting games played and won.
 * Start needs at least 2 doors, zeroes the tallies and restarts the seeded RandomSource; refused
 * calls must leave every observable value, random draws included, unchanged. The host's door must
 * be the car's unless the player holds the car, and then be spread evenly over the rest. RateText
 * and RateTextOf give the win rate as a percentage to two places, half rounded up, with no leading
 * zero and a one-character decimal separator.
 */
#include "game/DoorGame.h"

#include <QTest>

#include <cmath>
#include <vector>

namespace {

// Plays one dealt game to the outcome asked for: the car is always behind the player's door or
// the host's, so either decision can be made to win or to lose.
void playOne(TDoorGame& game, bool win)
{
    QVERIFY(game.HostDiscards(1));
    const bool carBehindHostDoor = game.CarDoor() == game.HostDoor();
    // To win, take the host's door exactly when the car is behind it: with the car there and win
    // false, takes is false, so the player keeps door 1 and loses.
    game.Settle(1, win == carBehindHostDoor);
}

TDoorGame gameWithTallies(int won, int played, const QString& separator = QStringLiteral("."))
{
    TDoorGame game {RandomSource::fromSeed(7)};
    game.SetDecimalSeparator(separator.toStdString());
    game.Start(3);
    for (int i = 0; i < played; ++i)
        playOne(game, i < won);
    return game;
}

struct Snapshot {
    std::int32_t doorCount, carDoor, hostDoor, played, won;
    // draws is included so a refused call that consumes random numbers is caught even when the
    // doors look the same.
    std::uint64_t draws;
    bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot(const TDoorGame& g)
{
    return {g.DoorCount(), g.CarDoor(), g.HostDoor(), g.GamesPlayed(), g.GamesWon(),
        g.Random().draws()};
}

// Chi-square of observed counts against an even spread.
double chiSquare(const std::vector<int>& counts)
{
    double total = 0;
    for (int c : counts)
        total += c;
    // Each count is weighed against an even share of the total: counts 5 and 15 give an expected
    // 10 and a sum of 2.5 + 2.5 = 5.
    const double expected = total / static_cast<double>(counts.size());
    double sum = 0;
    for (int c : counts)
        sum += (c - expected) * (c - expected) / expected;
    return sum;
}

} // namespace

class TestDoorGame : public QObject {
    Q_OBJECT

private slots:
    void rateText_data()
    {
        QTest::addColumn<int>("won");
        QTest::addColumn<int>("played");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("expected");

        QTest::newRow("nothing won has no leading zero") << 0 << 1 << "."
                                                         << ".00 %";
        QTest::newRow("every game won") << 1 << 1 << "."
                                        << "100.00 %";
        QTest::newRow("one of two") << 1 << 2 << "."
                                    << "50.00 %";
        QTest::newRow("one of three rounds down") << 1 << 3 << "."
                                                  << "33.33 %";
        QTest::newRow("two of three rounds up") << 2 << 3 << "."
                                                << "66.67 %";
        QTest::newRow("one of seven") << 1 << 7 << "."
                                      << "14.29 %";
        // 1 in 800 is exactly 0.125 %, a tie rounded up to .13; 201 in 20000 below is 1.005 %,
        // also rounded up.
        QTest::newRow("one win in 800") << 1 << 800 << "."
                                        << ".13 %";
        QTest::newRow("one win in 32 rounds the tie up") << 1 << 32 << "."
                                                         << "3.13 %";
        QTest::newRow("201 in 20000 rounds the tie up") << 201 << 20000 << "."
                                                        << "1.01 %";
        // 199 of 20000 is 0.995 %, whose rounding carries into the units to 1.00; 19999 of 20000
        // is 99.995 %, carrying to 100.00.
        QTest::newRow("a carry reaches the integer part") << 199 << 20000 << "."
                                                          << "1.00 %";
        QTest::newRow("a carry reaches the hundreds") << 19999 << 20000 << "."
                                                      << "100.00 %";
        // 1 of 20001 is just under 0.005 % and gives .00, while 1 of 20000 is exactly 0.005 % and
        // rounds up to .01.
        QTest::newRow("just below one hundredth") << 1 << 20001 << "."
                                                  << ".00 %";
        QTest::newRow("exactly half a hundredth") << 1 << 20000 << "."
                                                  << ".01 %";
        QTest::newRow("decimal comma") << 1 << 3 << ","
                                       << "33,33 %";
        // U+066B is one character though two bytes once turned into UTF-8 for the game, while ",,"
        // is two characters and falls back to a point, as does an empty separator.
        QTest::newRow("arabic decimal separator") << 2 << 3 << "\u066B"
                                                  << "66\u066B67 %";
        QTest::newRow("a symbol of two characters reads as a point") << 1 << 3 << ",,"
                                                                     << "33.33 %";
        QTest::newRow("no symbol reads as a point") << 1 << 3 << ""
                                                    << "33.33 %";
    }

    void rateText()
    {
        QFETCH(int, won);
        QFETCH(int, played);
        QFETCH(QString, separator);
        QFETCH(QString, expected);
        // The tallies are reached by playing, so the first two checks confirm the setup before the
        // text is compared.
        const TDoorGame game = gameWithTallies(won, played, separator);
        QCOMPARE(game.GamesWon(), won);
        QCOMPARE(game.GamesPlayed(), played);
        QCOMPARE(QString::fromStdString(game.RateText()), expected);
    }

    // The tallies of a long simulated run, beyond what one game object counts.
    void rateTextOfLargeTallies_data()
    {
        QTest::addColumn<qint64>("won");
        QTest::addColumn<qint64>("played");
        QTest::addColumn<QString>("expected");
        // Counts beyond a 32-bit int (10^12 exceeds 2^31) go straight to RateTextOf; 666666666667
        // of 10^12 is 66.6666666667 %, giving 66.67.
        QTest::newRow("two thirds of 10^12")
            << qint64(666'666'666'667) << qint64(1'000'000'000'000) << "66.67 %";
        QTest::newRow("a tie at 10^12 rounds up")
            << qint64(5'000'000'005) << qint64(1'000'000'000'000) << ".50 %";
        QTest::newRow("all of 10^12")
            << qint64(1'000'000'000'000) << qint64(1'000'000'000'000) << "100.00 %";
    }

    void rateTextOfLargeTallies()
    {
        QFETCH(qint64, won);
        QFETCH(qint64, played);
        QFETCH(QString, expected);
        QCOMPARE(QString::fromStdString(RateTextOf(won, played, ".")), expected);
    }

    // Past the largest count the game is still decided, but the tallies neither wrap nor move.
    void talliesStopAtTheLimit()
    {
        TDoorGame game {RandomSource::fromSeed(8)};
        game.Start(2);
        // Both tallies one short of MaxGames; the win in playOne brings both to the limit, and the
        // next settled win must leave them there.
        game.SetTalliesForTesting(TDoorGame::MaxGames - 1, TDoorGame::MaxGames - 1);
        playOne(game, true);
        QCOMPARE(game.GamesPlayed(), TDoorGame::MaxGames);
        QCOMPARE(game.GamesWon(), TDoorGame::MaxGames);
        QVERIFY(game.HostDiscards(1));
        const bool carBehindHost = game.CarDoor() == game.HostDoor();
        // The second deal is still settled and reported as won, though nothing more is counted.
        QCOMPARE(game.Settle(1, carBehindHost).won, true);
        QCOMPARE(game.GamesPlayed(), TDoorGame::MaxGames);
        QCOMPARE(game.GamesWon(), TDoorGame::MaxGames);
        QCOMPARE(QString::fromStdString(game.RateText()), "100.00 %");
    }

    void startZeroesTheTalliesOfAnEarlierRun()
    {
        TDoorGame game = gameWithTallies(2, 5);
        // Start on a game with tallies succeeds and clears both counts.
        QVERIFY(game.Start(4));
        QCOMPARE(game.GamesPlayed(), 0);
        QCOMPARE(game.GamesWon(), 0);
        QCOMPARE(game.DoorCount(), 4);
    }

    void refusedStartChangesNothing_data()
    {
        QTest::addColumn<int>("doorCount");
        QTest::newRow("one door") << 1;
        QTest::newRow("no doors") << 0;
        QTest::newRow("negative") << -5;
    }

    void refusedStartChangesNothing()
    {
        QFETCH(int, doorCount);
        TDoorGame game = gameWithTallies(2, 5);
        // Dealt through the same history, so its random source stands where game's does; equal car
        // doors over 20 deals show the refused Start did not restart it.
        TDoorGame twin = gameWithTallies(2, 5);
        const Snapshot before = snapshot(game);

        QVERIFY(!game.Start(doorCount));
        QCOMPARE(snapshot(game), before);
        // Not reseeded either: it deals on exactly as its untouched twin does.
        for (int i = 0; i < 20; ++i) {
            // These deals are never settled; the loop expects each call to deal afresh anyway.
            game.HostDiscards(1);
            twin.HostDiscards(1);
            QCOMPARE(game.CarDoor(), twin.CarDoor());
        }
    }

    void refusedDoorDrawsNothing_data()
    {
        QTest::addColumn<int>("door");
        QTest::newRow("door 0") << 0;
        QTest::newRow("negative door") << -1;
        QTest::newRow("one past the last door") << 21;
        QTest::newRow("far out") << 999;
    }

    void refusedDoorDrawsNothing()
    {
        QFETCH(int, door);
        TDoorGame game {RandomSource::fromSeed(3)};
        // Twenty doors make 1 to 20 valid; the game played first puts nonzero tallies in the
        // snapshot.
        game.Start(20);
        playOne(game, true);
        const Snapshot before = snapshot(game);
        QVERIFY(!game.HostDiscards(door));
        QCOMPARE(snapshot(game), before);
        // The last valid door is still accepted afterwards, so the refusals left the game usable.
        QVERIFY(game.HostDiscards(20));
    }

    void nothingIsDealtBeforeStart()
    {
        TDoorGame game {RandomSource::fromSeed(3)};
        // Without Start there is no door count, so nothing is dealt and no number drawn.
        QVERIFY(!game.HostDiscards(1));
        QCOMPARE(game.Random().draws(), 0U);
    }

    void hostDoorInvariants_data()
    {
        QTest::addColumn<int>("doors");
        QTest::newRow("2 doors") << 2;
        QTest::newRow("3 doors") << 3;
        QTest::newRow("20 doors") << 20;
        QTest::newRow("999 doors") << 999;
    }

    void hostDoorInvariants()
    {
        QFETCH(int, doors);
        TDoorGame game {RandomSource::fromSeed(static_cast<std::uint64_t>(doors))};
        QVERIFY(game.Start(doors));
        // The chosen door cycles over 1 to doors and the decision alternates, so every door is
        // chosen with both keeping and taking.
        for (int i = 0; i < 20000; ++i) {
            const int chosen = 1 + i % doors;
            QVERIFY(game.HostDiscards(chosen));
            const int car = game.CarDoor();
            const int host = game.HostDoor();
            QVERIFY(car >= 1 && car <= doors);
            QVERIFY(host >= 1 && host <= doors);
            QVERIFY(host != chosen);
            // If the player holds the car the host's door is another door; otherwise it must be
            // the car's.
            if (chosen == car)
                QVERIFY(host != car);
            else
                QCOMPARE(host, car);
            // With two doors and door 1 chosen, door 2 is the only one left for the host.
            if (doors == 2 && chosen == 1)
                QCOMPARE(host, 2);

            const bool takes = i % 2 == 0;
            const auto [won, finalDoor] = game.Settle(chosen, takes);
            // Taking gives the host's door, and then the player wins exactly when the first choice
            // was not the car.
            QCOMPARE(finalDoor, takes ? host : chosen);
            QCOMPARE(won, takes ? chosen != car : chosen == car);
        }
        QCOMPARE(game.GamesPlayed(), 20000);
        QVERIFY(game.GamesWon() <= game.GamesPlayed());
    }

    // When the player named the car's door, the host's door must be even over the others.
    void hostDoorIsEvenWhenPlayerHoldsTheCar_data()
    {
        QTest::addColumn<int>("doors");
        QTest::addColumn<int>("games");
        QTest::addColumn<double>("chiSquareBound"); // p = 0.001 for doors - 2 degrees of freedom
        QTest::newRow("3 doors") << 3 << 30000 << 10.83;
        QTest::newRow("20 doors") << 20 << 200000 << 42.31;
    }

    void hostDoorIsEvenWhenPlayerHoldsTheCar()
    {
        QFETCH(int, doors);
        QFETCH(int, games);
        QFETCH(double, chiSquareBound);
        TDoorGame game {RandomSource::fromSeed(11)};
        game.Start(doors);
        // Host doors 2 to doors fall into doors - 1 bins at index HostDoor - 2, since door 1 is
        // always the player's.
        std::vector<int> counts(static_cast<std::size_t>(doors - 1));
        for (int i = 0; i < games; ++i) {
            game.HostDiscards(1);
            // Only deals where the player holds the car count, about games / doors of them: some
            // 10000 in both rows, about 526 per bin at 20 doors.
            if (game.CarDoor() == 1)
                ++counts[static_cast<std::size_t>(game.HostDoor() - 2)];
            // Each deal is settled before the next one.
            game.Settle(1, false);
        }
        QVERIFY2(
            chiSquare(counts) < chiSquareBound, qPrintable(QString::number(chiSquare(counts))));
    }

    void keepingAndSwitchingWinAtTheirOdds_data()
    {
        QTest::addColumn<bool>("takesHostDoor");
        QTest::addColumn<double>("odds");
        QTest::newRow("keeping wins 1 in 20") << false << 0.05;
        QTest::newRow("switching wins 19 in 20") << true << 0.95;
    }

    void keepingAndSwitchingWinAtTheirOdds()
    {
        QFETCH(bool, takesHostDoor);
        QFETCH(double, odds);
        // With 20 doors, keeping wins only when the car is behind the held door, odds 1/20, and
        // switching wins otherwise, odds 19/20.
        const int games = 20000;
        TDoorGame game {RandomSource::fromSeed(2024)};
        game.Start(20);
        for (int i = 0; i < games; ++i) {
            const int chosen = 1 + i % 20;
            game.HostDiscards(chosen);
            game.Settle(chosen, takesHostDoor);
        }
        // Five standard deviations of the binomial count.
        const double mean = games * odds;
        // For keeping, the mean is 1000 and the bound 5 × sqrt(950), about 154; switching has mean
        // 19000 and the same bound.
        const double spread = 5 * std::sqrt(games * odds * (1 - odds));
        QVERIFY2(std::abs(game.GamesWon() - mean) < spread,
            qPrintable(QString::number(game.GamesWon())));
    }

    void seededGamesReplayAndStartRedeals()
    {
        TDoorGame a {RandomSource::fromSeed(99)};
        // The same seed, so both games must deal the same car and host doors in each of the 50
        // games.
        TDoorGame b {RandomSource::fromSeed(99)};
        a.Start(999);
        b.Start(999);
        std::vector<int> first;
        for (int i = 0; i < 50; ++i) {
            a.HostDiscards(1);
            b.HostDiscards(1);
            QCOMPARE(a.CarDoor(), b.CarDoor());
            QCOMPARE(a.HostDoor(), b.HostDoor());
            first.push_back(a.CarDoor());
            a.Settle(1, true);
            b.Settle(1, true);
        }
        // Restarting a with the same door count must deal the recorded car doors again, so Start
        // begins the seed's sequence anew.
        a.Start(999);
        for (int car : first) {
            a.HostDiscards(1);
            QCOMPARE(a.CarDoor(), car);
        }
    }

    void clockSeededRunsDiffer()
    {
        // Two default-constructed sources must not give the same first value.
        RandomSource a;
        RandomSource b;
        QVERIFY(a.next() != b.next());
    }

    // Calls the window never makes must still give a sound answer.
    void callsOutOfOrder()
    {
        TDoorGame game {RandomSource::fromSeed(5)};
        // Before any game the rate reads as zero in its no-leading-zero form.
        QCOMPARE(QString::fromStdString(game.RateText()), ".00 %");
        game.Start(3);
        // Settling before any deal wins nothing and counts nothing.
        const auto outcome = game.Settle(1, true);
        QVERIFY(!outcome.won);
        QCOMPARE(game.GamesPlayed(), 0);

        playOne(game, true);
        game.Settle(1, true); // the same deal settled twice counts once
        QCOMPARE(game.GamesPlayed(), 1);
        QCOMPARE(game.GamesWon(), 1);
    }
};

// QTEST_GUILESS_MAIN provides a QCoreApplication without a GUI, which these checks need no more
// than.
QTEST_GUILESS_MAIN(TestDoorGame)
#include "test_door_game.moc"
