/*
 * Exercises two door-game variants through one call order. Start sets the door count and reseeds;
 * the partial host also takes how many doors he opens. HostDiscards then deals one game for the
 * player's chosen door, and Settle scores that deal once, either keeping the chosen door or taking
 * the other closed one. TUninformedHostGame counts deals with the car behind neither the player's
 * door nor the host's as spoiled rather than played, while TPartialHostGame opens K doors and
 * leaves one SwitchDoor. The tests cover refused input, per-deal rules, outcome rates checked
 * against the Expected* values by chi-square, even spread of the host's doors, and seeded replay.
 */
#include "game/PartialHostGame.h"
#include "game/UninformedHostGame.h"

#include <QTest>

#include <array>
#include <cmath>
#include <vector>

namespace {

// Chi-square of observed counts against expected shares that sum to 1. An outcome that cannot
// happen must not be seen at all.
double chiSquare(const std::vector<std::int64_t>& counts, const std::vector<double>& shares)
{
    // Sums the counts as doubles so each outcome's expected count is total times its share; shares
    // must have at least as many entries as counts.
    double total = 0;
    for (std::int64_t c : counts)
        total += static_cast<double>(c);
    double sum = 0;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        const double expected = total * shares[i];
        // An expected count under 1e-9 marks an outcome that cannot happen: one sighting returns
        // HUGE_VAL, which fails every bound, and none adds nothing instead of dividing by almost
        // zero.
        if (expected < 1e-9) {
            if (counts[i] != 0)
                return HUGE_VAL;
            continue;
        }
        const double gap = static_cast<double>(counts[i]) - expected;
        // Pearson's term: counts {6, 4} against shares {0.5, 0.5} expect 5 each, giving 1/5 + 1/5
        // = 0.4.
        sum += gap * gap / expected;
    }
    return sum;
}

// p = 0.001 for 2 degrees of freedom.
constexpr double chiSquareBound2 = 13.82;

// The player's door for game i: every door in turn, so a fault tied to one door shows.
std::int32_t doorOfGame(int i, std::int32_t doors)
{
    // Doors are numbered from 1: with 3 doors, games 0, 1, 2, 3 pick doors 1, 2, 3, 1.
    return 1 + i % doors;
}

} // namespace

// Every slot builds its games from RandomSource::fromSeed with a fixed seed, so each run sees the
// same deals and the chi-square checks repeat exactly.
class TestHostVariants : public QObject {
    Q_OBJECT

private slots:
    void expectedOdds()
    {
        // The spoiled rates fit (N-2)/N: the car misses the player's door (N-1)/N of the time and
        // the host's door (N-2)/(N-1) of the rest. For 10 doors, 9/10 times 8/9 is 0.8.
        QCOMPARE(TUninformedHostGame::ExpectedSpoiled(3), 1.0 / 3);
        QCOMPARE(TUninformedHostGame::ExpectedSpoiled(10), 0.8);
        QCOMPARE(TUninformedHostGame::ExpectedSpoiled(100), 0.98);
        // Once a deal is not spoiled, the car is behind the player's door or the host's with even
        // odds, so keep and switch each win half.
        QCOMPARE(TUninformedHostGame::ExpectedKeepRate(), 0.5);
        QCOMPARE(TUninformedHostGame::ExpectedSwitchRate(), 0.5);

        // The switch rates fit (N-1)/N spread over the N-K-1 closed doors the player did not pick:
        // 10 doors with K = 1 gives 0.9 / 8 = 0.1125, and 100 doors with K = 98 leaves one door,
        // giving 0.99. QCOMPARE on doubles is fuzzy, so 99.0 / 9800 need not match bit for bit.
        QCOMPARE(TPartialHostGame::ExpectedSwitchRate(10, 1), 0.1125);
        QCOMPARE(TPartialHostGame::ExpectedSwitchRate(3, 1), 2.0 / 3);
        QCOMPARE(TPartialHostGame::ExpectedSwitchRate(100, 98), 0.99);
        QCOMPARE(TPartialHostGame::ExpectedSwitchRate(100, 1), 99.0 / 9800);
        // Keeping wins only when the first pick was right, 1 in N.
        QCOMPARE(TPartialHostGame::ExpectedKeepRate(10), 0.1);
    }

