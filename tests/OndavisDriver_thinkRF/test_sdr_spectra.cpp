// From VITA-49 samples to job results: a tone of known frequency and level
// lands in its grid bin at its level, for one capture and for a sweep over
// several steps, on receivers with and without a fine frequency shift; the
// join types; the last result of a job; a lost data stream.
#include "DataPathTestSupport.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>

// This file's own names: test programs compile several test files as one unit.
namespace test_sdr_spectra_cpp
{

using namespace datatest;
using namespace vrttest;

namespace
{
constexpr float kReference = -10.5f;
constexpr double kAmplitude = 3000.0;
constexpr double kNoise = 20.0;

// The level of the generated tone after calibration: the engine's density of
// the tone plus reference level - 44.4 dB plus the job's offset (1.5 dB).
double ExpectedDbm(const StructSdrPlan &sPlan)
{
  return ToneDensityDb(kAmplitude, sPlan.uiFftSize, double(sPlan.ullSampleRate)) + kReference - 44.4 + 1.5;
}

// Frequency of grid bin k.
double BinHz(const StructSdrPlan &sPlan, uint32_t uiBin)
{
  return double(sPlan.llGridStart) + uiBin * double(sPlan.ullGridWidth) / sPlan.usPoints;
}

struct ToneCase
{
  const char *pszName;
  bool bShift;
  uint64_t ullSpan;
  uint32_t uiToneBin;
  int32_t iDetector;
};

void PrintTo(const ToneCase &sCase, std::ostream *pOut)
{
  *pOut << sCase.pszName;
}

class ToneOnGrid : public testing::TestWithParam<ToneCase>
{
};

TEST_P(ToneOnGrid, LandsInItsBinAtItsLevel)
{
  const ToneCase &sCase = GetParam();
  const StructSdrIdentity sId = Identity(sCase.bShift);
  const StructZynSdrDevice sDevice = Device(sId);
  Collector clCollector;
  CSdrDataPath clPath;
  CToneReceiver clReceiver(122070, 4000, 1700000000000, 11);
  clReceiver.Set_Noise(kNoise);
  Runner clRunner(clPath, sDevice, sId, clReceiver, kReference);
  // An odd centre, so that step centres are off the receiver's 10 Hz grid.
  ASSERT_EQ(clRunner.Start(Job(clCollector, 433000007, sCase.ullSpan, 0x02, sCase.iDetector)), nullptr);
  const StructSdrPlan &sPlan = clPath.Plan();
  clReceiver.Set_Tone(BinHz(sPlan, sCase.uiToneBin), kAmplitude);

  EXPECT_FALSE(clRunner.Run(clCollector, 3, 2000));
  ASSERT_EQ(clCollector.clResults.size(), 3u);
  // Every new step restarts the stream (the first step of the fourth sweep included).
  EXPECT_EQ(clRunner.m_iRestarts, sPlan.ullSteps == 1 ? 1 : int(3 * sPlan.ullSteps + 1));
  for (const Collector::Result &sResult : clCollector.clResults)
  {
    const StructZynRecordResult &sRecord = sResult.sRecord;
    EXPECT_EQ(sRecord.iHandle, 5);
    EXPECT_EQ(sRecord.ucLast, 0);
    EXPECT_EQ(sRecord.uiPoints, sPlan.usPoints);
    // The grid's band: bin k at start + k x (stop - start) / points is the grid's bin k.
    EXPECT_EQ(sRecord.ullStartHz, uint64_t(sPlan.llGridStart));
    EXPECT_EQ(sRecord.ullStopHz, sRecord.ullStartHz + sPlan.ullGridWidth);
    EXPECT_NEAR(double(sRecord.ullStopHz - sRecord.ullStartHz) / sPlan.usPoints, sPlan.fResolutionHz,
                1.0 / sPlan.usPoints);
    ASSERT_EQ(sResult.clBlocks.size(), 1u);
    EXPECT_EQ(sRecord.aBlock[0].iKind, sCase.iDetector);
    const std::vector<float> &clValues = sResult.clBlocks[0];
    ASSERT_EQ(clValues.size(), sPlan.usPoints);
    EXPECT_EQ(MissingBins(clValues), 0u); // the steps cover the whole band
    EXPECT_EQ(PeakBin(clValues), sCase.uiToneBin);
    EXPECT_NEAR(clValues[sCase.uiToneBin], ExpectedDbm(sPlan), 0.5);
    // Far from the tone only noise: well below it.
    const uint32_t uiFar = (sCase.uiToneBin + sPlan.usPoints / 2) % sPlan.usPoints;
    EXPECT_LT(clValues[uiFar], clValues[sCase.uiToneBin] - 40.0f);
  }
  // Each result covers one sweep: its duration is the sweep's sample time.
  const StructZynRecordResult &sFirst = clCollector.clResults[0].sRecord;
  const double dSweepMs = double(sPlan.ullSteps * sPlan.uiBlockSamples) * 1000.0 / double(sPlan.ullSampleRate);
  EXPECT_NEAR(double(sFirst.uiDurationMs), dSweepMs, 1.0);
  EXPECT_GE(sFirst.tStart, 1700000000000);
  EXPECT_GT(clCollector.clResults[1].sRecord.tStart, sFirst.tStart);
}

INSTANTIATE_TEST_SUITE_P(
    SpectraAndSweeps, ToneOnGrid,
    testing::Values(ToneCase{"one step with shift", true, 50000, 150, SdrJoin_Average},
                    ToneCase{"one step without shift", false, 50000, 150, SdrJoin_Average},
                    ToneCase{"one step minimum", false, 50000, 37, SdrJoin_Minimum},
                    ToneCase{"one step maximum", true, 50000, 200, SdrJoin_Maximum},
                    ToneCase{"six steps with shift", true, 500000, 3 * 408 + 100, SdrJoin_Average},
                    ToneCase{"six steps without shift", false, 500000, 3 * 408 + 100, SdrJoin_Average},
                    ToneCase{"six steps, tone in the last step", false, 500000, 2090, SdrJoin_Maximum}));

// Join type 3 delivers minimum, maximum and average; join type 5 the average
// without calibration.
TEST(JoinTypes, AllThreeAndUncalibrated)
{
  const StructSdrIdentity sId = Identity(true);
  const StructZynSdrDevice sDevice = Device(sId);
  std::vector<float> clAverage;
  for (int32_t iDetector : {SdrJoin_All, SdrJoin_AverageRaw})
  {
    Collector clCollector;
    CSdrDataPath clPath;
    CToneReceiver clReceiver(122070, 4000, 1700000000000, 5); // same samples for both
    clReceiver.Set_Noise(kNoise);
    Runner clRunner(clPath, sDevice, sId, clReceiver, kReference);
    ASSERT_EQ(clRunner.Start(Job(clCollector, 100000000, 50000, 0x02, iDetector)), nullptr);
    clReceiver.Set_Tone(BinHz(clPath.Plan(), 60), kAmplitude);
    clRunner.Run(clCollector, 1, 1000);
    ASSERT_EQ(clCollector.clResults.size(), 1u);
    const Collector::Result &sResult = clCollector.clResults[0];
    if (iDetector == SdrJoin_All)
    {
      ASSERT_EQ(sResult.sRecord.ucBlockCount, 3);
      ASSERT_EQ(sResult.clBlocks.size(), 3u);
      for (int i = 0; i < 3; ++i)
        EXPECT_EQ(sResult.sRecord.aBlock[i].iKind, i);
      // One spectrum per result: all three agree (the average only through
      // the power conversion).
      for (size_t k = 0; k < sResult.clBlocks[0].size(); ++k)
      {
        EXPECT_EQ(sResult.clBlocks[0][k], sResult.clBlocks[1][k]);
        EXPECT_NEAR(sResult.clBlocks[2][k], sResult.clBlocks[0][k], 0.01);
      }
      EXPECT_EQ(PeakBin(sResult.clBlocks[2]), 60u);
      clAverage = sResult.clBlocks[2];
    }
    else
    {
      ASSERT_EQ(sResult.sRecord.ucBlockCount, 1);
      EXPECT_EQ(sResult.sRecord.aBlock[0].iKind, SdrJoin_AverageRaw);
      const float fCalibration = kReference - 44.4f + 1.5f;
      ASSERT_EQ(sResult.clBlocks[0].size(), clAverage.size());
      for (size_t k = 0; k < clAverage.size(); ++k)
        EXPECT_NEAR(sResult.clBlocks[0][k] + fCalibration, clAverage[k], 0.01) << k;
    }
  }
}

// HDR: the result block (kind 4) comes from the grid the spectra went into.
TEST(JoinTypes, HdrDeliversWhatItCollected)
{
  const StructSdrIdentity sId = Identity(false, true);
  const StructZynSdrDevice sDevice = Device(sId);
  Collector clCollector;
  CSdrDataPath clPath;
  CToneReceiver clReceiver(325000, 4000, 1700000000000, 9);
  clReceiver.Set_Noise(kNoise);
  Runner clRunner(clPath, sDevice, sId, clReceiver, kReference);
  ASSERT_EQ(clRunner.Start(Job(clCollector, 900000000, 60000, 0x02, SdrJoin_Hdr)), nullptr);
  const StructSdrPlan &sPlan = clPath.Plan();
  ASSERT_EQ(sPlan.ullSampleRate, 325000u);
  clReceiver.Set_Tone(BinHz(sPlan, 33), kAmplitude);
  clRunner.Run(clCollector, 2, 1000);
  ASSERT_EQ(clCollector.clResults.size(), 2u);
  for (const Collector::Result &sResult : clCollector.clResults)
  {
    EXPECT_EQ(sResult.sRecord.aBlock[0].iKind, SdrJoin_Hdr);
    EXPECT_EQ(MissingBins(sResult.clBlocks[0]), 0u);
    EXPECT_EQ(PeakBin(sResult.clBlocks[0]), 33u);
    EXPECT_NEAR(sResult.clBlocks[0][33], ExpectedDbm(sPlan), 0.5);
  }
}

// A receiver that sends Q in the upper half says so in its extension context.
TEST(JoinTypes, SwappedIq)
{
  const StructSdrIdentity sId = Identity(true);
  const StructZynSdrDevice sDevice = Device(sId);
  for (bool bAnnounced : {true, false})
  {
    Collector clCollector;
    CSdrDataPath clPath;
    CToneReceiver clReceiver(122070, 4000, 1700000000000, 5);
    clReceiver.Set_Swapped(true);
    Runner clRunner(clPath, sDevice, sId, clReceiver, kReference);
    clRunner.m_bAnnounceSwap = bAnnounced;
    ASSERT_EQ(clRunner.Start(Job(clCollector, 100000000, 50000, 0x02, SdrJoin_Average)), nullptr);
    clReceiver.Set_Tone(BinHz(clPath.Plan(), 160), kAmplitude);
    clRunner.Run(clCollector, 1, 1000);
    ASSERT_EQ(clCollector.clResults.size(), 1u);
    // Unannounced, the spectrum is mirrored about the capture's centre.
    if (bAnnounced)
      EXPECT_EQ(PeakBin(clCollector.clResults[0].clBlocks[0]), 160u);
    else
      EXPECT_NE(PeakBin(clCollector.clResults[0].clBlocks[0]), 160u);
  }
}

// The job ends with the result during which its duration is reached: the
// covered time (latest end - job start) plus an eighth of the result's own
// length reaches the duration. That result carries the last-result flag.
TEST(JobEnd, LastResultFlagAtDuration)
{
  const StructSdrIdentity sId = Identity(true);
  const StructZynSdrDevice sDevice = Device(sId);
  Collector clCollector;
  CSdrDataPath clPath;
  CToneReceiver clReceiver(122070, 4000, 1700000000000, 2);
  clReceiver.Set_Noise(kNoise);
  Runner clRunner(clPath, sDevice, sId, clReceiver, kReference);
  ASSERT_EQ(clRunner.Start(Job(clCollector, 100000000, 50000, 0x02, SdrJoin_Average, 1000)), nullptr);
  EXPECT_TRUE(clRunner.Run(clCollector, 100, 2000));
  EXPECT_FALSE(clPath.Has_Job());
  EXPECT_TRUE(clCollector.clEvents.empty()); // ending by duration is no failure
  ASSERT_GE(clCollector.clResults.size(), 2u);
  const int64_t tJobStart = clCollector.clResults[0].sRecord.tStart;
  for (size_t i = 0; i < clCollector.clResults.size(); ++i)
  {
    const StructZynRecordResult &sRecord = clCollector.clResults[i].sRecord;
    const int64_t llCovered = sRecord.tStart + sRecord.uiDurationMs - tJobStart + sRecord.uiDurationMs / 8;
    const bool bLast = i + 1 == clCollector.clResults.size();
    EXPECT_EQ(sRecord.ucLast, bLast ? 1 : 0) << i;
    if (bLast)
      EXPECT_GE(llCovered, 1000);
    else
      EXPECT_LT(llCovered, 1000) << i;
  }
  // 100.66 ms per result: the tenth reaches 1000 ms.
  EXPECT_EQ(clCollector.clResults.size(), 10u);

  // Nothing is delivered after the end.
  const size_t ulCount = clCollector.clResults.size();
  for (int i = 0; i < 50; ++i)
  {
    bool bReady = false;
    clRunner.Feed(clReceiver.Next_Packet(), kStreamIfData, &bReady);
    EXPECT_EQ(clPath.Event_Data(), Data_Waiting);
  }
  EXPECT_EQ(clCollector.clResults.size(), ulCount);
}

// With a job streaming, a pause of the data of 1000 ms or more counts as a
// lost receiver: the device thread's watchdog then ends the job with -5.
TEST(JobEnd, LostReceiver)
{
  const StructSdrIdentity sId = Identity(true);
  const StructZynSdrDevice sDevice = Device(sId);
  Collector clCollector;
  CSdrDataPath clPath;
  int64_t tNow = 1700000000000;
  clPath.Set_Clock([&] { return tNow; });
  CToneReceiver clReceiver(122070, 4000, 1700000000000, 4);
  clReceiver.Set_Noise(kNoise);
  Runner clRunner(clPath, sDevice, sId, clReceiver, kReference);
  ASSERT_EQ(clRunner.Start(Job(clCollector, 100000000, 50000, 0x02, SdrJoin_Average)), nullptr);
  EXPECT_FALSE(clPath.Is_Data_Lost(tNow + 5000)); // no data yet

  // The device thread's watchdog, once a second.
  auto Watchdog = [&]
  {
    if (clPath.Has_Job() && clPath.Is_Data_Lost(tNow))
    {
      const StructSdrJob sJob = clPath.Current_Job();
      clPath.Send_Event(sJob, ZynDriver_UnknownDriverHandle, kSdrTextSdrLost);
      clPath.End_Current_Job();
    }
  };
  // 4000 samples take 32.8 ms: the clock follows the data for about 3 s.
  int64_t tTick = tNow;
  for (int i = 0; i < 90; ++i)
  {
    bool bReady = false;
    clRunner.Feed(clReceiver.Next_Packet(), kStreamIfData, &bReady);
    if (bReady)
      clRunner.Drain();
    tNow += 33;
    if (tNow - tTick >= 1000)
    {
      tTick = tNow;
      Watchdog();
    }
  }
  EXPECT_TRUE(clPath.Has_Job());
  EXPECT_FALSE(clCollector.clResults.empty());
  // The stream stops.
  tNow = clPath.Last_Data_Time() + 999;
  Watchdog();
  EXPECT_TRUE(clPath.Has_Job());
  tNow += 1;
  Watchdog();
  EXPECT_FALSE(clPath.Has_Job());
  ASSERT_EQ(clCollector.clEvents.size(), 1u);
  EXPECT_EQ(clCollector.clEvents[0].iKind, 1);
  EXPECT_EQ(clCollector.clEvents[0].iHandle, 5);
  EXPECT_EQ(clCollector.clEvents[0].iCode, -5);
  EXPECT_EQ(clCollector.clTexts[0], "thinkRF: SDR lost");
}

// Data of a job that is not a spectrum: event -8, the job ends.
TEST(JobEnd, UnsupportedJobType)
{
  const StructSdrIdentity sId = Identity(true);
  const StructZynSdrDevice sDevice = Device(sId);
  Collector clCollector;
  CSdrDataPath clPath;
  CToneReceiver clReceiver(122070, 8000, 1700000000000, 4);
  Runner clRunner(clPath, sDevice, sId, clReceiver, kReference);
  StructSdrJob sJob = Job(clCollector, 100000000, 50000, 0x02, SdrJoin_Average);
  sJob.sCfg.iRecordType = 3;
  ASSERT_EQ(clRunner.Start(sJob), nullptr);
  EXPECT_TRUE(clRunner.Run(clCollector, 1, 10));
  EXPECT_FALSE(clPath.Has_Job());
  ASSERT_EQ(clCollector.clEvents.size(), 1u);
  EXPECT_EQ(clCollector.clEvents[0].iCode, -8);
  EXPECT_EQ(clCollector.clTexts[0], "thinkRF: Unsupported job type");
  EXPECT_TRUE(clCollector.clResults.empty());
}

// Planning failures reach the caller as texts; the grids stay unusable.
TEST(JobStart, PreparationFailures)
{
  const StructSdrIdentity sId = Identity(true);
  const StructZynSdrDevice sDevice = Device(sId);
  Collector clCollector;
  CSdrDataPath clPath;
  StructSdrJob sJob = Job(clCollector, 100000000, 50000, 0x02, 6);
  clPath.Set_Current_Job(sJob);
  EXPECT_STREQ(clPath.Prepare_Measurement(sDevice, sId), "thinkRF: Unsupported FFT join type");
  sJob = Job(clCollector, 10000, 50000, 0x02, SdrJoin_Average); // grid would start below 0 Hz
  clPath.Set_Current_Job(sJob);
  EXPECT_STREQ(clPath.Prepare_Measurement(sDevice, sId), "thinkRF: Out of memory");
  // A row that allows no sweep steps and a band wider than one capture.
  StructZynSdrDevice sOneCapture = sDevice;
  sOneCapture.aFftRow[0].sFlags &= ~0x20;
  sJob = Job(clCollector, 100000000, 500000, 0x02, SdrJoin_Average);
  clPath.Set_Current_Job(sJob);
  EXPECT_STREQ(clPath.Prepare_Measurement(sOneCapture, sId), "thinkRF: Record configuration unsupported join option!");
}

// Samples lost inside the stream (packets lost on the way, or dropped for a
// full ring): every carrier's phase jumps at the gap, so a block across it
// spreads a strong carrier over its neighbours. Each result is compared with
// a loss-free run of the same receiver: around the carrier and at the tuned
// frequency no higher than the loss-free results themselves spread, the
// carrier at its level, the times those of the samples in the spectrum.
struct GapCase
{
  const char *pszName;
  uint64_t ullSpan;
  double dCarrierHz;    // above the tuned frequency of the middle step
  uint32_t uiDropEvery; // every n-th packet lost; 0 none
  uint32_t uiGapFirst;  // then (or instead) a run of lost packets from here
  uint32_t uiGapPackets;
  size_t ulResults; // enough that the losses fall into them
};

void PrintTo(const GapCase &sCase, std::ostream *pOut)
{
  *pOut << sCase.pszName;
}

struct GapRun
{
  StructSdrPlan sPlan{};
  std::vector<Collector::Result> clResults;
  uint32_t uiCarrierBin = 0, uiTunedBin = 0;
};

GapRun RunWithLosses(const GapCase &sCase, bool bLosses)
{
  const StructSdrIdentity sId = Identity(true);
  const StructZynSdrDevice sDevice = Device(sId);
  Collector clCollector;
  CSdrDataPath clPath;
  CToneReceiver clReceiver(122070, 4000, 1700000000000, 29);
  clReceiver.Set_Noise(kNoise);
  Runner clRunner(clPath, sDevice, sId, clReceiver, kReference);
  GapRun sRun;
  EXPECT_EQ(clRunner.Start(Job(clCollector, 433000007, sCase.ullSpan, 0x02, SdrJoin_Average)), nullptr);
  sRun.sPlan = clPath.Plan();
  const StructSdrPlan &sPlan = sRun.sPlan;
  const int64_t llTuned =
      sPlan.llFirstStepCentre + int64_t(sPlan.ullSteps / 2 * sPlan.ullStepWidth + sPlan.ullDcOffset);
  const double dCarrier = double(llTuned) + sCase.dCarrierHz;
  clReceiver.Set_Tone(dCarrier, 6.0 * kAmplitude);
  const auto Bin = [&](double dHz)
  { return uint32_t(std::lround((dHz - double(sPlan.llGridStart)) * sPlan.usPoints / double(sPlan.ullGridWidth))); };
  sRun.uiCarrierBin = Bin(dCarrier);
  sRun.uiTunedBin = Bin(double(llTuned));
  for (uint32_t i = 0; i < 200000 && clCollector.clResults.size() < sCase.ulResults; ++i)
  {
    const std::vector<char> clPacket = clReceiver.Next_Packet();
    const bool bLost = bLosses && ((sCase.uiDropEvery && i % sCase.uiDropEvery == sCase.uiDropEvery - 1) ||
                                   (i >= sCase.uiGapFirst && i < sCase.uiGapFirst + sCase.uiGapPackets));
    if (bLost)
      continue;
    bool bReady = false;
    clRunner.Feed(clPacket, kStreamIfData, &bReady);
    if (bReady && clRunner.Drain())
      break;
  }
  sRun.clResults = clCollector.clResults;
  return sRun;
}

// Mean power (dB of the mean of the powers) of the bins uiFrom to uiTo away
// from uiCentre on either side.
double BandDb(const std::vector<float> &clValues, uint32_t uiCentre, uint32_t uiFrom, uint32_t uiTo)
{
  double dSum = 0.0;
  uint32_t uiBins = 0;
  for (uint32_t d = uiFrom; d <= uiTo; ++d)
    for (int iSide : {-1, 1})
    {
      if (d == 0 && iSide > 0)
        continue;
      const int64_t llBin = int64_t(uiCentre) + iSide * int64_t(d);
      if (llBin < 0 || llBin >= int64_t(clValues.size()) || clValues[size_t(llBin)] == FLT_MIN)
        continue;
      dSum += std::pow(10.0, clValues[size_t(llBin)] / 10.0);
      ++uiBins;
    }
  return uiBins ? 10.0 * std::log10(dSum / uiBins) : -1000.0;
}

class SamplesLost : public testing::TestWithParam<GapCase>
{
};

TEST_P(SamplesLost, SpectraFromContiguousSamplesOnly)
{
  const GapCase &sCase = GetParam();
  const GapRun sClean = RunWithLosses(sCase, false);
  const GapRun sLossy = RunWithLosses(sCase, true);
  ASSERT_EQ(sClean.clResults.size(), sCase.ulResults);
  ASSERT_EQ(sLossy.clResults.size(), sCase.ulResults);
  const StructSdrPlan &sPlan = sClean.sPlan;
  // The carrier's main lobe and the band beside it; the tuned frequency's
  // own bins (the carrier's lobe excluded when it is that near).
  const uint32_t uiLobe = 3, uiBeside = 24;
  struct Band
  {
    const char *pszName;
    uint32_t uiCentre, uiFrom, uiTo;
  };
  std::vector<Band> clBands = {{"beside the carrier", sClean.uiCarrierBin, uiLobe + 1, uiBeside}};
  const uint32_t uiApart = uint32_t(std::abs(int64_t(sClean.uiCarrierBin) - int64_t(sClean.uiTunedBin)));
  if (uiApart > uiLobe + 2)
    clBands.push_back({"at the tuned frequency", sClean.uiTunedBin, 0, 2});
  for (const Band &sBand : clBands)
  {
    double dCleanMax = -1000.0, dCleanMin = 1000.0, dLossyMax = -1000.0;
    for (size_t r = 0; r < sCase.ulResults; ++r)
    {
      const double dClean = BandDb(sClean.clResults[r].clBlocks[0], sBand.uiCentre, sBand.uiFrom, sBand.uiTo);
      const double dLossy = BandDb(sLossy.clResults[r].clBlocks[0], sBand.uiCentre, sBand.uiFrom, sBand.uiTo);
      dCleanMax = std::max(dCleanMax, dClean);
      dCleanMin = std::min(dCleanMin, dClean);
      dLossyMax = std::max(dLossyMax, dLossy);
    }
    std::printf("%s, %s: loss-free %.3f..%.3f dB, with losses up to %.3f dB (%+.3f dB)\n", sCase.pszName, sBand.pszName,
                dCleanMin, dCleanMax, dLossyMax, dLossyMax - dCleanMax);
    // A result with losses holds other noise than the loss-free one of the
    // same number: it may land beyond their extremes by about their spread.
    EXPECT_LE(dLossyMax, dCleanMax + 2.0 * (dCleanMax - dCleanMin)) << sBand.pszName;
  }
  const double dSweepMs = double(sPlan.ullSteps * sPlan.uiBlockSamples) * 1000.0 / double(sPlan.ullSampleRate);
  for (size_t r = 0; r < sCase.ulResults; ++r)
  {
    const std::vector<float> &clClean = sClean.clResults[r].clBlocks[0];
    const std::vector<float> &clLossy = sLossy.clResults[r].clBlocks[0];
    EXPECT_EQ(PeakBin(clLossy), sClean.uiCarrierBin) << r;
    EXPECT_NEAR(clLossy[sClean.uiCarrierBin], clClean[sClean.uiCarrierBin], 0.5) << r;
    // The duration is that of the samples in the spectrum, as without losses;
    // the results follow each other.
    const StructZynRecordResult &sRecord = sLossy.clResults[r].sRecord;
    EXPECT_NEAR(double(sRecord.uiDurationMs), dSweepMs, 1.0) << r;
    if (r > 0)
    {
      const StructZynRecordResult &sPrevious = sLossy.clResults[r - 1].sRecord;
      // (Both in whole ms, each rounded.)
      EXPECT_GE(sRecord.tStart + 1, sPrevious.tStart + int64_t(sPrevious.uiDurationMs)) << r;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(InsideTheStream, SamplesLost,
                         testing::Values(GapCase{"one step, near carrier, one packet in 8", 50000, -3000.0, 8, 0, 0, 6},
                                         GapCase{"one step, near carrier, one packet in 64", 50000, -3000.0, 64, 0, 0,
                                                 48},
                                         GapCase{"one step, near carrier, one long gap", 50000, -3000.0, 0, 5, 37, 6},
                                         GapCase{"one step, far carrier, one packet in 8", 50000, -30000.0, 8, 0, 0, 6},
                                         GapCase{"one step, far carrier, one long gap", 50000, -30000.0, 0, 5, 37, 6},
                                         GapCase{"sweep, near carrier, one packet in 8", 500000, 3000.0, 8, 0, 0, 5},
                                         GapCase{"sweep, near carrier, one packet in 64", 500000, -3000.0, 64, 0, 0, 5},
                                         GapCase{"sweep, far carrier, one packet in 8", 500000, 20000.0, 8, 0, 0, 5},
                                         GapCase{"sweep, far carrier, one long gap", 500000, 20000.0, 0, 38, 37, 5}));
} // namespace
} // namespace test_sdr_spectra_cpp
