// A carrier near a tuned frequency that comes and goes, or moves through it,
// through the ThinkRF data path (the simulator's signal source, packets, ring,
// correction, engine, grid) against the very samples of every stream made into
// spectra without any correction: the DC correction may take out what the
// samples hold at the tuned frequency, never put in more. A carrier that has
// gone or moved on leaves nothing there, and no carrier is found there while
// the samples hold only noise.
#include "SimFeed.h"
#include "SpectrumStatistics.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

// This file's own names: test programs compile several test files as one unit.
namespace test_dc_carrier_sim_cpp
{

using namespace datatest;

namespace
{
// A 0 dBm carrier 10 dB under the receiver's full scale, the floor some 100
// dB under it in a bin of a sweep (954 Hz), 109 dB in one of a single
// tuning (119 Hz).
constexpr float kFullScaleDbm = 10.0f;
constexpr float kNoiseDbmPerHz = -130.0f;
constexpr float kCarrierDbm = 0.0f;
constexpr double kSingleRate = 244140.625;
constexpr double kSweepRate = 1953125.0;
// On for 2 s of every 6 s, from the first second on; the moving one sweeps
// from 20 kHz below the tuned frequency to 20 kHz above it and back in 10 s.
constexpr double kOnFromS = 1.0, kOnS = 2.0, kPeriodS = 6.0;
constexpr double kMoveHz = 20000.0, kMovePeriodS = 10.0;
constexpr double kRunS = 10.0;
// A carrier that stays on long enough to be read: the estimate's mean over
// 8 s leaves some 1 / (2 pi f 8 s) of it.
constexpr double kLongOnS = 12.0, kLongPeriodS = 16.0, kSettleS = 8.0, kReadDb = 0.5;
// Bins compared on either side of the tuned frequency: beyond the moving
// carrier's reach.
constexpr double kCompareHz = 25000.0;
// A result's bins over the raw samples' at most: both are made of the same
// samples. The DC correction may add 1 dB where it takes out what the
// samples hold at the tuned frequency; the I/Q gain's estimate in the first
// tenth of a second of a strong carrier 50 Hz off puts some 1.9 dB into a
// bin of the carrier's own main lobe.
constexpr double kOverDb = 2.0;
// The receiver's DC in I and in Q, counts, as strong as the carrier and 4 dB
// under it.
const double kDcAsStrong = CSimSignalSource::Amplitude(kCarrierDbm, kFullScaleDbm) / std::sqrt(2.0);
const double kDcUnder4Db = kDcAsStrong * std::pow(10.0, -4.0 / 20.0);
// The carrier search's threshold over the noise level.
constexpr float kLabelDb = 6.0f;
// Bins on either side of one compared.
constexpr long kSum = 2;

struct StructCase
{
  const char *pszName;
  double dRate;
  uint64_t ullSteps;
  double dOffsetHz; // from the middle step's tuned frequency
  bool bMoving;
  double dDc = 0.0; // the receiver's own DC offset in I and in Q, counts
  // On long enough to be read, from kSettleS after it came within kReadDb:
  // with the receiver's DC about as strong, the two cancel in a raw block
  // whenever the carrier's phase turns against it.
  bool bRead = false;
  // From this second on (negative: never) packets a quarter of a visit
  // apart go missing at the tuned step: no stretch of a dwell is long enough
  // for the step's DC, which stays what it learnt before.
  double dLossFromS = -1.0;
  double OnS() const { return bRead ? kLongOnS : kOnS; }
  double PeriodS() const { return bRead ? kLongPeriodS : kPeriodS; }
};

void PrintTo(const StructCase &stCase, std::ostream *pOut)
{
  *pOut << stCase.pszName;
}

bool On(const StructCase &stCase, double dSeconds)
{
  return dSeconds >= kOnFromS && std::fmod(dSeconds - kOnFromS, stCase.PeriodS()) < stCase.OnS();
}

// Every sample of [dFirstS, dLastS] with the carrier off (a margin for the
// packet the switch falls in).
bool OffThroughout(const StructCase &stCase, double dFirstS, double dLastS)
{
  for (double d = dFirstS - 0.01; d < dLastS + 0.01; d += 0.001)
    if (On(stCase, d))
      return false;
  return On(stCase, dLastS + 0.01) == false;
}

// Every sample of [dFirstS, dLastS] with the carrier on, kSettleS after it came.
bool Settled(const StructCase &stCase, double dFirstS, double dLastS)
{
  const double dCame = kOnFromS + std::floor((dFirstS - kOnFromS) / stCase.PeriodS()) * stCase.PeriodS();
  return dFirstS >= dCame + kSettleS && dLastS < dCame + stCase.OnS() - 0.01;
}

// Labels the product's carrier search finds within [lFirst, lLast] of a
// spectrum, against the whole spectrum's noise level.
uint32_t Labels(const std::vector<float> &vecDb, long lFirst, long lLast, double dBinHz)
{
  StructFloatArray stArray{vecDb.data(), quint32(vecDb.size()), dBinHz};
  std::vector<StructCarrier> vecFound(256);
  StructCarrierList stList{kLabelDb, 0, vecFound.data(), 0, quint32(vecFound.size())};
  stArray.FindCarriers(0, stArray.NoiseLevel(), stList);
  uint32_t uiNear = 0;
  for (quint32 i = 0; i < stList.ulFound; ++i)
  {
    const double dBin = double(vecFound[i].ullCenter) / dBinHz;
    uiNear += dBin >= double(lFirst) - 0.5 && dBin <= double(lLast) + 0.5;
  }
  return uiNear;
}

struct StructOutcome
{
  size_t ulResults = 0, ulOff = 0;
  double dWorstOverDb = -400.0; // a result's bin over the raw samples'
  double dWorstAtS = 0.0;
  uint32_t uiOffLabels = 0, uiOffRawLabels = 0, uiOnLabels = 0;
  size_t ulOffDcOut = 0; // results with the carrier off whose tuned frequency is 10 dB under the raw samples'
  size_t ulSettled = 0;
  double dWorstReadDb = 0.0; // a settled result's carrier off its level