    void startRefusals_data()
    {
        // Rows give N, K and whether each variant accepts Start. The uninformed game takes no K,
        // so its column depends on N alone and accepts 3 doors or more. The partial game also
        // needs 1 <= K <= N-2.
        QTest::addColumn<int>("doors");
        QTest::addColumn<int>("opened");
        QTest::addColumn<bool>("uninformedStarts");
        QTest::addColumn<bool>("partialStarts");
        QTest::newRow("2 doors leave no room") << 2 << 1 << false << false;
        QTest::newRow("2 doors, none opened") << 2 << 0 << false << false;
        QTest::newRow("1 door") << 1 << 1 << false << false;
        QTest::newRow("no doors") << 0 << 0 << false << false;
        QTest::newRow("3 doors, K = 1 = N-2") << 3 << 1 << true << true;
        QTest::newRow("3 doors, K = 2 leaves nothing to switch to") << 3 << 2 << true << false;
        QTest::newRow("10 doors, K = 1") << 10 << 1 << true << true;
        QTest::newRow("10 doors, K = N-2") << 10 << 8 << true << true;
        QTest::newRow("10 doors, K = N-1") << 10 << 9 << true << false;
        QTest::newRow("10 doors, K = 0") << 10 << 0 << true << false;
        QTest::newRow("10 doors, negative K") << 10 << -1 << true << false;
        QTest::newRow("999 doors, K = N-2") << 999 << 997 << true << true;
    }

    void startRefusals()
    {
        QFETCH(int, doors);
        QFETCH(int, opened);
        QFETCH(bool, uninformedStarts);
        QFETCH(bool, partialStarts);

        // A refused start changes nothing and does not reseed: the game deals on as its twin.
        TUninformedHostGame uninformed {RandomSource::fromSeed(4)};
        TUninformedHostGame uninformedTwin {RandomSource::fromSeed(4)};
        // Each game and its twin first play one full deal on 5 doors, so a refused Start has a
        // door count, a tally and a used random stream that it must leave as they were.
        uninformed.Start(5);
        uninformedTwin.Start(5);
        uninformed.HostDiscards(1);
        uninformedTwin.HostDiscards(1);
        uninformed.Settle(1, false);
        uninformedTwin.Settle(1, false);
        // The uninformed game ignores opened.
        QCOMPARE(uninformed.Start(doors), uninformedStarts);
        if (!uninformedStarts) {
            QCOMPARE(uninformed.DoorCount(), 5);
            // Settle counts a deal either as played or as spoiled, so the one earlier deal shows
            // up in this sum.
            QCOMPARE(uninformed.GamesPlayed() + uninformed.GamesSpoiled(), 1);
            // After a refusal the game still deals on its old 5 doors. Its next deal must use as
            // many draws and land on the same doors as the twin's, which shows that Start neither
            // reseeded nor drew.
            QVERIFY(uninformed.HostDiscards(1));
            uninformedTwin.HostDiscards(1);
            QCOMPARE(uninformed.Random().draws(), uninformedTwin.Random().draws());
            QCOMPARE(uninformed.CarDoor(), uninformedTwin.CarDoor());
            QCOMPARE(uninformed.HostDoor(), uninformedTwin.HostDoor());
        } else {
            // An accepted Start takes the new size and clears the tally.
            QCOMPARE(uninformed.DoorCount(), doors);
            QCOMPARE(uninformed.GamesPlayed() + uninformed.GamesSpoiled(), 0);
        }

        TPartialHostGame partial {RandomSource::fromSeed(4)};
        TPartialHostGame partialTwin {RandomSource::fromSeed(4)};
        partial.Start(5, 2);
        partialTwin.Start(5, 2);
        partial.HostDiscards(1);
        partialTwin.HostDiscards(1);
        // The partial game has no spoiled tally; each settled deal counts as played.
        partial.Settle(1, true);
        partialTwin.Settle(1, true);
        QCOMPARE(partial.Start(doors, opened), partialStarts);
        if (!partialStarts) {
            QCOMPARE(partial.DoorCount(), 5);
            QCOMPARE(partial.OpenedCount(), 2);
            QCOMPARE(partial.GamesPlayed(), 1);
            QVERIFY(partial.HostDiscards(1));
            partialTwin.HostDiscards(1);
            QCOMPARE(partial.Random().draws(), partialTwin.Random().draws());
            QCOMPARE(partial.CarDoor(), partialTwin.CarDoor());
            QCOMPARE(partial.SwitchDoor(), partialTwin.SwitchDoor());
        } else {
            QCOMPARE(partial.DoorCount(), doors);
            QCOMPARE(partial.OpenedCount(), opened);
            QCOMPARE(partial.GamesPlayed(), 0);
        }
    }

