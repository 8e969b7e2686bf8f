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
#include <type_traits>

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

// The real part of value k in split blocks (the imaginary part 8 floats on).
constexpr uint64_t SplitRe(uint32_t k)
{
  return 16 * static_cast<uint64_t>(k / 8) + SplitLane(k % 8);
}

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
// bSplit: the data in split blocks (SplitRe), whose squares need no
// horizontal add.
template <bool bSplit>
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
    // re^2 + im^2 of bins 0 1 4 5 | 2 3 6 7 (split: as the lanes hold them),
    // then in order.
    __m256 vP = bSplit ? _mm256_add_ps(vSqA, vSqB) : _mm256_hadd_ps(vSqA, vSqB);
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
  const auto Reference = [&](uint32_t j)
  {
    if constexpr (bSplit)
      SpectrumFft::FinishValueReference(pfData[SplitRe(j)], pfData[SplitRe(j) + 8], pfSums, j, fScale, pfDb, psDb);
    else
      SpectrumFft::FinishBinReference(pfData, pfSums, j, fScale, pfDb, psDb);
  };
  const auto ToReference = [&](uint32_t j, uint32_t uiNear)
  {
    for (; uiNear; uiNear &= uiNear - 1)
      Reference(j + uint32_t(__builtin_ctz(uiNear)));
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
    Reference(j);
}

// The split kernel: after the first sweep the data lie in blocks of eight
// complex values, their eight real parts, then their eight imaginary parts,
// so that a register holds one part of eight values and a complex product is
// four operations on whole registers with no lane shuffle. Within a block
// the values lie in the order SplitLane gives, the order in which
// unpacking a register of real parts with one of imaginary parts gives
// interleaved values in order: the last sweep stores them so, in place of
// the blocks they came from, with two shuffles per eight values.
// The block the split kernel runs the stages that fit in it on: 32 KB of
// data, or 16 KB where the size's stages are odd in number (at 8192 and
// 32768 points that leaves radix-4 sweeps over the whole array where 32 KB
// left a radix-2 or a radix-8 one, both slower).
constexpr uint32_t SplitBlock(uint32_t uiN)
{
  uint32_t uiBits = 0;
  while ((1u << uiBits) < uiN)
    ++uiBits;
  return uiN <= 4096 || uiBits % 2 == 0 ? 4096 : 2048;
}

struct StructSplit
{
  __m256 vR, vI;
};

inline StructSplit LoadSplit(const float *p)
{
  return {_mm256_loadu_ps(p), _mm256_loadu_ps(p + 8)};
}
inline void StoreSplit(float *p, StructSplit v)
{
  _mm256_storeu_ps(p, v.vR);
  _mm256_storeu_ps(p + 8, v.vI);
}
// Lanes 0 1 4 5 2 3 6 7 hold values 0 .. 7: unpacked, the low halves of
// each 128 bits give values 0 .. 3, the high ones 4 .. 7.
inline void StoreInterleaved(float *p, StructSplit v)
{
  _mm256_storeu_ps(p, _mm256_unpacklo_ps(v.vR, v.vI));
  _mm256_storeu_ps(p + 8, _mm256_unpackhi_ps(v.vR, v.vI));
}
template <bool bLast> inline void StoreSplitOrLast(float *p, StructSplit v)
{
  if constexpr (bLast)
    StoreInterleaved(p, v);
  else
    StoreSplit(p, v);
}
inline StructSplit AddSplit(StructSplit a, StructSplit b)
{
  return {_mm256_add_ps(a.vR, b.vR), _mm256_add_ps(a.vI, b.vI)};
}
inline StructSplit SubSplit(StructSplit a, StructSplit b)
{
  return {_mm256_sub_ps(a.vR, b.vR), _mm256_sub_ps(a.vI, b.vI)};
}
// a - i b and a + i b.
inline StructSplit SubISplit(StructSplit a, StructSplit b)
{
  return {_mm256_add_ps(a.vR, b.vI), _mm256_sub_ps(a.vI, b.vR)};
}
inline StructSplit AddISplit(StructSplit a, StructSplit b)
{
  return {_mm256_sub_ps(a.vR, b.vI), _mm256_add_ps(a.vI, b.vR)};
}
// x times the eight twiddles at pfR (real parts) and pfR + uiIm.
inline StructSplit MulSplitAt(StructSplit x, const float *pfR, uint64_t uiIm)
{
  const __m256 vWr = _mm256_loadu_ps(pfR), vWi = _mm256_loadu_ps(pfR + uiIm);
  return {_mm256_fmsub_ps(x.vR, vWr, _mm256_mul_ps(x.vI, vWi)), _mm256_fmadd_ps(x.vR, vWi, _mm256_mul_ps(x.vI, vWr))};
}

