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
// The eight lanes of a register added pairwise (lane k and k + 4) into double.
inline __m256d Widen(__m256 v)
{
  return _mm256_add_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(v)), _mm256_cvtps_pd(_mm256_extractf128_ps(v, 1)));
}
} // namespace

namespace SdrCorrectionKernel
{
namespace
{
template <bool bIndexed>
void SumsWide(const float *pfIq, uint32_t uiCount, float fPrevI, float fPrevQ, StructSums &sSums)
{
  if (uiCount == 0)
    return;
  // The first sample against the one before the chunk, the rest against
  // their neighbours in the chunk.
  SumsScalar(pfIq, 1, fPrevI, fPrevQ, sSums, bIndexed);
  // Lanes (I, Q, I, Q, ...) in single precision, two registers of four
  // samples per turn: sums, squared differences and the cross products dI dQ
  // (in both lanes of a pair). Each lane takes one value per eight samples
  // and goes into the double sums every kFlush samples: 256 values, so sums
  // of 16-bit samples stay exact and the squares lose a few parts in 10^7,
  // far below what the gain needs. The index-weighted sums come from the
  // running sums added up turn by turn (a lane's value of turn j is counted
  // K - j times over K turns) and from each lane's place within its turn.
  constexpr uint32_t kFlush = 2048;
  const __m256 vPlaceA = _mm256_setr_ps(0.0f, 0.0f, 1.0f, 1.0f, 2.0f, 2.0f, 3.0f, 3.0f);
  const __m256 vPlaceB = _mm256_setr_ps(4.0f, 4.0f, 5.0f, 5.0f, 6.0f, 6.0f, 7.0f, 7.0f);
  __m256d vSumD = _mm256_setzero_pd(), vSqD = _mm256_setzero_pd(), vXD = _mm256_setzero_pd();
  __m256d vIdxD = _mm256_setzero_pd();
  uint32_t n = 1;
  while (n + 8 <= uiCount)
  {
    const uint32_t uiFirst = n;
    const uint32_t uiEnd = std::min(uiCount, n + kFlush);
    __m256 vSumA = _mm256_setzero_ps(), vSumB = _mm256_setzero_ps();
    __m256 vSqA = _mm256_setzero_ps(), vSqB = _mm256_setzero_ps();
    __m256 vXA = _mm256_setzero_ps(), vXB = _mm256_setzero_ps();
    __m256 vRunA = _mm256_setzero_ps(), vRunB = _mm256_setzero_ps();
    for (; n + 8 <= uiEnd; n += 8)
    {
      const float *p = pfIq + 2 * size_t(n);
      const __m256 vA = _mm256_loadu_ps(p), vB = _mm256_loadu_ps(p + 8);
      const __m256 vDA = _mm256_sub_ps(vA, _mm256_loadu_ps(p - 2));
      const __m256 vDB = _mm256_sub_ps(vB, _mm256_loadu_ps(p + 6));
      vSumA = _mm256_add_ps(vSumA, vA);
      vSumB = _mm256_add_ps(vSumB, vB);
      if (bIndexed)
      {
        vRunA = _mm256_add_ps(vRunA, vSumA);
        vRunB = _mm256_add_ps(vRunB, vSumB);
      }
      vSqA = _mm256_fmadd_ps(vDA, vDA, vSqA);
      vSqB = _mm256_fmadd_ps(vDB, vDB, vSqB);
      vXA = _mm256_fmadd_ps(vDA, _mm256_permute_ps(vDA, 0xB1), vXA);
      vXB = _mm256_fmadd_ps(vDB, _mm256_permute_ps(vDB, 0xB1), vXB);
    }
    const __m256d vSums = _mm256_add_pd(Widen(vSumA), Widen(vSumB));
    if (bIndexed)
    {
      // sum over turns j of (first + 8 j + place) x = (first + 8 K) S - 8 R + place S
      const double dTurns = double((n - uiFirst) / 8);
      const __m256d vBase = _mm256_set1_pd(double(uiFirst) + 8.0 * dTurns);
      const __m256d vEight = _mm256_set1_pd(8.0);
      const __m256d vRuns = _mm256_add_pd(Widen(vRunA), Widen(vRunB));
      const __m256d vPlaces = _mm256_add_pd(Widen(_mm256_mul_ps(vSumA, vPlaceA)), Widen(_mm256_mul_ps(vSumB, vPlaceB)));
      vIdxD = _mm256_add_pd(
          vIdxD, _mm256_add_pd(_mm256_sub_pd(_mm256_mul_pd(vBase, vSums), _mm256_mul_pd(vEight, vRuns)), vPlaces));
    }
    vSumD = _mm256_add_pd(vSumD, vSums);
    vSqD = _mm256_add_pd(vSqD, _mm256_add_pd(Widen(vSqA), Widen(vSqB)));
    vXD = _mm256_add_pd(vXD, _mm256_add_pd(Widen(vXA), Widen(vXB)));
  }
  alignas(32) double adSum[4], adSq[4], adX[4], adIdx[4];
  _mm256_store_pd(adSum, vSumD);
  _mm256_store_pd(adSq, vSqD);
  _mm256_store_pd(adX, vXD);
  _mm256_store_pd(adIdx, vIdxD);
  sSums.dI += adSum[0] + adSum[2];
  sSums.dQ += adSum[1] + adSum[3];
  sSums.dDII += adSq[0] + adSq[2];
  sSums.dDQQ += adSq[1] + adSq[3];
  sSums.dDIQ += adX[0] + adX[2];
  if (bIndexed)
  {
    sSums.dNI += adIdx[0] + adIdx[2];
    sSums.dNQ += adIdx[1] + adIdx[3];
  }
  if (n < uiCount)
  {
    StructSums sTail;
    SumsScalar(pfIq + 2 * size_t(n), uiCount - n, pfIq[2 * size_t(n - 1)], pfIq[2 * size_t(n - 1) + 1], sTail,
               bIndexed);
    sSums.dI += sTail.dI;
    sSums.dQ += sTail.dQ;
    sSums.dDII += sTail.dDII;
    sSums.dDQQ += sTail.dDQQ;
    sSums.dDIQ += sTail.dDIQ;
    if (bIndexed)
    {
      sSums.dNI += sTail.dNI + double(n) * sTail.dI;
      sSums.dNQ += sTail.dNQ + double(n) * sTail.dQ;
    }
  }
}
} // namespace

void SumsAvx2(const float *pfIq, uint32_t uiCount, float fPrevI, float fPrevQ, StructSums &sSums, bool bIndexed)
{
  if (bIndexed)
    SumsWide<true>(pfIq, uiCount, fPrevI, fPrevQ, sSums);
  else
    SumsWide<false>(pfIq, uiCount, fPrevI, fPrevQ, sSums);
}

void ApplyAvx2(float *pfIq, uint32_t uiCount, float fDcI, float fDcQ, float fGain, const float *pfPhasors)
{
  const __m256 vDc = _mm256_setr_ps(fDcI, fDcQ, fDcI, fDcQ, fDcI, fDcQ, fDcI, fDcQ);
  const __m256 vScale = _mm256_setr_ps(1.0f, fGain, 1.0f, fGain, 1.0f, fGain, 1.0f, fGain);
  uint32_t n = 0;
  for (; n + 4 <= uiCount; n += 4)
  {
    float *p = pfIq + 2 * size_t(n);
    const __m256 v = _mm256_mul_ps(_mm256_sub_ps(_mm256_loadu_ps(p), vDc), vScale); // (a, b)
    const __m256 vPh = _mm256_loadu_ps(pfPhasors + 2 * size_t(n));                  // (c, s)
    const __m256 vCos = _mm256_moveldup_ps(vPh);
    const __m256 vSin = _mm256_movehdup_ps(vPh);
    const __m256 vSwap = _mm256_permute_ps(v, 0xB1); // (b, a)
    // (a c - b s, b c + a s)
    _mm256_storeu_ps(p, _mm256_fmaddsub_ps(v, vCos, _mm256_mul_ps(vSwap, vSin)));
  }
  ApplyScalar(pfIq + 2 * size_t(n), uiCount - n, fDcI, fDcQ, fGain, pfPhasors + 2 * size_t(n));
}

void TurnAvx2(const float *pfTurn, uint32_t uiCount, float fC, float fS, float *pfOut)
{
  const __m256 vCos = _mm256_set1_ps(fC), vSin = _mm256_set1_ps(fS);
  uint32_t n = 0;
  for (; n + 4 <= uiCount; n += 4)
  {
    const __m256 v = _mm256_loadu_ps(pfTurn + 2 * size_t(n)); // (a, b)
    const __m256 vSwap = _mm256_permute_ps(v, 0xB1);          // (b, a)
    // (a c - b s, b c + a s)
    _mm256_storeu_ps(pfOut + 2 * size_t(n), _mm256_fmaddsub_ps(v, vCos, _mm256_mul_ps(vSwap, vSin)));
  }
  TurnScalar(pfTurn + 2 * size_t(n), uiCount - n, fC, fS, pfOut + 2 * size_t(n));
}
} // namespace SdrCorrectionKernel

#endif
