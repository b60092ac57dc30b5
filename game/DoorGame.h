#pragma once

#include "game/RandomSource.h"

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

// "#.00" of won / played as a percentage, halves rounded up, followed by " %": the success
// rate as the player reads it. Exact in integers for tallies up to 10^16.
std::string RateTextOf(std::int64_t won, std::int64_t played, std::string_view separator);

// The separator a regional decimal symbol (UTF-8) gives: the symbol when it is one character,
// else ".". The window's rate and the simulator's figures follow the same rule.
std::string DecimalSeparatorOf(std::string_view symbol);

// The rules and tallies of one run of N-door car games. The window calls one operation per
// user action and shows what comes back; nothing here knows about widgets or locales.
class TDoorGame {
public:
    struct Outcome {
        bool won;
        std::int32_t finalDoor;
    };

    // One dealt game: where the car is and which door the host leaves closed.
    struct Deal {
        std::int32_t carDoor = 0;
        std::int32_t hostDoor = 0;

        std::int32_t FinalDoor(std::int32_t chosenDoor, bool takesHostDoor) const
        {
            return takesHostDoor ? hostDoor : chosenDoor;
        }
        bool Wins(std::int32_t chosenDoor, bool takesHostDoor) const
        {
            return FinalDoor(chosenDoor, takesHostDoor) == carDoor;
        }
    };

    // The deal for a player who named chosenDoor (1..doorCount), drawn from random: the rule
    // HostDiscards plays, open to a loop of many games that keeps its own generator (any type
    // with RandomBelow) in registers.
    template <class Generator>
    static Deal DealFor(std::int32_t doorCount, std::int32_t chosenDoor, Generator& random);

    TDoorGame() = default;
    explicit TDoorGame(RandomSource random);

    bool Start(std::int32_t doorCount);
    bool HostDiscards(std::int32_t chosenDoor);
    Outcome Settle(std::int32_t chosenDoor, bool takesHostDoor);
    std::string RateText() const;

    // The regional decimal symbol as UTF-8; RateText() writes DecimalSeparatorOf(symbol).
    void SetDecimalSeparator(std::string_view symbol);

    // The tallies stop here: a game settled past this many is decided but not counted.
    static constexpr std::int32_t MaxGames = std::numeric_limits<std::int32_t>::max();
    void SetTalliesForTesting(std::int32_t played, std::int32_t won);

    std::int32_t DoorCount() const { return doorCount_; }
    std::int32_t CarDoor() const { return deal_.carDoor; }
    std::int32_t HostDoor() const { return deal_.hostDoor; }
    std::int32_t GamesPlayed() const { return gamesPlayed_; }
    std::int32_t GamesWon() const { return gamesWon_; }

    const RandomSource& Random() const { return random_; }

private:
    RandomSource random_;
    std::string decimalSeparator_ = ".";
    bool doorRevealed_ = false;
    std::int32_t doorCount_ = 0;
    Deal deal_;
    std::int32_t gamesPlayed_ = 0;
    std::int32_t gamesWon_ = 0;
};

// Inline: a game costs one to three draws and little else, so the calls would be a good share
// of it.

// The host's door keeps the car whenever the player missed it; only a player who named the
// car's door sees a door drawn at random among the others.
template <class Generator>
inline TDoorGame::Deal TDoorGame::DealFor(
    std::int32_t doorCount, std::int32_t chosenDoor, Generator& random)
{
    Deal deal;
    deal.carDoor = random.RandomBelow(doorCount) + 1;
    deal.hostDoor = deal.carDoor;
    if (chosenDoor == deal.carDoor) {
        // Neither the car's door nor the player's, which are one door here.
        do
            deal.hostDoor = random.RandomBelow(doorCount) + 1;
        while (deal.hostDoor == deal.carDoor);
    }
    return deal;
}

inline bool TDoorGame::HostDiscards(std::int32_t chosenDoor)
{
    if (chosenDoor > doorCount_ || chosenDoor < 1)
        return false;
    deal_ = DealFor(doorCount_, chosenDoor, random_);
    doorRevealed_ = true;
    return true;
}

inline TDoorGame::Outcome TDoorGame::Settle(std::int32_t chosenDoor, bool takesHostDoor)
{
    const std::int32_t finalDoor = deal_.FinalDoor(chosenDoor, takesHostDoor);
    // Without a dealt game there is nothing to win: the call counts nothing and reports a loss,
    // so a stray call can neither inflate the tallies nor settle one deal twice.
    if (!doorRevealed_)
        return {false, finalDoor};
    doorRevealed_ = false;
    const bool won = deal_.Wins(chosenDoor, takesHostDoor);
    if (gamesPlayed_ == MaxGames)
        return {won, finalDoor};
    ++gamesPlayed_;
    if (won)
        ++gamesWon_;
    return {won, finalDoor};
}
