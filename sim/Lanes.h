#pragma once

#include <cstdint>

// Several shares played at once, one share in each SIMD lane, each lane making exactly the draws
// its share makes one game at a time (sim/VectorPlay.cpp). Plain data only: this header is also
// read by the files built for one instruction set, which must define nothing the rest of the
// program could link to.
namespace Simulation::Lanes {

constexpr int most = 8;

// Plain arrays, not std::array: the files built for one instruction set must instantiate no
// inline function that the rest of the program could link to, as std::array's members are.
// NOLINTBEGIN(modernize-avoid-c-arrays)
using Words = std::uint64_t[4][most]; // a generator's four words, a row each
using Row = std::uint64_t[most];
using Counts = std::int64_t[most];
// NOLINTEND(modernize-avoid-c-arrays)

// Every lane's streams, game in progress and counts, a row per field.
struct Block {
    Words dealer;
    Words player;
    Row chosen; // counted from 0
    Row carNamed; // the game's rules: 1 while the host draws past the car's door
    // Games still to play before the lane stops; a kernel returns when one lane has none left.
    Counts remaining;
    Counts games;
    Counts spoiled;
    Counts keepWins;
    Counts switchWins; // the uninformed host only: the game's is games - keepWins
    Counts coinWins[2]; // NOLINT(modernize-avoid-c-arrays): per player tossing a coin, in order
};

struct Job;
// One step of every lane, drawn exactly as a single share draws (every retry of a biased draw
// included), for the rare step the kernels leave to it.
using Fallback = void (*)(Block&, const Job&);

struct Job {
    std::uint32_t doors;
    bool doorDrawn;
    int coins; // players who toss a coin, 0 to 2
    bool uninformed; // else the game's own host
    Fallback fallback;
};

// A step is one draw of the dealer in the game's rules and one game with the uninformed host.
using Kernel = void (*)(Block&, const Job&);

void playSse2(Block& block, const Job& job); // 2 lanes
void playAvx2(Block& block, const Job& job); // 4 lanes
void playAvx512(Block& block, const Job& job); // 8 lanes

} // namespace Simulation::Lanes
