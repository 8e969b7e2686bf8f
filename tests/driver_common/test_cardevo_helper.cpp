// Frequency-grid accumulator: grid set-up, aligned and general placement of
// spectra, the three combining modes and reading back.

#include "CardevoHelper.h"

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
      {"2000 levels: general mapping, halves rounded away from zero",
       []
       {
         // Maximum mode shows which inputs reached a bin: bin 0 only input 0,
         // bin k >= 1 inputs 2k - 1 and 2k; input 1999 rounds to bin 1000.
         const std::vector<float> afOut = AddToGrid(3, 100 * kMHz, 101 * kMHz, Ramp(2000), true, 1000);
         for (uint32_t k = 0; k < 1000; ++k)
           ASSERT_EQ(afOut[k], float(2 * k)) << k;
       }},
      {"2000 levels in mode 1 average the pairs in linear power",
       []
       {
         std::vector<float> afIn(2000);
         for (uint32_t i = 0; i < 2000; ++i)
           afIn[i] = i % 2 ? -10.0f : -20.0f;
         const std::vector<float> afOut = AddToGrid(1, 100 * kMHz, 101 * kMHz, afIn, true, 1000);
         EXPECT_NEAR(afOut[0], -20.0f, 1e-4);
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
      {"general, partly outside", 100 * kMHz + 500000, 101 * kMHz + 500000, 2000, true, 500,
       [](uint32_t k) { return k >= 500 ? float(2 * (k - 500)) : FLT_MIN; }},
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
} // namespace test_cardevo_helper_cpp
