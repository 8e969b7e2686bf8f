// The sample correction's kernels for processors with AVX-512: eight samples
// per register, the same arithmetic as the AVX2 ones. Only this file is
// built for AVX-512; CSdrCorrection calls it after checking the processor.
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
// The sixteen lanes of a register added pairwise (lane k and k + 8, both I
// or both Q) into double.
inline __m512d Widen(__m512 v)
{
  return _mm512_add_pd(_mm512_cvtps_pd(_mm512_castps512_ps256(v)), _mm512_cvtps_pd(_mm512_extractf32x8_ps(v, 1)));
}

// Eight samples (I, Q, ...) as floats, from floats or from 16-bit integers.
inline __m512 Load8(const float *p)
{
  return _mm512_loadu_ps(p);
}
inline __m512 Load8(const int16_t *p)
{
  return _mm512_cvtepi32_ps(_mm512_cvtepi16_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(p))));
}

// The even lanes (I) and the odd ones (Q) of a register of doubles.
inline void EvenOdd(__m512d v, double &dEven, double &dOdd)
{
  alignas(64) double ad[8];
  _mm512_store_pd(ad, v);
  dEven += ad[0] + ad[2] + ad[4] + ad[6];
  dOdd += ad[1] + ad[3] + ad[5] + ad[7];
}
} // namespace