    void refusedDoorDrawsNothing_data()
    {
        // After Start(10) door numbers run 1..10; these rows fall just outside on either side.
        QTest::addColumn<int>("door");
        QTest::newRow("door 0") << 0;
        QTest::newRow("negative door") << -1;
        QTest::newRow("one past the last door") << 11;
    }

    void refusedDoorDrawsNothing()
    {
        QFETCH(int, door);
        TUninformedHostGame uninformed {RandomSource::fromSeed(3)};
        // draws() is unsigned, hence 0U. A deal before any Start is refused without touching the
        // stream.
        QVERIFY(!uninformed.HostDiscards(1)); // nothing is dealt before Start
        QCOMPARE(uninformed.Random().draws(), 0U);
        uninformed.Start(10);
        QVERIFY(!uninformed.HostDiscards(door));
        QCOMPARE(uninformed.Random().draws(), 0U);
        // Door 10 is accepted, so the upper limit is inclusive and the refusals above came from
        // the door alone.
        QVERIFY(uninformed.HostDiscards(10));

        TPartialHostGame partial {RandomSource::fromSeed(3)};
        QVERIFY(!partial.HostDiscards(1));
        QCOMPARE(partial.Random().draws(), 0U);
        partial.Start(10, 3);
        QVERIFY(!partial.HostDiscards(door));
        QCOMPARE(partial.Random().draws(), 0U);
        // A refused deal leaves every door closed.
        for (std::int32_t d = 1; d <= 10; ++d)
            QVERIFY(!partial.IsOpen(d));
        QVERIFY(partial.HostDiscards(10));
    }

    // Without a deal nothing is counted, and one deal is counted once.
    void settleOutOfOrder()
    {
        TUninformedHostGame uninformed {RandomSource::fromSeed(5)};
        uninformed.Start(3);
        // Settle before any deal reports no win and counts nothing.
        QVERIFY(!uninformed.Settle(1, true).won);
        QCOMPARE(uninformed.GamesPlayed() + uninformed.GamesSpoiled(), 0);
        uninformed.HostDiscards(1);
        uninformed.Settle(1, true);
        // A second Settle of the same deal is ignored, and the tally stays at one.
        uninformed.Settle(1, true);
        QCOMPARE(uninformed.GamesPlayed() + uninformed.GamesSpoiled(), 1);

        TPartialHostGame partial {RandomSource::fromSeed(5)};
        partial.Start(3, 1);
        QVERIFY(!partial.Settle(1, true).won);
        QCOMPARE(partial.GamesPlayed(), 0);
        partial.HostDiscards(1);
        partial.Settle(1, true);
        partial.Settle(1, true);
        QCOMPARE(partial.GamesPlayed(), 1);
    }

    void uninformedHostInvariants_data()
    {
        QTest::addColumn<int>("doors");
        QTest::newRow("3 doors") << 3;
        QTest::newRow("10 doors") << 10;
        QTest::newRow("999 doors") << 999;
    }

