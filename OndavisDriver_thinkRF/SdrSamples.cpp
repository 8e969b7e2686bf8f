#include "SdrSamples.h"

#include <QtEndian>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace SdrSamples
{

void ConvertSamplesReference(const uint8_t *pWords, uint32_t uiCount, bool bSwapIq, float *pfOut)
{
  const int iHigh = bSwapIq ? 1 : 0;
  for (uint32_t i = 0; i < uiCount; ++i)
  {
    const uint32_t ulWord = qFromBigEndian<quint32>(pWords + 4 * size_t(i));
    pfOut[2 * i + iHigh] = float(int16_t(uint16_t(ulWord >> 16)));
    pfOut[2 * i + 1 - iHigh] = float(int16_t(uint16_t(ulWord)));
  }
}

void ConvertSamples(const uint8_t *pWords, uint32_t uiCount, bool bSwapIq, float *pfOut)
{
  uint32_t i = 0;
#if defined(__SSE2__)
  // In memory a word is I (big-endian 16 bits) then Q: swapping the bytes of
  // every 16-bit lane gives (I, Q) pairs in order; swapped streams also trade
  // the two lanes of each pair. Sign extension by an arithmetic shift.
  for (; i + 8 <= uiCount; i += 8)
  {
    for (uint32_t uiHalf = 0; uiHalf < 2; ++uiHalf)
    {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(pWords + 4 * size_t(i) + 16 * uiHalf));
      v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
      if (bSwapIq)
        v = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(2, 3, 0, 1)), _MM_SHUFFLE(2, 3, 0, 1));
      const __m128i vLo = _mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16);
      const __m128i vHi = _mm_srai_epi32(_mm_unpackhi_epi16(v, v), 16);
      float *pf = pfOut + 2 * size_t(i) + 8 * uiHalf;
      _mm_storeu_ps(pf, _mm_cvtepi32_ps(vLo));
      _mm_storeu_ps(pf + 4, _mm_cvtepi32_ps(vHi));
    }
  }
#endif
  ConvertSamplesReference(pWords + 4 * size_t(i), uiCount - i, bSwapIq, pfOut + 2 * size_t(i));
}

} // namespace SdrSamples