namespace SdrCorrectionKernel
{
namespace
{
template <typename T, bool bIndexed>
void SumsWide(const T *pIq, uint32_t uiCount, float fPrevI, float fPrevQ, StructSums &sSums)
{
  if (uiCount == 0)
    return;
  SumsScalar(pIq, 1, fPrevI, fPrevQ, sSums, bIndexed);
  // As the AVX2 kernel, sixteen samples per turn: each lane takes 128
  // values before they go into the double sums.
  constexpr uint32_t kFlush = 2048;
  const __m512 vPlaceA = _mm512_setr_ps(0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7);
  const __m512 vPlaceB = _mm512_setr_ps(8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14, 15, 15);
  __m512d vSumD = _mm512_setzero_pd(), vSqD = _mm512_setzero_pd(), vXD = _mm512_setzero_pd();
  __m512d vIdxD = _mm512_setzero_pd();
  uint32_t n = 1;
  while (n + 16 <= uiCount)
  {
    const uint32_t uiFirst = n;
    const uint32_t uiEnd = std::min(uiCount, n + kFlush);
    __m512 vSumA = _mm512_setzero_ps(), vSumB = _mm512_setzero_ps();
    __m512 vSqA = _mm512_setzero_ps(), vSqB = _mm512_setzero_ps();
    __m512 vXA = _mm512_setzero_ps(), vXB = _mm512_setzero_ps();
    __m512 vRunA = _mm512_setzero_ps(), vRunB = _mm512_setzero_ps();
    for (; n + 16 <= uiEnd; n += 16)
    {
      const T *p = pIq + 2 * size_t(n);
      const __m512 vA = Load8(p), vB = Load8(p + 16);
      const __m512 vDA = _mm512_sub_ps(vA, Load8(p - 2));
      const __m512 vDB = _mm512_sub_ps(vB, Load8(p + 14));
      vSumA = _mm512_add_ps(vSumA, vA);
      vSumB = _mm512_add_ps(vSumB, vB);
      if (bIndexed)
      {
        vRunA = _mm512_add_ps(vRunA, vSumA);
        vRunB = _mm512_add_ps(vRunB, vSumB);
      }
      vSqA = _mm512_fmadd_ps(vDA, vDA, vSqA);
      vSqB = _mm512_fmadd_ps(vDB, vDB, vSqB);
      vXA = _mm512_fmadd_ps(vDA, _mm512_permute_ps(vDA, 0xB1), vXA);
      vXB = _mm512_fmadd_ps(vDB, _mm512_permute_ps(vDB, 0xB1), vXB);
    }
    const __m512d vSums = _mm512_add_pd(Widen(vSumA), Widen(vSumB));
    if (bIndexed)
    {
      // sum over turns j of (first + 16 j + place) x = (first + 16 K) S - 16 R + place S
      const double dTurns = double((n - uiFirst) / 16);
      const __m512d vBase = _mm512_set1_pd(double(uiFirst) + 16.0 * dTurns);
      const __m512d vSixteen = _mm512_set1_pd(16.0);
      const __m512d vRuns = _mm512_add_pd(Widen(vRunA), Widen(vRunB));
      const __m512d vPlaces = _mm512_add_pd(Widen(_mm512_mul_ps(vSumA, vPlaceA)), Widen(_mm512_mul_ps(vSumB, vPlaceB)));
      vIdxD = _mm512_add_pd(
          vIdxD, _mm512_add_pd(_mm512_sub_pd(_mm512_mul_pd(vBase, vSums), _mm512_mul_pd(vSixteen, vRuns)), vPlaces));
    }
    vSumD = _mm512_add_pd(vSumD, vSums);
    vSqD = _mm512_add_pd(vSqD, _mm512_add_pd(Widen(vSqA), Widen(vSqB)));
    vXD = _mm512_add_pd(vXD, _mm512_add_pd(Widen(vXA), Widen(vXB)));
  }
  EvenOdd(vSumD, sSums.dI, sSums.dQ);
  EvenOdd(vSqD, sSums.dDII, sSums.dDQQ);
  double dUnused = 0.0;
  EvenOdd(vXD, sSums.dDIQ, dUnused); // both lanes of a pair hold dI dQ
  if (bIndexed)
    EvenOdd(vIdxD, sSums.dNI, sSums.dNQ);
  if (n < uiCount)
    AddTailSums(pIq, n, uiCount, sSums, bIndexed);
}

template <typename T>
void SumsWideOf(const T *pIq, uint32_t uiCount, float fPrevI, float fPrevQ, StructSums &sSums, bool bIndexed)
{
  if (bIndexed)
    SumsWide<T, true>(pIq, uiCount, fPrevI, fPrevQ, sSums);
  else
    SumsWide<T, false>(pIq, uiCount, fPrevI, fPrevQ, sSums);
}
} // namespace

void SumsAvx512(const float *pfIq, uint32_t uiCount, float fPrevI, float fPrevQ, StructSums &sSums, bool bIndexed)
{
  SumsWideOf(pfIq, uiCount, fPrevI, fPrevQ, sSums, bIndexed);
}

void SumsAvx512(const int16_t *psIq, uint32_t uiCount, float fPrevI, float fPrevQ, StructSums &sSums, bool bIndexed)
{
  SumsWideOf(psIq, uiCount, fPrevI, fPrevQ, sSums, bIndexed);
}

void ApplyIntoAvx512(const int16_t *psIq, uint32_t uiCount, float fDcI, float fDcQ, float fGain, const float *pfPhasors,
                     const float *pfWindow, float *pfOut)
{
  const __m512 vDc =
      _mm512_setr_ps(fDcI, fDcQ, fDcI, fDcQ, fDcI, fDcQ, fDcI, fDcQ, fDcI, fDcQ, fDcI, fDcQ, fDcI, fDcQ, fDcI, fDcQ);
  const __m512 vScale = _mm512_setr_ps(1.0f, fGain, 1.0f, fGain, 1.0f, fGain, 1.0f, fGain, 1.0f, fGain, 1.0f, fGain,
                                       1.0f, fGain, 1.0f, fGain);
  const auto Turn = [&](__m512 v, const float *pfPh) -> __m512
  {
    // (v - dc) x (1, gain), turned by the phasors: (a c - b s, b c + a s).
    const __m512 vAb = _mm512_mul_ps(_mm512_sub_ps(v, vDc), vScale);
    const __m512 vPh = _mm512_loadu_ps(pfPh);
    const __m512 vSwap = _mm512_permute_ps(vAb, 0xB1);
    return _mm512_fmaddsub_ps(vAb, _mm512_moveldup_ps(vPh), _mm512_mul_ps(vSwap, _mm512_movehdup_ps(vPh)));
  };
  uint32_t n = 0;
  for (; n + 8 <= uiCount; n += 8)
  {
    __m512 v = Turn(Load8(psIq + 2 * size_t(n)), pfPhasors + 2 * size_t(n));
    if (pfWindow)
      v = _mm512_mul_ps(v, _mm512_loadu_ps(pfWindow + 2 * size_t(n)));
    _mm512_storeu_ps(pfOut + 2 * size_t(n), v);
  }
  ApplyIntoScalar(psIq + 2 * size_t(n), uiCount - n, fDcI, fDcQ, fGain, pfPhasors + 2 * size_t(n),
                  pfWindow ? pfWindow + 2 * size_t(n) : nullptr, pfOut + 2 * size_t(n));
}
} // namespace SdrCorrectionKernel

#endif
