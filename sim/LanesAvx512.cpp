// The lanes on AVX-512, eight to a register, with mask registers and a rotate of its own. Built
// with -mavx512f and called only where the processor has it.
// GCC 12 takes the unset source register of its own AVX-512 intrinsics for a fault of ours.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#include "sim/LaneKernel.h"

namespace Simulation::Lanes {
namespace {

// Mask registers hold one bit per lane, so this set gives every operation itself instead of taking
// them from WholeMasks, including signed and unsigned loads and stores and the native rotate.
struct Avx512 {
    using V = __m512i;
    using M = __mmask8;
    static constexpr int width = 8;

    static V load(const std::uint64_t* words) { return _mm512_loadu_si512(words); }
    static V load(const std::int64_t* words) { return _mm512_loadu_si512(words); }
    static void store(std::uint64_t* words, V v) { _mm512_storeu_si512(words, v); }
    static void store(std::int64_t* words, V v) { _mm512_storeu_si512(words, v); }
    static V set1(std::uint64_t word) { return _mm512_set1_epi64(static_cast<long long>(word)); }
    static V add(V a, V b) { return _mm512_add_epi64(a, b); }
    static V sub(V a, V b) { return _mm512_sub_epi64(a, b); }
    static V bxor(V a, V b) { return _mm512_xor_si512(a, b); }
    template <int bits> static V shl(V a) { return _mm512_slli_epi64(a, bits); }
    template <int bits> static V shr(V a) { return _mm512_srli_epi64(a, bits); }
    template <int bits> static V rotl(V a) { return _mm512_rol_epi64(a, bits); }
    static V mul32(V a, V b) { return _mm512_mul_epu32(a, b); }

    static M eq(V a, V b) { return _mm512_cmpeq_epu64_mask(a, b); }
    static M greater(V a, V b) { return _mm512_cmpgt_epi64_mask(a, b); }
    static M lowBelow(V product, V bound)
    {
        // The low word is compared with the bound unsigned, directly, so no range reasoning about
        // signs is needed.
        return _mm512_cmplt_epu64_mask(_mm512_and_si512(product, set1(0xffffffffU)), bound);
    }
    // A lane that is below zero as a signed number has its top bit set, and that bit is the coin.
    static M topBit(V a) { return _mm512_cmplt_epi64_mask(a, _mm512_setzero_si512()); }
    static M mand(M a, M b) { return static_cast<M>(a & b); }
    // The first operand is the one negated, as in the andnot of SSE2 and AVX2 that WholeMasks
    // wraps.
    static M mandnot(M a, M b) { return static_cast<M>(~a & b); }
    static M mor(M a, M b) { return static_cast<M>(a | b); }
    static M mxor(M a, M b) { return static_cast<M>(a ^ b); }
    // All eight bits stand for lanes, so flipping every bit touches no spare lane.
    static M mnot(M a) { return static_cast<M>(~a); }
    static bool any(M m) { return m != 0; }
    static V select(M m, V ifTrue, V ifFalse)
    {
        return _mm512_mask_blend_epi64(m, ifFalse, ifTrue);
    }
    // Masked add: a lane whose bit is clear keeps its count, so only a true lane counts one.
    static V countIf(V count, M m) { return _mm512_mask_add_epi64(count, m, count, set1(1)); }
    static V countDownIf(V count, M m) { return _mm512_mask_sub_epi64(count, m, count, set1(1)); }
    // A lane is true when its word is nonzero; wordsOf writes 1 or 0.
    static M maskOf(V words) { return _mm512_test_epi64_mask(words, words); }
    // 1 where the mask bit is set and 0 elsewhere, the form Block's carNamed row holds between
    // calls.
    static V wordsOf(M m) { return _mm512_maskz_set1_epi64(m, 1); }
};

} // namespace

void playAvx512(Block& block, const Job& job)
{
    play<Avx512>(block, job);
}

} // namespace Simulation::Lanes
