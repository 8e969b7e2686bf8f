// What the ThinkRF data path's I/Q gain correction leaves at a strong
// carrier's mirror, against the receiver's own samples: the simulator's signal
// source streams through the real data path (packets, ring, correction,
// engine, grid), and the very samples of every stream are turned into spectra
// by the same engine without any correction. The mirror bins of a result hold
// no more than those of the raw samples' spectrum hold; where the receiver has
// an imbalance of its own, the correction still takes its image down.
#include "SimFeed.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// This file's own names: test programs compile several test files as one unit.
namespace test_correction_image_sim_cpp
{

using namespace datatest;

namespace
{
// The receiver's full scale: +13 dBm is 7 dB under it. The simulator's usual
// noise then lies under the 16-bit samples' own quantisation, as on a
// receiver with its attenuator in.
constexpr float kFullScaleDbm = kSimFullScaleDbm;
constexpr float kToneDbm = 13.0f;
constexpr double kSingleRate = 244140.625;
constexpr double kSweepRate = 1953125.0;
// Results of one tuning (10 s), sweeps of three steps.
constexpr size_t kResults = 100;
// A result's mirror over the raw samples', at most: what the float
// arithmetic of the correction and the engine may leave.
constexpr double kOverDb = 1.0;

double Power(const float *pfDb, long lCount, long lBin, long lHalf)
{
  double dPower = 0.0;
  for (long k = std::max(0L, lBin - lHalf); k <= std::min(lCount - 1, lBin + lHalf); ++k)
    dPower += std::pow(10.0, double(pfDb[k]) / 10.0);
  return dPower;
}

double Db(double dRatio)
{
  return 10.0 * std::log10(std::max(dRatio, 1e-30));
}

// A job of the normal row at dRate with 2048-point bins: one tuning, or
// ullSteps steps; the carrier at dOffsetBins bins above the middle step's
// centre (whole: on a bin), a receiver whose Q path has dGainQ of I's gain.
struct StructImageCase
{
  const char *pszName;
  double dRate;
  uint64_t ullSteps;
  double dOffsetBins;
  double dGainQ;
};

void PrintTo(const StructImageCase &stCase, std::ostream *pOut)
{
  *pOut << stCase.pszName;
}

// Per result: the mirror's power (its bin and the two beside it) over the
// carrier's, in the result and in the raw samples' spectrum, and the floor
// of the result over the raw samples' one (bins away from both, which the
// correction does not change: that the two are made of the same samples).
struct StructImageRow
{
  double dImageDbc, dRawDbc, dFloorDb;
};

std::vector<StructImageRow> RunImage(const StructImageCase &stCase, size_t ulResults)
{
  std::vector<StructImageRow> vecRows;
  const StructSdrIdentity sId = Identity(true);
  const StructZynSdrDevice sDevice = Device(sId);
  int iRow = -1, iColumn = -1;
  if (!Find_Rate_Row(sDevice, stCase.dRate, iRow, iColumn))
    return vecRows;
  Collector clCollector;
  CSdrDataPath clPath;
  CSimFeed clFeed(clPath, stCase.dRate, 11);
  clFeed.Keep_All_Blocks(stCase.ullSteps == 1);
  clFeed.Set_Iq_Gain(stCase.dGainQ);
  RunnerOf<CSimFeed> clRunner(clPath, sDevice, sId, clFeed, CSimSignalSource::ContextReferenceDbm(kFullScaleDbm));
  const StructMiddleStepJob stPlanned =
      Plan_Middle_Step_Job(clPath, clCollector, sDevice, sId, iRow, iColumn, stCase.ullSteps);
  const StructSdrJob &sJob = stPlanned.sJob;
  const StructSdrPlan &sPlan = stPlanned.sPlan;
  const uint64_t ullMiddle = stPlanned.ullMiddle;
  const StructSdrStep &sMiddle = stPlanned.sMiddle;
  const double dBinHz = double(sPlan.ullGridWidth) / sPlan.usPoints;
  const double dFftBinHz = stCase.dRate / double(sPlan.uiFftSize);
  // The mirror lies about the receiver's zero frequency, half a bin above
  // the centre: a carrier on a bin has its mirror on a bin.
  const double dToneHz = double(sMiddle.llCentre) + stCase.dOffsetBins * dBinHz;
  const double dImageHz = 2.0 * double(sMiddle.llZero) - dToneHz;
  clFeed.Set_Tone(dToneHz, kToneDbm);
  EXPECT_EQ(clRunner.Start(sJob), nullptr);
  clRunner.Run(clCollector, ulResults, 100000000);
  EXPECT_EQ(clCollector.clResults.size(), ulResults);

  const std::vector<const CSimFeed::StructRaw *> vecRaw = clFeed.Raw_Of_Step(ullMiddle);
  const auto GridBin = [&](double dHz) { return std::lround((dHz - double(sPlan.llGridStart)) / dBinHz - 0.5); };
  const auto Peak = [](const std::vector<float> &vecDb, long lAround)
  {
    long lPeak = lAround;
    for (long k = std::max(0L, lAround - 3); k <= std::min(long(vecDb.size()) - 1, lAround + 3); ++k)
      if (vecDb[size_t(k)] > vecDb[size_t(lPeak)])
        lPeak = k;
    return lPeak;
  };
  // Floor bins: a stretch of the middle step away from the carrier, its
  // mirror and the tuned frequency.
  const long lImage = GridBin(dImageHz), lFloor = GridBin(double(sMiddle.llZero) - 200.0 * dBinHz);
  for (size_t r = 0; r < clCollector.clResults.size() && r < vecRaw.size(); ++r)
  {
    const std::vector<float> &vecResult = clCollector.clResults[r].clBlocks[0];
    const std::vector<float> &vecRawDb = vecRaw[r]->vecDb;
    const long lPoints = long(vecResult.size()), lFft = long(vecRawDb.size());
    // The raw spectrum's bin of a grid bin: from where each has the carrier.
    const long lTone = Peak(vecResult, GridBin(dToneHz));
    const long lShift =
        Peak(vecRawDb, std::lround((dToneHz - double(vecRaw[r]->sStep.llCentre)) / dFftBinHz) + lFft / 2) - lTone;
    const double dTone = Power(vecResult.data(), lPoints, lTone, 1);
    const double dRawTone = Power(vecRawDb.data(), lFft, lTone + lShift, 1);
    StructImageRow stRow;
    stRow.dImageDbc = Db(Power(vecResult.data(), lPoints, lImage, 1) / dTone);
    stRow.dRawDbc = Db(Power(vecRawDb.data(), lFft, lImage + lShift, 1) / dRawTone);
    stRow.dFloorDb = Db(Power(vecResult.data(), lPoints, lFloor, 40) / dTone) -
                     Db(Power(vecRawDb.data(), lFft, lFloor + lShift, 40) / dRawTone);
    vecRows.push_back(stRow);
  }
  return vecRows;
}

// The median and the highest of the results' mirror over the raw samples'.
void Excess(const std::vector<StructImageRow> &vecRows, double &dMedian, double &dMax, size_t &ulAbove)
{
  std::vector<double> vecOver;
  for (const StructImageRow &stRow : vecRows)
    vecOver.push_back(stRow.dImageDbc - stRow.dRawDbc);
  dMedian = dMax = -400.0;
  ulAbove = 0;
  if (vecOver.empty())
    return;
  dMax = *std::max_element(vecOver.begin(), vecOver.end());
  ulAbove = size_t(std::count_if(vecOver.begin(), vecOver.end(), [](double d) { return d > kOverDb; }));
  std::nth_element(vecOver.begin(), vecOver.begin() + long(vecOver.size() / 2), vecOver.end());
  dMedian = vecOver[vecOver.size() / 2];
}

class StrongCarrierImage : public testing::TestWithParam<StructImageCase>
{
};

// A balanced receiver and a carrier of +13 dBm (7 dB under full scale, the
// floor some 120 dB under it per bin), in one tuning (119 Hz bins) and in a
// sweep of three steps (954 Hz bins), on a bin and between two, near the
// tuned frequency and farther off: in every result of ten seconds of one
// tuning and of a hundred sweeps, the carrier's mirror holds no more than the
// receiver's samples put there, the carrier's skirt and the floor. The
// correction's gain, which such a carrier drags by some 1e-5, put an image
// of 10 to 30 dB over them into most results of one tuning, and into some
// sweeps for seconds.
TEST_P(StrongCarrierImage, MirrorHoldsNoMoreThanTheRawSamples)
{
  const StructImageCase &stCase = GetParam();
  const std::vector<StructImageRow> vecRows = RunImage(stCase, kResults);
  ASSERT_EQ(vecRows.size(), kResults);
  double dMedian = 0.0, dMax = 0.0, dFloor = 0.0;
  size_t ulAbove = 0;
  Excess(vecRows, dMedian, dMax, ulAbove);
  for (const StructImageRow &stRow : vecRows)
    dFloor = std::max(dFloor, std::fabs(stRow.dFloorDb));
  std::printf("%s: mirror %.1f dBc (raw %.1f) in the last result; over the raw samples' median %+.1f dB, "
              "at most %+.1f dB, %zu of %zu results over %.1f dB; floors differ by at most %.2f dB\n",
              stCase.pszName, vecRows.back().dImageDbc, vecRows.back().dRawDbc, dMedian, dMax, ulAbove, vecRows.size(),
              kOverDb, dFloor);
  EXPECT_LT(dFloor, 0.1); // both spectra are of the same samples
  EXPECT_EQ(ulAbove, 0u) << "median " << dMedian << " dB, at most " << dMax << " dB over the raw samples";
}

INSTANTIATE_TEST_SUITE_P(BalancedReceiver, StrongCarrierImage,
                         testing::Values(StructImageCase{"one tuning, 8 bins", kSingleRate, 1, 8.0, 1.0},
                                         StructImageCase{"one tuning, 31 bins", kSingleRate, 1, 31.0, 1.0},
                                         StructImageCase{"one tuning, 32 bins", kSingleRate, 1, 32.0, 1.0},
                                         StructImageCase{"one tuning, 42 bins", kSingleRate, 1, 42.0, 1.0},
                                         StructImageCase{"one tuning, 101 bins", kSingleRate, 1, 101.0, 1.0},
                                         StructImageCase{"one tuning, 8.5 bins", kSingleRate, 1, 8.5, 1.0},
                                         StructImageCase{"one tuning, 42.5 bins", kSingleRate, 1, 42.5, 1.0},
                                         StructImageCase{"three steps, 8 bins", kSweepRate, 3, 8.0, 1.0},
                                         StructImageCase{"three steps, 12 bins", kSweepRate, 3, 12.0, 1.0},
                                         StructImageCase{"three steps, 16 bins", kSweepRate, 3, 16.0, 1.0},
                                         StructImageCase{"three steps, 20 bins", kSweepRate, 3, 20.0, 1.0},
                                         StructImageCase{"three steps, 42 bins", kSweepRate, 3, 42.0, 1.0},
                                         StructImageCase{"three steps, 16.5 bins", kSweepRate, 3, 16.5, 1.0}),
                         [](const testing::TestParamInfo<StructImageCase> &sInfo)
                         {
                           std::string clstrName;
                           for (const char *p = sInfo.param.pszName; *p; ++p)
                             clstrName += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return clstrName;
                         });

// The protection's other side: a receiver whose Q path is 0.3 dB stronger
// than I has its own image of the carrier at -35 dBc, and the correction
// still takes it down, by 30 dB within the first second of one tuning and
// the first 20 sweeps, never above it before.
TEST(StrongCarrierImageImbalanced, ReceiversOwnImageIsStillTakenDown)
{
  const double dGainQ = std::pow(10.0, 0.3 / 20.0);
  const StructImageCase astCases[] = {
      {"one tuning, 8 bins", kSingleRate, 1, 8.0, dGainQ},
      {"one tuning, 42 bins", kSingleRate, 1, 42.0, dGainQ},
      {"three steps, 8 bins", kSweepRate, 3, 8.0, dGainQ},
      {"three steps, 20 bins", kSweepRate, 3, 20.0, dGainQ},
  };
  for (const StructImageCase &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    const std::vector<StructImageRow> vecRows = RunImage(stCase, kResults / 2);
    ASSERT_EQ(vecRows.size(), kResults / 2);
    double dMedian = 0.0, dMax = 0.0, dLate = -400.0;
    size_t ulAbove = 0;
    Excess(vecRows, dMedian, dMax, ulAbove);
    for (size_t r = (stCase.ullSteps == 1 ? 10 : 20); r < vecRows.size(); ++r)
      dLate = std::max(dLate, vecRows[r].dImageDbc - vecRows[r].dRawDbc);
    std::printf("%s, Q +0.3 dB: mirror %.1f dBc, raw %.1f dBc in the last result; from the settled ones on at "
                "most %+.1f dB over the raw samples\n",
                stCase.pszName, vecRows.back().dImageDbc, vecRows.back().dRawDbc, dLate);
    EXPECT_GT(vecRows.back().dRawDbc, -36.0); // the receiver's own image
    EXPECT_EQ(ulAbove, 0u);
    EXPECT_LT(dLate, -30.0);
  }
}
} // namespace
} // namespace test_correction_image_sim_cpp
