// The sample conversion for processors with AVX2 and with AVX-512: eight or
// sixteen words per register, the bytes of each word put in order by one
// shuffle. Only these functions are built for those instruction sets;
// ConvertSamples calls them after checking the processor.
#if defined(__GNUC__) && defined(__x86_64__)

#include "SdrSamples.h"

#include <immintrin.h>

// GCC 12 takes the undefined source of its own unmasked AVX-512 intrinsics
// (convert, extract) for an uninitialised variable.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

namespace
{
// A word is the big-endian upper half, then the lower: (I, Q) wants the
// upper half's two bytes reversed, then the lower's; swapped streams take
// the lower half first. One 128-bit lane's order, repeated in every lane.
#define ONDAVIS_ORDER_PLAIN 1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14
#define ONDAVIS_ORDER_SWAPPED 3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12
} // namespace

namespace SdrSamples
{
__attribute__((target("avx2"))) void ConvertSamplesAvx2(const uint8_t *pWords, uint32_t uiCount, bool bSwapIq,
                                                        int16_t *psOut)
{
  const __m256i vOrder = bSwapIq ? _mm256_setr_epi8(ONDAVIS_ORDER_SWAPPED, ONDAVIS_ORDER_SWAPPED)
                                 : _mm256_setr_epi8(ONDAVIS_ORDER_PLAIN, ONDAVIS_ORDER_PLAIN);
  uint32_t i = 0;
  for (; i + 8 <= uiCount; i += 8)
  {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(pWords + 4 * size_t(i)));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(psOut + 2 * size_t(i)), _mm256_shuffle_epi8(v, vOrder));
  }
  ConvertSamplesReference(pWords + 4 * size_t(i), uiCount - i, bSwapIq, psOut + 2 * size_t(i));
}

__attribute__((target("avx512f,avx512bw"))) void ConvertSamplesAvx512(const uint8_t *pWords, uint32_t uiCount,
                                                                      bool bSwapIq, int16_t *psOut)
{
  alignas(64) static const uint8_t s_aucPlain[64] = {ONDAVIS_ORDER_PLAIN, ONDAVIS_ORDER_PLAIN, ONDAVIS_ORDER_PLAIN,
                                                     ONDAVIS_ORDER_PLAIN};
  alignas(64) static const uint8_t s_aucSwapped[64] = {ONDAVIS_ORDER_SWAPPED, ONDAVIS_ORDER_SWAPPED,
                                                       ONDAVIS_ORDER_SWAPPED, ONDAVIS_ORDER_SWAPPED};
  const __m512i vOrder = _mm512_load_si512(bSwapIq ? s_aucSwapped : s_aucPlain);
  uint32_t i = 0;
  for (; i + 16 <= uiCount; i += 16)
  {
    const __m512i v = _mm512_loadu_si512(pWords + 4 * size_t(i));
    _mm512_storeu_si512(psOut + 2 * size_t(i), _mm512_shuffle_epi8(v, vOrder));
  }
  // The last words in one masked step.
  if (i < uiCount)
  {
    const __mmask16 uiMask = __mmask16((1u << (uiCount - i)) - 1u);
    const __m512i v = _mm512_maskz_loadu_epi32(uiMask, pWords + 4 * size_t(i));
    _mm512_mask_storeu_epi32(psOut + 2 * size_t(i), uiMask, _mm512_shuffle_epi8(v, vOrder));
  }
}
} // namespace SdrSamples

#undef ONDAVIS_ORDER_PLAIN
#undef ONDAVIS_ORDER_SWAPPED

#endif
