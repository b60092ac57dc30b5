#include "game/PartialHostGame.h"

#include <algorithm>
#include <utility>

TPartialHostGame::TPartialHostGame(RandomSource random)
    : random_(std::move(random))
{
}

bool TPartialHostGame::Start(std::int32_t doorCount, std::int32_t openedCount)
{
    if (doorCount < 3 || openedCount < 1 || openedCount > doorCount - 2)
        return false;
    doorCount_ = doorCount;
    openedCount_ = openedCount;
    random_.Reseed();
    openedIn_.assign(static_cast<std::size_t>(doorCount) + 1, 0);
    openedDoors_.assign(static_cast<std::size_t>(openedCount), 0);
    deal_ = 0;
    gamesPlayed_ = 0;
    gamesWon_ = 0;
    doorRevealed_ = false;
    return true;
}

bool TPartialHostGame::IsOpen(std::int32_t door) const
{
    return deal_ != 0 && door >= 1 && door <= doorCount_
        && openedIn_[static_cast<std::size_t>(door)] == deal_;
}

// The doors the host may open, numbered from 0: every door but the player's and the car's.
std::int32_t TPartialHostGame::candidateDoor(std::int32_t index) const
{
    const std::int32_t low = std::min(chosenDoor_, carDoor_);
    const std::int32_t high = std::max(chosenDoor_, carDoor_);
    std::int32_t door = index + 1;
    if (door >= low)
        ++door;
    if (high != low && door >= high)
        ++door;
    return door;
}

// The closed doors but the player's, numbered from 0 in door order. Few opened doors are
// stepped over by counting those at or below a guess until it stands still, in a pass or two;
// many, by walking the doors. Both give the same door.
std::int32_t TPartialHostGame::closedOtherDoor(std::int32_t index) const
{
    if (8 * (openedCount_ + 1) <= doorCount_) {
        std::int32_t door = index + 1;
        for (;;) {
            std::int32_t passed = chosenDoor_ <= door ? 1 : 0;
            for (const std::int32_t opened : openedDoors_)
                passed += opened <= door ? 1 : 0;
            if (index + 1 + passed == door)
                return door;
            door = index + 1 + passed;
        }
    }
    std::int32_t left = index;
    for (std::int32_t door = 1;; ++door) {
        if (door != chosenDoor_ && !IsOpen(door) && left-- == 0)
            return door;
    }
}

bool TPartialHostGame::HostDiscards(std::int32_t chosenDoor)
{
    if (chosenDoor > doorCount_ || chosenDoor < 1)
        return false;
    if (++deal_ == 0) { // after 2^32 deals the marks start over
        std::fill(openedIn_.begin(), openedIn_.end(), 0);
        deal_ = 1;
    }
    chosenDoor_ = chosenDoor;
    carDoor_ = random_.RandomBelow(doorCount_) + 1;

    // Floyd's sampling: K distinct candidates, uniform over all such sets, in K draws.
    const std::int32_t candidates = doorCount_ - (carDoor_ == chosenDoor ? 1 : 2);
    for (std::int32_t j = candidates - openedCount_; j < candidates; ++j) {
        const std::int32_t pick = j == 0 ? 0 : random_.RandomBelow(j + 1);
        const std::int32_t door = candidateDoor(pick);
        const std::int32_t taken
            = openedIn_[static_cast<std::size_t>(door)] == deal_ ? candidateDoor(j) : door;
        open(taken);
        openedDoors_[static_cast<std::size_t>(j - (candidates - openedCount_))] = taken;
    }

    // The switching player's door: one draw over the closed doors other than his own, none
    // when one is left (K = N-2, the window's game).
    const std::int32_t others = doorCount_ - 1 - openedCount_;
    switchDoor_ = closedOtherDoor(others == 1 ? 0 : random_.RandomBelow(others));
    doorRevealed_ = true;
    return true;
}

TPartialHostGame::Outcome TPartialHostGame::Settle(std::int32_t chosenDoor, bool takesOtherDoor)
{
    const std::int32_t finalDoor = takesOtherDoor ? switchDoor_ : chosenDoor;
    // As in TDoorGame: without a dealt game nothing is counted, and a deal is settled once.
    if (!doorRevealed_)
        return {false, finalDoor};
    doorRevealed_ = false;
    const bool won = finalDoor == carDoor_;
    ++gamesPlayed_;
    if (won)
        ++gamesWon_;
    return {won, finalDoor};
}

double TPartialHostGame::ExpectedKeepRate(std::int32_t doorCount)
{
    return 1.0 / doorCount;
}

double TPartialHostGame::ExpectedSwitchRate(std::int32_t doorCount, std::int32_t openedCount)
{
    return (doorCount - 1.0) / (doorCount * (doorCount - 1.0 - openedCount));
}
