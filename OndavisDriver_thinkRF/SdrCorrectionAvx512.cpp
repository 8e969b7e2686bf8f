// The sample correction's kernels for processors with AVX-512: eight samples
// per register, the same arithmetic as the AVX2 ones (SdrCorrectionWide.h).
// Only this file is built for AVX-512; CSdrCorrection calls it after checking
// the processor.
#if defined(__GNUC__) && defined(__x86_64__)

#pragma GCC target("avx512f,avx512bw,avx512dq,avx512vl,fma")

#include "SdrCorrection.h"

#include <algorithm>
#include <immintrin.h>

// GCC 12 takes the undefined source of its own unmasked AVX-512 intrinsics
// (convert, extract) for an uninitialised variable.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

namespace
{
struct VecAvx512
{
  static constexpr uint32_t kSamples = 8;
  using T = __m512;
  using D = __m512d;
  static T Load(const float *p) { return _mm512_loadu_ps(p); }
  static T Load(const int16_t *p)
  {
    return _mm512_cvtepi32_ps(_mm512_cvtepi16_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(p))));
  }
  static void Store(float *p, T v) { _mm512_storeu_ps(p, v); }
  static T Zero() { return _mm512_setzero_ps(); }
  static T Add(T a, T b) { return _mm512_add_ps(a, b); }
  static T Sub(T a, T b) { return _mm512_sub_ps(a, b); }
  static T Mul(T a, T b) { return _mm512_mul_ps(a, b); }
  static T MulAdd(T a, T b, T c) { return _mm512_fmadd_ps(a, b, c); }
  static T MulAddSub(T a, T b, T c) { return _mm512_fmaddsub_ps(a, b, c); }
  static T SwapPairs(T v) { return _mm512_permute_ps(v, 0xB1); }
  static T DupEven(T v) { return _mm512_moveldup_ps(v); }
  static T DupOdd(T v) { return _mm512_movehdup_ps(v); }
  static T Pairs(float fA, float fB) { return _mm512_mask_blend_ps(0xAAAA, _mm512_set1_ps(fA), _mm512_set1_ps(fB)); }
  // (f, f, f + 1, f + 1, ...): each sample's place in its turn.
  static T Places(float f)
  {
    alignas(64) float af[16];
    for (int i = 0; i < 16; ++i)
      af[i] = f + float(i / 2);
    return _mm512_load_ps(af);
  }
  static D ZeroD() { return _mm512_setzero_pd(); }
  static D SetD(double d) { return _mm512_set1_pd(d); }
  static D AddD(D a, D b) { return _mm512_add_pd(a, b); }
  static D SubD(D a, D b) { return _mm512_sub_pd(a, b); }
  static D MulD(D a, D b) { return _mm512_mul_pd(a, b); }
  // The sixteen lanes added pairwise (lane k and k + 8, both I or both Q)
  // into double.
  static D Widen(T v)
  {
    return _mm512_add_pd(_mm512_cvtps_pd(_mm512_castps512_ps256(v)), _mm512_cvtps_pd(_mm512_extractf32x8_ps(v, 1)));
  }
  static void AddEvenOdd(D v, double &dEven, double &dOdd)
  {
    alignas(64) double ad[8];
    _mm512_store_pd(ad, v);
    dEven += ad[0] + ad[2] + ad[4] + ad[6];
    dOdd += ad[1] + ad[3] + ad[5] + ad[7];
  }
};

#include "SdrCorrectionWide.h"
} // namespace

namespace SdrCorrectionKernel
{
void SumsAvx512(const float *pfIq, uint32_t uiCount, float fPrevI, float fPrevQ, StructSums &sSums, bool bIndexed)
{
  SumsWideOf<VecAvx512>(pfIq, uiCount, fPrevI, fPrevQ, sSums, bIndexed);
}

void SumsAvx512(const int16_t *psIq, uint32_t uiCount, float fPrevI, float fPrevQ, StructSums &sSums, bool bIndexed)
{
  SumsWideOf<VecAvx512>(psIq, uiCount, fPrevI, fPrevQ, sSums, bIndexed);
}

void ApplyIntoAvx512(const int16_t *psIq, uint32_t uiCount, float fDcI, float fDcQ, float fGain, const float *pfTurn,
                     float fC, float fS, const float *pfWindow, float *pfOut)
{
  ApplyIntoWide<VecAvx512>(psIq, uiCount, fDcI, fDcQ, fGain, pfTurn, fC, fS, pfWindow, pfOut);
}
} // namespace SdrCorrectionKernel

#endif
