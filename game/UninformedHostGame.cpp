#include "game/UninformedHostGame.h"

#include <utility>

TUninformedHostGame::TUninformedHostGame(RandomSource random)
    : random_(std::move(random))
{
}

bool TUninformedHostGame::Start(std::int32_t doorCount)
{
    if (doorCount < 3)
        return false;
    doorCount_ = doorCount;
    random_.Reseed();
    gamesPlayed_ = 0;
    gamesWon_ = 0;
    gamesSpoiled_ = 0;
    doorRevealed_ = false;
    return true;
}

// Opening all the other doors but one at random is leaving one of them closed at random: one
// draw over the doors the player did not name, the player's door skipped.
bool TUninformedHostGame::HostDiscards(std::int32_t chosenDoor)
{
    if (chosenDoor > doorCount_ || chosenDoor < 1)
        return false;
    chosenDoor_ = chosenDoor;
    carDoor_ = random_.RandomBelow(doorCount_) + 1;
    hostDoor_ = random_.RandomBelow(doorCount_ - 1) + 1;
    if (hostDoor_ >= chosenDoor)
        ++hostDoor_;
    doorRevealed_ = true;
    return true;
}

TUninformedHostGame::Outcome TUninformedHostGame::Settle(
    std::int32_t chosenDoor, bool takesHostDoor)
{
    const std::int32_t finalDoor = takesHostDoor ? hostDoor_ : chosenDoor;
    // As in TDoorGame: without a dealt game nothing is counted, and a deal is settled once.
    if (!doorRevealed_)
        return {false, false, finalDoor};
    doorRevealed_ = false;
    if (Spoiled()) {
        ++gamesSpoiled_;
        return {true, false, finalDoor};
    }
    const bool won = finalDoor == carDoor_;
    ++gamesPlayed_;
    if (won)
        ++gamesWon_;
    return {false, won, finalDoor};
}

double TUninformedHostGame::ExpectedSpoiled(std::int32_t doorCount)
{
    return (doorCount - 2.0) / doorCount;
}

// The car is behind the player's door or the host's with 1/N each; the rest is spoiled.
double TUninformedHostGame::ExpectedKeepRate()
{
    return 0.5;
}

double TUninformedHostGame::ExpectedSwitchRate()
{
    return 0.5;
}
