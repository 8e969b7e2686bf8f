// The sample correction's kernels for processors with AVX2 and FMA: four
// samples per register. Only this file is built for them; CSdrCorrection
// calls it after checking the processor.
#if defined(__GNUC__) && defined(__x86_64__)

#pragma GCC target("avx2,fma")

#include "SdrCorrection.h"

#include <immintrin.h>

namespace SdrCorrectionKernel
{
void SumsAvx2(const float *pfIq, uint32_t uiCount, float fPrevI, float fPrevQ, StructSums &sSums)
{
  if (uiCount == 0)
    return;
  // The first sample against the one before the chunk, the rest against
  // their neighbours in the chunk.
  SumsScalar(pfIq, 1, fPrevI, fPrevQ, sSums);
  // Lanes (I, Q, I, Q) in double: sums, squared differences and the cross
  // products dI dQ (in both lanes of a pair), two accumulators of each.
  __m256d vSumA = _mm256_setzero_pd(), vSumB = _mm256_setzero_pd();
  __m256d vSqA = _mm256_setzero_pd(), vSqB = _mm256_setzero_pd();
  __m256d vXA = _mm256_setzero_pd(), vXB = _mm256_setzero_pd();
  uint32_t n = 1;
  for (; n + 4 <= uiCount; n += 4)
  {
    const __m256 v = _mm256_loadu_ps(pfIq + 2 * size_t(n));
    const __m256 vD = _mm256_sub_ps(v, _mm256_loadu_ps(pfIq + 2 * size_t(n - 1)));
    const __m256d vLo = _mm256_cvtps_pd(_mm256_castps256_ps128(v));
    const __m256d vHi = _mm256_cvtps_pd(_mm256_extractf128_ps(v, 1));
    const __m256d vDLo = _mm256_cvtps_pd(_mm256_castps256_ps128(vD));
    const __m256d vDHi = _mm256_cvtps_pd(_mm256_extractf128_ps(vD, 1));
    vSumA = _mm256_add_pd(vSumA, vLo);
    vSumB = _mm256_add_pd(vSumB, vHi);
    vSqA = _mm256_fmadd_pd(vDLo, vDLo, vSqA);
    vSqB = _mm256_fmadd_pd(vDHi, vDHi, vSqB);
    vXA = _mm256_fmadd_pd(vDLo, _mm256_permute_pd(vDLo, 0x5), vXA);
    vXB = _mm256_fmadd_pd(vDHi, _mm256_permute_pd(vDHi, 0x5), vXB);
  }
  alignas(32) double adSum[4], adSq[4], adX[4];
  _mm256_store_pd(adSum, _mm256_add_pd(vSumA, vSumB));
  _mm256_store_pd(adSq, _mm256_add_pd(vSqA, vSqB));
  _mm256_store_pd(adX, _mm256_add_pd(vXA, vXB));
  sSums.dI += adSum[0] + adSum[2];
  sSums.dQ += adSum[1] + adSum[3];
  sSums.dDII += adSq[0] + adSq[2];
  sSums.dDQQ += adSq[1] + adSq[3];
  sSums.dDIQ += adX[0] + adX[2];
  if (n < uiCount)
    SumsScalar(pfIq + 2 * size_t(n), uiCount - n, pfIq[2 * size_t(n - 1)], pfIq[2 * size_t(n - 1) + 1], sSums);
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
} // namespace SdrCorrectionKernel

#endif