// Floats from complex value k (a multiple of 8) on.
inline uint64_t SplitAt(uint64_t k)
{
  return 2 * k;
}

// The split twiddles of stage h (real parts; imaginary h floats on) and
// stage H's w^3 (real parts; imaginary H/2 floats on).
inline const float *SplitStageTw(const float *pfSplit, uint32_t h)
{
  return pfSplit + 2 * static_cast<uint64_t>(h);
}
inline const float *SplitCubeTw(const float *pfSplit, uint32_t uiN, uint32_t uiH)
{
  return pfSplit + 2 * static_cast<uint64_t>(uiN) + uiH;
}

// Stage h (h >= 8) over uiLen values. H: h known at compile time (0: not),
// which turns the offsets into constants.
template <bool bLast, uint32_t H> void SplitStage2(float *pfData, uint32_t uiLen, uint32_t uiH, const float *pfSplit)
{
  const uint32_t h = H ? H : uiH;
  const float *pfW = SplitStageTw(pfSplit, h);
  for (uint32_t g = 0; g < uiLen; g += 2 * h)
  {
    float *pfA = pfData + SplitAt(g), *pfB = pfA + SplitAt(h);
    for (uint32_t j = 0; j < h; j += 8)
    {
      const StructSplit vA = LoadSplit(pfA + SplitAt(j));
      const StructSplit vT = MulSplitAt(LoadSplit(pfB + SplitAt(j)), pfW + j, h);
      StoreSplitOrLast<bLast>(pfA + SplitAt(j), AddSplit(vA, vT));
      StoreSplitOrLast<bLast>(pfB + SplitAt(j), SubSplit(vA, vT));
    }
  }
}

// The radix-4 butterfly of stages h and 2h on v[0], v[s], v[2s], v[3s], as
// the interleaved fused kernels run it: out = A + w^2 B + w C + w^3 D and
// its rotations, w^2 from stage h, w from stage 2h, w^3 from the w^3 table.
inline void SplitRadix4(StructSplit *v, uint32_t s, const float *pfW2, const float *pfW, const float *pfW3,
                        uint64_t uiIm)
{
  const StructSplit vA = v[0];
  const StructSplit vB = MulSplitAt(v[s], pfW2, uiIm);
  const StructSplit vC = MulSplitAt(v[2 * s], pfW, 2 * uiIm);
  const StructSplit vD = MulSplitAt(v[3 * s], pfW3, uiIm);
  const StructSplit vS0 = AddSplit(vA, vB), vS1 = SubSplit(vA, vB);
  const StructSplit vS2 = AddSplit(vC, vD), vP = SubSplit(vC, vD);
  v[0] = AddSplit(vS0, vS2);
  v[s] = SubISplit(vS1, vP);
  v[2 * s] = SubSplit(vS0, vS2);
  v[3 * s] = AddISplit(vS1, vP);
}

// Stages h and 2h (h >= 8) in one sweep.
template <bool bLast, uint32_t H>
void SplitStage4(float *pfData, uint32_t uiLen, uint32_t uiH, const float *pfSplit, uint32_t uiN)
{
  const uint32_t h = H ? H : uiH;
  const float *pfW2 = SplitStageTw(pfSplit, h), *pfW = SplitStageTw(pfSplit, 2 * h);
  const float *pfW3 = SplitCubeTw(pfSplit, uiN, 2 * h);
  const uint64_t ullQ = SplitAt(h);
  for (uint32_t g = 0; g < uiLen; g += 4 * h)
  {
    float *pfG = pfData + SplitAt(g);
#pragma GCC unroll 2
    for (uint32_t j = 0; j < h; j += 8)
    {
      float *p0 = pfG + SplitAt(j);
      StructSplit v[4];
#pragma GCC unroll 4
      for (uint32_t c = 0; c < 4; ++c)
        v[c] = LoadSplit(p0 + c * ullQ);
      SplitRadix4(v, 1, pfW2 + j, pfW + j, pfW3 + j, h);
#pragma GCC unroll 4
      for (uint32_t c = 0; c < 4; ++c)
        StoreSplitOrLast<bLast>(p0 + c * ullQ, v[c]);
    }
  }
}

