// Sweep planning of RTL-SDR jobs as one table of configurations against the
// built-in rows and two user rows.
#include "../driver_common/GridCoverageSupport.h"
#include "RtlSdrDescription.h"
#include "RtlSdrPlanning.h"

#include <cstring>
#include <gtest/gtest.h>

// This file's own names: test programs compile several test files as one unit.
namespace test_rtlsdr_planning_cpp
{

namespace
{
StructZynSdrDevice Device()
{
  StructZynSdrDevice stDevice{};
  stDevice.iRangeCount = 1;
  stDevice.aRange[0] = {9, 24000000ull, 1766000000ull, 1, 0, 0};
  const struct
  {
    float fBandwidth, fRate;
    float afRes[6];
    int16_t sFlags;
  } astRows[] = {
      {204000.0f, 256000.0f, {2000, 1000, 500, 250, 125, 62.5f}, 0x0130},
      {816000.0f, 1024000.0f, {8000, 4000, 2000, 1000, 500, 250}, 0x0130},
      {1632000.0f, 2048000.0f, {16000, 8000, 4000, 2000, 1000, 500}, 0x0130},
      {1909440.0f, 2396160.0f, {18720, 9360, 4680, 2340, 1170, 585}, 0x0130},
      {1250000.0f, 1600000.0f, {25000, 12500, 6250, 3125, 0, 0}, 0x0130},
      {900000.0f, 1000000.0f, {3000, 0, 0, 0, 0, 0}, 0x0130}, // no power of two
      {1000.0f, 1024000.0f, {2000, 0, 0, 0, 0, 0}, 0x0130},   // narrower than its resolution
      {816000.0f, 1024000.0f, {8000, 0, 0, 0, 0, 0}, 0x0110}, // steps may not be joined
  };
  int i = 0;
  for (const auto &stRow : astRows)
  {
    StructZynFftRow &stOut = stDevice.aFftRow[i++];
    stOut.sFlags = stRow.sFlags;
    stOut.usRetuneMs = 100;
    stOut.ucBlockMs = 100;
    stOut.fMaxSpanHz = stRow.fBandwidth;
    std::memcpy(stOut.afResolutionHz, stRow.afRes, sizeof stRow.afRes);
    stOut.fSampleRateHz = stRow.fRate;
  }
  stDevice.iFftRowCount = i;
  return stDevice;
}

StructZynRecordCfg Cfg(int64_t llCentre, uint64_t ullSpan, int lRow, int lColumn, int32_t lType = 2)
{
  StructZynRecordCfg stCfg{};
  stCfg.iVersion = 3;
  stCfg.iRecordType = lType;
  stCfg.llCentreHz = llCentre;
  stCfg.ullSpanHz = ullSpan;
  stCfg.usResolution = uint16_t((lRow << 4) | lColumn);
  stCfg.iDetector = 2;
  stCfg.uiMeasureTimeMs = 100;
  return stCfg;
}

struct StructCase
{
  const char *pszName;
  StructZynRecordCfg stCfg;
  const char *pszRefusal = nullptr; // null: planned
  uint32_t ulBins = 0;
  int32_t lFft = 0;
  int32_t lFirstBin = 0;
  int32_t lUsedBins = 0;
  int64_t llStepWidth = 0;
  uint64_t ullSteps = 0;
  uint32_t ulSegments = 0;
  uint32_t ulSamplesPerBlock = 0;
  uint32_t ulIterationMs = 0;
};

TEST(RtlSdrPlanning, PlansAndRefusalsFollowTheRows)
{
  const char *pszInvalidFft = "RTL-SDR: Record not started because invalid FFT";
  const StructCase astCases[] = {
      {"2 MHz at 2000 Hz on row 3", Cfg(100000000, 2000000, 2, 3), nullptr, 1000, 1024, 104, 816, 1632000, 2, 1, 204800,
       100},
      {"100 MHz at 25 kHz", Cfg(500000000, 100000000, 4, 0), nullptr, 4000, 64, 7, 50, 1250000, 80, 1, 160000, 100},
      {"1 GHz at 25 kHz", Cfg(800000000, 1000000000, 4, 0), nullptr, 4000, 64, 7, 50, 1250000, 800, 10, 160000, 100},
      {"2,048,000 Hz at 2000 Hz on row 3", Cfg(100000000, 2048000, 2, 3), nullptr, 1024, 1024, 104, 816, 1632000, 2, 1,
       204800, 100},
      {"row 1 at 62.5 Hz", Cfg(100000000, 200000, 0, 5), nullptr, 3200, 4096, 416, 3200, 200000, 1, 1, 28672, 112},
      {"row index 16", Cfg(100000000, 200000, 16, 0), pszInvalidFft},
      {"an empty row", Cfg(100000000, 200000, 9, 0), pszInvalidFft},
      {"an empty column", Cfg(100000000, 200000, 4, 5), pszInvalidFft},
      {"a 333 ratio", Cfg(100000000, 200000, 5, 0), "RTL-SDR: Record configuration can not set FFT"},
      {"usable band below the resolution", Cfg(100000000, 200000, 6, 0), pszInvalidFft},
      {"several steps without the join flag", Cfg(100000000, 2000000, 7, 0),
       "RTL-SDR: Record configuration unsupported join option!"},
      {"I/Q in range", Cfg(100000000, 200000, 0, 0, 1), "RTL-SDR: Unsupported IQ sampling"},
      {"I/Q out of range", Cfg(2000000000, 200000, 0, 0, 1),
       "RTL-SDR: Record not started because not in frequency range"},
      {"unknown record type", Cfg(100000000, 200000, 0, 0, 7), "RTL-SDR: Unknown job"},
      {"span beyond the range", Cfg(1900000000, 200000, 0, 0),
       "RTL-SDR: Record not started because not in frequency range"},
      // It overlaps the range, but its first tuning would lie below 0 Hz.
      {"a band reaching below 0 Hz", Cfg(895000000, 1792000000, 4, 0),
       "RTL-SDR: Record not started because not in frequency range"},
  };
  const StructZynSdrDevice stDevice = Device();
  for (const StructCase &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    const StructRtlSdrPlanOutput stOut = RtlSdr_PlanJob(stCase.stCfg, stDevice);
    if (stCase.pszRefusal)
    {
      EXPECT_EQ(stOut.lCode, ZynDriver_RecordFailed);
      EXPECT_STREQ(stOut.pszMessage, stCase.pszRefusal);
      continue;
    }
    ASSERT_EQ(stOut.lCode, 0) << stOut.pszMessage;
    const StructRtlSdrPlan &stPlan = stOut.stPlan;
    EXPECT_EQ(stPlan.ulBins, stCase.ulBins);
    EXPECT_EQ(stPlan.lFftSize, stCase.lFft);
    EXPECT_EQ(stPlan.lFirstBin, stCase.lFirstBin);
    EXPECT_EQ(stPlan.lUsedBins, stCase.lUsedBins);
    EXPECT_EQ(stPlan.llStepWidthHz, stCase.llStepWidth);
    EXPECT_EQ(stPlan.ullSteps, stCase.ullSteps);
    EXPECT_EQ(stOut.ulSegments, stCase.ulSegments);
    EXPECT_EQ(stOut.ulSamplesPerBlock, stCase.ulSamplesPerBlock);
    EXPECT_EQ(stPlan.ulIterationMs, stCase.ulIterationMs);
    EXPECT_EQ(stPlan.lConversion, 2);
    EXPECT_EQ(stPlan.ullStep, stPlan.ullSteps - 1) << "the first advance reaches step 0";
    // The first step's used band starts at the job's start.
    const int64_t llStart = stCase.stCfg.llCentreHz - int64_t(stCase.stCfg.ullSpanHz / 2);
    EXPECT_EQ(stPlan.llFirstTuneHz + stPlan.llBinOffsetHz - int64_t(stPlan.ullRateHz / 2), llStart);
    // The used bands of the steps cover the span.
    EXPECT_GE(stPlan.llStepWidthHz * int64_t(stPlan.ullSteps), int64_t(stCase.stCfg.ullSpanHz) - 2000);
  }
}

TEST(RtlSdrPlanning, TheSecondStepOfAFullRowReachesBeyondTheSpan)
{
  const StructRtlSdrPlanOutput stOut = RtlSdr_PlanJob(Cfg(100000000, 2048000, 2, 3), Device());
  ASSERT_EQ(stOut.lCode, 0);
  EXPECT_EQ(stOut.stPlan.ullCoveredHz, 2048000u);
  const int64_t llEnd = 100000000 + 1024000;
  const int64_t llSecondStop = int64_t(stOut.stPlan.ullStartHz) + 2 * stOut.stPlan.llStepWidthHz;
  EXPECT_EQ(llSecondStop - llEnd, 1216000);
}

TEST(RtlSdrPlanning, CycleTimeCountsStepsAndSwitching)
{
  StructZynRecordCfg stCfg = Cfg(100000000, 2000000, 2, 3);
  stCfg.uiMeasureTimeMs = 150; // rounded up to two iterations
  const StructRtlSdrPlanOutput stOut = RtlSdr_PlanJob(stCfg, Device());
  ASSERT_EQ(stOut.lCode, 0);
  EXPECT_EQ(stOut.stPlan.ulStepMs, 200u);
  EXPECT_EQ(stOut.stPlan.ulCycleMs, 200u * 2 + 100u * 2 * 2);
}
// Every job the built-in rows and the hand-made rows above allow, one
// capture or swept, in one segment or two, planned and its steps added onto
// the job's grid as the spectrum path adds them: no grid bin may stay empty.
TEST(RtlSdrPlanning, EveryGeometryMeasuresEveryGridBin)
{
  StructZynSdrDevice stBuiltIn{};
  RtlSdr_Describe(stBuiltIn, StructRtlSdrIdentity{}, StructRtlSdrSettings{}, nullptr);
  GridCoverage::CChecker clChecker;
  GridCoverage::StructTally stTally;
  for (const StructZynSdrDevice &stDevice : {stBuiltIn, Device()})
  {
    GridCoverage::Walk(
        clChecker, stTally, stDevice, 800000000, {1, 2}, {0}, [] { return Cfg(0, 0, 0, 0); },
        [&](const StructZynRecordCfg &stCfg, GridCoverage::StructSweep &stSweep)
        {
          const StructRtlSdrPlanOutput stOut = RtlSdr_PlanJob(stCfg, stDevice);
          if (stOut.lCode != 0)
            return false;
          const StructRtlSdrPlan &stPlan = stOut.stPlan;
          stSweep.ullGridStartHz = stPlan.ullStartHz;
          stSweep.ullGridStopHz = stPlan.ullStartHz + stPlan.ullCoveredHz;
          stSweep.uiBins = stPlan.ulBins;
          for (uint64_t ullStep = 0; ullStep < stPlan.ullSteps; ++ullStep)
          {
            const uint64_t ullStart = RtlSdr_StepStart(stPlan, ullStep);
            stSweep.clSteps.push_back(
                {ullStart, ullStart + uint64_t(stPlan.llStepWidthHz), uint32_t(stPlan.lUsedBins)});
          }
          return true;
        });
  }
  EXPECT_EQ(stTally.ullFailed, 0u) << "of " << stTally.ullPlanned << "; first: " << stTally.clstrFirstFailure;
  EXPECT_EQ(stTally.ullOffBand, 0u) << "first: " << stTally.clstrFirstOffBand;
  EXPECT_GT(stTally.ullPlanned - stTally.ullSwept, 5000u);
  EXPECT_GT(stTally.ullSwept, 1000u);
}

// Every count of joined segments a job can make, up to a band as wide as the
// receiver tunes: the time the plan gives the recorder for one result (the
// plan export's) holds every step's measuring time, and the steps reach both
// ends of the grid. A slow wide sweep planned too short is stopped as hung.
TEST(RtlSdrPlanning, EverySegmentCountIsPlannedWithItsTime)
{
  StructZynSdrDevice stBuiltIn{};
  RtlSdr_Describe(stBuiltIn, StructRtlSdrIdentity{}, StructRtlSdrSettings{}, nullptr);
  GridCoverage::StructSegmentTally stTally;
  for (const StructZynSdrDevice &stDevice : {stBuiltIn, Device()})
    for (const uint32_t ulMeasureMs : {1u, 100u, 150u, 1000u})
      GridCoverage::WalkSegmentCounts(
          stTally, stDevice,
          [&]
          {
            StructZynRecordCfg stCfg = Cfg(0, 0, 0, 0);
            stCfg.uiMeasureTimeMs = ulMeasureMs;
            return stCfg;
          },
          [&](const StructZynRecordCfg &stCfg, GridCoverage::StructPlanned &stPlanned)
          {
            uint32_t ulResultMs = 0;
            if (!RtlSdr_PlanResultMs(stCfg, stDevice, ulResultMs))
              return false;
            const StructRtlSdrPlanOutput stOut = RtlSdr_PlanJob(stCfg, stDevice);
            const StructRtlSdrPlan &stPlan = stOut.stPlan;
            stPlanned.uiSegments = stOut.ulSegments;
            stPlanned.ullSteps = stPlan.ullSteps;
            stPlanned.uiResultMs = ulResultMs;
            stPlanned.ullGridStartHz = stPlan.ullStartHz;
            stPlanned.ullGridStopHz = stPlan.ullStartHz + stPlan.ullCoveredHz;
            stPlanned.ullFirstStepStartHz = RtlSdr_StepStart(stPlan, 0);
            stPlanned.ullLastStepStopHz =
                RtlSdr_StepStart(stPlan, stPlan.ullSteps - 1) + uint64_t(stPlan.llStepWidthHz);
            return true;
          });
  EXPECT_EQ(stTally.ullFailed, 0u) << "of " << stTally.ullPlanned << "; first: " << stTally.clstrFirstFailure;
  EXPECT_TRUE(stTally.NoCountMissed());
  EXPECT_GT(stTally.clSegments.size(), 500u); // 1.7 GHz at the finest resolution
}
} // namespace
} // namespace test_rtlsdr_planning_cpp
