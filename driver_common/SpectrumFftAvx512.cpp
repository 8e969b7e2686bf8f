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
  static T MulSub(T a, T b, T c) { return _mm512_fmsub_ps(a, b, c); }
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

// The step after the transform sixteen bins at a time. Of its two vector
// ports this width has, the logarithm took most: here the mantissa m in
// [0.75, 1.5) comes from getmant and the exponent from getexp of the power
// times 4/3 (the same split, also next to 1.5), 10 log10 m is one polynomial
// in m - 1 fitted to that interval, and lanes out of range compute garbage
// that the clamping's masked moves replace. The power's arithmetic is the
// reference's (no contraction in this file); a register whose tenths lie
// within the logarithm's error of a boundary goes to the reference, bin by
// bin.
void FinishRange512(const float *pfData, const float *pfSums, uint32_t uiCount, float fScale, float *pfDb,
                    int16_t *psDb)
{
  const __m512i vEven = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
  const __m512i vOdd = _mm512_setr_epi32(1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31);
  const __m512 vScale = _mm512_set1_ps(fScale);
  const __m512 vLow = _mm512_set1_ps(1e-12f), vHigh = _mm512_set1_ps(1e12f);
  const __m512 vLowDb = _mm512_set1_ps(-120.0f), vHighDb = _mm512_set1_ps(120.0f);
  const __m512 vFourThirds = _mm512_set1_ps(4.0f / 3.0f), vOne = _mm512_set1_ps(1.0f);
  // 10 log10(1 + f) = f Q(f) for f in [-0.25, 0.5), within 2e-6 dB of the
  // true value before rounding (Chebyshev nodes).
  const __m512 c0 = _mm512_set1_ps(4.342948437e+00f), c1 = _mm512_set1_ps(-2.171403885e+00f);
  const __m512 c2 = _mm512_set1_ps(1.446875453e+00f), c3 = _mm512_set1_ps(-1.088917017e+00f);
  const __m512 c4 = _mm512_set1_ps(8.975932598e-01f), c5 = _mm512_set1_ps(-7.243383527e-01f);
  const __m512 c6 = _mm512_set1_ps(3.529030085e-01f);
  const __m512 vDbPerOctave = _mm512_set1_ps(3.01029996f);
  // Tenths: (dB - 0.005) * 10 truncated, here as 10 dB - 0.05 with one
  // rounding; the margin takes the logarithm's bound, that rounding and the
  // reference's two.
  constexpr float kMargin = 10.0f * SpectrumDb::kMaxError + 4e-4f;
  const __m512 vTen = _mm512_set1_ps(10.0f), vTenthOffset = _mm512_set1_ps(0.05f);
  const __m512 vMargin = _mm512_set1_ps(kMargin);

  uint32_t j = 0;
  for (; j + 16 <= uiCount; j += 16)
  {
    const __m512 vA = _mm512_loadu_ps(pfData + 2 * j), vB = _mm512_loadu_ps(pfData + 2 * j + 16);
    const __m512 vRe = _mm512_permutex2var_ps(vA, vEven, vB), vIm = _mm512_permutex2var_ps(vA, vOdd, vB);
    __m512 vP = _mm512_add_ps(_mm512_mul_ps(vRe, vRe), _mm512_mul_ps(vIm, vIm));
    if (pfSums)
      vP = _mm512_add_ps(_mm512_loadu_ps(pfSums + j), vP);
    vP = _mm512_mul_ps(vP, vScale);

    const __mmask16 kLow = _mm512_cmp_ps_mask(vP, vLow, _CMP_NGE_UQ); // NaN too
    const __mmask16 kHigh = _mm512_cmp_ps_mask(vP, vHigh, _CMP_GT_OQ);
    const __m512 vExp = _mm512_getexp_ps(_mm512_mul_ps(vP, vFourThirds));
    const __m512 vF = _mm512_sub_ps(_mm512_getmant_ps(vP, _MM_MANT_NORM_p75_1p5, _MM_MANT_SIGN_zero), vOne);
    __m512 vQ = _mm512_fmadd_ps(c6, vF, c5);
    vQ = _mm512_fmadd_ps(vQ, vF, c4);
    vQ = _mm512_fmadd_ps(vQ, vF, c3);
    vQ = _mm512_fmadd_ps(vQ, vF, c2);
    vQ = _mm512_fmadd_ps(vQ, vF, c1);
    vQ = _mm512_fmadd_ps(vQ, vF, c0);
    __m512 vDb = _mm512_fmadd_ps(vExp, vDbPerOctave, _mm512_mul_ps(vQ, vF));
    vDb = _mm512_mask_mov_ps(vDb, kLow, vLowDb);
    vDb = _mm512_mask_mov_ps(vDb, kHigh, vHighDb);
    _mm512_storeu_ps(pfDb + j, vDb);
    if (psDb)
    {
      const __m512 vT = _mm512_fmsub_ps(vDb, vTen, vTenthOffset);
      _mm256_storeu_si256(reinterpret_cast<__m256i *>(psDb + j), _mm512_cvtepi32_epi16(_mm512_cvttps_epi32(vT)));
      uint32_t uiNear = _mm512_cmpneq_epi32_mask(_mm512_cvttps_epi32(_mm512_sub_ps(vT, vMargin)),
                                                 _mm512_cvttps_epi32(_mm512_add_ps(vT, vMargin)));
      for (; uiNear; uiNear &= uiNear - 1)
        SpectrumFft::FinishBinReference(pfData, pfSums, j + uint32_t(__builtin_ctz(uiNear)), fScale, pfDb, psDb);
    }
  }
  for (; j < uiCount; ++j)
    SpectrumFft::FinishBinReference(pfData, pfSums, j, fScale, pfDb, psDb);
}

} // namespace

namespace SpectrumFft
{

void FinishShiftedAvx512(const float *pfData, const float *pfSums, uint32_t uiN, float fScale, float *pfDb,
                         int16_t *psDb)
{
  const uint32_t uiHalf = uiN / 2, uiUpper = uiN - uiHalf;
  FinishRange512(pfData + 2 * static_cast<uint64_t>(uiHalf), pfSums, uiUpper, fScale, pfDb, psDb);
  FinishRange512(pfData, pfSums ? pfSums + uiUpper : nullptr, uiHalf, fScale, pfDb + uiUpper,
                 psDb ? psDb + uiUpper : nullptr);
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
