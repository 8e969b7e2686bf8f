#include "PowerDb.h"

#include <cmath>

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
} // namespace

void PowerToDbReference(const float *pfPower, uint32_t uiCount, float *pfDb)
{
  for (uint32_t j = 0; j < uiCount; ++j)
    pfDb[j] = ReferenceDb(pfPower[j]);
}

} // namespace SpectrumDb
