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
  static T MulSub(T a, T b, T c) { return _mm256_fmsub_ps(a, b, c); }
  static T SwapPairs(T v) { return _mm256_permute_ps(v, 0xB1); }
  // {a.re - p.re, a.im + p.im} and {a.re + p.re, a.im - p.im}; the product
  // with 1 is exact, so SubI rounds as the add it stands for.
  static T AddI(T a, T p) { return _mm256_addsub_ps(a, p); }
  static T SubI(T a, T p) { return _mm256_fmsubadd_ps(a, _mm256_set1_ps(1.0f), p); }
  // Each lane's row is written by StoreTransposed in whole registers already.
  static constexpr bool kRowStore = false;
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

// The step after the transform eight bins per register: the power in the
// reference's arithmetic (no contraction in this file), the mantissa split at
// 1.5 by integer arithmetic (m in [0.75, 1.5)), 10 log10 m as one polynomial
// in m - 1 fitted to that interval, the exponent's share by one fused
// multiply-add; lanes out of range compute garbage that the clamping's blends
// replace. With tenths, two registers per step share one pack and one test
// for a tenth near a boundary; a step that has one hands those bins to the
// reference.
void FinishRangeAvxFma(const float *pfData, const float *pfSums, uint32_t uiCount, float fScale, float *pfDb,
                       int16_t *psDb)
{
  const __m256 vScale = _mm256_set1_ps(fScale);
  const __m256 vLow = _mm256_set1_ps(1e-12f), vHigh = _mm256_set1_ps(1e12f);
  const __m256 vLowDb = _mm256_set1_ps(-120.0f), vHighDb = _mm256_set1_ps(120.0f);
  const __m256i vThreeQuarters = _mm256_set1_epi32(0x3F400000), vMantissa = _mm256_set1_epi32(0x007FFFFF);
  const __m256 vOne = _mm256_set1_ps(1.0f);
  // 10 log10(1 + f) = f Q(f) for f in [-0.25, 0.5), within 2e-6 dB of the
  // true value before rounding (Chebyshev nodes).
  const __m256 c0 = _mm256_set1_ps(4.342948437e+00f), c1 = _mm256_set1_ps(-2.171403885e+00f);
  const __m256 c2 = _mm256_set1_ps(1.446875453e+00f), c3 = _mm256_set1_ps(-1.088917017e+00f);
  const __m256 c4 = _mm256_set1_ps(8.975932598e-01f), c5 = _mm256_set1_ps(-7.243383527e-01f);
  const __m256 c6 = _mm256_set1_ps(3.529030085e-01f);
  const __m256 vDbPerOctave = _mm256_set1_ps(3.01029996f);
  // Tenths: (dB - 0.005) * 10 truncated, here as 10 dB - 0.05 with one
  // rounding; the margin takes the logarithm's bound, that rounding and the
  // reference's two. Truncation changes only at whole numbers, so a tenth is
  // near a boundary when it lies within the margin of the nearest one (the
  // distance is exact: a number minus its rounding); around 0, where
  // truncation has no boundary, this only sends a few bins too many.
  constexpr float kMargin = 10.0f * SpectrumDb::kMaxError + 4e-4f;
  const __m256 vTen = _mm256_set1_ps(10.0f), vTenthOffset = _mm256_set1_ps(0.05f);
  const __m256 vMargin = _mm256_set1_ps(kMargin);
  const __m256 vAbs = _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF));

  // dB of bins j .. j + 7, stored; returned for the tenths.
  const auto Db = [&](uint32_t j)
  {
    const __m256 vA = _mm256_loadu_ps(pfData + 2 * j), vB = _mm256_loadu_ps(pfData + 2 * j + 8);
    const __m256 vSqA = _mm256_mul_ps(vA, vA), vSqB = _mm256_mul_ps(vB, vB);
    // re^2 + im^2 of bins 0 1 4 5 | 2 3 6 7, then in order.
    __m256 vP = _mm256_hadd_ps(vSqA, vSqB);
    vP = _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(vP), 0xD8));
    if (pfSums)
      vP = _mm256_add_ps(_mm256_loadu_ps(pfSums + j), vP);
    vP = _mm256_mul_ps(vP, vScale);

    const __m256 vIsLow = _mm256_cmp_ps(vP, vLow, _CMP_NGE_UQ); // NaN too
    const __m256 vIsHigh = _mm256_cmp_ps(vP, vHigh, _CMP_GT_OQ);
    // p = 2^e m: the bits less those of 0.75 carry e in their exponent
    // field, and m's fraction bits with 0.75's exponent or 1's.
    const __m256i viShifted = _mm256_sub_epi32(_mm256_castps_si256(vP), vThreeQuarters);
    const __m256 vExp = _mm256_cvtepi32_ps(_mm256_srai_epi32(viShifted, 23));
    const __m256 vM = _mm256_castsi256_ps(_mm256_add_epi32(_mm256_and_si256(viShifted, vMantissa), vThreeQuarters));
    const __m256 vF = _mm256_sub_ps(vM, vOne);
    __m256 vQ = _mm256_fmadd_ps(c6, vF, c5);
    vQ = _mm256_fmadd_ps(vQ, vF, c4);
    vQ = _mm256_fmadd_ps(vQ, vF, c3);
    vQ = _mm256_fmadd_ps(vQ, vF, c2);
    vQ = _mm256_fmadd_ps(vQ, vF, c1);
    vQ = _mm256_fmadd_ps(vQ, vF, c0);
    __m256 vDb = _mm256_fmadd_ps(vExp, vDbPerOctave, _mm256_mul_ps(vQ, vF));
    vDb = _mm256_blendv_ps(vDb, vLowDb, vIsLow);
    vDb = _mm256_blendv_ps(vDb, vHighDb, vIsHigh);
    _mm256_storeu_ps(pfDb + j, vDb);
    return vDb;
  };
  // Tenths as floats, and how far each lies from the nearest whole number.
  const auto Tenths = [&](__m256 vDb, __m256 &vDistance)
  {
    const __m256 vT = _mm256_fmsub_ps(vDb, vTen, vTenthOffset);
    const __m256 vNearest = _mm256_round_ps(vT, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    vDistance = _mm256_and_ps(_mm256_sub_ps(vT, vNearest), vAbs);
    return _mm256_cvttps_epi32(vT);
  };
  const auto ToReference = [&](uint32_t j, uint32_t uiNear)
  {
    for (; uiNear; uiNear &= uiNear - 1)
      SpectrumFft::FinishBinReference(pfData, pfSums, j + uint32_t(__builtin_ctz(uiNear)), fScale, pfDb, psDb);
  };

  uint32_t j = 0;
  if (psDb)
  {
    for (; j + 16 <= uiCount; j += 16)
    {
      __m256 vD0, vD1;
      const __m256i viT0 = Tenths(Db(j), vD0);
      const __m256i viT1 = Tenths(Db(j + 8), vD1);
      // Packs per 128-bit half (0-3 of each, then 4-7), then the quarters in order.
      _mm256_storeu_si256(reinterpret_cast<__m256i *>(psDb + j),
                          _mm256_permute4x64_epi64(_mm256_packs_epi32(viT0, viT1), 0xD8));
      const __m256 vNear = _mm256_cmp_ps(_mm256_min_ps(vD0, vD1), vMargin, _CMP_LT_OQ);
      if (!_mm256_testz_ps(vNear, vNear))
        ToReference(j, uint32_t(_mm256_movemask_ps(_mm256_cmp_ps(vD0, vMargin, _CMP_LT_OQ))) |
                           uint32_t(_mm256_movemask_ps(_mm256_cmp_ps(vD1, vMargin, _CMP_LT_OQ))) << 8);
    }
    if (j + 8 <= uiCount)
    {
      __m256 vD;
      const __m256i viT = Tenths(Db(j), vD);
      const __m256i viPacked = _mm256_permute4x64_epi64(_mm256_packs_epi32(viT, viT), 0x08);
      _mm_storeu_si128(reinterpret_cast<__m128i *>(psDb + j), _mm256_castsi256_si128(viPacked));
      ToReference(j, uint32_t(_mm256_movemask_ps(_mm256_cmp_ps(vD, vMargin, _CMP_LT_OQ))));
      j += 8;
    }
  }
  else
  {
    for (; j + 8 <= uiCount; j += 8)
      Db(j);
  }
  for (; j < uiCount; ++j)
    SpectrumFft::FinishBinReference(pfData, pfSums, j, fScale, pfDb, psDb);
}
} // namespace