// Stages h, 2h and 4h (h >= 8) in one sweep: radix-4 butterflies of stages h
// and 2h on the two halves of a group of 8h, then the radix-2 butterflies of
// stage 4h across them.
template <bool bLast, uint32_t H>
void SplitStage8(float *pfData, uint32_t uiLen, uint32_t uiH, const float *pfSplit, uint32_t uiN)
{
  const uint32_t h = H ? H : uiH;
  const float *pfW2 = SplitStageTw(pfSplit, h), *pfW = SplitStageTw(pfSplit, 2 * h);
  const float *pfW3 = SplitCubeTw(pfSplit, uiN, 2 * h), *pfW4 = SplitStageTw(pfSplit, 4 * h);
  const uint64_t ullQ = SplitAt(h);
  for (uint32_t g = 0; g < uiLen; g += 8 * h)
  {
    float *pfG = pfData + SplitAt(g);
    for (uint32_t j = 0; j < h; j += 8)
    {
      float *p0 = pfG + SplitAt(j);
      StructSplit v[8];
#pragma GCC unroll 8
      for (uint32_t c = 0; c < 8; ++c)
        v[c] = LoadSplit(p0 + c * ullQ);
      SplitRadix4(v, 1, pfW2 + j, pfW + j, pfW3 + j, h);
      SplitRadix4(v + 4, 1, pfW2 + j, pfW + j, pfW3 + j, h);
#pragma GCC unroll 4
      for (uint32_t c = 0; c < 4; ++c)
      {
        const StructSplit vT = MulSplitAt(v[4 + c], pfW4 + j + c * h, 4 * static_cast<uint64_t>(h));
        StoreSplitOrLast<bLast>(p0 + c * ullQ, AddSplit(v[c], vT));
        StoreSplitOrLast<bLast>(p0 + (4 + c) * ullQ, SubSplit(v[c], vT));
      }
    }
  }
}

// f(std::integral_constant<uint32_t, H>) with H = h for the half-lengths the
// sweeps run at up to 4096, else H = 0.
template <class F> void WithHalf(uint32_t h, F &&f)
{
  switch (h)
  {
  case 16:
    f(std::integral_constant<uint32_t, 16>());
    break;
  case 32:
    f(std::integral_constant<uint32_t, 32>());
    break;
  case 64:
    f(std::integral_constant<uint32_t, 64>());
    break;
  case 128:
    f(std::integral_constant<uint32_t, 128>());
    break;
  case 256:
    f(std::integral_constant<uint32_t, 256>());
    break;
  case 512:
    f(std::integral_constant<uint32_t, 512>());
    break;
  case 1024:
    f(std::integral_constant<uint32_t, 1024>());
    break;
  case 2048:
    f(std::integral_constant<uint32_t, 2048>());
    break;
  case 4096:
    f(std::integral_constant<uint32_t, 4096>());
    break;
  default:
    f(std::integral_constant<uint32_t, 0>());
  }
}

// Stages h .. uiTo/2 (h >= 8) over uiLen values, three per sweep where
// three remain (and not four), else two, else one; the sweep that ends
// with stage N/2 stores interleaved if bInterleave.
void SplitStageRange(float *pfData, uint32_t uiLen, uint32_t h, uint32_t uiTo, const float *pfSplit, uint32_t uiN,
                     bool bInterleave)
{
  while (h < uiTo)
  {
    uint32_t uiLeft = 0;
    while ((h << uiLeft) < uiTo)
      ++uiLeft;
    const uint32_t uiStages = uiLeft >= 3 && uiLeft != 4 ? 3 : uiLeft >= 2 ? 2 : 1;
    const bool bLast = bInterleave && h << uiStages == uiN;
    WithHalf(h,
             [&](auto stHalf)
             {
               constexpr uint32_t H = decltype(stHalf)::value;
               if (uiStages == 3)
                 (bLast ? SplitStage8<true, H> : SplitStage8<false, H>)(pfData, uiLen, h, pfSplit, uiN);
               else if (uiStages == 2)
                 (bLast ? SplitStage4<true, H> : SplitStage4<false, H>)(pfData, uiLen, h, pfSplit, uiN);
               else
                 (bLast ? SplitStage2<true, H> : SplitStage2<false, H>)(pfData, uiLen, h, pfSplit);
             });
    h <<= uiStages;
  }
}

