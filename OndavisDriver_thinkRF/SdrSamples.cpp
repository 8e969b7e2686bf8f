/*
 * Turns big-endian 32-bit words into native 16-bit pairs, with the kernel picked at run time from
 * what the processor reports. The scalar loop defines the result and also finishes the words left
 * over by the SSE2 kernel, so both must treat the swap flag alike. Apart from the cached processor
 * checks, no state is kept between calls.
 */
#include "SdrSamples.h"

#include <QtEndian>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace SdrSamples
{

void ConvertSamplesReference(const uint8_t *pWords, uint32_t uiCount, bool bSwapIq, int16_t *psOut)
{
  // Place of the word's upper half within its output pair: 0x12345678 gives 0x1234, 0x5678 plain
  // and 0x5678, 0x1234 swapped.
  const int iHigh = bSwapIq ? 1 : 0;
  for (uint32_t i = 0; i < uiCount; ++i)
  {
    const uint32_t ulWord = qFromBigEndian<quint32>(pWords + 4 * size_t(i));
    psOut[2 * i + iHigh] = int16_t(uint16_t(ulWord >> 16));
    psOut[2 * i + 1 - iHigh] = int16_t(uint16_t(ulWord));
  }
}

bool HasAvx2()
{
#if defined(__GNUC__) && defined(__x86_64__)
  // A local static, so the processor is asked on the first call only.
  static const bool s_bHas = __builtin_cpu_supports("avx2");
  return s_bHas;
#else
  return false;
#endif
}

bool HasAvx512()
{
#if defined(__GNUC__) && defined(__x86_64__)
  static const bool s_bHas = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                             __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl");
  return s_bHas;
#else
  return false;
#endif
}

void ConvertSamples(const uint8_t *pWords, uint32_t uiCount, bool bSwapIq, int16_t *psOut)
{
#if defined(__GNUC__) && defined(__x86_64__)
  // Widest first: processors with AVX-512 also have AVX2, so testing AVX2 earlier would hide this
  // kernel.
  if (HasAvx512())
    return ConvertSamplesAvx512(pWords, uiCount, bSwapIq, psOut);
  if (HasAvx2())
    return ConvertSamplesAvx2(pWords, uiCount, bSwapIq, psOut);
#endif
  ConvertSamplesSse2(pWords, uiCount, bSwapIq, psOut);
}

void ConvertSamplesSse2(const uint8_t *pWords, uint32_t uiCount, bool bSwapIq, int16_t *psOut)
{
  // Declared outside the SSE2 block: without SSE2 it stays 0 and the reference loop converts
  // everything.
  uint32_t i = 0;
#if defined(__SSE2__)
  // In memory a word is I (big-endian 16 bits) then Q: swapping the bytes of
  // every 16-bit lane gives (I, Q) pairs in order; swapped streams also trade
  // the two lanes of each pair.
  for (; i + 4 <= uiCount; i += 4)
  {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(pWords + 4 * size_t(i)));
    // The shifts stay within each 16-bit lane: bytes 12 34 load as 0x3412 and become 0x1234.
    v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
    if (bSwapIq)
      v = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(2, 3, 0, 1)), _MM_SHUFFLE(2, 3, 0, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(psOut + 2 * size_t(i)), v);
  }
#endif
  // Of 10 words the loop above takes 8 and this call the last 2; a count of 0 writes nothing.
  ConvertSamplesReference(pWords + 4 * size_t(i), uiCount - i, bSwapIq, psOut + 2 * size_t(i));
}

} // namespace SdrSamples
