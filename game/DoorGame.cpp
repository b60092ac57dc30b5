#include "game/DoorGame.h"

TDoorGame::TDoorGame(RandomSource random)
    : random_(std::move(random))
{
}

bool TDoorGame::Start(std::int32_t doorCount)
{
    if (doorCount < 2)
        return false;
    doorCount_ = doorCount;
    random_.Reseed();
    gamesPlayed_ = 0;
    gamesWon_ = 0;
    doorRevealed_ = false;
    return true;
}

// The host's door keeps the car whenever the player missed it; only a player who named the
// car's door sees a door drawn at random among the others.
bool TDoorGame::HostDiscards(std::int32_t chosenDoor)
{
    if (chosenDoor > doorCount_ || chosenDoor < 1)
        return false;
    carDoor_ = random_.RandomBelow(doorCount_) + 1;
    if (chosenDoor != carDoor_) {
        hostDoor_ = carDoor_;
    } else {
        do
            hostDoor_ = random_.RandomBelow(doorCount_) + 1;
        while (hostDoor_ == carDoor_ || hostDoor_ == chosenDoor);
    }
    doorRevealed_ = true;
    return true;
}

TDoorGame::Outcome TDoorGame::Settle(std::int32_t chosenDoor, bool takesHostDoor)
{
    const std::int32_t finalDoor = takesHostDoor ? hostDoor_ : chosenDoor;
    // Without a dealt game there is nothing to win: the call counts nothing and reports a loss,
    // so a stray call can neither inflate the tallies nor settle one deal twice.
    if (!doorRevealed_)
        return {false, finalDoor};
    doorRevealed_ = false;
    ++gamesPlayed_;
    const bool won = finalDoor == carDoor_;
    if (won)
        ++gamesWon_;
    return {won, finalDoor};
}

void TDoorGame::SetDecimalSeparator(char32_t separator)
{
    std::string utf8;
    const auto c = static_cast<std::uint32_t>(separator);
    auto put = [&utf8](std::uint32_t byte) { utf8 += static_cast<char>(byte); };
    if (c < 0x80) {
        put(c);
    } else if (c < 0x800) {
        put(0xC0 | (c >> 6));
        put(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        put(0xE0 | (c >> 12));
        put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
    } else {
        put(0xF0 | (c >> 18));
        put(0x80 | ((c >> 12) & 0x3F));
        put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
    }
    decimalSeparator_ = utf8;
}

// "#.00" of the exact rate, halves rounded up, in integers so no binary fraction can tip a tie.
// Before any settled game the rate reads as nothing won, ".00 %", rather than dividing by zero.
std::string TDoorGame::RateText() const
{
    const std::int64_t played = gamesPlayed_ > 0 ? gamesPlayed_ : 1;
    const std::int64_t hundredths = (std::int64_t {gamesWon_} * 20000 + played) / (2 * played);
    const std::int64_t whole = hundredths / 100;
    const std::int64_t fraction = hundredths % 100;

    std::string text = whole != 0 ? std::to_string(whole) : std::string();
    text += decimalSeparator_;
    text += static_cast<char>('0' + fraction / 10);
    text += static_cast<char>('0' + fraction % 10);
    text += " %";
    return text;
}
