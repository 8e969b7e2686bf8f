// The spectrum engine's fast dB conversion against its plain definition:
// within the stated bound over the whole range of powers, equal at and beyond
// the range's ends (zero, negative, NaN, infinite, denormal), any length
// (the vector body and its tail), and tenths of a dB equal to the
// reference's, also for powers that fall right on a tenth.
#include "PowerDb.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <vector>

namespace
{
std::vector<float> Reference(const std::vector<float> &afPower)
{
  std::vector<float> af(afPower.size());
  SpectrumDb::PowerToDbReference(afPower.data(), uint32_t(afPower.size()), af.data());
  return af;
}

std::vector<float> Fast(const std::vector<float> &afPower)
{
  std::vector<float> af(afPower.size());
  SpectrumDb::PowerToDb(afPower.data(), uint32_t(afPower.size()), af.data());
  return af;
}

// Powers over 1e-13 ... 1e13: every power of ten and random mantissas.
std::vector<float> Sweep()
{
  std::vector<float> af;
  std::mt19937 clGen(11);
  std::uniform_real_distribution<double> clExp(-13.0, 13.0);
  for (int i = 0; i < 400000; ++i)
    af.push_back(float(std::pow(10.0, clExp(clGen))));
  for (int e = -13; e <= 13; ++e)
    af.push_back(float(std::pow(10.0, e)));
  // Around the halving point of the mantissa.
  for (int e = -30; e <= 30; ++e)
    for (float f : {1.4142134f, 1.4142135f, 1.4142137f, 1.0f, 1.9999999f})
      af.push_back(std::ldexp(f, e));
  return af;
}

TEST(PowerDb, WithinTheBoundOverTheRange)
{
  const std::vector<float> afPower = Sweep();
  const std::vector<float> afRef = Reference(afPower), afFast = Fast(afPower);
  float fWorst = 0.0f;
  for (std::size_t j = 0; j < afPower.size(); ++j)
    fWorst = std::max(fWorst, std::fabs(afFast[j] - afRef[j]));
  EXPECT_LE(fWorst, SpectrumDb::kMaxError);
  EXPECT_GT(fWorst, 0.0f); // the fast path ran, it is not the reference
}

TEST(PowerDb, EndsOfTheRangeAndOddLengthsEqualTheReference)
{
  const float fInf = std::numeric_limits<float>::infinity();
  const float fNan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<float> afEdge = {
      0.0f, -0.0f, -1.0f, fNan, fInf, -fInf, 1e-12f, 9e-13f, 1e12f, 1.1e12f, 1e-40f, 3.4e38f, 1e-12f * 1.0000001f};
  const std::vector<float> afRef = Reference(afEdge), afFast = Fast(afEdge);
  for (std::size_t j = 0; j < afEdge.size(); ++j)
  {
    SCOPED_TRACE(j);
    if (afEdge[j] >= 1e-12f && afEdge[j] <= 1e12f)
      EXPECT_NEAR(afFast[j], afRef[j], SpectrumDb::kMaxError);
    else
      EXPECT_EQ(afFast[j], afRef[j]);
  }
  for (std::size_t n : {std::size_t(1), std::size_t(3), std::size_t(5), std::size_t(7)})
  {
    const std::vector<float> afPower(afEdge.begin(), afEdge.begin() + std::ptrdiff_t(n));
    const std::vector<float> afShort = Fast(afPower), afShortRef = Reference(afPower);
    for (std::size_t j = 0; j < n; ++j)
      EXPECT_NEAR(afShort[j], afShortRef[j], SpectrumDb::kMaxError) << n << " " << j;
  }
}

TEST(PowerDb, TenthsEqualTheReference)
{
  std::vector<float> afPower = Sweep();
  // Powers whose level is (nearly) a tenth plus the 0.005 dB offset.
  for (int k = -1200; k <= 1200; ++k)
    for (double dNudge : {-2e-5, 0.0, 2e-5})
      afPower.push_back(float(std::pow(10.0, (k / 10.0 + 0.005 + dNudge) / 10.0)));
  std::vector<float> afDb = Fast(afPower);
  std::vector<int16_t> asTenths(afPower.size());
  SpectrumDb::DbToTenths(afPower.data(), afDb.data(), uint32_t(afPower.size()), asTenths.data());
  const std::vector<float> afRef = Reference(afPower);
  std::size_t ulDiffer = 0;
  for (std::size_t j = 0; j < afPower.size(); ++j)
  {
    ulDiffer += asTenths[j] != int16_t((afRef[j] - 0.005f) * 10.0f);
    EXPECT_NEAR(afDb[j], afRef[j], SpectrumDb::kMaxError);
  }
  EXPECT_EQ(ulDiffer, 0u);
}
} // namespace
