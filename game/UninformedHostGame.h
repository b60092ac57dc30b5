#pragma once

#include "game/RandomSource.h"

#include <cstdint>

// A host who does not know where the car is: of the doors the player did not name he opens all
// but one, at random, and when one of them hides the car the game is spoiled. Spoiled games are
// counted apart; keeping and switching are rated over the others. The window plays TDoorGame;
// this is the simulator's contrast to it.
class TUninformedHostGame {
public:
    struct Outcome {
        bool spoiled;
        bool won;
        std::int32_t finalDoor;
    };

    TUninformedHostGame() = default;
    explicit TUninformedHostGame(RandomSource random);

    // Refused below 3 doors, changing nothing: with 2 the host has no door to open.
    bool Start(std::int32_t doorCount);
    bool HostDiscards(std::int32_t chosenDoor);
    Outcome Settle(std::int32_t chosenDoor, bool takesHostDoor);

    std::int32_t DoorCount() const { return doorCount_; }
    std::int32_t CarDoor() const { return carDoor_; }
    // The one door besides the player's that the host left closed.
    std::int32_t HostDoor() const { return hostDoor_; }
    bool Spoiled() const { return carDoor_ != chosenDoor_ && carDoor_ != hostDoor_; }
    // Settled games that were not spoiled, and the wins among them.
    std::int64_t GamesPlayed() const { return gamesPlayed_; }
    std::int64_t GamesWon() const { return gamesWon_; }
    std::int64_t GamesSpoiled() const { return gamesSpoiled_; }

    const RandomSource& Random() const { return random_; }

    // The exact odds: the share of all games spoiled, (N-2)/N, and the rates of keeping and of
    // switching over the games that were not, 1/2 each for every N.
    static double ExpectedSpoiled(std::int32_t doorCount);
    static double ExpectedKeepRate();
    static double ExpectedSwitchRate();

private:
    RandomSource random_;
    bool doorRevealed_ = false;
    std::int32_t doorCount_ = 0;
    std::int32_t chosenDoor_ = 0;
    std::int32_t carDoor_ = 0;
    std::int32_t hostDoor_ = 0;
    std::int64_t gamesPlayed_ = 0;
    std::int64_t gamesWon_ = 0;
    std::int64_t gamesSpoiled_ = 0;
};
