// The lanes on AVX2, four to a register. Built with -mavx2 and called only where the processor
// has it.
#include <immintrin.h>

#include "sim/LaneKernel.h"

namespace Simulation::Lanes {
namespace {

struct Avx2 {
    using V = __m256i;
    using M = __m256i; // all ones in a lane where true
    static constexpr int width = 4;

    static V load(const std::uint64_t* words)
    {
        return _mm256_loadu_si256(reinterpret_cast<const V*>(words));
    }
    static V load(const std::int64_t* words)
    {
        return _mm256_loadu_si256(reinterpret_cast<const V*>(words));
    }
    static void store(std::uint64_t* words, V v)
    {
        _mm256_storeu_si256(reinterpret_cast<V*>(words), v);
    }
    static void store(std::int64_t* words, V v)
    {
        _mm256_storeu_si256(reinterpret_cast<V*>(words), v);
    }
    static V set1(std::uint64_t word) { return _mm256_set1_epi64x(static_cast<long long>(word)); }
    static V add(V a, V b) { return _mm256_add_epi64(a, b); }
    static V sub(V a, V b) { return _mm256_sub_epi64(a, b); }
    static V bxor(V a, V b) { return _mm256_xor_si256(a, b); }
    template <int bits> static V shl(V a) { return _mm256_slli_epi64(a, bits); }
    template <int bits> static V shr(V a) { return _mm256_srli_epi64(a, bits); }
    template <int bits> static V rotl(V a)
    {
        return _mm256_or_si256(shl<bits>(a), shr<64 - bits>(a));
    }
    static V mul32(V a, V b) { return _mm256_mul_epu32(a, b); }

    static M eq(V a, V b) { return _mm256_cmpeq_epi64(a, b); }
    static M greater(V a, V b) { return _mm256_cmpgt_epi64(a, b); }
    static M lowBelow(V product, V bound)
    {
        return _mm256_cmpgt_epi64(bound, _mm256_and_si256(product, set1(0xffffffffU)));
    }
    static M topBit(V a) { return _mm256_cmpgt_epi64(_mm256_setzero_si256(), a); }
    static M mand(M a, M b) { return _mm256_and_si256(a, b); }
    static M mandnot(M a, M b) { return _mm256_andnot_si256(a, b); }
    static M mor(M a, M b) { return _mm256_or_si256(a, b); }
    static M mxor(M a, M b) { return _mm256_xor_si256(a, b); }
    static M mnot(M a) { return _mm256_xor_si256(a, _mm256_set1_epi64x(-1)); }
    static bool any(M m) { return _mm256_testz_si256(m, m) == 0; }
    static V select(M m, V ifTrue, V ifFalse) { return _mm256_blendv_epi8(ifFalse, ifTrue, m); }
    static V countIf(V count, M m) { return _mm256_sub_epi64(count, m); }
    static V countDownIf(V count, M m) { return _mm256_add_epi64(count, m); }
    static M maskOf(V words) { return _mm256_cmpeq_epi64(words, set1(1)); }
    static V wordsOf(M m) { return _mm256_and_si256(m, set1(1)); }
};

} // namespace

void playAvx2(Block& block, const Job& job)
{
    play<Avx2>(block, job);
}

} // namespace Simulation::Lanes
