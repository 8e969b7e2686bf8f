// The sample conversion for processors with AVX2: eight words per register,
// the bytes of each half put in order by one shuffle. Only this file is built
// for AVX2; ConvertSamples calls it after checking the processor.
#if defined(__GNUC__) && defined(__x86_64__)

#pragma GCC target("avx2")

#include "SdrSamples.h"

#include <immintrin.h>

namespace SdrSamples
{
void ConvertSamplesAvx2(const uint8_t *pWords, uint32_t uiCount, bool bSwapIq, float *pfOut)
{
  // A word is the big-endian upper half, then the lower: (I, Q) wants the
  // upper half's two bytes reversed, then the lower's; swapped streams take
  // the lower half first.
  const __m256i vOrder = bSwapIq ? _mm256_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12, 3, 2, 1, 0,
                                                    7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12)
                                 : _mm256_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14, 1, 0, 3, 2,
                                                    5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14);
  uint32_t i = 0;
  for (; i + 8 <= uiCount; i += 8)
  {
    const __m256i v =
        _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(pWords + 4 * size_t(i))), vOrder);
    float *pf = pfOut + 2 * size_t(i);
    _mm256_storeu_ps(pf, _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(_mm256_castsi256_si128(v))));
    _mm256_storeu_ps(pf + 8, _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(_mm256_extracti128_si256(v, 1))));
  }
  ConvertSamplesReference(pWords + 4 * size_t(i), uiCount - i, bSwapIq, pfOut + 2 * size_t(i));
}
} // namespace SdrSamples

#endif
