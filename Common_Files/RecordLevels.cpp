#include "RecordLevels.h"

#include "RecordBytes.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define RECORD_LEVELS_AVX2 1
#endif

namespace RecordLevel
{
#if defined(__SSE2__)
namespace
{
// Eight 16-bit lanes with their two bytes exchanged (network order).
inline __m128i SwapBytes16(__m128i v)
{
  return _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
}

// value * 100 in single precision, NaN as 0, limited to the 16-bit range
// and truncated: clamping to whole bounds before truncating gives what
// truncating and then saturating gives.
inline __m128i ScaledI32(__m128 v)
{
  v = _mm_mul_ps(v, _mm_set1_ps(100.0f));
  v = _mm_andnot_ps(_mm_cmpunord_ps(v, v), v);
  v = _mm_min_ps(_mm_max_ps(v, _mm_set1_ps(-32768.0f)), _mm_set1_ps(32767.0f));
  return _mm_cvttps_epi32(v);
}

// Four sign-extended 32-bit values divided by 100. For every 16-bit value
// the single-precision quotient equals the double one rounded to single, as
// the one-value form computes it (the tests check all 65536).
inline __m128 HundredthsToFloat(__m128i v)
{
  return _mm_div_ps(_mm_cvtepi32_ps(v), _mm_set1_ps(100.0f));
}
} // namespace
#endif

#if defined(RECORD_LEVELS_AVX2)
namespace
{
// The same steps as the SSE2 forms, sixteen values a round, where the
// processor has AVX2 (chosen at run time, as the spectrum engine does).
bool HasAvx2()
{
  static const bool s_bAvx2 = __builtin_cpu_supports("avx2");
  return s_bAvx2;
}

__attribute__((target("avx2"))) inline __m256i ScaledI32Avx2(__m256 v)
{
  v = _mm256_mul_ps(v, _mm256_set1_ps(100.0f));
  v = _mm256_andnot_ps(_mm256_cmp_ps(v, v, _CMP_UNORD_Q), v);
  v = _mm256_min_ps(_mm256_max_ps(v, _mm256_set1_ps(-32768.0f)), _mm256_set1_ps(32767.0f));
  return _mm256_cvttps_epi32(v);
}

__attribute__((target("avx2"))) uint32_t EncodeI16BeAvx2(const float *pfIn, uint32_t nCount, uint8_t *pOut)
{
  const __m256i vSwap = _mm256_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14, 1, 0, 3, 2, 5, 4, 7, 6,
                                         9, 8, 11, 10, 13, 12, 15, 14);
  uint32_t i = 0;
  for (; i + 16 <= nCount; i += 16)
  {
    const __m256i vPacked = _mm256_packs_epi32(ScaledI32Avx2(_mm256_loadu_ps(pfIn + i)), ScaledI32Avx2(_mm256_loadu_ps(pfIn + i + 8)));
    // packs works per 128-bit lane: put the four quarters back in order.
    const __m256i vOrdered = _mm256_permute4x64_epi64(vPacked, 0xD8);
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(pOut + 2 * i), _mm256_shuffle_epi8(vOrdered, vSwap));
  }
  return i;
}

__attribute__((target("avx2"))) uint32_t DecodeI16BeAvx2(const uint8_t *pIn, uint32_t nCount, float *pfOut)
{
  const __m256i vSwap = _mm256_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14, 1, 0, 3, 2, 5, 4, 7, 6,
                                         9, 8, 11, 10, 13, 12, 15, 14);
  const __m256 vHundred = _mm256_set1_ps(100.0f);
  uint32_t i = 0;
  for (; i + 16 <= nCount; i += 16)
  {
    const __m256i v =
        _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(pIn + 2 * i)), vSwap);
    const __m256i vLow = _mm256_cvtepi16_epi32(_mm256_castsi256_si128(v));
    const __m256i vHigh = _mm256_cvtepi16_epi32(_mm256_extracti128_si256(v, 1));
    _mm256_storeu_ps(pfOut + i, _mm256_div_ps(_mm256_cvtepi32_ps(vLow), vHundred));
    _mm256_storeu_ps(pfOut + i + 8, _mm256_div_ps(_mm256_cvtepi32_ps(vHigh), vHundred));
  }
  return i;
}
} // namespace
#endif

void EncodeI16Be(const float *pfIn, uint32_t nCount, uint8_t *pOut)
{
  uint32_t i = 0;
#if defined(RECORD_LEVELS_AVX2)
  if (HasAvx2())
    i = EncodeI16BeAvx2(pfIn, nCount, pOut);
#endif
#if defined(__SSE2__)
  for (; i + 8 <= nCount; i += 8)
  {
    const __m128i vLow = ScaledI32(_mm_loadu_ps(pfIn + i));
    const __m128i vHigh = ScaledI32(_mm_loadu_ps(pfIn + i + 4));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(pOut + 2 * i), SwapBytes16(_mm_packs_epi32(vLow, vHigh)));
  }
#endif
  for (; i < nCount; ++i)
  {
    const uint16_t usValue = uint16_t(ToI16(pfIn[i], false, false));
    pOut[2 * i] = uint8_t(usValue >> 8);
    pOut[2 * i + 1] = uint8_t(usValue);
  }
}

void DecodeI16Be(const uint8_t *pIn, uint32_t nCount, float *pfOut)
{
  uint32_t i = 0;
#if defined(RECORD_LEVELS_AVX2)
  if (HasAvx2())
    i = DecodeI16BeAvx2(pIn, nCount, pfOut);
#endif
#if defined(__SSE2__)
  for (; i + 8 <= nCount; i += 8)
  {
    const __m128i v = SwapBytes16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(pIn + 2 * i)));
    const __m128i vLow = _mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16);
    const __m128i vHigh = _mm_srai_epi32(_mm_unpackhi_epi16(v, v), 16);
    _mm_storeu_ps(pfOut + i, HundredthsToFloat(vLow));
    _mm_storeu_ps(pfOut + i + 4, HundredthsToFloat(vHigh));
  }
#endif
  for (; i < nCount; ++i)
    pfOut[i] = FromI16(int16_t(uint16_t((pIn[2 * i] << 8) | pIn[2 * i + 1])), false);
}

void EncodeByte8(const float *pfIn, uint32_t nCount, bool bRound, uint8_t *pOut)
{
  for (uint32_t i = 0; i < nCount; ++i)
    pOut[i] = uint8_t(ToByte8(pfIn[i], bRound));
}

void DecodeByte8(const uint8_t *pIn, uint32_t nCount, bool bOldWholeDb, float *pfOut)
{
  if (bOldWholeDb)
    for (uint32_t i = 0; i < nCount; ++i)
      pfOut[i] = float(int8_t(pIn[i]));
  else
    for (uint32_t i = 0; i < nCount; ++i)
      pfOut[i] = FromByte8(int8_t(pIn[i]));
}
} // namespace RecordLevel
