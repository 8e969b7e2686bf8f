// The FFT for processors with AVX-512: eight complex values per register and
// 32 registers, so the 16 values of a radix-16 butterfly and its twiddles
// stay in registers. This file alone is built for AVX-512; the kernels have
// internal linkage, so no such code reaches the rest of the program, and the
// engine calls it only after checking the CPU. The arithmetic is that of the
// AVX2 kernel (same butterflies, same fused multiply-adds), eight values at a
// time.

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))

#pragma GCC target("avx512f,avx512dq,avx2,fma")

#include "SpectrumFft.h"
#include "SpectrumFftKernels.h"
#include "SpectrumFinishKernels.h"

#include <immintrin.h>

// GCC 12 takes the undefined source of its own unmasked AVX-512 intrinsics
// (unpack, extract) for an uninitialised variable.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

namespace
{

struct VecAvx512
{
  using T = __m512;
  static constexpr uint32_t kComplex = 8;
  static constexpr bool kFused = true;
  static T Load(const float *p) { return _mm512_loadu_ps(p); }
  static T LoadTw(const float *p) { return _mm512_loadu_ps(p); }
  static void Store(float *p, T v) { _mm512_storeu_ps(p, v); }
  static T Add(T a, T b) { return _mm512_add_ps(a, b); }
  static T Sub(T a, T b) { return _mm512_sub_ps(a, b); }
  static T Mul(T a, T b) { return _mm512_mul_ps(a, b); }
  static T MulAdd(T a, T b, T c) { return _mm512_fmadd_ps(a, b, c); }
  static T SwapPairs(T v) { return _mm512_shuffle_ps(v, v, 0xB1); }
  // No addsub at this width: the products with 1 are exact, so both round
  // as the add or subtract they stand for.
  static T AddI(T a, T p) { return _mm512_fmaddsub_ps(a, _mm512_set1_ps(1.0f), p); }
  static T SubI(T a, T p) { return _mm512_fmsubadd_ps(a, _mm512_set1_ps(1.0f), p); }
  // Bins 4q .. 4q + 3 of the eight lanes (vA .. vD, one bin each) to the
  // eight rows at pfQ + puiLane[u]: pairs of lanes side by side, then each
  // 128-bit piece stored where its row wants it.
  static void StoreTransposed(T vA, T vB, T vC, T vD, float *pfQ, const uint64_t *puiLane)
  {
    const __m512 vLoAB = _mm512_castpd_ps(_mm512_unpacklo_pd(_mm512_castps_pd(vA), _mm512_castps_pd(vB)));
    const __m512 vHiAB = _mm512_castpd_ps(_mm512_unpackhi_pd(_mm512_castps_pd(vA), _mm512_castps_pd(vB)));
    const __m512 vLoCD = _mm512_castpd_ps(_mm512_unpacklo_pd(_mm512_castps_pd(vC), _mm512_castps_pd(vD)));
    const __m512 vHiCD = _mm512_castpd_ps(_mm512_unpackhi_pd(_mm512_castps_pd(vC), _mm512_castps_pd(vD)));
    StorePieces<0>(vLoAB, vHiAB, vLoCD, vHiCD, pfQ, puiLane);
    StorePieces<1>(vLoAB, vHiAB, vLoCD, vHiCD, pfQ, puiLane);
    StorePieces<2>(vLoAB, vHiAB, vLoCD, vHiCD, pfQ, puiLane);
    StorePieces<3>(vLoAB, vHiAB, vLoCD, vHiCD, pfQ, puiLane);
  }
  // 128-bit piece L of the unpacked pairs: lanes 2L (Lo) and 2L + 1 (Hi).
  template <int L> static void StorePieces(T vLoAB, T vHiAB, T vLoCD, T vHiCD, float *pfQ, const uint64_t *puiLane)
  {
    _mm_storeu_ps(pfQ + puiLane[2 * L], _mm512_extractf32x4_ps(vLoAB, L));
    _mm_storeu_ps(pfQ + puiLane[2 * L] + 4, _mm512_extractf32x4_ps(vLoCD, L));
    _mm_storeu_ps(pfQ + puiLane[2 * L + 1], _mm512_extractf32x4_ps(vHiAB, L));
    _mm_storeu_ps(pfQ + puiLane[2 * L + 1] + 4, _mm512_extractf32x4_ps(vHiCD, L));
  }
};

struct FinishAvx512
{
  using F = __m512;
  typedef int32_t I __attribute__((vector_size(64)));
  static constexpr uint32_t kWidth = 16;
  static F Load(const float *p) { return _mm512_loadu_ps(p); }
  static void Store(float *p, F v) { _mm512_storeu_ps(p, v); }
  static F Even(F a, F b)
  {
    return _mm512_permutex2var_ps(a, _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30), b);
  }
  static F Odd(F a, F b)
  {
    return _mm512_permutex2var_ps(a, _mm512_setr_epi32(1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31), b);
  }
  static F MulAdd(F a, F b, F c) { return _mm512_fmadd_ps(a, b, c); }
  static void StoreTenths(int16_t *p, I v)
  {
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(p), _mm512_cvtepi32_epi16(reinterpret_cast<__m512i>(v)));
  }
  static bool Any(I v)
  {
    const __m512i vi = reinterpret_cast<__m512i>(v);
    return _mm512_test_epi32_mask(vi, vi) != 0;
  }
};

} // namespace

namespace SpectrumFft
{

void FinishShiftedAvx512(const float *pfData, const float *pfSums, uint32_t uiN, float fScale, float *pfDb,
                         int16_t *psDb)
{
  FinishShiftedT<FinishAvx512>(pfData, pfSums, uiN, fScale, pfDb, psDb);
}

// SpectrumFftFma.cpp (the processor has AVX2 and FMA wherever it has this).
void TransformAvxFma(const float *pfIn, const float *pfPairs, const uint32_t *puiRev, uint32_t uiN, const float *pfTw,
                     float *pfOut, uint32_t uiBlock);

// The window and the first four stages eight lanes at a time from the input,
// then the stages from h = 16 on; sizes below 128 as the AVX2 kernel.
void TransformAvx512(const float *pfIn, const float *pfPairs, const uint32_t *puiRev, uint32_t uiN, const float *pfTw,
                     float *pfOut, uint32_t uiBlock)
{
  if (uiN < 128)
  {
    TransformAvxFma(pfIn, pfPairs, puiRev, uiN, pfTw, pfOut, uiBlock);
    return;
  }
  FirstStagesT<VecAvx512>(pfIn, pfPairs ? pfPairs + WindowNaturalOffset(uiN) : nullptr, puiRev, uiN, pfTw, pfOut);
  RunStagesT<VecAvx512>(pfOut, uiN, pfTw, uiBlock, 16);
}

} // namespace SpectrumFft

#endif
