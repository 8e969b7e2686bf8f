// Frequency-grid accumulator: grid set-up, aligned and general placement of
// spectra, the three combining modes and reading back.

#include "CardevoHelper.h"
#include "SweepGeometry.h"

#include <cfloat>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

// This file's own names: test programs compile several test files as one unit.
namespace test_cardevo_helper_cpp
{

namespace
{

constexpr uint64_t kMHz = 1000000;

std::vector<float> Ramp(uint32_t uiCount)
{
  std::vector<float> afDb(uiCount);
  for (uint32_t i = 0; i < uiCount; ++i)
    afDb[i] = float(i);
  return afDb;
}

// Mode 1 reads back the mean of the linear powers.
float MeanOfDb(std::initializer_list<double> adDb)
{
  double dSum = 0.0;
  for (double d : adDb)
    dSum += std::pow(10.0, d / 10.0);
  return float(10.0 * std::log10(dSum / adDb.size()));
}

struct EdgeCase
{
  const char *pszCase;
  std::function<void()> fnRun;
};

void ExpectInvalidGrid(uint64_t ullStart, uint64_t ullStop, uint32_t uiBins, int32_t iMode)
{
  CCardevoHelper clGrid;
  ASSERT_TRUE(clGrid.SetGrid(100 * kMHz, 101 * kMHz, 1000, 1)); // configured before
  EXPECT_FALSE(clGrid.SetGrid(ullStart, ullStop, uiBins, iMode));
  // Mode 0 afterwards: nothing to read, nothing can be added, nothing to clear.
  float afOut[1000];
  EXPECT_EQ(clGrid.GetValues(afOut), -1);
  const float fLevel = 0.0f;
  EXPECT_FALSE(clGrid.AddSpectrum(100 * kMHz, 101 * kMHz, 1, &fLevel));
  EXPECT_TRUE(clGrid.Clear());
}

// Grid of 1000 bins over 100..101 MHz (1000 Hz per bin).
std::vector<float> AddToGrid(int32_t iMode, uint64_t ullStart, uint64_t ullStop, const std::vector<float> &afIn,
                             bool bAccepted, int32_t iFilled)
{
  CCardevoHelper clGrid;
  EXPECT_TRUE(clGrid.SetGrid(100 * kMHz, 101 * kMHz, 1000, iMode));
  EXPECT_EQ(clGrid.AddSpectrum(ullStart, ullStop, uint32_t(afIn.size()), afIn.data()), bAccepted);
  std::vector<float> afOut(1000);
  EXPECT_EQ(clGrid.GetValues(afOut.data()), iFilled);
  return afOut;
}

} // namespace

TEST(CardevoHelperGrid, ListedCases)
{
  const EdgeCase aCases[] = {
      {"start = stop", [] { ExpectInvalidGrid(100 * kMHz, 100 * kMHz, 10, 1); }},
      {"start above stop", [] { ExpectInvalidGrid(101 * kMHz, 100 * kMHz, 10, 1); }},
      {"0 bins", [] { ExpectInvalidGrid(100 * kMHz, 101 * kMHz, 0, 1); }},
      {"32769 bins", [] { ExpectInvalidGrid(100 * kMHz, 101 * kMHz, 32769, 1); }},
      {"mode 4", [] { ExpectInvalidGrid(100 * kMHz, 101 * kMHz, 10, 4); }},
      {"mode 0", [] { ExpectInvalidGrid(100 * kMHz, 101 * kMHz, 10, 0); }},
      {"32768 bins are accepted",
       []
       {
         CCardevoHelper clGrid;
         EXPECT_TRUE(clGrid.SetGrid(0, 32768, 32768, 3));
       }},
      {"aligned over the same band: bin k gets level k",
       []
       {
         const std::vector<float> afOut = AddToGrid(3, 100 * kMHz, 101 * kMHz, Ramp(1000), true, 1000);
         EXPECT_EQ(afOut, Ramp(1000));
       }},
      {"aligned, shifted up by 500 kHz: bins 500..999",
       []
       {
         const std::vector<float> afOut = AddToGrid(3, 100 * kMHz + 500000, 101 * kMHz + 500000, Ramp(1000), true, 500);
         for (uint32_t k = 0; k < 1000; ++k)
           ASSERT_EQ(afOut[k], k >= 500 ? float(k - 500) : FLT_MIN) << k;
       }},
      {"2000 levels: joined, each bin takes the inputs centred on it",
       []
       {
         // Maximum and minimum show which inputs reached a bin: bin k takes
         // input 2k and the two halfway to its neighbours, 2k - 1 and 2k + 1.
         const std::vector<float> afMax = AddToGrid(3, 100 * kMHz, 101 * kMHz, Ramp(2000), true, 1000);
         const std::vector<float> afMin = AddToGrid(2, 100 * kMHz, 101 * kMHz, Ramp(2000), true, 1000);
         for (uint32_t k = 0; k < 1000; ++k)
         {
           ASSERT_EQ(afMax[k], float(2 * k + 1)) << k;
           ASSERT_EQ(afMin[k], float(k == 0 ? 0 : 2 * k - 1)) << k;
         }
       }},
      {"2000 levels in mode 1 average in linear power, halfway inputs by half",
       []
       {
         std::vector<float> afIn(2000);
         for (uint32_t i = 0; i < 2000; ++i)
           afIn[i] = i % 2 ? -10.0f : -20.0f;
         const std::vector<float> afOut = AddToGrid(1, 100 * kMHz, 101 * kMHz, afIn, true, 1000);
         // Bin 0: input 0 whole and half of input 1.
         EXPECT_NEAR(afOut[0], 10.0 * std::log10((0.01 + 0.5 * 0.1) / 1.5), 1e-4);
         for (uint32_t k = 1; k < 1000; ++k)
           ASSERT_NEAR(afOut[k], MeanOfDb({-10.0, -20.0}), 1e-4) << k;
       }},
      {"average of -10 and -20 dBm is -12.596 dBm",
       []
       {
         CCardevoHelper clGrid;
         ASSERT_TRUE(clGrid.SetGrid(1000, 2000, 1, 1));
         for (float fLevel : {-10.0f, -20.0f})
           ASSERT_TRUE(clGrid.AddSpectrum(1000, 2000, 1, &fLevel));
         float fOut = 0.0f;
         EXPECT_EQ(clGrid.GetValues(&fOut), 1);
         EXPECT_NEAR(fOut, 10.0 * std::log10((0.1 + 0.01) / 2), 1e-4);
       }},
      {"a bin without data is FLT_MIN in every mode",
       []
       {
         for (int32_t iMode : {1, 2, 3})
         {
           const std::vector<float> afOut = AddToGrid(iMode, 100 * kMHz, 100 * kMHz + 500000, Ramp(500), true, 500);
           for (uint32_t k = 500; k < 1000; ++k)
             ASSERT_EQ(afOut[k], FLT_MIN) << "mode " << iMode << " bin " << k;
         }
       }},
      {"mode 1 levels are clamped to -167 .. 87",
       []
       {
         const std::vector<float> afOut =
             AddToGrid(1, 100 * kMHz, 100 * kMHz + 2000, std::vector<float>{-200.0f, 100.0f}, true, 2);
         EXPECT_EQ(afOut[0], -167.0f);
         EXPECT_EQ(afOut[1], 87.0f);
       }},
      {"a configured grid never filled reads back 0 bins",
       []
       {
         for (int32_t iMode : {1, 2, 3})
         {
           CCardevoHelper clGrid;
           ASSERT_TRUE(clGrid.SetGrid(100 * kMHz, 101 * kMHz, 50, iMode));
           std::vector<float> afOut(50, 1.0f);
           EXPECT_EQ(clGrid.GetValues(afOut.data()), 0) << "mode " << iMode;
           EXPECT_EQ(afOut, std::vector<float>(50, FLT_MIN)) << "mode " << iMode;
         }
       }},
      {"a grid never configured reads nothing",
       []
       {
         CCardevoHelper clGrid;
         float fOut = 1.0f;
         EXPECT_EQ(clGrid.GetValues(&fOut), -1);
         EXPECT_EQ(fOut, 1.0f);
       }},
  };
  for (const EdgeCase &stCase : aCases)
  {
    SCOPED_TRACE(stCase.pszCase);
    stCase.fnRun();
  }
}

TEST(CardevoHelperGrid, FurtherPlacements)
{
  // Grid: 1000 bins over 100..101 MHz, bin width 1000 Hz.
  struct Case
  {
    const char *pszName;
    uint64_t ullStart, ullStop;
    uint32_t uiCount;
    bool bAccepted;
    int32_t iFilled;
    // expected value of a grid bin, or FLT_MIN for an empty one
    float (*pfnExpected)(uint32_t uiBin);
  };
  const Case aCases[] = {
      {"aligned, shifted down by 300 kHz", 100 * kMHz - 300000, 101 * kMHz - 300000, 1000, true, 700,
       [](uint32_t k) { return k < 700 ? float(k + 300) : FLT_MIN; }},
      {"aligned, inside the grid", 100 * kMHz + 200000, 100 * kMHz + 300000, 100, true, 100,
       [](uint32_t k) { return k >= 200 && k < 300 ? float(k - 200) : FLT_MIN; }},
      {"aligned, wholly below the grid", 98 * kMHz, 99 * kMHz, 1000, false, 0, [](uint32_t) { return FLT_MIN; }},
      {"aligned, wholly above the grid", 102 * kMHz, 103 * kMHz, 1000, false, 0, [](uint32_t) { return FLT_MIN; }},
      {"aligned, wider than the grid", 99 * kMHz, 102 * kMHz, 3000, true, 1000,
       [](uint32_t k) { return float(k + 1000); }},
      {"general, half the resolution", 100 * kMHz, 101 * kMHz, 500, true, 500,
       [](uint32_t k) { return k % 2 == 0 ? float(k / 2) : FLT_MIN; }},
      {"joined, partly outside", 100 * kMHz + 500000, 101 * kMHz + 500000, 2000, true, 500,
       [](uint32_t k) { return k >= 500 ? float(2 * (k - 500) + 1) : FLT_MIN; }},
      {"general, no levels", 100 * kMHz, 101 * kMHz, 0, true, 0, [](uint32_t) { return FLT_MIN; }},
      {"band running backwards", 101 * kMHz, 100 * kMHz, 1000, false, 0, [](uint32_t) { return FLT_MIN; }},
  };
  for (const Case &stCase : aCases)
  {
    CCardevoHelper clGrid;
    ASSERT_TRUE(clGrid.SetGrid(100 * kMHz, 101 * kMHz, 1000, 3));
    const std::vector<float> afIn = Ramp(stCase.uiCount);
    EXPECT_EQ(clGrid.AddSpectrum(stCase.ullStart, stCase.ullStop, stCase.uiCount, afIn.data()), stCase.bAccepted)
        << stCase.pszName;
    std::vector<float> afOut(1000);
    EXPECT_EQ(clGrid.GetValues(afOut.data()), stCase.iFilled) << stCase.pszName;
    for (uint32_t k = 0; k < 1000; ++k)
      ASSERT_EQ(afOut[k], stCase.pfnExpected(k)) << stCase.pszName << ", bin " << k;
  }
}

TEST(CardevoHelperGrid, FurtherCombinations)
{
  struct Case
  {
    int32_t iMode;
    std::vector<float> afLevels; // added one after another to bin 0
    float fExpected;
    double dTol;
  };
  const Case aCases[] = {
      {1, {-30.0f, -30.0f, -30.0f}, -30.0f, 1e-4},
      {2, {-10.0f, -20.0f, -15.0f}, -20.0f, 0.0},
      {3, {-10.0f, -20.0f, -15.0f}, -10.0f, 0.0},
      {2, {-10.0f, NAN}, NAN, 0.0}, // a failed comparison takes the new level
      {3, {-10.0f, NAN}, NAN, 0.0},
  };
  for (const Case &stCase : aCases)
  {
    CCardevoHelper clGrid;
    ASSERT_TRUE(clGrid.SetGrid(1000, 2000, 1, stCase.iMode));
    for (float fLevel : stCase.afLevels)
      ASSERT_TRUE(clGrid.AddSpectrum(1000, 2000, 1, &fLevel));
    float fOut = 0.0f;
    EXPECT_EQ(clGrid.GetValues(&fOut), 1);
    if (std::isnan(stCase.fExpected))
      EXPECT_TRUE(std::isnan(fOut)) << "mode " << stCase.iMode;
    else
      EXPECT_NEAR(fOut, stCase.fExpected, stCase.dTol) << "mode " << stCase.iMode;
  }
}

TEST(CardevoHelperGrid, ClearStartsANewPeriodAndSetGridReconfigures)
{
  CCardevoHelper clGrid;
  ASSERT_TRUE(clGrid.SetGrid(100 * kMHz, 101 * kMHz, 1000, 2));
  const std::vector<float> afIn = Ramp(1000);
  ASSERT_TRUE(clGrid.AddSpectrum(100 * kMHz, 101 * kMHz, 1000, afIn.data()));
  ASSERT_TRUE(clGrid.Clear());
  std::vector<float> afOut(1000);
  EXPECT_EQ(clGrid.GetValues(afOut.data()), 0);
  // A later minimum is not held down by the cleared period.
  std::vector<float> afHigh(1000, 50.0f);
  ASSERT_TRUE(clGrid.AddSpectrum(100 * kMHz, 101 * kMHz, 1000, afHigh.data()));
  EXPECT_EQ(clGrid.GetValues(afOut.data()), 1000);
  EXPECT_EQ(afOut, afHigh);

  // A new band, bin count and mode on the same object.
  ASSERT_TRUE(clGrid.SetGrid(200 * kMHz, 202 * kMHz, 4000, 1));
  afOut.resize(4000);
  EXPECT_EQ(clGrid.GetValues(afOut.data()), 0);
  std::vector<float> afFlat(4000, -40.0f);
  ASSERT_TRUE(clGrid.AddSpectrum(200 * kMHz, 202 * kMHz, 4000, afFlat.data()));
  EXPECT_EQ(clGrid.GetValues(afOut.data()), 4000);
  for (float f : afOut)
    ASSERT_NEAR(f, -40.0f, 1e-4);

  clGrid.Free();
  EXPECT_EQ(clGrid.GetValues(afOut.data()), -1);
  EXPECT_FALSE(clGrid.AddSpectrum(200 * kMHz, 202 * kMHz, 4000, afFlat.data()));
}
// Where FFT bins are joined into grid bins, what a grid bin holds lies
// around its own frequency, in every geometry the USB planners make: a grid
// of P points per segment and S segments joins S FFT bins into a point (2 up
// to thousands for wide spans), a capture measures U whole FFT bins (the
// usable width), and capture s starts round(s x U x resolution) Hz above the
// grid, so its first bin lies any whole number of FFT bins off a point, plus
// the rounding to the hertz. Each bin's level is its own place in grid bins:
// as a linear power (+10) the average reads back the centre of the bins a
// point took, as a level the minimum and the maximum their ends. Rounding to
// the nearest point gave a point joining two bins the pair below it, a
// quarter point low (the carrier labels a quarter point high).
TEST(CardevoHelperGrid, JoinedBinsCentreOnTheirGridBin)
{
  constexpr uint64_t ullStart = 433 * kMHz;
  constexpr uint32_t ulPoints = 97;
  constexpr uint32_t ulFft = 1024;
  for (double dRes : {2441.40625, 2343.75, 152.587890625, 30.517578125})
    for (uint32_t ulJoin : {2u, 3u, 4u, 5u, 6u, 7u, 8u, 16u, 33u, 250u, 2400u})
      for (double dUsable : {0.8, 0.9375})
        for (int32_t iMode : {1, 2, 3})
        {
          SCOPED_TRACE(testing::Message()
                       << dRes << " Hz, " << ulJoin << " bins a point, usable " << dUsable << ", mode " << iMode);
          const uint64_t ullCovered = uint64_t(std::llround(double(ulPoints) * dRes * ulJoin));
          const double dPointHz = double(ullCovered) / ulPoints;
          CCardevoHelper clGrid;
          ASSERT_TRUE(clGrid.SetGrid(ullStart, ullStart + ullCovered, ulPoints, iMode));
          const uint32_t ulStep = SweepGeometry_StepBins(ulPoints * ulJoin, dRes, dUsable * ulFft * dRes);
          const uint64_t ullSteps = SweepGeometry_Steps(ulPoints * ulJoin, ulStep);
          std::vector<float> afIn(ulStep);
          for (uint64_t s = 0; s < ullSteps; ++s)
          {
            const uint64_t ullFrom = ullStart + uint64_t(std::llround(double(s) * ulStep * dRes));
            const uint64_t ullTo = ullFrom + uint64_t(std::llround(ulStep * dRes));
            const double dBinHz = double(ullTo - ullFrom) / ulStep;
            for (uint32_t i = 0; i < ulStep; ++i)
            {
              const double dPlace = (double(ullFrom - ullStart) + i * dBinHz) / dPointHz;
              afIn[i] = float(iMode == 1 ? 10.0 * std::log10(dPlace + 10.0) : dPlace);
            }
            ASSERT_TRUE(clGrid.AddSpectrum(ullFrom, ullTo, ulStep, afIn.data()));
          }
          std::vector<float> afOut(ulPoints);
          ASSERT_EQ(clGrid.GetValues(afOut.data()), int32_t(ulPoints));
          // The first and last point lack the half beyond the grid's edge.
          for (uint32_t k = 1; k + 1 < ulPoints; ++k)
          {
            if (iMode == 1)
              ASSERT_NEAR(std::pow(10.0, afOut[k] / 10.0) - 10.0, double(k), 0.01) << "point " << k;
            else if (iMode == 2)
              ASSERT_NEAR(afOut[k], k - 0.5 + 0.5 / ulJoin, 0.5 / ulJoin + 1e-3) << "point " << k;
            else
              ASSERT_NEAR(afOut[k], k + 0.5 - 0.5 / ulJoin, 0.5 / ulJoin + 1e-3) << "point " << k;
          }
        }
}
} // namespace test_cardevo_helper_cpp
