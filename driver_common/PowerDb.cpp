#include "PowerDb.h"

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace SpectrumDb
{

namespace
{
constexpr float kLowPower = 1e-12f;
constexpr float kHighPower = 1e12f;
constexpr float kLowDb = -120.0f;
constexpr float kHighDb = 120.0f;

float ReferenceDb(float fP)
{
  if (!(fP >= kLowPower))
    return kLowDb;
  if (fP > kHighPower)
    return kHighDb;
  return 10.0f * std::log10(fP);
}

int16_t Tenths(float fDb)
{
  return static_cast<int16_t>((fDb - 0.005f) * 10.0f);
}
} // namespace

void PowerToDbReference(const float *pfPower, uint32_t uiCount, float *pfDb)
{
  for (uint32_t j = 0; j < uiCount; ++j)
    pfDb[j] = ReferenceDb(pfPower[j]);
}

void PowerToDb(const float *pfPower, uint32_t uiCount, float *pfDb)
{
  uint32_t j = 0;
#if defined(__SSE2__)
  const __m128 vLow = _mm_set1_ps(kLowPower), vHigh = _mm_set1_ps(kHighPower);
  const __m128 vLowDb = _mm_set1_ps(kLowDb), vHighDb = _mm_set1_ps(kHighDb);
  const __m128 vOne = _mm_set1_ps(1.0f), vHalf = _mm_set1_ps(0.5f);
  const __m128 vSqrt2 = _mm_set1_ps(1.41421356f);
  const __m128i viMantissa = _mm_set1_epi32(0x007FFFFF), viOneBits = _mm_set1_epi32(0x3F800000);
  const __m128i vi127 = _mm_set1_epi32(127);
  // dB = 10 log10(2) * e + 20 / ln(10) * (t + t^3/3 + ... + t^9/9)
  const __m128 vDbPerOctave = _mm_set1_ps(3.01029996f);
  const __m128 vDbPerT = _mm_set1_ps(8.68588964f);
  const __m128 vC3 = _mm_set1_ps(1.0f / 3.0f), vC5 = _mm_set1_ps(1.0f / 5.0f);
  const __m128 vC7 = _mm_set1_ps(1.0f / 7.0f), vC9 = _mm_set1_ps(1.0f / 9.0f);
  for (; j + 4 <= uiCount; j += 4)
  {
    const __m128 vP = _mm_loadu_ps(pfPower + j);
    // Out of range (or NaN): clamp to 1 for the arithmetic, replaced below.
    const __m128 vIsLow = _mm_cmpnge_ps(vP, vLow);
    const __m128 vIsHigh = _mm_cmpgt_ps(vP, vHigh);
    const __m128 vOut = _mm_or_ps(vIsLow, vIsHigh);
    const __m128 vX = _mm_or_ps(_mm_and_ps(vOut, vOne), _mm_andnot_ps(vOut, vP));
    const __m128i viBits = _mm_castps_si128(vX);
    __m128i viExp = _mm_sub_epi32(_mm_srli_epi32(viBits, 23), vi127);
    __m128 vM = _mm_castsi128_ps(_mm_or_si128(_mm_and_si128(viBits, viMantissa), viOneBits));
    const __m128 vBig = _mm_cmpgt_ps(vM, vSqrt2);
    vM = _mm_or_ps(_mm_and_ps(vBig, _mm_mul_ps(vM, vHalf)), _mm_andnot_ps(vBig, vM));
    viExp = _mm_sub_epi32(viExp, _mm_castps_si128(vBig)); // the mask is -1 where halved
    const __m128 vT = _mm_div_ps(_mm_sub_ps(vM, vOne), _mm_add_ps(vM, vOne));
    const __m128 vT2 = _mm_mul_ps(vT, vT);
    __m128 vS = _mm_add_ps(vC7, _mm_mul_ps(vT2, vC9));
    vS = _mm_add_ps(vC5, _mm_mul_ps(vT2, vS));
    vS = _mm_add_ps(vC3, _mm_mul_ps(vT2, vS));
    vS = _mm_add_ps(vOne, _mm_mul_ps(vT2, vS));
    const __m128 vDb =
        _mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(viExp), vDbPerOctave), _mm_mul_ps(_mm_mul_ps(vT, vS), vDbPerT));
    const __m128 vEdge = _mm_or_ps(_mm_and_ps(vIsLow, vLowDb), _mm_and_ps(vIsHigh, vHighDb));
    _mm_storeu_ps(pfDb + j, _mm_or_ps(_mm_and_ps(vOut, vEdge), _mm_andnot_ps(vOut, vDb)));
  }
#endif
  for (; j < uiCount; ++j)
    pfDb[j] = ReferenceDb(pfPower[j]);
}

void DbToTenths(const float *pfPower, float *pfDb, uint32_t uiCount, int16_t *psTenths)
{
  // Ten times the error bound and a rounding of the product to spare.
  constexpr float kMargin = 10.0f * kMaxError + 1e-4f;
  for (uint32_t j = 0; j < uiCount; ++j)
  {
    const float fTenths = (pfDb[j] - 0.005f) * 10.0f;
    if (static_cast<int32_t>(fTenths - kMargin) != static_cast<int32_t>(fTenths + kMargin))
      pfDb[j] = ReferenceDb(pfPower[j]);
    psTenths[j] = Tenths(pfDb[j]);
  }
}

} // namespace SpectrumDb
