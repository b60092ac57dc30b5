#include "game/DoorGame.h"

#include <algorithm>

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

void TDoorGame::SetDecimalSeparator(std::string_view symbol)
{
    decimalSeparator_ = DecimalSeparatorOf(symbol);
}

void TDoorGame::SetTalliesForTesting(std::int32_t played, std::int32_t won)
{
    gamesPlayed_ = played;
    gamesWon_ = won;
}

std::string TDoorGame::RateText() const
{
    return RateTextOf(gamesWon_, gamesPlayed_, decimalSeparator_);
}

// In integers so no binary fraction can tip a tie. Before any settled game the rate reads as
// nothing won, ".00 %", rather than dividing by zero.
std::string RateTextOf(std::int64_t won, std::int64_t played, std::string_view separator)
{
    if (played <= 0)
        played = 1;
    // won * 100 / played to the hundredth, halves up: (won * 20000 + played) / (2 * played),
    // split so the products stay inside 64 bits for tallies up to 10^16.
    const std::int64_t whole = won * 100 / played;
    const std::int64_t rest = won * 100 % played;
    const std::int64_t hundredths = whole * 100 + (rest * 200 + played) / (2 * played);
    const std::int64_t integerPart = hundredths / 100;
    const std::int64_t fraction = hundredths % 100;

    std::string text = integerPart != 0 ? std::to_string(integerPart) : std::string();
    text += separator;
    text += static_cast<char>('0' + fraction / 10);
    text += static_cast<char>('0' + fraction % 10);
    text += " %";
    return text;
}

std::string DecimalSeparatorOf(std::string_view symbol)
{
    const auto characters = std::count_if(symbol.begin(), symbol.end(),
        [](char byte) { return (static_cast<unsigned char>(byte) & 0xC0U) != 0x80U; });
    return characters == 1 ? std::string(symbol) : std::string(".");
}