// Columns of eight registers to rows: vOut[l] holds lane l of v[0] .. v[7].
inline void Transpose8(const __m256 *v, __m256 *vOut)
{
  const __m256 t0 = _mm256_unpacklo_ps(v[0], v[1]), t1 = _mm256_unpackhi_ps(v[0], v[1]);
  const __m256 t2 = _mm256_unpacklo_ps(v[2], v[3]), t3 = _mm256_unpackhi_ps(v[2], v[3]);
  const __m256 t4 = _mm256_unpacklo_ps(v[4], v[5]), t5 = _mm256_unpackhi_ps(v[4], v[5]);
  const __m256 t6 = _mm256_unpacklo_ps(v[6], v[7]), t7 = _mm256_unpackhi_ps(v[6], v[7]);
  const __m256 u0 = _mm256_shuffle_ps(t0, t2, 0x44), u1 = _mm256_shuffle_ps(t0, t2, 0xEE);
  const __m256 u2 = _mm256_shuffle_ps(t1, t3, 0x44), u3 = _mm256_shuffle_ps(t1, t3, 0xEE);
  const __m256 u4 = _mm256_shuffle_ps(t4, t6, 0x44), u5 = _mm256_shuffle_ps(t4, t6, 0xEE);
  const __m256 u6 = _mm256_shuffle_ps(t5, t7, 0x44), u7 = _mm256_shuffle_ps(t5, t7, 0xEE);
  vOut[0] = _mm256_permute2f128_ps(u0, u4, 0x20);
  vOut[1] = _mm256_permute2f128_ps(u1, u5, 0x20);
  vOut[2] = _mm256_permute2f128_ps(u2, u6, 0x20);
  vOut[3] = _mm256_permute2f128_ps(u3, u7, 0x20);
  vOut[4] = _mm256_permute2f128_ps(u0, u4, 0x31);
  vOut[5] = _mm256_permute2f128_ps(u1, u5, 0x31);
  vOut[6] = _mm256_permute2f128_ps(u2, u6, 0x31);
  vOut[7] = _mm256_permute2f128_ps(u3, u7, 0x31);
}

// The first four stages as the interleaved kernel runs them, each lane's 16
// outputs stored to its row as two split blocks: the eight registers of
// bins 8p .. 8p + 7 (four lanes' values each), transposed, give each lane
// its real and its imaginary parts of those bins.
struct VecAvxFmaSplitRows : VecAvxFma
{
  static constexpr bool kRowStore = true;
  // v[4 k1 + k2] holds bin k1 + 4 k2.
  __attribute__((always_inline)) static void StoreRows(const T *v, float *pfRow, const uint64_t *puiLane)
  {
#pragma GCC unroll 2
    for (uint32_t p = 0; p < 2; ++p)
    {
      __m256 avBins[8], avOut[8];
#pragma GCC unroll 8
      for (uint32_t m = 0; m < 8; ++m)
      {
        const uint32_t b = 8 * p + SplitLane(m);
        avBins[m] = v[4 * (b % 4) + b / 4];
      }
      Transpose8(avBins, avOut);
#pragma GCC unroll 4
      for (uint32_t u = 0; u < 4; ++u)
        StoreSplit(pfRow + puiLane[u] + 16 * p, {avOut[2 * u], avOut[2 * u + 1]});
    }
  }
};

// The window and the first four stages from the input into split blocks,
// then the stages from h = 16 on: those whose groups fit uiBlock values block
// by block while the block is in the first-level cache, the rest over the
// whole array. bInterleave: the last sweep stores interleaved, else split.
void TransformSplit(const float *pfIn, const float *pfPairs, const uint32_t *puiRev, uint32_t uiN, const float *pfTw,
                    float *pfOut, uint32_t uiBlock, bool bInterleave)
{
  if (uiN >= kPairedFirstStagesFrom)
    FirstStagesPairedT<VecAvxFmaSplitRows>(pfIn, pfPairs ? pfPairs + SpectrumFft::WindowBlockedOffset(uiN) : nullptr,
                                           puiRev, uiN, pfTw, pfOut);
  else
    FirstStagesT<VecAvxFmaSplitRows>(pfIn, pfPairs ? pfPairs + SpectrumFft::WindowNaturalOffset(uiN) : nullptr,
                                     puiRev, uiN, pfTw, pfOut);
  const float *pfSplit = pfTw + SplitTwiddleOffset(uiN);
  if (uiBlock >= uiN)
  {
    SplitStageRange(pfOut, uiN, 16, uiN, pfSplit, uiN, bInterleave);
    return;
  }
  for (uint32_t uiBase = 0; uiBase < uiN; uiBase += uiBlock)
    SplitStageRange(pfOut + SplitAt(uiBase), uiBlock, 16, uiBlock, pfSplit, uiN, bInterleave);
  SplitStageRange(pfOut, uiN, uiBlock, uiN, pfSplit, uiN, bInterleave);
}
} // namespace