  double dFloorDiffDb = 0.0; // the first result against the raw samples
};

StructOutcome RunCase(const StructCase &stCase)
{
  StructOutcome stOut;
  const StructSdrIdentity sId = Identity(true);
  const StructZynSdrDevice sDevice = Device(sId);
  int iRow = -1, iColumn = -1;
  if (!Find_Rate_Row(sDevice, stCase.dRate, iRow, iColumn))
    return stOut;
  Collector clCollector;
  CSdrDataPath clPath;
  CSimFeed clFeed(clPath, stCase.dRate, 23);
  clFeed.Set_Levels(kNoiseDbmPerHz, kFullScaleDbm);
  clFeed.Keep_All_Blocks(stCase.ullSteps == 1);
  clFeed.Set_Dc(stCase.dDc, stCase.dDc);
  RunnerOf<CSimFeed> clRunner(clPath, sDevice, sId, clFeed, CSimSignalSource::ContextReferenceDbm(kFullScaleDbm));
  const StructMiddleStepJob stPlanned =
      Plan_Middle_Step_Job(clPath, clCollector, sDevice, sId, iRow, iColumn, stCase.ullSteps);
  const StructSdrJob &sJob = stPlanned.sJob;
  const StructSdrPlan &sPlan = stPlanned.sPlan;
  const uint64_t ullMiddle = stPlanned.ullMiddle;
  const StructSdrStep &sMiddle = stPlanned.sMiddle;
  const double dTunedHz = double(sMiddle.llZero);
  if (stCase.dLossFromS >= 0.0)
    clFeed.Lose_Packets(ullMiddle, std::max(2u, sPlan.uiBlockSamples / 1024 / 4), stCase.dLossFromS);
  const StructCase stMine = stCase;
  clFeed.Set_Course(
      [stMine, dTunedHz](double dSeconds, double &dHz, float &fDbm)
      {
        if (stMine.bMoving)
        {
          const double u = std::fmod(dSeconds / kMovePeriodS, 1.0);
          dHz = dTunedHz + kMoveHz * (u < 0.5 ? -1.0 + 4.0 * u : 3.0 - 4.0 * u);
          fDbm = kCarrierDbm;
          return;
        }
        dHz = dTunedHz + stMine.dOffsetHz;
        fDbm = On(stMine, dSeconds) ? kCarrierDbm : -400.0f;
      });
  EXPECT_EQ(clRunner.Start(sJob), nullptr);
  // Results of kRunS seconds of samples.
  const double dSweepS = double(sPlan.uiBlockSamples) / stCase.dRate * double(stCase.ullSteps) +
                         (stCase.ullSteps > 1 ? 0.02 * double(stCase.ullSteps) : 0.0);
  const size_t ulResults = size_t((stCase.bRead ? kLongPeriodS : kRunS) / dSweepS);
  clRunner.Run(clCollector, ulResults, 100000000);
  EXPECT_EQ(clCollector.clResults.size(), ulResults);

  const std::vector<const CSimFeed::StructRaw *> vecRaw = clFeed.Raw_Of_Step(ullMiddle);
  const double dBinHz = double(sPlan.ullGridWidth) / sPlan.usPoints;
  const double dFftBinHz = stCase.dRate / double(sPlan.uiFftSize);
  const auto GridBin = [&](double dHz) { return std::lround((dHz - double(sPlan.llGridStart)) / dBinHz - 0.5); };
  const long lFirst = GridBin(dTunedHz - kCompareHz), lLast = GridBin(dTunedHz + kCompareHz);
  std::vector<double> vecSettled;
  double dRawSettled = 0.0, dRawOff = 0.0;
  size_t ulRawOff = 0;
  for (size_t r = 0; r < clCollector.clResults.size() && r < vecRaw.size(); ++r)
  {
    const std::vector<float> &vecResult = clCollector.clResults[r].clBlocks[0];
    const std::vector<float> &vecRawDb = vecRaw[r]->vecDb;
    const long lFft = long(vecRawDb.size());
    // The raw spectrum's bin of a grid bin: the turned samples have the
    // step's centre at the middle, a grid bin k stands for the grid's start
    // plus k bins, and the engine's bins fall on those within the rounding
    // of the grid's width to whole hertz. The result in dBm: the engine's dB plus
    // the reference level the receiver reports, less 44.4 dB, plus the job's
    // level offset.
    const long lShift =
        std::lround((double(sPlan.llGridStart) + (double(lFirst) + 0.25) * dBinHz - double(sMiddle.llCentre)) /
                    dFftBinHz) +
        lFft / 2 - lFirst;
    const double dCalibration =
        double(CSimSignalSource::ContextReferenceDbm(kFullScaleDbm) - 44.4f + sJob.sCfg.fLevelOffset / 100.0f);
    std::vector<float> vecRawGrid = vecResult; // the raw samples' bins where they are compared
    for (long k = lFirst - kSum; k <= lLast + kSum; ++k)
      vecRawGrid[size_t(k)] = float(double(vecRawDb[size_t(k + lShift)]) + dCalibration);
    // The grid's bins are a little wider or narrower than the engine's and
    // share a bin's power with its neighbour: compared over a few.
    const auto Sum = [](const std::vector<float> &vecDb, long k)
    {
      double dPower = 0.0;
      for (long j = k - kSum; j <= k + kSum; ++j)
        dPower += std::pow(10.0, double(vecDb[size_t(j)]) / 10.0);
      return 10.0 * std::log10(dPower);
    };
    // The first result is the raw samples' own: no estimate has settled.
    for (long k = lFirst; k <= lLast && r == 0; ++k)
      stOut.dFloorDiffDb = std::max(stOut.dFloorDiffDb, std::fabs(Sum(vecResult, k) - Sum(vecRawGrid, k)));
    const bool bOff = !stCase.bMoving && OffThroughout(stCase, vecRaw[r]->dFirstS, vecRaw[r]->dLastS);
    // Around the tuned frequency: the carrier (settled) and the floor,
    // corrected and raw; the raw samples also hold the receiver's DC.
    const long lDc = GridBin(dTunedHz);
    if (stCase.bRead && Settled(stCase, vecRaw[r]->dFirstS, vecRaw[r]->dLastS))
    {
      vecSettled.push_back(std::pow(10.0, Sum(vecResult, lDc) / 10.0));
      dRawSettled += std::pow(10.0, Sum(vecRawGrid, lDc) / 10.0);
    }
    // Where the carrier is on and the receiver's DC about as strong, a raw
    // block holds less than the carrier alone whenever the two cancel: what
    // is read there is the carrier's.
    double dOverHere = -400.0;
    for (long k = lFirst; k <= lLast && (bOff || !stCase.bRead); ++k)
      dOverHere = std::max(dOverHere, Sum(vecResult, k) - Sum(vecRawGrid, k));
    if (dOverHere > stOut.dWorstOverDb)
    {
      stOut.dWorstOverDb = dOverHere;
      stOut.dWorstAtS = vecRaw[r]->dFirstS;
    }
    ++stOut.ulResults;
    if (bOff)
    {
      dRawOff += std::pow(10.0, Sum(vecRawGrid, lDc) / 10.0);
      ++ulRawOff;
    }
    const uint32_t uiLabels = Labels(vecResult, lFirst, lLast, dBinHz);
    if (stCase.bMoving)
      continue;
    if (bOff)
    {
      ++stOut.ulOff;
      stOut.ulOffDcOut += Sum(vecResult, lDc) - Sum(vecRawGrid, lDc) < -10.0;
      stOut.uiOffLabels += uiLabels;
      stOut.uiOffRawLabels += Labels(vecRawGrid, lFirst, lLast, dBinHz);
    }
    else
      stOut.uiOnLabels += uiLabels > 0;
  }
  // The carrier's power is what the raw samples hold there while it is on,
  // over whole turns of it around the receiver's DC, less what they hold
  // while it is off.
  stOut.ulSettled = vecSettled.size();
  if (!vecSettled.empty() && ulRawOff > 0)
  {
    const double dCarrier = dRawSettled / double(vecSettled.size()) - dRawOff / double(ulRawOff);
    for (double dPower : vecSettled)
      stOut.dWorstReadDb = std::max(stOut.dWorstReadDb, std::fabs(10.0 * std::log10(dPower / dCarrier)));
  }
  return stOut;
}

class CarrierNearTheTunedFrequency : public testing::TestWithParam<StructCase>
{
};

// Carriers 5 Hz to 20 kHz from a tuned frequency, on for 2 s of every 6 s,
// and one that sweeps through it, in a sweep of three steps and in a single
// tuning: no bin near the tuned frequency of any result holds more than the
// raw samples' spectrum there, and while the carrier is off none is found
// there. The DC estimate of a single tuning (a mean of 8 s) and of a swept
// step (the means of its last visits) kept the carrier's share after it had
// gone: +11 to +64 dB over the floor at the tuned frequency in a sweep's off
// time, found as a carrier in nearly every result; 20 to 40 dB in a single
// tuning; and some +15 dB for seconds after the moving one had passed.
// Carriers 1 to 3.5 Hz off, on for 12 s, over a receiver DC about as strong
// as they are: once settled, each reads its power within 0.5 dB, also where
// it turns against that DC and a raw block holds less than the carrier
// alone (holding the DC back from such blocks read it up to 8 dB low); and
// once it has gone, the receiver's DC is taken out again. The same in a
// sweep whose carrier's step loses packets in every visit, so that none of
// its dwells is taken into its DC: the carrier reads its power (its DC was
// held back from every visit whose blocks it turned against: 1.7 dB low),
// a gone one leaves nothing (up to +81 dB before), and the receiver's own DC
// is learnt anew after the carrier went (it stayed out in 14 of 16 results).
TEST_P(CarrierNearTheTunedFrequency, LeavesNothingTheSamplesDoNotHold)
{
  const StructCase &stCase = GetParam();
  const StructOutcome stOut = RunCase(stCase);
  std::printf("%s: %zu results (%zu with the carrier off): a bin over the raw samples' by at most %+.2f dB (at "
              "%.2f s); carriers found near the tuned frequency while off %u (raw %u), in %u of the others; "
              "the first result differs from the raw samples by %.3f dB\n",
              stCase.pszName, stOut.ulResults, stOut.ulOff, stOut.dWorstOverDb, stOut.dWorstAtS, stOut.uiOffLabels,
              stOut.uiOffRawLabels, stOut.uiOnLabels, stOut.dFloorDiffDb);
  ASSERT_GT(stOut.ulResults, 20u);
  EXPECT_LT(stOut.dFloorDiffDb, 0.1); // the same samples
  EXPECT_LE(stOut.dWorstOverDb, kOverDb);
  if (stCase.dDc != 0.0)
  {
    // The receiver's own DC, some 50 dB over the floor, is still taken out
    // in most results while the carrier is off (not in the first after it
    // went, while the estimate settles again), and no carrier is found
    // there that the raw samples do not show.
    std::printf("%s: the receiver's DC taken out in %zu of %zu results with the carrier off\n", stCase.pszName,
                stOut.ulOffDcOut, stOut.ulOff);
    EXPECT_GE(double(stOut.ulOffDcOut), 0.6 * double(stOut.ulOff));
    EXPECT_LE(stOut.uiOffLabels, stOut.uiOffRawLabels);
  }
  else if (!stCase.bMoving)
  {
    EXPECT_GT(stOut.ulOff, 5u);
    EXPECT_EQ(stOut.uiOffRawLabels, 0u); // the samples hold only noise there
    EXPECT_EQ(stOut.uiOffLabels, 0u);
    EXPECT_GT(stOut.uiOnLabels, 0u); // and the carrier is found while it is on
  }
  if (stCase.bRead)
  {
    std::printf("%s: the carrier off its level by at most %.2f dB in %zu results from %.0f s after it came\n",
                stCase.pszName, stOut.dWorstReadDb, stOut.ulSettled, kSettleS);
    // Lost packets make the middle step's dwells some 4 % longer: one
    // result fewer in the settled seconds.
    EXPECT_GE(stOut.ulSettled, stCase.dLossFromS >= 0.0 ? 10u : 11u);
    EXPECT_LT(stOut.dWorstReadDb, kReadDb);
  }
}

INSTANTIATE_TEST_SUITE_P(
    SweepAndSingleTuning, CarrierNearTheTunedFrequency,
    testing::Values(
        StructCase{"three steps, 5 Hz", kSweepRate, 3, 5.0, false},
        StructCase{"three steps, 50 Hz", kSweepRate, 3, 50.0, false},
        StructCase{"three steps, 500 Hz", kSweepRate, 3, 500.0, false},
        StructCase{"three steps, 2 kHz", kSweepRate, 3, 2000.0, false},
        StructCase{"three steps, 20 kHz", kSweepRate, 3, 20000.0, false},
        StructCase{"three steps, moving", kSweepRate, 3, 0.0, true},
        StructCase{"one tuning, 5 Hz", kSingleRate, 1, 5.0, false},
        StructCase{"one tuning, 50 Hz", kSingleRate, 1, 50.0, false},
        StructCase{"one tuning, 500 Hz", kSingleRate, 1, 500.0, false},
        StructCase{"one tuning, 2 kHz", kSingleRate, 1, 2000.0, false},
        StructCase{"one tuning, 20 kHz", kSingleRate, 1, 20000.0, false},
        StructCase{"one tuning, moving", kSingleRate, 1, 0.0, true},
        StructCase{"three steps, 5 Hz, the receiver's DC", kSweepRate, 3, 5.0, false, 20.0},
        StructCase{"one tuning, 5 Hz, the receiver's DC", kSingleRate, 1, 5.0, false, 20.0},
        StructCase{"one tuning, 1 Hz, the receiver's DC 4 dB under it", kSingleRate, 1, 1.0, false, kDcUnder4Db, true},
        StructCase{"one tuning, -1 Hz, the receiver's DC 4 dB under it", kSingleRate, 1, -1.0, false, kDcUnder4Db,
                   true},
        StructCase{"one tuning, 3 Hz, the receiver's DC as strong", kSingleRate, 1, 3.0, false, kDcAsStrong, true},
        StructCase{"three steps, 3.5 Hz, the receiver's DC 4 dB under it", kSweepRate, 3, 3.5, false, kDcUnder4Db,
                   true},
        StructCase{"three steps, 3.5 Hz, the receiver's DC 4 dB under it, packets lost", kSweepRate, 3, 3.5, false,
                   kDcUnder4Db, true, kOnFromS},
        StructCase{"three steps, 5 Hz, packets lost", kSweepRate, 3, 5.0, false, 0.0, false, kOnFromS + 1.0},
        StructCase{"three steps, 50 Hz, packets lost", kSweepRate, 3, 50.0, false, 0.0, false, kOnFromS + 1.0},
        StructCase{"three steps, 5 Hz, the receiver's DC, packets lost", kSweepRate, 3, 5.0, false, 20.0, false,
                   kOnFromS + 1.0},
        StructCase{"three steps, 50 Hz, on for 12 s, packets lost", kSweepRate, 3, 50.0, false, 0.0, true,
                   kOnFromS + 2.0}),
    [](const testing::TestParamInfo<StructCase> &sInfo)
    {
      std::string clstrName;
      for (const char *p = sInfo.param.pszName; *p; ++p)
        clstrName += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return clstrName;
    });
} // namespace
} // namespace test_dc_carrier_sim_cpp
