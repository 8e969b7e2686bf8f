// The FFT for processors with AVX-512: eight complex values per register and
// 32 registers, so the 16 values of a radix-16 butterfly and its twiddles
// stay in registers. This file alone is built for AVX-512; the kernels have
// internal linkage, so no such code reaches the rest of the program, and the
// engine calls it only after checking the CPU. The butterflies are those of
// the AVX2 kernel (same fused multiply-adds), eight values at a time; at some
// sizes they are grouped into sweeps differently (TransformAvx512), and the
// registers it has to spare make some twiddles from others instead of
// reading their tables (SpectrumFftKernels.h).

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
  // The 16 bins of each of the eight lanes (bin 4q + m in v[4m + q]) to the
  // eight rows at pfRow + puiLane[u]: two 8x8 transposes of complex values,
  // so that each row takes two whole-register stores.
  static constexpr bool kRowStore = true;
  static void StoreRows(const T *v, float *pfRow, const uint64_t *puiLane)
  {
    StoreHalfRows(v[0], v[4], v[8], v[12], v[1], v[5], v[9], v[13], pfRow, puiLane);
    StoreHalfRows(v[2], v[6], v[10], v[14], v[3], v[7], v[11], v[15], pfRow + 16, puiLane);
  }
  static __m512d Lo(T a, T b) { return _mm512_unpacklo_pd(_mm512_castps_pd(a), _mm512_castps_pd(b)); }
  static __m512d Hi(T a, T b) { return _mm512_unpackhi_pd(_mm512_castps_pd(a), _mm512_castps_pd(b)); }
  // Register r holds bin r of every lane; lane u's eight bins go to
  // pfQ + puiLane[u].
  static void StoreHalfRows(T r0, T r1, T r2, T r3, T r4, T r5, T r6, T r7, float *pfQ, const uint64_t *puiLane)
  {
    // Pairs of bins side by side per 128-bit piece, then the pieces gathered
    // in two steps.
    const __m512d t0 = Lo(r0, r1), t1 = Hi(r0, r1), t2 = Lo(r2, r3), t3 = Hi(r2, r3);
    const __m512d t4 = Lo(r4, r5), t5 = Hi(r4, r5), t6 = Lo(r6, r7), t7 = Hi(r6, r7);
    const __m512d u0 = _mm512_shuffle_f64x2(t0, t2, 0x88), u1 = _mm512_shuffle_f64x2(t0, t2, 0xDD);
    const __m512d u2 = _mm512_shuffle_f64x2(t1, t3, 0x88), u3 = _mm512_shuffle_f64x2(t1, t3, 0xDD);
    const __m512d u4 = _mm512_shuffle_f64x2(t4, t6, 0x88), u5 = _mm512_shuffle_f64x2(t4, t6, 0xDD);
    const __m512d u6 = _mm512_shuffle_f64x2(t5, t7, 0x88), u7 = _mm512_shuffle_f64x2(t5, t7, 0xDD);
    _mm512_storeu_pd(reinterpret_cast<double *>(pfQ + puiLane[0]), _mm512_shuffle_f64x2(u0, u4, 0x88));
    _mm512_storeu_pd(reinterpret_cast<double *>(pfQ + puiLane[4]), _mm512_shuffle_f64x2(u0, u4, 0xDD));
    _mm512_storeu_pd(reinterpret_cast<double *>(pfQ + puiLane[2]), _mm512_shuffle_f64x2(u1, u5, 0x88));
    _mm512_storeu_pd(reinterpret_cast<double *>(pfQ + puiLane[6]), _mm512_shuffle_f64x2(u1, u5, 0xDD));
    _mm512_storeu_pd(reinterpret_cast<double *>(pfQ + puiLane[1]), _mm512_shuffle_f64x2(u2, u6, 0x88));
    _mm512_storeu_pd(reinterpret_cast<double *>(pfQ + puiLane[5]), _mm512_shuffle_f64x2(u2, u6, 0xDD));
    _mm512_storeu_pd(reinterpret_cast<double *>(pfQ + puiLane[3]), _mm512_shuffle_f64x2(u3, u7, 0x88));
    _mm512_storeu_pd(reinterpret_cast<double *>(pfQ + puiLane[7]), _mm512_shuffle_f64x2(u3, u7, 0xDD));
  }
};