    void uninformedHostInvariants()
    {
        QFETCH(int, doors);
        // Seeding with the door count gives each row its own fixed stream.
        TUninformedHostGame game {RandomSource::fromSeed(static_cast<std::uint64_t>(doors))};
        QVERIFY(game.Start(doors));
        std::int64_t spoiled = 0;
        for (int i = 0; i < 5000; ++i) {
            const std::int32_t chosen = doorOfGame(i, doors);
            // The player cycles over every door. Each deal must put the car and the host's door in
            // 1..N, and the host never on the player's door.
            QVERIFY(game.HostDiscards(chosen));
            const std::int32_t car = game.CarDoor();
            const std::int32_t host = game.HostDoor();
            QVERIFY(car >= 1 && car <= doors);
            QVERIFY(host >= 1 && host <= doors);
            QVERIFY(host != chosen);
            // Spoiled means the car is behind neither the player's door nor the host's, so neither
            // keeping nor switching can win. The deal's flag and Settle's flag must agree.
            QCOMPARE(game.Spoiled(), car != chosen && car != host);
            // Even games take the host's door; odd games keep.
            const bool takes = i % 2 == 0;
            const auto [wasSpoiled, won, finalDoor] = game.Settle(chosen, takes);
            QCOMPARE(wasSpoiled, car != chosen && car != host);
            QCOMPARE(finalDoor, takes ? host : chosen);
            // Winning needs the final door on the car, and a spoiled deal never counts as won.
            QCOMPARE(won, !wasSpoiled && finalDoor == car);
            spoiled += wasSpoiled ? 1 : 0;
        }
        // Spoiled and played deals split the 5000 games between them.
        QCOMPARE(game.GamesSpoiled(), spoiled);
        QCOMPARE(game.GamesPlayed(), 5000 - spoiled);
    }

    void partialHostInvariants_data()
    {
        QTest::addColumn<int>("doors");
        QTest::addColumn<int>("opened");
        QTest::newRow("3 doors, K = 1") << 3 << 1;
        QTest::newRow("10 doors, K = 1") << 10 << 1;
        QTest::newRow("10 doors, K = 5") << 10 << 5;
        QTest::newRow("10 doors, K = N-2") << 10 << 8;
        QTest::newRow("999 doors, K = 1") << 999 << 1;
        QTest::newRow("999 doors, K = N-2") << 999 << 997;
    }

    void partialHostInvariants()
    {
        QFETCH(int, doors);
        QFETCH(int, opened);
        TPartialHostGame game {RandomSource::fromSeed(
            static_cast<std::uint64_t>(doors) + static_cast<std::uint64_t>(opened))};
        QVERIFY(game.Start(doors, opened));
        for (int i = 0; i < 2000; ++i) {
            const std::int32_t chosen = doorOfGame(i, doors);
            QVERIFY(game.HostDiscards(chosen));
            const std::int32_t car = game.CarDoor();
            // SwitchDoor is the closed door a switching player takes. The chosen door, the car and
            // it must all stay closed while exactly K doors are open.
            const std::int32_t other = game.SwitchDoor();
            QVERIFY(car >= 1 && car <= doors);
            QVERIFY(other >= 1 && other <= doors);
            QVERIFY(other != chosen);
            QVERIFY(!game.IsOpen(chosen));
            QVERIFY(!game.IsOpen(car));
            QVERIFY(!game.IsOpen(other));
            int open = 0;
            for (std::int32_t d = 1; d <= doors; ++d)
                open += game.IsOpen(d) ? 1 : 0;
            QCOMPARE(open, opened);
            // Opening every door but one is the window's game: the other closed door is the car's
            // whenever the player missed it.
            if (opened == doors - 2 && chosen != car)
                QCOMPARE(other, car);
            const bool takes = i % 2 == 0;
            // The partial Settle returns only the win and the final door, having no spoiled case.
            const auto [won, finalDoor] = game.Settle(chosen, takes);
            QCOMPARE(finalDoor, takes ? other : chosen);
            QCOMPARE(won, finalDoor == car);
        }
        // Every deal counts as played.
        QCOMPARE(game.GamesPlayed(), 2000);
    }

    // Each game ends one way of three: spoiled, the car behind the player's door, or behind the
    // host's. Keep and switch play the same deals from one seed, so keep wins the second and
    // switch the third.
    void uninformedHostOdds_data()
    {
        QTest::addColumn<int>("doors");
        QTest::addColumn<int>("games");
        // With 300000 games, 3 doors expect about 100000 of each outcome. 100 doors run 1000000
        // games, where keep and switch wins expect 10000 each against 980000 spoiled.
        QTest::newRow("3 doors") << 3 << 300000;
        QTest::newRow("10 doors") << 10 << 300000;
        QTest::newRow("100 doors") << 100 << 1000000;
    }

