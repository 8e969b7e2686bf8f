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
// multiply-add; powers out of range are clamped to the range's ends before
// the logarithm (two operations instead of two compares and two blends after
// it). With tenths, two registers per step share one pack, and eight steps
// one test for a tenth near a boundary, made on a fixed-point fraction (two
// operations per register instead of a rounding, a difference and an
// absolute value); where there is one, its bins go to the reference.
void FinishRangeAvxFma(const float *pfData, const float *pfSums, uint32_t uiCount, float fScale, float *pfDb,
                       int16_t *psDb)
{
  const __m256 vScale = _mm256_set1_ps(fScale);
  const __m256 vLow = _mm256_set1_ps(1e-12f), vHigh = _mm256_set1_ps(1e12f);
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
  // near a boundary when it lies within the margin of the nearest one; around
  // 0, where truncation has no boundary, this only sends a few bins too many.
  // The test is on fixed point: t + 6144 (t in [-1200.05, 1199.95]) lies in
  // [4096, 8192), where a float's low 11 bits are its fraction in steps of
  // 1/2048. Rounded there, a t within the margin of a whole number (less than
  // 1.5 steps) is at most one step off it; with one step added beforehand,
  // such a t has 0, 1 or 2 in those bits, so bits 2 to 10 are all clear (3
  // too: a few bins more than the margin asks).
  constexpr float kMargin = 10.0f * SpectrumDb::kMaxError + 4e-4f;
  static_assert(kMargin < 1.5f / 2048.0f, "within one step of the fixed point");
  const __m256 vTen = _mm256_set1_ps(10.0f), vTenthOffset = _mm256_set1_ps(0.05f);
  const __m256 vFixed = _mm256_set1_ps(6144.0f + 1.0f / 2048.0f);
  const __m256i vFractionSteps = _mm256_set1_epi32(0x7FC), vZero = _mm256_setzero_si256();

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

    // Powers out of range take the range's ends (NaN the lower: max gives
    // its second operand), whose dB here are -120 and 120 exactly.
    vP = _mm256_min_ps(_mm256_max_ps(vP, vLow), vHigh);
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
    const __m256 vDb = _mm256_fmadd_ps(vExp, vDbPerOctave, _mm256_mul_ps(vQ, vF));
    _mm256_storeu_ps(pfDb + j, vDb);
    return vDb;
  };
  // Tenths, and in viSteps zero where one is near a whole number.
  const auto Tenths = [&](__m256 vDb, __m256i &viSteps)
  {
    const __m256 vT = _mm256_fmsub_ps(vDb, vTen, vTenthOffset);
    viSteps = _mm256_and_si256(_mm256_castps_si256(_mm256_add_ps(vT, vFixed)), vFractionSteps);
    return _mm256_cvttps_epi32(vT);
  };
  const auto Near = [&](__m256i viSteps)
  { return uint32_t(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(viSteps, vZero)))); };
  const auto ToReference = [&](uint32_t j, uint32_t uiNear)
  {
    for (; uiNear; uiNear &= uiNear - 1)
      SpectrumFft::FinishBinReference(pfData, pfSums, j + uint32_t(__builtin_ctz(uiNear)), fScale, pfDb, psDb);
  };

  uint32_t j = 0;
  if (psDb)
  {
    // Eight such steps (128 bins) share one test: a test and its branch every
    // 16 bins cost more than handing a whole step's near bins over when one
    // has any (a few bins in a thousand are near).
    for (; j + 128 <= uiCount; j += 128)
    {
      __m256i aviS[16];
#pragma GCC unroll 8
      for (uint32_t k = 0; k < 8; ++k)
      {
        const uint32_t uiAt = j + 16 * k;
        const __m256i viT0 = Tenths(Db(uiAt), aviS[2 * k]);
        const __m256i viT1 = Tenths(Db(uiAt + 8), aviS[2 * k + 1]);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(psDb + uiAt),
                            _mm256_permute4x64_epi64(_mm256_packs_epi32(viT0, viT1), 0xD8));
      }
      __m256i viMin = aviS[0];
#pragma GCC unroll 16
      for (uint32_t k = 1; k < 16; ++k)
        viMin = _mm256_min_epu32(viMin, aviS[k]);
      const __m256i viNear = _mm256_cmpeq_epi32(viMin, vZero);
      if (!_mm256_testz_si256(viNear, viNear))
        for (uint32_t k = 0; k < 8; ++k)
          ToReference(j + 16 * k, Near(aviS[2 * k]) | Near(aviS[2 * k + 1]) << 8);
    }
    for (; j + 16 <= uiCount; j += 16)
    {
      __m256i viS0, viS1;
      const __m256i viT0 = Tenths(Db(j), viS0);
      const __m256i viT1 = Tenths(Db(j + 8), viS1);
      // Packs per 128-bit half (0-3 of each, then 4-7), then the quarters in order.
      _mm256_storeu_si256(reinterpret_cast<__m256i *>(psDb + j),
                          _mm256_permute4x64_epi64(_mm256_packs_epi32(viT0, viT1), 0xD8));
      const __m256i viNear = _mm256_cmpeq_epi32(_mm256_min_epu32(viS0, viS1), vZero);
      if (!_mm256_testz_si256(viNear, viNear))
        ToReference(j, Near(viS0) | Near(viS1) << 8);
    }
    if (j + 8 <= uiCount)
    {
      __m256i viS;
      const __m256i viT = Tenths(Db(j), viS);
      const __m256i viPacked = _mm256_permute4x64_epi64(_mm256_packs_epi32(viT, viT), 0x08);
      _mm_storeu_si128(reinterpret_cast<__m128i *>(psDb + j), _mm256_castsi256_si128(viPacked));
      ToReference(j, Near(viS));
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