// The step after the transform sixteen bins at a time. Of its two vector
// ports this width has, the logarithm took most: here the mantissa m in
// [0.75, 1.5) comes from getmant and the exponent from getexp of the power
// times 4/3 (the same split, also next to 1.5), 10 log10 m is one polynomial
// in m - 1 fitted to that interval, and powers out of range are clamped to
// the range's ends before it (two operations instead of two compares and two
// masked moves after it). The power's arithmetic is the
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
  // The test for a tenth near a boundary is the AVX2 kernel's, on fixed
  // point (SpectrumFftFma.cpp), one masked test here.
  constexpr float kMargin = 10.0f * SpectrumDb::kMaxError + 4e-4f;
  static_assert(kMargin < 1.5f / 2048.0f, "within one step of the fixed point");
  const __m512 vTen = _mm512_set1_ps(10.0f), vTenthOffset = _mm512_set1_ps(0.05f);
  const __m512 vFixed = _mm512_set1_ps(6144.0f + 1.0f / 2048.0f);
  const __m512i vFractionSteps = _mm512_set1_epi32(0x7FC);

  uint32_t j = 0;
  for (; j + 16 <= uiCount; j += 16)
  {
    const __m512 vA = _mm512_loadu_ps(pfData + 2 * j), vB = _mm512_loadu_ps(pfData + 2 * j + 16);
    const __m512 vRe = _mm512_permutex2var_ps(vA, vEven, vB), vIm = _mm512_permutex2var_ps(vA, vOdd, vB);
    __m512 vP = _mm512_add_ps(_mm512_mul_ps(vRe, vRe), _mm512_mul_ps(vIm, vIm));
    if (pfSums)
      vP = _mm512_add_ps(_mm512_loadu_ps(pfSums + j), vP);
    vP = _mm512_mul_ps(vP, vScale);

    // Out of range to the range's ends, NaN to the lower (max gives its
    // second operand): their dB here are -120 and 120 exactly.
    vP = _mm512_min_ps(_mm512_max_ps(vP, vLow), vHigh);
    const __m512 vExp = _mm512_getexp_ps(_mm512_mul_ps(vP, vFourThirds));
    const __m512 vF = _mm512_sub_ps(_mm512_getmant_ps(vP, _MM_MANT_NORM_p75_1p5, _MM_MANT_SIGN_zero), vOne);
    __m512 vQ = _mm512_fmadd_ps(c6, vF, c5);
    vQ = _mm512_fmadd_ps(vQ, vF, c4);
    vQ = _mm512_fmadd_ps(vQ, vF, c3);
    vQ = _mm512_fmadd_ps(vQ, vF, c2);
    vQ = _mm512_fmadd_ps(vQ, vF, c1);
    vQ = _mm512_fmadd_ps(vQ, vF, c0);
    const __m512 vDb = _mm512_fmadd_ps(vExp, vDbPerOctave, _mm512_mul_ps(vQ, vF));
    _mm512_storeu_ps(pfDb + j, vDb);
    if (psDb)
    {
      const __m512 vT = _mm512_fmsub_ps(vDb, vTen, vTenthOffset);
      _mm256_storeu_si256(reinterpret_cast<__m256i *>(psDb + j), _mm512_cvtepi32_epi16(_mm512_cvttps_epi32(vT)));
      uint32_t uiNear = _mm512_testn_epi32_mask(_mm512_castps_si512(_mm512_add_ps(vT, vFixed)), vFractionSteps);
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
                     float *pfOut, uint32_t uiBlock, bool bSplitOut);

// The window and the first four stages eight lanes at a time from the input,
// then the stages from h = 16 on; sizes below 128 as the AVX2 kernel. The
// block the stages from h = 16 run in while in the first-level cache is
// chosen per size so that the sweeps over the whole array are one each: at
// 8192 and 16384 blocks of 2048 (radix-16 and radix-8 in the block, then one
// radix-4 or radix-8 sweep), at 65536 blocks of 8192 (larger than that
// cache, but held in the second level while their three sweeps run), then
// one radix-8 sweep.
void TransformAvx512(const float *pfIn, const float *pfPairs, const uint32_t *puiRev, uint32_t uiN, const float *pfTw,
                     float *pfOut, uint32_t uiBlock)
{
  if (uiN < 128)
  {
    TransformAvxFma(pfIn, pfPairs, puiRev, uiN, pfTw, pfOut, uiBlock, false);
    return;
  }
  FirstStagesT<VecAvx512>(pfIn, pfPairs ? pfPairs + WindowNaturalOffset(uiN) : nullptr, puiRev, uiN, pfTw, pfOut);
  if (uiN == 8192 || uiN == 16384)
    uiBlock = 2048;
  else if (uiN == 65536)
    uiBlock = 8192;
  RunStagesT<VecAvx512>(pfOut, uiN, pfTw, uiBlock, 16);
}

} // namespace SpectrumFft

#endif
