// The lanes on AVX2, four to a register. Built with -mavx2 and called only where the processor
// has it.
#include <immintrin.h>

#include "sim/LaneKernel.h"

namespace Simulation::Lanes {
namespace {

// The AVX2 intrinsics that WholeMasks builds on; loads and stores are unaligned because Block's
// rows carry no 32-byte alignment.
struct Avx2Set {
    using V = __m256i;
    static constexpr int width = 4;

    static V load(const std::uint64_t* words)
    {
        return _mm256_loadu_si256(reinterpret_cast<const V*>(words));
    }
    static void store(std::uint64_t* words, V v)
    {
        _mm256_storeu_si256(reinterpret_cast<V*>(words), v);
    }
    static V set1(std::uint64_t word) { return _mm256_set1_epi64x(static_cast<long long>(word)); }
    static V add(V a, V b) { return _mm256_add_epi64(a, b); }
    static V sub(V a, V b) { return _mm256_sub_epi64(a, b); }
    static V bitAnd(V a, V b) { return _mm256_and_si256(a, b); }
    static V bitAndNot(V a, V b) { return _mm256_andnot_si256(a, b); }
    static V bitOr(V a, V b) { return _mm256_or_si256(a, b); }
    static V bitXor(V a, V b) { return _mm256_xor_si256(a, b); }
    template <int bits> static V shl(V a) { return _mm256_slli_epi64(a, bits); }
    template <int bits> static V shr(V a) { return _mm256_srli_epi64(a, bits); }
    // Multiplies the low 32 bits of each lane into a full 64-bit product; Draw passes raw's high
    // half and a bound below 2^32.
    static V mul32(V a, V b) { return _mm256_mul_epu32(a, b); }

    static V eq(V a, V b) { return _mm256_cmpeq_epi64(a, b); }
    static V greater(V a, V b) { return _mm256_cmpgt_epi64(a, b); }
    static V lowBelow(V product, V bound)
    {
        // A signed compare is enough here, as both the bound and the low word lie below 2^32.
        return _mm256_cmpgt_epi64(bound, _mm256_and_si256(product, set1(0xffffffffU)));
    }
    // Zero is greater than a lane only when its top bit is set, which gives an all-ones coin mask.
    static V topBit(V a) { return _mm256_cmpgt_epi64(_mm256_setzero_si256(), a); }
    static bool any(V m) { return _mm256_testz_si256(m, m) == 0; }
    // The blend picks by each byte's top bit, and whole-lane masks make that a lane select.
    static V select(V m, V ifTrue, V ifFalse) { return _mm256_blendv_epi8(ifFalse, ifTrue, m); }
};

using Avx2 = WholeMasks<Avx2Set>;

} // namespace

void playAvx2(Block& block, const Job& job)
{
    play<Avx2>(block, job);
}

} // namespace Simulation::Lanes