    void uninformedHostOdds()
    {
        QFETCH(int, doors);
        QFETCH(int, games);
        TUninformedHostGame keep {RandomSource::fromSeed(2026)};
        // Same seed and same chosen doors: the two games see identical deals and differ only in
        // the Settle choice, which the equal spoiled counts below confirm.
        TUninformedHostGame change {RandomSource::fromSeed(2026)};
        keep.Start(doors);
        change.Start(doors);
        for (int i = 0; i < games; ++i) {
            const std::int32_t chosen = doorOfGame(i, doors);
            keep.HostDiscards(chosen);
            change.HostDiscards(chosen);
            keep.Settle(chosen, false);
            change.Settle(chosen, true);
        }
        QCOMPARE(keep.GamesSpoiled(), change.GamesSpoiled());
        // In an unspoiled deal the car is behind exactly one of the player's and the host's doors,
        // so the keeper's wins plus the switcher's wins equal the games played.
        QCOMPARE(keep.GamesWon() + change.GamesWon(), keep.GamesPlayed());
        QCOMPARE(keep.GamesPlayed() + keep.GamesSpoiled(), games);

        const double spoiled = TUninformedHostGame::ExpectedSpoiled(doors);
        const double keepWins = (1 - spoiled) * TUninformedHostGame::ExpectedKeepRate();
        const double switchWins = (1 - spoiled) * TUninformedHostGame::ExpectedSwitchRate();
        // Three disjoint outcomes cover every game, with shares s, (1-s)/2 and (1-s)/2 summing to
        // 1; for 10 doors these are 0.8, 0.1 and 0.1.
        const double chi = chiSquare({keep.GamesSpoiled(), keep.GamesWon(), change.GamesWon()},
            {spoiled, keepWins, switchWins});
        QVERIFY2(chi < chiSquareBound2, qPrintable(QString::number(chi)));
    }

    // Each game ends one way of three: the car behind the player's door, behind the door a
    // switching player takes, or behind neither.
    void partialHostOdds_data()
    {
        QTest::addColumn<int>("doors");
        QTest::addColumn<int>("opened");
        QTest::addColumn<int>("games");
        QTest::newRow("3 doors, K = 1") << 3 << 1 << 300000;
        QTest::newRow("10 doors, K = 1") << 10 << 1 << 300000;
        QTest::newRow("10 doors, K = 4") << 10 << 4 << 300000;
        QTest::newRow("10 doors, K = N-2") << 10 << 8 << 300000;
        QTest::newRow("100 doors, K = 1") << 100 << 1 << 300000;
        QTest::newRow("100 doors, K = 50") << 100 << 50 << 300000;
        QTest::newRow("100 doors, K = N-2") << 100 << 98 << 300000;
    }

    void partialHostOdds()
    {
        QFETCH(int, doors);
        QFETCH(int, opened);
        QFETCH(int, games);
        // One game per row. The keeper's win is read from CarDoor before Settle, and Settle itself
        // plays the switch, so both choices are scored on the same deal.
        TPartialHostGame game {RandomSource::fromSeed(2027)};
        game.Start(doors, opened);
        std::int64_t keepWins = 0;
        std::int64_t switchWins = 0;
        for (int i = 0; i < games; ++i) {
            const std::int32_t chosen = doorOfGame(i, doors);
            game.HostDiscards(chosen);
            keepWins += game.CarDoor() == chosen ? 1 : 0;
            switchWins += game.Settle(chosen, true).won ? 1 : 0;
        }
        // GamesWon tallies only wins reported by Settle, here the switcher's.
        QCOMPARE(game.GamesWon(), switchWins);
        const double keep = TPartialHostGame::ExpectedKeepRate(doors);
        const double change = TPartialHostGame::ExpectedSwitchRate(doors, opened);
        // The rest are won by neither: for 10 doors with K = 1 the shares are 0.1, 0.1125 and
        // 0.7875, or 30000, 33750 and 236250 of 300000 games.
        const double chi = chiSquare({keepWins, switchWins, games - keepWins - switchWins},
            {keep, change, 1 - keep - change});
        QVERIFY2(chi < chiSquareBound2, qPrintable(QString::number(chi)));
    }

