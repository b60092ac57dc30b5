// The lanes on SSE2, two to a register: every x86-64 processor has it. SSE2 compares only 32-bit
// words, so a comparison of 64-bit lanes is made from those of their halves.
#include <emmintrin.h>

#include "sim/LaneKernel.h"

namespace Simulation::Lanes {
namespace {

struct Sse2Set {
    using V = __m128i;
    static constexpr int width = 2;

    static V load(const std::uint64_t* words)
    {
        return _mm_loadu_si128(reinterpret_cast<const V*>(words));
    }
    static void store(std::uint64_t* words, V v)
    {
        _mm_storeu_si128(reinterpret_cast<V*>(words), v);
    }
    static V set1(std::uint64_t word) { return _mm_set1_epi64x(static_cast<long long>(word)); }
    static V add(V a, V b) { return _mm_add_epi64(a, b); }
    static V sub(V a, V b) { return _mm_sub_epi64(a, b); }
    static V bitAnd(V a, V b) { return _mm_and_si128(a, b); }
    static V bitAndNot(V a, V b) { return _mm_andnot_si128(a, b); }
    static V bitOr(V a, V b) { return _mm_or_si128(a, b); }
    static V bitXor(V a, V b) { return _mm_xor_si128(a, b); }
    template <int bits> static V shl(V a) { return _mm_slli_epi64(a, bits); }
    template <int bits> static V shr(V a) { return _mm_srli_epi64(a, bits); }
    static V mul32(V a, V b) { return _mm_mul_epu32(a, b); }

    static V eq(V a, V b)
    {
        const V halves = _mm_cmpeq_epi32(a, b);
        return _mm_and_si128(halves, _mm_shuffle_epi32(halves, _MM_SHUFFLE(2, 3, 0, 1)));
    }
    // For lanes below 2^31, as every door is: the low halves decide.
    static V greater(V a, V b) { return lowHalves(_mm_cmpgt_epi32(a, b)); }
    static V lowBelow(V product, V bound)
    {
        const V sign = _mm_set1_epi32(static_cast<int>(0x80000000U));
        return lowHalves(_mm_cmpgt_epi32(_mm_xor_si128(bound, sign), _mm_xor_si128(product, sign)));
    }
    static V topBit(V a)
    {
        return _mm_shuffle_epi32(_mm_srai_epi32(a, 31), _MM_SHUFFLE(3, 3, 1, 1));
    }
    static bool any(V m) { return _mm_movemask_epi8(m) != 0; }
    static V select(V m, V ifTrue, V ifFalse)
    {
        return _mm_or_si128(_mm_and_si128(m, ifTrue), _mm_andnot_si128(m, ifFalse));
    }

private:
    static V lowHalves(V halves) { return _mm_shuffle_epi32(halves, _MM_SHUFFLE(2, 2, 0, 0)); }
};

using Sse2 = WholeMasks<Sse2Set>;

} // namespace

void playSse2(Block& block, const Job& job)
{
    play<Sse2>(block, job);
}

} // namespace Simulation::Lanes
