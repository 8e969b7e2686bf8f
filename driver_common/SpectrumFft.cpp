#include "SpectrumFft.h"

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#define SPECTRUMFFT_SSE2 1
#endif

namespace SpectrumFft {

namespace {

// Stages whose groups fit this many complex samples (16 KB of data plus their
// twiddles) run block by block while the block stays in the L1 cache.
constexpr uint32_t kCacheBlock = 2048;

inline size_t StageOffset(uint32_t uiHalf) { return 4 * static_cast<size_t>(uiHalf - 2); }

// One stage of half-length h >= 2 over uiLen samples (a multiple of 2h).
// Twiddle pair p holds {wr, wr, wr', wr'} and {-wi, wi, -wi', wi'}, so
// re = br*wr + bi*(-wi) and im = bi*wr + br*wi equal the plain complex product
// bit for bit.
void Stage(float *pfData, uint32_t uiLen, uint32_t uiHalf, const float *pfTw)
{
  for (uint32_t g = 0; g < uiLen; g += 2 * uiHalf) {
    float *pfA = pfData + 2 * static_cast<size_t>(g);
    float *pfB = pfA + 2 * static_cast<size_t>(uiHalf);
#if SPECTRUMFFT_SSE2
    for (uint32_t j = 0; j < uiHalf; j += 2) {
      const __m128 vWr = _mm_load_ps(pfTw + 4 * j);
      const __m128 vWi = _mm_load_ps(pfTw + 4 * j + 4);
      const __m128 vB = _mm_load_ps(pfB + 2 * j);
      const __m128 vBs = _mm_shuffle_ps(vB, vB, _MM_SHUFFLE(2, 3, 0, 1));
      const __m128 vT = _mm_add_ps(_mm_mul_ps(vB, vWr), _mm_mul_ps(vBs, vWi));
      const __m128 vA = _mm_load_ps(pfA + 2 * j);
      _mm_store_ps(pfA + 2 * j, _mm_add_ps(vA, vT));
      _mm_store_ps(pfB + 2 * j, _mm_sub_ps(vA, vT));
    }
#else
    for (uint32_t j = 0; j < uiHalf; ++j) {
      const float *pfW = pfTw + 8 * (j / 2) + 2 * (j % 2);
      const float fWr = pfW[0];
      const float fWi = pfW[5];
      const float fBr = pfB[2 * j], fBi = pfB[2 * j + 1];
      const float fTr = fBr * fWr - fBi * fWi;
      const float fTi = fBr * fWi + fBi * fWr;
      const float fAr = pfA[2 * j], fAi = pfA[2 * j + 1];
      pfB[2 * j] = fAr - fTr;
      pfB[2 * j + 1] = fAi - fTi;
      pfA[2 * j] = fAr + fTr;
      pfA[2 * j + 1] = fAi + fTi;
    }
#endif
  }
}

}  // namespace

size_t TwiddleFloats(uint32_t uiN) { return 4 * static_cast<size_t>(uiN < 4 ? 4 : uiN); }

size_t BitReverseEntries(uint32_t uiN) { return uiN < 2 ? 1 : uiN / 2; }

void PrepareTwiddles(uint32_t uiN, float *pfTw)
{
  for (uint32_t h = 2; h < uiN; h <<= 1) {
    const double dTheta = -static_cast<double>(6.2831855f) / static_cast<double>(2 * h);
    const double dC = std::cos(dTheta);
    const double dS = std::sin(dTheta);
    float *pfStage = pfTw + StageOffset(h);
    double dWr = 1.0, dWi = 0.0;
    for (uint32_t j = 0; j < h; ++j) {
      float *pfPair = pfStage + 8 * (j / 2) + 2 * (j % 2);
      const float fWr = static_cast<float>(dWr);
      const float fWi = static_cast<float>(dWi);
      pfPair[0] = fWr;
      pfPair[1] = fWr;
      pfPair[4] = -fWi;
      pfPair[5] = fWi;
      const double dNr = dWr * dC - dWi * dS;
      const double dNi = dWr * dS + dWi * dC;
      dWr = dNr;
      dWi = dNi;
    }
  }
}

void PrepareBitReverse(uint32_t uiN, uint32_t *puiRev)
{
  if (uiN < 2) {
    puiRev[0] = 0;
    return;
  }
  // rev_N(2m) = rev_{N/2}(m) and rev_N(2m + 1) = rev_{N/2}(m) + N/2.
  const uint32_t uiHalf = uiN / 2;
  uint32_t uiBits = 0;
  while ((1u << uiBits) < uiHalf)
    ++uiBits;
  for (uint32_t m = 0; m < uiHalf; ++m) {
    uint32_t uiR = 0;
    for (uint32_t b = 0; b < uiBits; ++b)
      uiR |= ((m >> b) & 1u) << (uiBits - 1 - b);
    puiRev[m] = uiR;
  }
}

void LoadBlock(const float *pfIn, const float *pfWindow, const uint32_t *puiRev, uint32_t uiN,
               float *pfOut)
{
  if (uiN < 2) {
    // A single point has no butterfly.
    const float fW = pfWindow ? pfWindow[0] : 1.0f;
    pfOut[0] = pfWindow ? pfIn[0] * fW : pfIn[0];
    pfOut[1] = pfWindow ? pfIn[1] * fW : pfIn[1];
    return;
  }
  const uint32_t uiHalf = uiN / 2;
  const float *pfInHi = pfIn + 2 * static_cast<size_t>(uiHalf);
  if (pfWindow) {
    const float *pfWinHi = pfWindow + uiHalf;
    for (uint32_t m = 0; m < uiHalf; ++m) {
      const uint32_t r = puiRev[m];
      const float fAr = pfIn[2 * r] * pfWindow[r], fAi = pfIn[2 * r + 1] * pfWindow[r];
      const float fBr = pfInHi[2 * r] * pfWinHi[r], fBi = pfInHi[2 * r + 1] * pfWinHi[r];
      pfOut[4 * m] = fAr + fBr;
      pfOut[4 * m + 1] = fAi + fBi;
      pfOut[4 * m + 2] = fAr - fBr;
      pfOut[4 * m + 3] = fAi - fBi;
    }
  } else {
    for (uint32_t m = 0; m < uiHalf; ++m) {
      const uint32_t r = puiRev[m];
      const float fAr = pfIn[2 * r], fAi = pfIn[2 * r + 1];
      const float fBr = pfInHi[2 * r], fBi = pfInHi[2 * r + 1];
      pfOut[4 * m] = fAr + fBr;
      pfOut[4 * m + 1] = fAi + fBi;
      pfOut[4 * m + 2] = fAr - fBr;
      pfOut[4 * m + 3] = fAi - fBi;
    }
  }
}

void RunStages(float *pfData, uint32_t uiN, const float *pfTw)
{
  if (uiN < 4)
    return;
  const uint32_t uiBlock = uiN < kCacheBlock ? uiN : kCacheBlock;
  for (uint32_t uiBase = 0; uiBase < uiN; uiBase += uiBlock) {
    float *pfBlock = pfData + 2 * static_cast<size_t>(uiBase);
    for (uint32_t h = 2; h < uiBlock; h <<= 1)
      Stage(pfBlock, uiBlock, h, pfTw + StageOffset(h));
  }
  for (uint32_t h = uiBlock; h < uiN; h <<= 1)
    Stage(pfData, uiN, h, pfTw + StageOffset(h));
}

namespace {

void AddPowerRange(const float *pfData, uint32_t uiCount, float fGain, float *pfSums)
{
  uint32_t j = 0;
#if SPECTRUMFFT_SSE2
  const __m128 vGain = _mm_set1_ps(fGain);
  for (; j + 4 <= uiCount; j += 4) {
    const __m128 v0 = _mm_loadu_ps(pfData + 2 * j);
    const __m128 v1 = _mm_loadu_ps(pfData + 2 * j + 4);
    const __m128 vSq0 = _mm_mul_ps(v0, v0);
    const __m128 vSq1 = _mm_mul_ps(v1, v1);
    const __m128 vRe = _mm_shuffle_ps(vSq0, vSq1, _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 vIm = _mm_shuffle_ps(vSq0, vSq1, _MM_SHUFFLE(3, 1, 3, 1));
    const __m128 vP = _mm_mul_ps(_mm_add_ps(vRe, vIm), vGain);
    _mm_storeu_ps(pfSums + j, _mm_add_ps(_mm_loadu_ps(pfSums + j), vP));
  }
#endif
  for (; j < uiCount; ++j) {
    const float fRe = pfData[2 * j], fIm = pfData[2 * j + 1];
    pfSums[j] += (fRe * fRe + fIm * fIm) * fGain;
  }
}

}  // namespace

void AddPowerShifted(const float *pfData, uint32_t uiN, float fGain, float *pfSums)
{
  const uint32_t uiHalf = uiN / 2;
  AddPowerRange(pfData + 2 * static_cast<size_t>(uiHalf), uiN - uiHalf, fGain, pfSums);
  AddPowerRange(pfData, uiHalf, fGain, pfSums + (uiN - uiHalf));
}

}  // namespace SpectrumFft