    // The host's doors are even over those he may open, and the door a switching player takes
    // is even over the doors left closed: with the player on door 1 and the car behind door 1,
    // every other door is as likely to be opened, and as likely to be taken. The switcher's
    // door is found one way among few opened doors and another among many: a row each.
    void partialHostDoorsAreEven_data()
    {
        QTest::addColumn<int>("doors");
        QTest::addColumn<int>("opened");
        QTest::addColumn<double>("bound"); // p = 0.001 for doors - 2 degrees of freedom
        QTest::newRow("10 doors, K = 3, many opened") << 10 << 3 << 26.12;
        QTest::newRow("40 doors, K = 3, few opened") << 40 << 3 << 70.70;
    }

    void partialHostDoorsAreEven()
    {
        QFETCH(int, doors);
        QFETCH(int, opened);
        QFETCH(double, bound);
        TPartialHostGame game {RandomSource::fromSeed(77)};
        game.Start(doors, opened);
        // Doors 2..N are the candidates, stored at index d - 2.
        const auto others = static_cast<std::size_t>(doors - 1);
        std::vector<std::int64_t> openedCounts(others);
        std::vector<std::int64_t> takenCounts(others);
        for (int i = 0; i < 200000; ++i) {
            game.HostDiscards(1);
            // Only deals with the car behind the player's door 1 count, about 1 in N of the
            // 200000. In them the host may open any of the N-1 others, and any closed one may be
            // the switch door, so each count should be even.
            if (game.CarDoor() == 1) {
                for (std::int32_t d = 2; d <= doors; ++d)
                    openedCounts[static_cast<std::size_t>(d - 2)] += game.IsOpen(d) ? 1 : 0;
                // SwitchDoor differs from the player's door 1, so the index stays in range.
                ++takenCounts[static_cast<std::size_t>(game.SwitchDoor() - 2)];
            }
            game.Settle(1, false);
        }
        const std::vector<double> even(others, 1.0 / (doors - 1));
        // The opened counts are K to a game and so spread a little less than independent counts
        // would, which only makes the bound looser.
        QVERIFY2(chiSquare(openedCounts, even) < bound,
            qPrintable(QString::number(chiSquare(openedCounts, even))));
        QVERIFY2(chiSquare(takenCounts, even) < bound,
            qPrintable(QString::number(chiSquare(takenCounts, even))));
    }

    void seededGamesReplay()
    {
        // a and b share a seed, but one switches and one keeps; c and d likewise. Their deals
        // still match, so the Settle choice does not draw from the stream.
        TUninformedHostGame a {RandomSource::fromSeed(99)};
        TUninformedHostGame b {RandomSource::fromSeed(99)};
        TPartialHostGame c {RandomSource::fromSeed(99)};
        TPartialHostGame d {RandomSource::fromSeed(99)};
        a.Start(50);
        b.Start(50);
        c.Start(50, 10);
        d.Start(50, 10);
        std::vector<std::array<std::int32_t, 4>> first;
        for (int i = 0; i < 100; ++i) {
            a.HostDiscards(7);
            b.HostDiscards(7);
            c.HostDiscards(7);
            d.HostDiscards(7);
            QCOMPARE(a.CarDoor(), b.CarDoor());
            QCOMPARE(a.HostDoor(), b.HostDoor());
            QCOMPARE(c.CarDoor(), d.CarDoor());
            QCOMPARE(c.SwitchDoor(), d.SwitchDoor());
            // The first run's deals are kept to compare after the restart.
            first.push_back({a.CarDoor(), a.HostDoor(), c.CarDoor(), c.SwitchDoor()});
            a.Settle(7, true);
            b.Settle(7, false);
            c.Settle(7, true);
            d.Settle(7, false);
        }
        // Start reseeds: the run deals again from the beginning.
        a.Start(50);
        c.Start(50, 10);
        for (const auto& deal : first) {
            a.HostDiscards(7);
            c.HostDiscards(7);
            const std::array<std::int32_t, 4> again {
                a.CarDoor(), a.HostDoor(), c.CarDoor(), c.SwitchDoor()};
            // Each deal of the restarted run must match the first run's, in order.
            QCOMPARE(again, deal);
            a.Settle(7, true);
            c.Settle(7, true);
        }
    }
};

// Runs without a GUI application, since these games need no widgets.
QTEST_GUILESS_MAIN(TestHostVariants)
#include "test_host_variants.moc"
