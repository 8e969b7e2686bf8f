// Record validation and measurement planning against receiver descriptors:
// the failure texts in their order, and the planned numbers of a job.
#include "../driver_common/GridCoverageSupport.h"
#include "SdrCapabilities.h"
#include "ScpiCommands.h"
#include "SdrPlanning.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

// This file's own names: test programs compile several test files as one unit.
namespace test_sdr_planning_cpp
{

namespace
{
// Checks how a spectrum job is validated against a receiver descriptor and turned into the numbers
// of a measurement. Helpers build a receiver identity, derive a descriptor from it and supply a
// small valid job, and each test changes one of these before calling CSdrPlanning. The order is
// check, plan, then one step at a time, with the same configuration, descriptor and identity
// handed on to the step planner. The later tests walk large sets of geometries to prove that the
// steps stay within the shift range and leave no grid bin empty. The two callbacks here do nothing
// and serve only to make a job complete.
void NoResult(void *, uint64_t, const StructZynRecordResult *) {}
void NoEvent(void *, uint64_t, const StructZynRecordEvent *) {}

// 100 MHz lies above the 50 MHz below which the rate table expects direct digitising, so default
// jobs plan with the SH or SHN input.
constexpr int64_t kCentre = 100000000;
// The code holds the row above the low four bits and the column in them: 0x74 is row 7, column 4,
// and 16 << 4 is row 16.
constexpr uint16_t kRow0Res238 = 0x02; // row 0 (122070.3125 Hz), column 2: 238.418579 Hz

// Sets no frequency shift limits, which the tests without a shift rely on. Tests that need limits,
// other decimations or HDR gains must set them before calling Device, because the descriptor is
// built from the identity.
StructSdrIdentity Identity(uint32_t uiFirmware = kSdrFirmware_1_7_1, int32_t iModel = SdrModel_R55x0_418)
{
  StructSdrIdentity sId;
  sId.tIdentified = 1700000000000;
  sId.iModel = iModel;
  sId.clstrSerial = QStringLiteral("S1");
  sId.uiFirmware = uiFirmware;
  sId.llCenterMin = 9000;
  sId.llCenterMax = 8000000000;
  sId.llDecimationMin = 4;
  sId.llDecimationMax = 1024;
  return sId;
}

// The descriptor an R55x0-418 reports (rows 0..7: 122 kHz .. 15.625 MHz), plus
// hand-made rows 8 (25 MHz), 9 (62.5 MHz), 10 (31.25 MHz) and 11 (122 kHz in
// 300 Hz resolution: no power-of-two FFT).
StructZynSdrDevice Device(const StructSdrIdentity &sId)
{
  StructZynSdrDevice sDevice;
  std::memset(&sDevice, 0, sizeof(sDevice));
  // EXPECT rather than ASSERT, because gtest's fatal assertions return without a value and so
  // cannot stand in a function that returns one.
  EXPECT_TRUE(CSdrCapabilities::Raw_Update_Descriptor(&sId, false, sDevice));
  // Fills column 0 only, so a job on a hand-made row must use a code ending in 0, such as 0x80 for
  // row 8.
  auto Row = [&](int iRow, float fRate, float fMaxSpan, float fRes)
  {
    StructZynFftRow &sRow = sDevice.aFftRow[iRow];
    // 276 is 0x114, so bit 0x20, the sweep flag, is clear: a hand-made row refuses a band wider
    // than one capture until a test sets that bit.
    sRow.sFlags = 276;
    sRow.usRetuneMs = 100;
    sRow.ucBlockMs = 100;
    sRow.fSampleRateHz = fRate;
    sRow.fMaxSpanHz = fMaxSpan;
    sRow.afResolutionHz[0] = fRes;
  };
  // Dividing by 1024 gives an FFT of 1024 points: 25 MHz becomes a resolution of 24414.06 Hz.
  Row(8, 25000000.0f, 20000000.0f, 25000000.0f / 1024.0f);
  Row(9, 62500000.0f, 50000000.0f, 62500000.0f / 1024.0f);
  Row(10, 31250000.0f, 25000000.0f, 31250000.0f / 1024.0f);
  // 122070.3125 / 300 is about 406.9, so no FFT size can meet this resolution.
  Row(11, 122070.3125f, 97276.3125f, 300.0f);
  return sDevice;
}

// The default span is 50000 / 238.418579 = 209.7 resolutions, which plans as 210 points in a
// single capture. Tests copy this job and change single fields, so a new default here shifts the
// expected numbers of many of them.
StructZynRecordCfg Job(int64_t llCentre = kCentre, uint64_t ullSpan = 50000, uint16_t usResolution = kRow0Res238)
{
  StructZynRecordCfg sCfg;
  // Zero is a meaningful start for the fields not set below: receiver 0, stream 0, no hardware
  // centre, gain and attenuator not marked as set, and a point count of 0 that leaves the count to
  // the planner.
  std::memset(&sCfg, 0, sizeof(sCfg));
  sCfg.iVersion = ZYN_RECORD_CFG_VERSION;
  sCfg.iRecordType = 2;
  sCfg.llCentreHz = llCentre;
  sCfg.ullSpanHz = ullSpan;
  sCfg.usResolution = usResolution;
  sCfg.iDetector = SdrJoin_Average;
  sCfg.sGain = ZYN_VALUE_NONE;
  sCfg.sAttenuator = ZYN_VALUE_NONE;
  sCfg.uiMeasureTimeMs = 100;
  sCfg.pfnResult = NoResult;
  sCfg.pfnEvent = NoEvent;
  return sCfg;
}

// Folds the result and the message into one string, so a table can hold "ok" and the failure texts
// in the same column.
std::string CheckText(const StructZynRecordCfg &sCfg, const StructZynSdrDevice &sDevice)
{
  // A marker instead of null, so that a check which writes the message even on success is noticed.
  const char *pszText = "untouched";
  const bool bOk = CSdrPlanning::Check_RecordCfg(&sCfg, &sDevice, &pszText);
  if (bOk)
  {
    EXPECT_STREQ(pszText, "untouched"); // success leaves the message alone
    return "ok";
  }
  return pszText;
}

// One row of the table: the change is applied to a fresh valid job and a fresh descriptor, so
// cases do not affect each other and each failure comes from its own change.
struct CheckCase
{
  const char *pszName;
  std::function<void(StructZynRecordCfg &, StructZynSdrDevice &)> fnChange;
  const char *pszExpected; // "ok" or the failure text
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of CheckCase. It
// makes a failing case show its name instead of the raw bytes of the struct.
void PrintTo(const CheckCase &sCase, std::ostream *pOut)
{
  *pOut << sCase.pszName;
}

class RecordCheck : public testing::TestWithParam<CheckCase>
{
};

TEST_P(RecordCheck, TextOfFirstFailure)
{
  const StructSdrIdentity sId = Identity();
  StructZynSdrDevice sDevice = Device(sId);
  StructZynRecordCfg sCfg = Job();
  GetParam().fnChange(sCfg, sDevice);
  // Copied after the change and before the call, so the comparisons below show that the check
  // itself leaves both the job and the descriptor as they were.
  const StructZynRecordCfg sCfgBefore = sCfg;
  const StructZynSdrDevice sDeviceBefore = sDevice;
  EXPECT_EQ(CheckText(sCfg, sDevice), GetParam().pszExpected);
  EXPECT_EQ(std::memcmp(&sCfg, &sCfgBefore, sizeof(sCfg)), 0);
  EXPECT_EQ(std::memcmp(&sDevice, &sDeviceBefore, sizeof(sDevice)), 0);
}

using Cfg = StructZynRecordCfg;
using Dev = StructZynSdrDevice;
// The resolution of row 0, column 0: 122070.3125 / 128 = 953.67 Hz. The cases with few points use
// it because a narrow span then gives only two or three of them.
const float kRes953 = 122070.3125f / 128.0f;

INSTANTIATE_TEST_SUITE_P(
    Texts, RecordCheck,
    testing::Values(
        CheckCase{"plain job", [](Cfg &, Dev &) {}, "ok"},
        CheckCase{"record type 1", [](Cfg &c, Dev &) { c.iRecordType = 1; }, "thinkRF: Record type not supported"},
        CheckCase{"record type decides first",
                  [](Cfg &c, Dev &)
                  {
                    // Three faults at once, record type, hardware centre and missing callback, of
                    // which only the record type may be reported. This pins the order of the
                    // checks, so moving them changes the text a user sees.
                    c.iRecordType = 3;
                    c.ucHardwareCentre = 1;
                    c.pfnEvent = nullptr;
                  },
                  "thinkRF: Record type not supported"},
        CheckCase{"row 16", [](Cfg &c, Dev &) { c.usResolution = 16 << 4; },
                  "thinkRF: Record not started because invalid FFT"},
        CheckCase{"absent row", [](Cfg &c, Dev &) { c.usResolution = 15 << 4; },
                  "thinkRF: Record not started because invalid FFT"},
        CheckCase{"column without resolution", [](Cfg &c, Dev &) { c.usResolution = 0x07; },
                  "thinkRF: Record not started because invalid FFT"},
        CheckCase{"2.4 resolutions give 3 points",
                  [](Cfg &c, Dev &)
                  {
                    c.usResolution = 0x00;
                    // 2.4 x 953.67 is cut to 2288 Hz. Three points need about 2861 Hz, which the
                    // row can still capture, so the job passes although its span is below three
                    // resolutions.
                    c.ullSpanHz = uint64_t(2.4f * kRes953);
                  },
                  "ok"},
        CheckCase{"2.4 resolutions where 3 do not fit",
                  [](Cfg &c, Dev &d)
                  {
                    c.usResolution = 0x00;
                    c.ullSpanHz = uint64_t(2.4f * kRes953);
                    // The limit becomes about 2384 Hz: enough for the 2288 Hz asked for, but not
                    // for the 2861 Hz of three points, so the count cannot be raised to the
                    // minimum.
                    d.aFftRow[0].fMaxSpanHz = 2.5f * kRes953;
                  },
                  "thinkRF: Minimum Spectral Power Number is 3"},
        CheckCase{"10000 points", [](Cfg &c, Dev &) { c.ullSpanHz = uint64_t(10000 * 238.418579); },
                  "thinkRF: Joining of segements are not supported!"},
        CheckCase{"4096 points", [](Cfg &c, Dev &) { c.ullSpanHz = uint64_t(4096 * 238.418579); }, "ok"},
        CheckCase{"above the range", [](Cfg &c, Dev &) { c.llCentreHz = 8100000000; },
                  "thinkRF: Record not started because not in frequency range"},
        CheckCase{"overlapping the range's lower end", [](Cfg &c, Dev &) { c.llCentreHz = 5000; }, "ok"},
        CheckCase{"HDR job without HDR range", [](Cfg &c, Dev &) { c.iDetector = SdrJoin_Hdr; },
                  "thinkRF: Record not started because not in frequency range"},
        CheckCase{"centre in the excluded band",
                  [](Cfg &c, Dev &d)
                  {
                    // 900 kHz is about 3775 points, still below the 4096 limit, so the excluded
                    // band alone decides this case.
                    c.ullSpanHz = 900000; // covers both band edges
                    d.aRange[0].iFlags |= 2;
                    // The job covers 99.55 to 100.45 MHz and the excluded band 99.9 to 100.1 MHz,
                    // so the centre at 100 MHz falls inside it.
                    d.aRange[0].ullExcludedLowHz = kCentre - 100000;
                    d.aRange[0].ullExcludedHighHz = kCentre + 100000;
                  },
                  "thinkRF: Record not started because not in frequency range"},
        CheckCase{"excluded band beside the centre",
                  [](Cfg &c, Dev &d)
                  {
                    c.ullSpanHz = 900000;
                    d.aRange[0].iFlags |= 2;
                    // Now 100.1 to 100.2 MHz is excluded. That still lies inside the job's span
                    // but no longer holds its centre, and the job is accepted: an overlap alone
                    // does not refuse it.
                    d.aRange[0].ullExcludedLowHz = kCentre + 100000;
                    d.aRange[0].ullExcludedHighHz = kCentre + 200000;
                  },
                  "ok"},
        CheckCase{"gain 5 in steps of 2",
                  [](Cfg &c, Dev &d)
                  {
                    c.ucGainSet = 1;
                    // Below the maximum of 10 but between the steps 4 and 6, so only the step rule
                    // can refuse it. The next case takes 4 with the same limits and passes.
                    c.sGain = 5;
                    d.aGain[0].sMax = 10;
                    d.aGain[0].sStep = 2;
                  },
                  "thinkRF: Gainlevel not valid"},
        CheckCase{"gain 4 in steps of 2",
                  [](Cfg &c, Dev &d)
                  {
                    c.ucGainSet = 1;
                    c.sGain = 4;
                    d.aGain[0].sMax = 10;
                    d.aGain[0].sStep = 2;
                  },
                  "ok"},
        CheckCase{"gain above the entry",
                  [](Cfg &c, Dev &)
                  {
                    c.ucGainSet = 1;
                    // The descriptor's own gain entry is left unchanged here, so this is refused
                    // by the upper limit, not by a changed step.
                    c.sGain = 3;
                  },
                  "thinkRF: Gainlevel not valid"},
        CheckCase{"gain not set is not checked", [](Cfg &c, Dev &) { c.sGain = 99; }, "ok"},
        CheckCase{"attenuator 15",
                  [](Cfg &c, Dev &)
                  {
                    c.ucAttenuatorSet = 1;
                    // 15 is refused while 20 in the next case passes, so being below an accepted
                    // value is not enough.
                    c.sAttenuator = 15;
                  },
                  "thinkRF: Attenuator not valid"},
        CheckCase{"attenuator 20",
                  [](Cfg &c, Dev &)
                  {
                    c.ucAttenuatorSet = 1;
                    c.sAttenuator = 20;
                  },
                  "ok"},
        CheckCase{"hardware centre", [](Cfg &c, Dev &) { c.ucHardwareCentre = 1; },
                  "thinkRF: Hardware center is unsupported"},
        CheckCase{"receiver 1", [](Cfg &c, Dev &) { c.iReceiver = 1; }, "thinkRF: Receiver/Stream number is invalid"},
        CheckCase{"stream 2", [](Cfg &c, Dev &) { c.iStream = 2; }, "thinkRF: Receiver/Stream number is invalid"},
        CheckCase{"no event callback", [](Cfg &c, Dev &) { c.pfnEvent = nullptr; },
                  "thinkRF: No result/event return callback function"},
        CheckCase{"no result callback", [](Cfg &c, Dev &) { c.pfnResult = nullptr; },
                  "thinkRF: No result/event return callback function"}));

// A null job or descriptor is a plain refusal, not a crash. The text pointer may be null both on
// failure and on success, so the check must test it before writing a reason.
TEST(RecordCheck, NullArguments)
{
  const StructZynSdrDevice sDevice = Device(Identity());
  const StructZynRecordCfg sCfg = Job();
  EXPECT_FALSE(CSdrPlanning::Check_RecordCfg(nullptr, &sDevice, nullptr));
  EXPECT_FALSE(CSdrPlanning::Check_RecordCfg(&sCfg, nullptr, nullptr));
  EXPECT_TRUE(CSdrPlanning::Check_RecordCfg(&sCfg, &sDevice, nullptr));
}

// The numbers of a one-step job on the slowest row.
TEST(MeasurementPlan, OneStepJob)
{
  const StructSdrIdentity sId = Identity();
  const StructZynSdrDevice sDevice = Device(sId);
  StructZynRecordCfg sCfg = Job();
  // Not a multiple of the 100 ms block, so the total below shows the rounding: 250 ms needs three
  // blocks.
  sCfg.uiMeasureTimeMs = 250;
  sCfg.sGain = 1;
  sCfg.sAttenuator = 20;
  StructSdrPlan sPlan;
  ASSERT_EQ(CSdrPlanning::Plan_Measurement(sCfg, sDevice, sId, sPlan), nullptr);
  EXPECT_FLOAT_EQ(sPlan.fResolutionHz, 238.418579f);
  EXPECT_EQ(sPlan.usPoints, 210);        // 209.7 resolutions, one more fits
  EXPECT_EQ(sPlan.ullGridWidth, 50068u); // 210 x 238.42
  // Half of the grid width, 50068 / 2 = 25034, below the centre. The grid is centred on its
  // rounded width, not on the 50000 Hz asked for.
  EXPECT_EQ(sPlan.llGridStart, kCentre - 25034);
  EXPECT_EQ(sPlan.ullSampleRate, 122070u);
  // 125 MHz / 1024 = 122070.3125 Hz. The sample rate above is this value without its fraction.
  EXPECT_EQ(sPlan.iDecimation, 1024);
  EXPECT_EQ(sPlan.iDataSize, 16);
  EXPECT_EQ(sPlan.iInputMode, SdrInput_Shn);
  EXPECT_EQ(sPlan.iGain, 1);
  EXPECT_EQ(sPlan.iAttenuator, 20);
  // 122070.3125 / 238.418579 = 512, so the resolution has to divide the sample rate into a power
  // of two.
  EXPECT_EQ(sPlan.uiFftSize, 512u);
  EXPECT_EQ(sPlan.uiEdgeBins, 52u); // (122070.3 - 97276.3) / 238.4 / 2
  EXPECT_EQ(sPlan.ullEdgeWidth, 12398u);
  // A capture has 512 - 2 x 52 = 408 usable bins, but the job needs only 210, so the step is cut
  // down to the job.
  EXPECT_EQ(sPlan.uiStepBins, 210u);
  EXPECT_EQ(sPlan.ullStepWidth, 50068u);
  // The first usable bin of the capture falls on the grid start.
  EXPECT_EQ(sPlan.llFirstStepCentre, sPlan.llGridStart + 61035 - 12398);
  EXPECT_EQ(sPlan.ullSteps, 1u);
  // 12207 / 512 is 23.8, raised to 24 FFTs: 24 x 512 = 12288 samples.
  EXPECT_EQ(sPlan.uiBlockSamples, 12288u); // 12207 raised to whole FFTs of 512
  EXPECT_EQ(sPlan.uiBlockMs, 100u);
  EXPECT_EQ(sPlan.uiTotalMs, 300u); // 250 ms raised to whole blocks
}

// At 500 kHz the band exceeds the 97275 Hz one capture can use, so the job needs several steps,
// which the row must permit.
TEST(MeasurementPlan, SweepSteps)
{
  const StructSdrIdentity sId = Identity();
  StructZynSdrDevice sDevice = Device(sId);
  StructZynRecordCfg sCfg = Job(kCentre, 500000);
  sCfg.uiMeasureTimeMs = 250;
  StructSdrPlan sPlan;
  // A row without the sweep flag refuses a band wider than one capture ...
  StructZynSdrDevice sOneCapture = sDevice;
  // Cleared on a copy, so the same job can be planned afterwards with the unchanged descriptor.
  sOneCapture.aFftRow[0].sFlags &= ~0x20;
  EXPECT_STREQ(CSdrPlanning::Plan_Measurement(sCfg, sOneCapture, sId, sPlan),
               "thinkRF: Record configuration unsupported join option!");
  // The step count is already in the plan when the refusal is returned, so a failed call leaves a
  // partly filled plan behind. Only the returned text tells whether the plan may be used.
  EXPECT_EQ(sPlan.ullSteps, 6u);

  // ... the receiver's own rows allow it.
  ASSERT_EQ(CSdrPlanning::Plan_Measurement(sCfg, sDevice, sId, sPlan), nullptr);
  EXPECT_EQ(sPlan.usPoints, 2097);
  EXPECT_EQ(sPlan.uiStepBins, 408u); // the row's usable width
  EXPECT_EQ(sPlan.ullStepWidth, 97275u);
  // 2097 points / 408 bins per step is 5.14, raised to 6. The last step reaches past the end of
  // the grid.
  EXPECT_EQ(sPlan.ullSteps, 6u); // 6 x 97275 covers 499964
  // Three blocks of 100 ms cover the 250 ms, and a sweep counts 300 ms more for each step: 600 x 6
  // = 3600 ms. The one-step plan has no such addition.
  EXPECT_EQ(sPlan.uiTotalMs, (3 * 100 + 300) * 6u);

  // Steps follow each other by the step width; the index wraps.
  StructSdrStep sStep;
  // First, second and last step, then one past the end: index 6 must come back as step 0, so a
  // caller may simply keep counting.
  for (uint64_t ullIndex : {0, 1, 5, 6})
  {
    ASSERT_EQ(CSdrPlanning::Plan_Step(sPlan, sCfg, sDevice, sId, ullIndex, sStep), nullptr);
    const uint64_t ullExpected = ullIndex % 6;
    EXPECT_EQ(sStep.ullIndex, ullExpected);
    EXPECT_EQ(sStep.llCentre, sPlan.llFirstStepCentre + int64_t(ullExpected * 97275));
    EXPECT_EQ(sStep.llStop - sStep.llStart, 97275);
  }
}

// A configured count is taken over only when it is at most one off the computed 210. So 209 and
// 211 are kept, while 208 and 212 fall back to 210, as does 0.
TEST(MeasurementPlan, ConfiguredPoints)
{
  const StructSdrIdentity sId = Identity();
  const StructZynSdrDevice sDevice = Device(sId);
  struct
  {
    uint16_t usConfigured, usPlanned;
  } const aCases[] = {{0, 210}, {211, 211}, {209, 209}, {212, 210}, {208, 210}};
  for (const auto &sCase : aCases)
  {
    StructZynRecordCfg sCfg = Job();
    sCfg.usPoints = sCase.usConfigured;
    StructSdrPlan sPlan;
    ASSERT_EQ(CSdrPlanning::Plan_Measurement(sCfg, sDevice, sId, sPlan), nullptr);
    EXPECT_EQ(sPlan.usPoints, sCase.usPlanned) << sCase.usConfigured;
  }
  // One above 4096 computed points would not fit the result blocks.
  StructZynRecordCfg sCfg = Job(kCentre, 976563); // 4096.002 resolutions: 4096 points
  // Only one off the computed 4096, so the rule above alone would accept it.
  sCfg.usPoints = 4097;
  StructSdrPlan sPlan;
  ASSERT_EQ(CSdrPlanning::Plan_Measurement(sCfg, sDevice, sId, sPlan), nullptr);
  EXPECT_EQ(sPlan.usPoints, 4096);
}

// Sample rate, decimation, data size and input mode by row and firmware.
TEST(MeasurementPlan, RatesAndFirmware)
{
  // Each row pairs a resolution code with the receiver's limits, and holds either a failure text
  // or the planned decimation, data size and input mode. In failing rows the last three numbers
  // are placeholders that are not compared.
  struct
  {
    const char *pszName;
    uint16_t usResolution;
    uint32_t uiFirmware;
    int64_t llDecimationMin;
    int64_t llCentre;
    const char *pszFailure;
    int32_t iDecimation, iDataSize, iInputMode;
  } const aCases[] = {
      {"122 kHz", 0x02, kSdrFirmware_1_7_1, 4, kCentre, nullptr, 1024, 16, SdrInput_Shn},
      {"15.625 MHz", 0x74, kSdrFirmware_1_7_1, 4, kCentre, nullptr, 8, 16, SdrInput_Sh},
      {"below 50 MHz digitises directly", 0x74, kSdrFirmware_1_7_1, 4, 30000000, nullptr, 8, 16, SdrInput_Dd},
      {"25 MHz on 1.7.1", 0x80, kSdrFirmware_1_7_1, 4, kCentre, nullptr, 5, 10, SdrInput_Sh},
      {"25 MHz on 1.7.0", 0x80, kSdrFirmware_1_7_0, 4, kCentre, "thinkRF: Samplerate unsupported!", 0, 0, 0},
      {"62.5 MHz with decimation 2", 0x90, kSdrFirmware_1_7_1, 2, kCentre, "thinkRF: Samplerate to high!", 0, 0, 0},
      {"62.5 MHz without decimation 2", 0x90, kSdrFirmware_1_7_1, 4, kCentre, "thinkRF: Samplerate unsupported!", 0, 0,
       0},
      {"31.25 MHz on 1.7.0", 0xA0, kSdrFirmware_1_7_0, 4, kCentre, nullptr, 4, 8, SdrInput_Sh},
      {"31.25 MHz on 1.6", 0xA0, 0x01060000, 4, kCentre, "thinkRF: Unsupported record type by old firmware", 0, 0, 0},
      {"no power-of-two FFT", 0xB0, kSdrFirmware_1_7_1, 1, kCentre, "thinkRF: Record configuration can not set FFT", 0,
       0, 0},
  };
  for (const auto &sCase : aCases)
  {
    SCOPED_TRACE(sCase.pszName);
    StructSdrIdentity sId = Identity(sCase.uiFirmware);
    // Set before Device, so that the descriptor and the identity given to the planner agree.
    sId.llDecimationMin = sCase.llDecimationMin;
    const StructZynSdrDevice sDevice = Device(sId);
    StructZynRecordCfg sCfg = Job(sCase.llCentre, 1000000, sCase.usResolution);
    // 1 MHz at 238.42 Hz would be about 4194 points, above the 4096 a record may have, so the
    // slowest row gets the narrow span.
    if (sCase.usResolution == 0x02)
      sCfg.ullSpanHz = 50000;
    StructSdrPlan sPlan;
    const char *pszFailure = CSdrPlanning::Plan_Measurement(sCfg, sDevice, sId, sPlan);
    if (sCase.pszFailure)
    {
      EXPECT_STREQ(pszFailure, sCase.pszFailure);
      continue;
    }
    ASSERT_EQ(pszFailure, nullptr) << pszFailure;
    EXPECT_EQ(sPlan.iDecimation, sCase.iDecimation);
    EXPECT_EQ(sPlan.iDataSize, sCase.iDataSize);
    EXPECT_EQ(sPlan.iInputMode, sCase.iInputMode);
  }
}

// The same detector is refused on the R55x0-418 of the table above for want of an HDR range. This
// model has one, and the job runs at 325 kHz without decimation: 325000 / 512 gives a resolution
// of about 634.8 Hz.
TEST(MeasurementPlan, HdrJob)
{
  StructSdrIdentity sId = Identity(kSdrFirmware_1_7_1, SdrModel_R55x0_427);
  sId.iHdrGainMin = 0;
  sId.iHdrGainMax = 30;
  const StructZynSdrDevice sDevice = Device(sId);
  StructZynRecordCfg sCfg = Job(kCentre, 50000, 0x02); // row 0 is the HDR row here
  sCfg.iDetector = SdrJoin_Hdr;
  // Checked first, so a later planning failure cannot be a job that validation would have stopped
  // anyway.
  ASSERT_EQ(CheckText(sCfg, sDevice), "ok");
  StructSdrPlan sPlan;
  ASSERT_EQ(CSdrPlanning::Plan_Measurement(sCfg, sDevice, sId, sPlan), nullptr);
  EXPECT_EQ(sPlan.ullSampleRate, 325000u);
  EXPECT_EQ(sPlan.iDecimation, 1);
  EXPECT_EQ(sPlan.iDataSize, 24);
  EXPECT_EQ(sPlan.iInputMode, SdrInput_Hdr);
  EXPECT_EQ(sPlan.uiFftSize, 512u);
}

// Tuning with a fine frequency shift: whole MHz near the job's centre.
TEST(StepPlan, TuningWithShift)
{
  StructSdrIdentity sId = Identity();
  sId.llShiftMin = -62500000;
  sId.llShiftMax = 62500000;
  struct
  {
    // Exactly half a MHz goes down (2400.5 to 2400 MHz), and one hertz more goes up to 2401 MHz.
    // With the upper limit at 2401 MHz, 2400.7 MHz is expected at 2400 MHz; with the lower limit
    // at 10 MHz, 9.3 MHz is raised to that limit.
    int64_t llJobCentre, llCenterMin, llCenterMax, llTuned;
  } const aCases[] = {
      {2400500000, 9000, 8000000000, 2400000000}, {2400500001, 9000, 8000000000, 2401000000},
      {2400700000, 9000, 2401000000, 2400000000}, {9300000, 10000000, 8000000000, 10000000},
      {2400000000, 9000, 8000000000, 2400000000},
  };
  for (const auto &sCase : aCases)
  {
    sId.llCenterMin = sCase.llCenterMin;
    sId.llCenterMax = sCase.llCenterMax;
    StructZynSdrDevice sDevice = Device(sId);
    // A receiver with a fine shift must report a 1 Hz step; the receiver without one, in the next
    // test, plans with 10 Hz.
    ASSERT_EQ(sDevice.aRange[0].ullStepHz, 1u);
    // Keeps the 9.3 MHz job inside the descriptor's range while the identity's tuning limit is 10
    // MHz, so the limit acts on the tuning and does not refuse the job.
    sDevice.aRange[0].ullMinHz = 9000;
    const StructZynRecordCfg sCfg = Job(sCase.llJobCentre);
    StructSdrPlan sPlan;
    ASSERT_EQ(CSdrPlanning::Plan_Measurement(sCfg, sDevice, sId, sPlan), nullptr);
    StructSdrStep sStep;
    ASSERT_EQ(CSdrPlanning::Plan_Step(sPlan, sCfg, sDevice, sId, 0, sStep), nullptr);
    EXPECT_EQ(sStep.ullTuningStep, 1u);
    EXPECT_EQ(sStep.llTunedCentre, sCase.llTuned) << sCase.llJobCentre;
    // The sign matters: a capture 500 kHz above the tuned centre needs a shift of -500000.
    EXPECT_EQ(sStep.llShift, sStep.llTunedCentre - sStep.llCapture);
    EXPECT_EQ(sStep.llZero, sStep.llCapture); // the shift lands it exactly
    EXPECT_EQ(sStep.llStart, sPlan.llGridStart); // the capture starts on the grid
  }
}

// Without a shift the receiver itself is tuned onto each step (on its 10 Hz
// grid), not to the job's centre: otherwise the spectra land off the band.
// The step's tuning is the one the SCPI program sends (down onto the grid),
// and its zero frequency is where the receiver really is tuned.
TEST(StepPlan, TuningWithoutShift)
{
  const StructSdrIdentity sId = Identity();
  const StructZynSdrDevice sDevice = Device(sId);
  // The 3 Hz put the job off the 10 Hz tuning grid, so rounding has something to do.
  const StructZynRecordCfg sCfg = Job(kCentre + 3, 500000);
  StructSdrPlan sPlan;
  ASSERT_EQ(CSdrPlanning::Plan_Measurement(sCfg, sDevice, sId, sPlan), nullptr);
  for (uint64_t ullIndex = 0; ullIndex < sPlan.ullSteps; ++ullIndex)
  {
    StructSdrStep sStep;
    ASSERT_EQ(CSdrPlanning::Plan_Step(sPlan, sCfg, sDevice, sId, ullIndex, sStep), nullptr);
    EXPECT_EQ(sStep.ullTuningStep, 10u);
    EXPECT_EQ(sStep.llShift, 0);
    EXPECT_EQ(sStep.llTunedCentre % 10, 0);
    // The tuning is rounded down, never up, so it lies 0 to 9 Hz below the wanted capture.
    EXPECT_GE(sStep.llCapture - sStep.llTunedCentre, 0);
    EXPECT_LT(sStep.llCapture - sStep.llTunedCentre, 10);
    int64_t llTuned = 0, llShift = 0;
    // Runs the command side's own calculation on the same capture. If the two ever differed, the
    // spectra would be placed at a frequency the receiver was not tuned to.
    Scpi::TuneStep(sCfg.llCentreHz, sStep.llCapture, 10, sId.llCenterMin, sId.llCenterMax, llTuned, llShift);
    EXPECT_EQ(sStep.llTunedCentre, llTuned);
    EXPECT_EQ(sStep.llZero, sStep.llTunedCentre);
    // Step after step along the grid.
    EXPECT_EQ(sStep.llStart, sPlan.llGridStart + int64_t(ullIndex * sPlan.ullStepWidth));
  }
}

// The step planner looks up the range again on each call instead of trusting the plan, so a
// changed descriptor gives a failure text.
TEST(StepPlan, NoFittingRange)
{
  const StructSdrIdentity sId = Identity();
  StructZynSdrDevice sDevice = Device(sId);
  const StructZynRecordCfg sCfg = Job();
  StructSdrPlan sPlan;
  ASSERT_EQ(CSdrPlanning::Plan_Measurement(sCfg, sDevice, sId, sPlan), nullptr);
  sDevice.aRange[0].ullMinHz = 200000000; // the descriptor changed since the check
  StructSdrStep sStep;
  EXPECT_STREQ(CSdrPlanning::Plan_Step(sPlan, sCfg, sDevice, sId, 0, sStep),
               "thinkRF: Can not find frequency range settings");
}

// A receiver with a fine shift keeps one tuned centre and shifts to each
// step; a shift beyond the range it reports fails at the receiver at every
// run. Every geometry its rows allow, at centres near and far from a whole
// MHz: a planned job shifts every step within the range, and a refused one is
// refused for the shift only, with a step a receiver without that limit would
// shift beyond it.
TEST(StepPlan, EveryPlannedStepShiftsWithinTheReceiversRange)
{
  for (const int32_t iModel : {SdrModel_R55x0_418, SdrModel_R55x0_427})
  {
    SCOPED_TRACE(iModel);
    StructSdrIdentity sId = Identity(kSdrFirmware_1_7_1, iModel);
    sId.llShiftMin = -62500000; // as these models report it
    sId.llShiftMax = 62500000;
    StructSdrIdentity sUnlimited = sId;
    // About 1.1 THz either way, far beyond any step here. Planning the same job with this identity
    // shows what would have happened without the limit.
    sUnlimited.llShiftMin = -(int64_t(1) << 40);
    sUnlimited.llShiftMax = int64_t(1) << 40;
    StructZynSdrDevice sDevice;
    std::memset(&sDevice, 0, sizeof(sDevice));
    ASSERT_TRUE(CSdrCapabilities::Raw_Update_Descriptor(&sId, false, sDevice));
    ASSERT_EQ(sDevice.aRange[0].ullStepHz, 1u);
    uint64_t ullPlanned = 0, ullRefused = 0, ullSwept = 0;
    // Only the first fault is kept, since one mistake could otherwise print thousands of lines.
    std::string clstrFirstFault;
    const auto Fault = [&](const std::string &clstrText)
    {
      if (clstrFirstFault.empty())
        clstrFirstFault = clstrText;
    };
    // A whole MHz, then one hertz either side of the half: 1000499999 is tuned to 1000 MHz and
    // 1000500001 to 1001 MHz, which gives the largest rounding offsets in both directions.
    for (const int64_t llCentre : {int64_t(1000000000), int64_t(1000499999), int64_t(1000500001)})
    {
      GridCoverage::CChecker clChecker;
      GridCoverage::StructTally stTally;
      GridCoverage::Walk(
          clChecker, stTally, sDevice, llCentre, {1}, {0}, [] { return Job(); },
          [&](const StructZynRecordCfg &sCfg, GridCoverage::StructSweep &)
          {
            std::ostringstream clWhat;
            clWhat << "centre " << sCfg.llCentreHz << " span " << sCfg.ullSpanHz << " code " << sCfg.usResolution;
            StructSdrPlan sPlan;
            const char *pszFailure = CSdrPlanning::Plan_Measurement(sCfg, sDevice, sId, sPlan);
            StructSdrPlan sFree;
            const char *pszFree = CSdrPlanning::Plan_Measurement(sCfg, sDevice, sUnlimited, sFree);
            // Compares the pointer, not the characters, so the planner has to return this very
            // constant for the refusal to be recognised.
            if (pszFailure == kSdrTextShiftRange)
            {
              ++ullRefused;
              // Refused for the shift alone: a step lies beyond the range.
              bool bBeyond = false;
              // If the unlimited plan failed as well, the loop does not run and the refusal is
              // reported as a fault: the shift was then not the only reason.
              for (uint64_t ullStep = 0; pszFree == nullptr && ullStep < sFree.ullSteps && !bBeyond; ++ullStep)
              {
                StructSdrStep sStep;
                bBeyond = CSdrPlanning::Plan_Step(sFree, sCfg, sDevice, sUnlimited, ullStep, sStep) == nullptr &&
                          (sStep.llShift < sId.llShiftMin || sStep.llShift > sId.llShiftMax);
              }
              if (!bBeyond)
                Fault("refused without a step beyond the range: " + clWhat.str());
              return false;
            }
            // Apart from the shift refusal, both identities must agree on whether the job can be
            // planned.
            if ((pszFailure == nullptr) != (pszFree == nullptr))
              Fault("the shift range changed another answer: " + clWhat.str());
            if (pszFailure != nullptr)
              return false;
            ++ullPlanned;
            if (sPlan.ullSteps > 1)
              ++ullSwept;
            for (uint64_t ullStep = 0; ullStep < sPlan.ullSteps; ++ullStep)
            {
              StructSdrStep sStep;
              if (CSdrPlanning::Plan_Step(sPlan, sCfg, sDevice, sId, ullStep, sStep) != nullptr)
                Fault("a step without a range: " + clWhat.str());
              else if (sStep.llShift < sId.llShiftMin || sStep.llShift > sId.llShiftMax)
                Fault("step " + std::to_string(ullStep) + " shifts by " + std::to_string(sStep.llShift) + ": " +
                      clWhat.str());
            }
            // This test fills no sweep for the coverage checker, so it returns false even for a
            // good job. The last test returns true once its steps are filled in.
            return false;
          });
    }
    EXPECT_EQ(clstrFirstFault, std::string());
    // The walk reached all three kinds: single captures, sweeps and refusals.
    EXPECT_GT(ullPlanned - ullSwept, 1000u);
    // The lower bounds keep the test from passing on an empty walk. Sweeps are counted among the
    // planned jobs too, hence the subtraction above for single captures.
    EXPECT_GT(ullSwept, 1000u);
    EXPECT_GT(ullRefused, 100u);
  }
}

// The job that failed at every run: 30.5 kHz, 4096 points, 125 MHz, with
// the receiver's reason.
TEST(StepPlan, SweepBeyondTheShiftRangeIsRefusedAtPlanning)
{
  StructSdrIdentity sId = Identity(kSdrFirmware_1_7_1, SdrModel_R55x0_418);
  sId.llShiftMin = -62500000;
  sId.llShiftMax = 62500000;
  StructZynSdrDevice sDevice = Device(sId);
  // Row 10 is hand-made without this flag; without setting it the planner would refuse the join
  // and not reach the shift.
  sDevice.aFftRow[10].sFlags |= 0x20;                               // sweeps
  const StructZynRecordCfg sCfg = Job(2000000000, 125000000, 0xA0); // row 10: 30517.578 Hz
  // 125 MHz / 30517.578 Hz is 4096 points, just within the limit. The check receives no identity
  // and so cannot know the shift range, which is why only planning refuses this job.
  ASSERT_EQ(CSdrPlanning::Check_RecordCfg(&sCfg, &sDevice, nullptr), true);
  StructSdrPlan sPlan;
  EXPECT_STREQ(CSdrPlanning::Plan_Measurement(sCfg, sDevice, sId, sPlan),
               "thinkRF: Record not started because a sweep step lies beyond the receiver's frequency shift range");
  // Half the span fits.
  const StructZynRecordCfg sHalf = Job(2000000000, 62500000, 0xA0);
  EXPECT_EQ(CSdrPlanning::Plan_Measurement(sHalf, sDevice, sId, sPlan), nullptr);
  EXPECT_GT(sPlan.ullSteps, 1u);
}

// Every geometry a job can have on every model's rows, one capture or swept,
// a configured point count one off included, planned and its steps added
// onto the job's grid as the data path adds them: no grid bin may stay empty,
// for it would be delivered as a level nobody measured.
TEST(StepPlan, EveryGeometryMeasuresEveryGridBin)
{
  // Declared outside the loop, so the tally and its first failure cover all models together.
  GridCoverage::CChecker clChecker;
  GridCoverage::StructTally stTally;
  // Relies on the model constants being consecutive; a model outside these two ends is not walked.
  for (int32_t iModel = SdrModel_R55x0_308; iModel <= SdrModel_R55x0_427; ++iModel)
  {
    SCOPED_TRACE(iModel);
    const StructSdrIdentity sId = Identity(kSdrFirmware_1_7_1, iModel);
    StructZynSdrDevice sDevice;
    std::memset(&sDevice, 0, sizeof(sDevice));
    ASSERT_TRUE(CSdrCapabilities::Raw_Update_Descriptor(&sId, false, sDevice));
    GridCoverage::Walk(
        clChecker, stTally, sDevice, 1000000000, {1}, {0, -1, 1}, [] { return Job(); },
        [&](const StructZynRecordCfg &sCfg, GridCoverage::StructSweep &stSweep)
        {
          StructSdrPlan sPlan;
          if (CSdrPlanning::Plan_Measurement(sCfg, sDevice, sId, sPlan) != nullptr)
            return false;
          stSweep.ullGridStartHz = uint64_t(sPlan.llGridStart);
          // Taken from the plan, not from the requested span: the grid of 210 points is 50068 Hz
          // wide for a 50000 Hz job.
          stSweep.ullGridStopHz = stSweep.ullGridStartHz + sPlan.ullGridWidth;
          stSweep.uiBins = sPlan.usPoints;
          for (uint64_t ullStep = 0; ullStep < sPlan.ullSteps; ++ullStep)
          {
            StructSdrStep sStep;
            if (CSdrPlanning::Plan_Step(sPlan, sCfg, sDevice, sId, ullStep, sStep) != nullptr)
              return false;
            // The planned start and stop go in with the number of values a step delivers, so the
            // checker can spread them over the grid.
            stSweep.clSteps.push_back({uint64_t(sStep.llStart), uint64_t(sStep.llStop), CSdrPlanning::Step_Values(sPlan)});
          }
          return true;
        });
  }
  EXPECT_EQ(stTally.ullFailed, 0u) << "of " << stTally.ullPlanned << "; first: " << stTally.clstrFirstFailure;
  EXPECT_EQ(stTally.ullOffBand, 0u) << "first: " << stTally.clstrFirstOffBand;
  // The walk reached both kinds of geometry.
  EXPECT_GT(stTally.ullPlanned - stTally.ullSwept, 10000u);
  EXPECT_GT(stTally.ullSwept, 1000u);
}
} // namespace
} // namespace test_sdr_planning_cpp
