#include "RecordLevels.h"

#include "RecordBytes.h"
#define ONDAVIS_BASELINE_TMP

#if defined(__SSE2__)
#include <emmintrin.h>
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

void EncodeI16Be(const float *pfIn, uint32_t nCount, uint8_t *pOut)
{
  uint32_t i = 0;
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
