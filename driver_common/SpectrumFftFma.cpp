// The FFT for processors with AVX2 and fused multiply-add: four complex
// values per register, radix-4 and radix-16. This file alone is built for
// AVX2 and FMA; the kernels have internal linkage, so no such code reaches the
// rest of the program, and the engine calls it only after checking the CPU.

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))

#pragma GCC target("avx2,fma")

#include "SpectrumFft.h"
#include "SpectrumFftKernels.h"
#include "SpectrumFinishKernels.h"

#include <immintrin.h>

namespace
{

struct VecAvxFma
{
  using T = __m256;
  static constexpr uint32_t kComplex = 4;
  static constexpr bool kFused = true;
  static T Load(const float *p) { return _mm256_loadu_ps(p); }
  static T LoadTw(const float *p) { return _mm256_loadu_ps(p); }
  static void Store(float *p, T v) { _mm256_storeu_ps(p, v); }
  static T Add(T a, T b) { return _mm256_add_ps(a, b); }
  static T Sub(T a, T b) { return _mm256_sub_ps(a, b); }
  static T Mul(T a, T b) { return _mm256_mul_ps(a, b); }
  static T MulAdd(T a, T b, T c) { return _mm256_fmadd_ps(a, b, c); }
  static T SwapPairs(T v) { return _mm256_permute_ps(v, 0xB1); }
  // {a.re - p.re, a.im + p.im} and {a.re + p.re, a.im - p.im}; the product
  // with 1 is exact, so SubI rounds as the add it stands for.
  static T AddI(T a, T p) { return _mm256_addsub_ps(a, p); }
  static T SubI(T a, T p) { return _mm256_fmsubadd_ps(a, _mm256_set1_ps(1.0f), p); }
  // Bins 4q .. 4q + 3 of the four lanes (vA .. vD, one bin each) to the four
  // rows at pfQ + puiLane[u]: a 4x4 transpose of complex values.
  static void StoreTransposed(T vA, T vB, T vC, T vD, float *pfQ, const uint64_t *puiLane)
  {
    const __m256d vLoAB = _mm256_unpacklo_pd(_mm256_castps_pd(vA), _mm256_castps_pd(vB));
    const __m256d vHiAB = _mm256_unpackhi_pd(_mm256_castps_pd(vA), _mm256_castps_pd(vB));
    const __m256d vLoCD = _mm256_unpacklo_pd(_mm256_castps_pd(vC), _mm256_castps_pd(vD));
    const __m256d vHiCD = _mm256_unpackhi_pd(_mm256_castps_pd(vC), _mm256_castps_pd(vD));
    Store(pfQ + puiLane[0], _mm256_castpd_ps(_mm256_permute2f128_pd(vLoAB, vLoCD, 0x20)));
    Store(pfQ + puiLane[1], _mm256_castpd_ps(_mm256_permute2f128_pd(vHiAB, vHiCD, 0x20)));
    Store(pfQ + puiLane[2], _mm256_castpd_ps(_mm256_permute2f128_pd(vLoAB, vLoCD, 0x31)));
    Store(pfQ + puiLane[3], _mm256_castpd_ps(_mm256_permute2f128_pd(vHiAB, vHiCD, 0x31)));
  }
};

struct FinishAvxFma
{
  using F = __m256;
  typedef int32_t I __attribute__((vector_size(32)));
  static constexpr uint32_t kWidth = 8;
  static F Load(const float *p) { return _mm256_loadu_ps(p); }
  static void Store(float *p, F v) { _mm256_storeu_ps(p, v); }
  // Pairs of the two registers sorted per 128-bit half, then the halves.
  static F Even(F a, F b) { return Halves(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0))); }
  static F Odd(F a, F b) { return Halves(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1))); }
  static F Halves(F v) { return _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(v), 0xD8)); }
  static F MulAdd(F a, F b, F c) { return _mm256_fmadd_ps(a, b, c); }
  // Packs per 128-bit half, then the two 64-bit results side by side.
  static void StoreTenths(int16_t *p, I v)
  {
    const __m256i vi = reinterpret_cast<__m256i>(v);
    const __m256i vPacked = _mm256_permute4x64_epi64(_mm256_packs_epi32(vi, vi), 0x08);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(p), _mm256_castsi256_si128(vPacked));
  }
  static bool Any(I v) { return _mm256_movemask_ps(_mm256_castsi256_ps(reinterpret_cast<__m256i>(v))) != 0; }
};
} // namespace

namespace SpectrumFft
{

void FinishShiftedAvxFma(const float *pfData, const float *pfSums, uint32_t uiN, float fScale, float *pfDb,
                         int16_t *psDb)
{
  FinishShiftedT<FinishAvxFma>(pfData, pfSums, uiN, fScale, pfDb, psDb);
}

// The window and the first four stages from the input, then the stages from
// h = 16 on, four or two per sweep.
void TransformAvxFma(const float *pfIn, const float *pfPairs, const uint32_t *puiRev, uint32_t uiN, const float *pfTw,
                     float *pfOut, uint32_t uiBlock)
{
  if (uiN < 64)
  {
    LoadBlock(pfIn, pfPairs, puiRev, uiN, pfTw, pfOut);
    RunStagesT<VecAvxFma>(pfOut, uiN, pfTw, uiBlock);
    return;
  }
  FirstStagesT<VecAvxFma>(pfIn, pfPairs ? pfPairs + WindowNaturalOffset(uiN) : nullptr, puiRev, uiN, pfTw, pfOut);
  RunStagesT<VecAvxFma>(pfOut, uiN, pfTw, uiBlock, 16);
}

} // namespace SpectrumFft

#endif
