// The step after the engine's last transform (power, sums, scale, dB, tenths,
// shift) in every kernel the processor runs, against its scalar reference:
// the dB within the stated bound over the whole range of powers, equal at
// and beyond the range's ends (zero, NaN, infinite, denormal), any length
// (the vector body and its tail), the shift order, and tenths of a dB equal
// to the reference's, also for powers that fall right on a tenth; and the
// power sums of the blocks before the last, bit for bit in every kernel.
#include "PowerDb.h"
#include "SpectrumFft.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <vector>

// This file's own names: test programs compile several test files as one unit.
namespace test_power_db_cpp
{

namespace
{

std::vector<SpectrumFft::EnumKernel> Kernels()
{
  std::vector<SpectrumFft::EnumKernel> ae;
  for (SpectrumFft::EnumKernel e : {SpectrumFft::EnumKernel::Baseline, SpectrumFft::EnumKernel::Avx,
                                    SpectrumFft::EnumKernel::AvxFma, SpectrumFft::EnumKernel::Avx512})
    if (SpectrumFft::KernelAvailable(e))
      ae.push_back(e);
  return ae;
}

struct StructFinish
{
  std::vector<float> afDb;
  std::vector<int16_t> asTenths;
};

// One block of FFT output (re, im pairs), earlier sums (may be empty: none).
struct StructCase
{
  std::vector<float> afData, afSums;
  float fScale = 1.0f;
  uint32_t N() const { return uint32_t(afData.size() / 2); }
  StructFinish Run(bool bReference, SpectrumFft::EnumKernel eKernel, bool bTenths = true) const
  {
    StructFinish st{std::vector<float>(N(), 1234.5f), std::vector<int16_t>(N(), int16_t(-7777))};
    const float *pfSums = afSums.empty() ? nullptr : afSums.data();
    int16_t *psTenths = bTenths ? st.asTenths.data() : nullptr;
    if (bReference)
      SpectrumFft::FinishShiftedReference(afData.data(), pfSums, N(), fScale, st.afDb.data(), psTenths);
    else
      SpectrumFft::FinishShiftedWith(eKernel, afData.data(), pfSums, N(), fScale, st.afDb.data(), psTenths);
    return st;
  }
};

// Bins whose power (re^2 with im 0, scale 1) is each of afPower.
StructCase FromPowers(const std::vector<float> &afPower)
{
  StructCase st;
  for (float f : afPower)
  {
    st.afData.push_back(std::sqrt(f));
    st.afData.push_back(0.0f);
  }
  return st;
}

// Powers over 1e-13 ... 1e13: every power of ten, random mantissas, and
// around the points where a kernel splits the mantissa (sqrt 2, 1.5).
std::vector<float> Sweep()
{
  std::vector<float> af;
  std::mt19937 clGen(11);
  std::uniform_real_distribution<double> clExp(-13.0, 13.0);
  for (int i = 0; i < 400000; ++i)
    af.push_back(float(std::pow(10.0, clExp(clGen))));
  for (int e = -13; e <= 13; ++e)
    af.push_back(float(std::pow(10.0, e)));
  for (int e = -30; e <= 30; ++e)
    for (float f : {1.4142134f, 1.4142135f, 1.4142137f, 1.0f, 1.9999999f, 1.4999999f, 1.5f, 1.5000001f, 0.75f})
      af.push_back(std::ldexp(f, e));
  return af;
}

TEST(SpectrumFinish, WithinTheBoundOverTheRangeInEveryKernel)
{
  const StructCase stCase = FromPowers(Sweep());
  const StructFinish stRef = stCase.Run(true, SpectrumFft::EnumKernel::Baseline);
  for (SpectrumFft::EnumKernel eKernel : Kernels())
  {
    SCOPED_TRACE(testing::Message() << "kernel " << int(eKernel));
    for (bool bTenths : {false, true})
    {
      const StructFinish stFast = stCase.Run(false, eKernel, bTenths);
      float fWorst = 0.0f;
      std::size_t ulExact = 0;
      for (std::size_t j = 0; j < stFast.afDb.size(); ++j)
      {
        fWorst = std::max(fWorst, std::fabs(stFast.afDb[j] - stRef.afDb[j]));
        ulExact += stFast.afDb[j] == stRef.afDb[j];
      }
      EXPECT_LE(fWorst, SpectrumDb::kMaxError);
      // The kernel ran: the reference would agree everywhere.
      EXPECT_LT(ulExact, stFast.afDb.size());
    }
  }
}

TEST(SpectrumFinish, EndsOfTheRangeAndOddLengthsEqualTheReference)
{
  const float fInf = std::numeric_limits<float>::infinity();
  const float fNan = std::numeric_limits<float>::quiet_NaN();
  // Bins as (re, im): zero, NaN, infinite, denormal, the range's ends and
  // just beyond them, the largest float (power overflows to infinity).
  const std::vector<std::pair<float, float>> aEdge = {
      {0.0f, 0.0f},   {-0.0f, 0.0f},       {fNan, 0.0f},   {0.0f, fInf},      {-fInf, 1.0f},
      {1e-6f, 0.0f},  {0.9e-6f, 0.0f},     {1e6f, 0.0f},   {1.1e6f, 0.0f},    {1e-20f, 1e-20f},
      {3e38f, 3e38f}, {-1e-6f, -1.01e-6f}, {0.5f, -0.25f}, {1e-30f, 0.0f},    {2.0f, 3.0f},
      {-7.0f, 1e3f},  {1e-3f, 1e-3f},      {0.1f, 0.2f},   {123.0f, -456.0f}, {1.0f, 0.0f}};
  for (SpectrumFft::EnumKernel eKernel : Kernels())
    for (uint32_t uiN : {1u, 2u, 3u, 5u, 7u, 9u, 15u, 16u, 17u, 20u})
    {
      SCOPED_TRACE(testing::Message() << "kernel " << int(eKernel) << " N " << uiN);
      StructCase stCase;
      for (uint32_t j = 0; j < uiN; ++j)
      {
        stCase.afData.push_back(aEdge[j % aEdge.size()].first);
        stCase.afData.push_back(aEdge[j % aEdge.size()].second);
      }
      const StructFinish stRef = stCase.Run(true, eKernel), stFast = stCase.Run(false, eKernel);
      for (uint32_t j = 0; j < uiN; ++j)
      {
        SCOPED_TRACE(j);
        if (std::fabs(stRef.afDb[j]) < 120.0f)
          EXPECT_NEAR(stFast.afDb[j], stRef.afDb[j], SpectrumDb::kMaxError);
        else
          EXPECT_EQ(stFast.afDb[j], stRef.afDb[j]);
        EXPECT_EQ(stFast.asTenths[j], stRef.asTenths[j]);
      }
    }
}

// The sums of the earlier blocks and the scale enter as the reference says,
// and output j < N/2 is bin N/2 + j: a single strong bin shows where it went.
TEST(SpectrumFinish, SumsScaleAndShiftOrder)
{
  const uint32_t uiN = 64;
  for (SpectrumFft::EnumKernel eKernel : Kernels())
    for (uint32_t uiBin : {0u, 1u, 31u, 32u, 33u, 63u})
    {
      SCOPED_TRACE(testing::Message() << "kernel " << int(eKernel) << " bin " << uiBin);
      StructCase stCase;
      stCase.afData.assign(2 * uiN, 0.0f);
      stCase.afData[2 * uiBin] = 3.0f;
      stCase.afData[2 * uiBin + 1] = 4.0f; // |X|^2 = 25
      stCase.afSums.assign(uiN, 0.0f);
      const uint32_t uiOut = (uiBin + uiN / 2) % uiN;
      stCase.afSums[uiOut] = 75.0f; // 100 in all
      stCase.fScale = 0.01f;
      const StructFinish stFast = stCase.Run(false, eKernel), stRef = stCase.Run(true, eKernel);
      for (uint32_t j = 0; j < uiN; ++j)
      {
        EXPECT_NEAR(stFast.afDb[j], j == uiOut ? 0.0f : -120.0f, SpectrumDb::kMaxError) << j;
        EXPECT_EQ(stFast.asTenths[j], stRef.asTenths[j]) << j;
      }
    }
}

TEST(SpectrumFinish, TenthsEqualTheReferenceInEveryKernel)
{
  std::vector<float> afPower = Sweep();
  // Powers whose level is (nearly) a tenth plus the 0.005 dB offset.
  for (int k = -1200; k <= 1200; ++k)
    for (double dNudge : {-2e-5, -1e-6, 0.0, 1e-6, 2e-5})
      afPower.push_back(float(std::pow(10.0, (k / 10.0 + 0.005 + dNudge) / 10.0)));
  StructCase stCase = FromPowers(afPower);
  // With sums and a scale too: the power the kernels make must be the
  // reference's for the tenths to agree.
  std::mt19937 clGen(5);
  std::uniform_real_distribution<float> clSum(0.0f, 2.0f);
  StructCase stSummed = stCase;
  for (std::size_t j = 0; j < afPower.size(); ++j)
    stSummed.afSums.push_back(clSum(clGen) * afPower[j]);
  stSummed.fScale = 0.37f;
  for (const StructCase *pCase : {&stCase, &stSummed})
  {
    const StructFinish stRef = pCase->Run(true, SpectrumFft::EnumKernel::Baseline);
    for (SpectrumFft::EnumKernel eKernel : Kernels())
    {
      SCOPED_TRACE(testing::Message() << "kernel " << int(eKernel) << " sums " << !pCase->afSums.empty());
      const StructFinish stFast = pCase->Run(false, eKernel);
      std::size_t ulDiffer = 0;
      for (std::size_t j = 0; j < stFast.afDb.size(); ++j)
      {
        ulDiffer += stFast.asTenths[j] != stRef.asTenths[j];
        EXPECT_NEAR(stFast.afDb[j], stRef.afDb[j], SpectrumDb::kMaxError);
      }
      EXPECT_EQ(ulDiffer, 0u);
    }
  }
}

// Levels right on a tenth, alone or among levels far from one, at every
// length up to three times the widest step in each half: wherever such a bin
// falls (a step of several registers, a pair, a single register, the bins
// after the last register), its tenths are the reference's, and so are the
// others'.
TEST(SpectrumFinish, TenthsOnABoundaryAtEveryLength)
{
  std::vector<float> afPower;
  for (int k = -40; k < 40; ++k)
    afPower.push_back(float(std::pow(10.0, (k * 1.3 + 0.005) / 10.0)));
  const float fFar = float(std::pow(10.0, (-3.0 + 0.005 + 0.5 / 10.0) / 10.0)); // half a tenth off
  for (uint32_t uiN = 1; uiN <= 6 * 128; ++uiN)
  {
    // Shifted so that each length puts the boundary levels in other lanes;
    // from two widest steps on, one bin in 61 is on a boundary, the rest far.
    const bool bSparse = uiN > 2 * 128;
    std::vector<float> afBins;
    for (uint32_t j = 0; j < uiN; ++j)
      afBins.push_back(!bSparse || (j + uiN) % 61 == 0 ? afPower[(j * 7 + uiN) % afPower.size()] : fFar);
    const StructCase stCase = FromPowers(afBins);
    const StructFinish stRef = stCase.Run(true, SpectrumFft::EnumKernel::Baseline);
    for (SpectrumFft::EnumKernel eKernel : Kernels())
    {
      SCOPED_TRACE(testing::Message() << "kernel " << int(eKernel) << " N " << uiN);
      const StructFinish stFast = stCase.Run(false, eKernel);
      for (uint32_t j = 0; j < uiN; ++j)
      {
        EXPECT_EQ(stFast.asTenths[j], stRef.asTenths[j]) << j;
        EXPECT_NEAR(stFast.afDb[j], stRef.afDb[j], SpectrumDb::kMaxError) << j;
      }
    }
  }
}

// Powers right at the range's ends, next to them and far beyond (as the sums
// give them, so each is that power exactly): the reference's dB, -120 and 120
// exactly where it clamps, and its tenths.
TEST(SpectrumFinish, PowersAtTheRangesEndsEqualTheReference)
{
  const float fNan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<float> afEnds = {1e-12f,
                                     std::nextafter(1e-12f, 0.0f),
                                     std::nextafter(1e-12f, 1.0f),
                                     1e12f,
                                     std::nextafter(1e12f, 0.0f),
                                     std::nextafter(1e12f, 1e13f),
                                     0.0f,
                                     std::numeric_limits<float>::denorm_min(),
                                     std::numeric_limits<float>::min(),
                                     -1.0f,
                                     std::numeric_limits<float>::infinity(),
                                     std::numeric_limits<float>::max(),
                                     fNan,
                                     std::copysign(fNan, -1.0f),
                                     1.0f,
                                     1e-11f,
                                     1e11f};
  for (SpectrumFft::EnumKernel eKernel : Kernels())
    for (uint32_t uiShift = 0; uiShift < 16; uiShift += 5)
    {
      SCOPED_TRACE(testing::Message() << "kernel " << int(eKernel) << " shift " << uiShift);
      // Each power in every other lane of a register, in the body and the tail.
      StructCase stCase;
      const uint32_t uiN = 2 * 16 * uint32_t(afEnds.size()) / 8 + 3;
      stCase.afData.assign(2 * uiN, 0.0f);
      for (uint32_t j = 0; j < uiN; ++j)
        stCase.afSums.push_back(afEnds[(j + uiShift) % afEnds.size()]);
      const StructFinish stRef = stCase.Run(true, eKernel), stFast = stCase.Run(false, eKernel);
      for (uint32_t j = 0; j < uiN; ++j)
      {
        SCOPED_TRACE(testing::Message() << "power " << stCase.afSums[j]);
        if (std::fabs(stRef.afDb[j]) < 120.0f)
          EXPECT_NEAR(stFast.afDb[j], stRef.afDb[j], SpectrumDb::kMaxError);
        else
          EXPECT_EQ(stFast.afDb[j], stRef.afDb[j]);
        EXPECT_EQ(stFast.asTenths[j], stRef.asTenths[j]);
      }
    }
}

// A level whose tenths the kernels' error could move (within ten times
// kMaxError of a boundary, on either side) is a bin the reference makes: its
// dB too is the reference's, bit for bit. (Truncation has no boundary at 0.)
TEST(SpectrumFinish, LevelsNextToATenthAreTheReferences)
{
  const double dBound = 10.0 * SpectrumDb::kMaxError; // in tenths
  std::vector<float> afPower;
  for (int k = -1195; k <= 1195; k += k == -5 ? 10 : 5)
    for (double dShare : {-0.95, -0.8, -0.5, -0.2, 0.2, 0.5, 0.8, 0.95})
      afPower.push_back(float(std::pow(10.0, ((k + dShare * dBound) / 10.0 + 0.005) / 10.0)));
  const StructCase stCase = FromPowers(afPower);
  const StructFinish stRef = stCase.Run(true, SpectrumFft::EnumKernel::Baseline);
  for (SpectrumFft::EnumKernel eKernel : Kernels())
  {
    SCOPED_TRACE(testing::Message() << "kernel " << int(eKernel));
    const StructFinish stFast = stCase.Run(false, eKernel);
    std::size_t ulNear = 0;
    for (std::size_t j = 0; j < stFast.afDb.size(); ++j)
    {
      const double dTenths = (double(stRef.afDb[j]) - 0.005) * 10.0;
      const double dBoundary = std::nearbyint(dTenths);
      if (dBoundary == 0.0 || std::fabs(dTenths - dBoundary) >= dBound)
        continue;
      ++ulNear;
      EXPECT_EQ(stFast.afDb[j], stRef.afDb[j]) << "level " << stRef.afDb[j];
      EXPECT_EQ(stFast.asTenths[j], stRef.asTenths[j]);
    }
    // Nearly all levels were made that near.
    EXPECT_GT(ulNear, afPower.size() * 9 / 10);
  }
}

// The power sums of the blocks before the last, in every kernel: bit for bit
// the plain definition, set by the first block and added by the next, in
// FFT-shift order, for lengths around the vector widths.
TEST(SpectrumPowerSums, EveryKernelEqualsThePlainSumsBitForBit)
{
  std::mt19937 clGen(9);
  std::normal_distribution<float> clValue(0.0f, 300.0f);
  for (uint32_t uiN : {1u, 2u, 7u, 16u, 17u, 31u, 64u, 1024u, 4099u})
  {
    std::vector<float> afFirst(2 * uiN), afSecond(2 * uiN);
    for (float &f : afFirst)
      f = clValue(clGen);
    for (float &f : afSecond)
      f = clValue(clGen);
    const float fGain = 0.731f;
    // The definition: output j < N - N/2 takes bin N/2 + j, the rest bin j - (N - N/2).
    std::vector<float> afExpected(uiN);
    const uint32_t uiHalf = uiN / 2, uiUpper = uiN - uiHalf;
    for (uint32_t j = 0; j < uiN; ++j)
    {
      const uint32_t k = j < uiUpper ? uiHalf + j : j - uiUpper;
      const float fP1 = afFirst[2 * k] * afFirst[2 * k] + afFirst[2 * k + 1] * afFirst[2 * k + 1];
      const float fP2 = (afSecond[2 * k] * afSecond[2 * k] + afSecond[2 * k + 1] * afSecond[2 * k + 1]) * fGain;
      afExpected[j] = fP1 + fP2;
    }
    for (SpectrumFft::EnumKernel eKernel : Kernels())
    {
      SCOPED_TRACE(testing::Message() << "kernel " << int(eKernel) << " N " << uiN);
      std::vector<float> afSums(uiN, -3.0f);
      SpectrumFft::SetPowerShiftedWith(eKernel, afFirst.data(), uiN, afSums.data());
      SpectrumFft::AddPowerShiftedWith(eKernel, afSecond.data(), uiN, fGain, afSums.data());
      EXPECT_EQ(std::memcmp(afSums.data(), afExpected.data(), sizeof(float) * uiN), 0);
    }
  }
}

} // namespace
} // namespace test_power_db_cpp