namespace SpectrumFft
{

// bSplit: the data in split blocks (then N >= kSplitFrom: both halves start
// at a block).
void FinishShiftedAvxFma(const float *pfData, const float *pfSums, uint32_t uiN, float fScale, float *pfDb,
                         int16_t *psDb, bool bSplit)
{
  const uint32_t uiHalf = uiN / 2, uiUpper = uiN - uiHalf;
  const auto fnRange = bSplit ? FinishRangeAvxFma<true> : FinishRangeAvxFma<false>;
  fnRange(pfData + 2 * static_cast<uint64_t>(uiHalf), pfSums, uiUpper, fScale, pfDb, psDb);
  fnRange(pfData, pfSums ? pfSums + uiUpper : nullptr, uiHalf, fScale, pfDb + uiUpper, psDb ? psDb + uiUpper : nullptr);
}

// Eight bins per step: re^2 + im^2 by a horizontal add of the squares (the
// plain kernel's sum of the same two products; split blocks need none), times
// the gain, then added to or stored in the sums; the tail as the plain kernel
// does it.
template <bool bAdd, bool bSplit> void PowerRangeAvx(const float *pfData, uint32_t uiCount, float fGain, float *pfSums)
{
  const __m256 vGain = _mm256_set1_ps(fGain);
  uint32_t j = 0;
  for (; j + 8 <= uiCount; j += 8)
  {
    const __m256 vA = _mm256_loadu_ps(pfData + 2 * j), vB = _mm256_loadu_ps(pfData + 2 * j + 8);
    // Bins 0 1 4 5 | 2 3 6 7, then in order.
    const __m256 vSqA = _mm256_mul_ps(vA, vA), vSqB = _mm256_mul_ps(vB, vB);
    __m256 vP = bSplit ? _mm256_add_ps(vSqA, vSqB) : _mm256_hadd_ps(vSqA, vSqB);
    vP = _mm256_mul_ps(_mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(vP), 0xD8)), vGain);
    _mm256_storeu_ps(pfSums + j, bAdd ? _mm256_add_ps(_mm256_loadu_ps(pfSums + j), vP) : vP);
  }
  for (; j < uiCount; ++j)
  {
    const float fRe = pfData[bSplit ? SplitRe(j) : 2 * j], fIm = pfData[bSplit ? SplitRe(j) + 8 : 2 * j + 1];
    const float fP = (fRe * fRe + fIm * fIm) * fGain;
    pfSums[j] = bAdd ? pfSums[j] + fP : fP;
  }
}

void PowerShiftedAvxFma(bool bAdd, bool bSplit, const float *pfData, uint32_t uiN, float fGain, float *pfSums)
{
  const uint32_t uiHalf = uiN / 2;
  const auto fnRange = bAdd ? (bSplit ? PowerRangeAvx<true, true> : PowerRangeAvx<true, false>)
                            : (bSplit ? PowerRangeAvx<false, true> : PowerRangeAvx<false, false>);
  fnRange(pfData + 2 * static_cast<uint64_t>(uiHalf), uiN - uiHalf, fGain, pfSums);
  fnRange(pfData, uiHalf, fGain, pfSums + (uiN - uiHalf));
}

// The window and the first four stages from the input, then the stages from
// h = 16 on: from kSplitFrom points on in split blocks (left so with
// bSplitOut), below interleaved, four or two per sweep.
void TransformAvxFma(const float *pfIn, const float *pfPairs, const uint32_t *puiRev, uint32_t uiN, const float *pfTw,
                     float *pfOut, uint32_t uiBlock, bool bSplitOut)
{
  if (uiN < 64)
  {
    LoadBlock(pfIn, pfPairs, puiRev, uiN, pfTw, pfOut);
    RunStagesT<VecAvxFma>(pfOut, uiN, pfTw, uiBlock);
    return;
  }
  if (uiN >= kSplitFrom)
  {
    TransformSplit(pfIn, pfPairs, puiRev, uiN, pfTw, pfOut, SplitBlock(uiN), !bSplitOut);
    return;
  }
  FirstStagesT<VecAvxFma>(pfIn, pfPairs ? pfPairs + WindowNaturalOffset(uiN) : nullptr, puiRev, uiN, pfTw, pfOut);
  RunStagesT<VecAvxFma>(pfOut, uiN, pfTw, uiBlock, 16);
}

} // namespace SpectrumFft

#endif
