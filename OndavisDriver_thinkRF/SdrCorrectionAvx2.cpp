// The sample correction's kernels for processors with AVX2 and FMA: four
// samples per register. Only this file is built for them; CSdrCorrection
// calls it after checking the processor.
#if defined(__GNUC__) && defined(__x86_64__)

#pragma GCC target("avx2,fma")

#include "SdrCorrection.h"

#include <algorithm>
#include <immintrin.h>

namespace
{
struct VecAvx2
{
  static constexpr uint32_t kSamples = 4;
  using T = __m256;
  using D = __m256d;
  static T Load(const float *p) { return _mm256_loadu_ps(p); }
  static T Load(const int16_t *p)
  {
    // Eight 16-bit values, four I/Q pairs, are sign-extended to 32 bits first; every one is exact
    // as a float.
    return _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p))));
  }
  static void Store(float *p, T v) { _mm256_storeu_ps(p, v); }
  static T Zero() { return _mm256_setzero_ps(); }
  static T Add(T a, T b) { return _mm256_add_ps(a, b); }
  static T Sub(T a, T b) { return _mm256_sub_ps(a, b); }
  static T Mul(T a, T b) { return _mm256_mul_ps(a, b); }
  static T MulAdd(T a, T b, T c) { return _mm256_fmadd_ps(a, b, c); }
  // Even lanes get a b - c and odd lanes a b + c, the signs a complex product needs for its real
  // and imaginary parts.
  static T MulAddSub(T a, T b, T c) { return _mm256_fmaddsub_ps(a, b, c); }
  static T SwapPairs(T v) { return _mm256_permute_ps(v, 0xB1); }
  static T DupEven(T v) { return _mm256_moveldup_ps(v); }
  static T DupOdd(T v) { return _mm256_movehdup_ps(v); }
  static T Pairs(float fA, float fB) { return _mm256_setr_ps(fA, fB, fA, fB, fA, fB, fA, fB); }
  // (f, f, f + 1, f + 1, ...): each sample's place in its turn.
  static T Places(float f) { return _mm256_setr_ps(f, f, f + 1, f + 1, f + 2, f + 2, f + 3, f + 3); }
  static D ZeroD() { return _mm256_setzero_pd(); }
  static D SetD(double d) { return _mm256_set1_pd(d); }
  static D AddD(D a, D b) { return _mm256_add_pd(a, b); }
  static D SubD(D a, D b) { return _mm256_sub_pd(a, b); }
  static D MulD(D a, D b) { return _mm256_mul_pd(a, b); }
  // The eight lanes added pairwise (lane k and k + 4) into double.
  static D Widen(T v)
  {
    return _mm256_add_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(v)), _mm256_cvtps_pd(_mm256_extractf128_ps(v, 1)));
  }
  static void AddEvenOdd(D v, double &dEven, double &dOdd)
  {
    alignas(32) double ad[4];
    _mm256_store_pd(ad, v);
    // Adds to the caller's totals, which therefore must be initialised.
    dEven += ad[0] + ad[2];
    dOdd += ad[1] + ad[3];
  }
};

#include "SdrCorrectionWide.h"
} // namespace

namespace SdrCorrectionKernel
{
void SumsAvx2(const float *pfIq, uint32_t uiCount, float fPrevI, float fPrevQ, StructSums &sSums, bool bIndexed)
{
  SumsWideOf<VecAvx2>(pfIq, uiCount, fPrevI, fPrevQ, sSums, bIndexed);
}

void SumsAvx2(const int16_t *psIq, uint32_t uiCount, float fPrevI, float fPrevQ, StructSums &sSums, bool bIndexed)
{
  SumsWideOf<VecAvx2>(psIq, uiCount, fPrevI, fPrevQ, sSums, bIndexed);
}

void ApplyAvx2(float *pfIq, uint32_t uiCount, float fDcI, float fDcQ, float fGain, const float *pfTurn, float fC,
               float fS)
{
  const CTurn<VecAvx2> clTurn(fDcI, fDcQ, fGain, fC, fS);
  uint32_t n = 0;
  for (; n + 4 <= uiCount; n += 4)
  {
    float *p = pfIq + 2 * size_t(n);
    // Corrects in place: the register is loaded whole before it is stored back.
    VecAvx2::Store(p, clTurn(VecAvx2::Load(p), pfTurn + 2 * size_t(n)));
  }
  // The last 0 to 3 samples: with uiCount = 10 the loop stops at n = 8 and two remain. The phasors
  // advance by the same n, so the phase runs on unbroken.
  ApplyScalar(pfIq + 2 * size_t(n), uiCount - n, fDcI, fDcQ, fGain, pfTurn + 2 * size_t(n), fC, fS);
}

void ApplyIntoAvx2(const int16_t *psIq, uint32_t uiCount, float fDcI, float fDcQ, float fGain, const float *pfTurn,
                   float fC, float fS, const float *pfWindow, float *pfOut)
{
  // A null pfWindow skips the windowing.
  ApplyIntoWide<VecAvx2>(psIq, uiCount, fDcI, fDcQ, fGain, pfTurn, fC, fS, pfWindow, pfOut);
}
} // namespace SdrCorrectionKernel

#endif
