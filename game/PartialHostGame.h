#pragma once

#include "game/RandomSource.h"

#include <cstdint>
#include <vector>

// A host who knows where the car is but opens only K of the doors, none hiding the car and
// none the player's; a player who switches takes one of the N-1-K other closed doors at random.
// With K = N-2 this is the game the window plays. The simulator's contrast to TDoorGame.
class TPartialHostGame {
public:
    struct Outcome {
        bool won;
        std::int32_t finalDoor;
    };

    TPartialHostGame() = default;
    explicit TPartialHostGame(RandomSource random);

    // Refused, changing nothing, unless 1 <= openedCount <= doorCount - 2: with 2 doors there
    // is no door to open.
    bool Start(std::int32_t doorCount, std::int32_t openedCount);
    // Opens the host's doors and draws the door a switching player would take, whichever the
    // player then does, so that keep and switch see the same deals.
    bool HostDiscards(std::int32_t chosenDoor);
    Outcome Settle(std::int32_t chosenDoor, bool takesOtherDoor);

    std::int32_t DoorCount() const { return doorCount_; }
    std::int32_t OpenedCount() const { return openedCount_; }
    std::int32_t CarDoor() const { return carDoor_; }
    std::int32_t SwitchDoor() const { return switchDoor_; }
    // Whether the host opened this door in the latest deal.
    bool IsOpen(std::int32_t door) const;
    // The doors the host opened in the latest deal, in the order he opened them.
    const std::vector<std::int32_t>& OpenedDoors() const { return openedDoors_; }
    std::int64_t GamesPlayed() const { return gamesPlayed_; }
    std::int64_t GamesWon() const { return gamesWon_; }

    const RandomSource& Random() const { return random_; }

    // The exact odds: keeping wins 1/N; switching wins when the player missed the car,
    // (N-1)/N, and then picks it among the other closed doors, 1/(N-1-K).
    static double ExpectedKeepRate(std::int32_t doorCount);
    static double ExpectedSwitchRate(std::int32_t doorCount, std::int32_t openedCount);

private:
    std::int32_t candidateDoor(std::int32_t index) const;
    std::int32_t closedOtherDoor(std::int32_t index) const;
    void open(std::int32_t door) { openedIn_[static_cast<std::size_t>(door)] = deal_; }

    RandomSource random_;
    bool doorRevealed_ = false;
    std::int32_t doorCount_ = 0;
    std::int32_t openedCount_ = 0;
    std::int32_t chosenDoor_ = 0;
    std::int32_t carDoor_ = 0;
    std::int32_t switchDoor_ = 0;
    // Per door, the deal in which it was last opened: nothing to clear between deals.
    std::vector<std::uint32_t> openedIn_;
    std::vector<std::int32_t> openedDoors_; // the latest deal's, in the order opened
    std::uint32_t deal_ = 0;
    std::int64_t gamesPlayed_ = 0;
    std::int64_t gamesWon_ = 0;
};