namespace SpectrumFft
{

void FinishShiftedAvxFma(const float *pfData, const float *pfSums, uint32_t uiN, float fScale, float *pfDb,
                         int16_t *psDb)
{
  const uint32_t uiHalf = uiN / 2, uiUpper = uiN - uiHalf;
  FinishRangeAvxFma(pfData + 2 * static_cast<uint64_t>(uiHalf), pfSums, uiUpper, fScale, pfDb, psDb);
  FinishRangeAvxFma(pfData, pfSums ? pfSums + uiUpper : nullptr, uiHalf, fScale, pfDb + uiUpper,
                    psDb ? psDb + uiUpper : nullptr);
}

// Eight bins per step: re^2 + im^2 by a horizontal add of the squares (the
// plain kernel's sum of the same two products), times the gain, then added to
// or stored in the sums; the tail as the plain kernel does it.
template <bool bAdd> void PowerRangeAvx(const float *pfData, uint32_t uiCount, float fGain, float *pfSums)
{
  const __m256 vGain = _mm256_set1_ps(fGain);
  uint32_t j = 0;
  for (; j + 8 <= uiCount; j += 8)
  {
    const __m256 vA = _mm256_loadu_ps(pfData + 2 * j), vB = _mm256_loadu_ps(pfData + 2 * j + 8);
    // Bins 0 1 4 5 | 2 3 6 7, then in order.
    __m256 vP = _mm256_hadd_ps(_mm256_mul_ps(vA, vA), _mm256_mul_ps(vB, vB));
    vP = _mm256_mul_ps(_mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(vP), 0xD8)), vGain);
    _mm256_storeu_ps(pfSums + j, bAdd ? _mm256_add_ps(_mm256_loadu_ps(pfSums + j), vP) : vP);
  }
  for (; j < uiCount; ++j)
  {
    const float fRe = pfData[2 * j], fIm = pfData[2 * j + 1];
    const float fP = (fRe * fRe + fIm * fIm) * fGain;
    pfSums[j] = bAdd ? pfSums[j] + fP : fP;
  }
}

void PowerShiftedAvxFma(bool bAdd, const float *pfData, uint32_t uiN, float fGain, float *pfSums)
{
  const uint32_t uiHalf = uiN / 2;
  const auto fnRange = bAdd ? PowerRangeAvx<true> : PowerRangeAvx<false>;
  fnRange(pfData + 2 * static_cast<uint64_t>(uiHalf), uiN - uiHalf, fGain, pfSums);
  fnRange(pfData, uiHalf, fGain, pfSums + (uiN - uiHalf));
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
  if (uiN >= kPairedFirstStagesFrom)
    FirstStagesPairedT<VecAvxFma>(pfIn, pfPairs ? pfPairs + WindowBlockedOffset(uiN) : nullptr, puiRev, uiN, pfTw,
                                  pfOut);
  else
    FirstStagesT<VecAvxFma>(pfIn, pfPairs ? pfPairs + WindowNaturalOffset(uiN) : nullptr, puiRev, uiN, pfTw, pfOut);
  RunStagesT<VecAvxFma>(pfOut, uiN, pfTw, uiBlock, 16);
}

} // namespace SpectrumFft

#endif
