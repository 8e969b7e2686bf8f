// The Airspy driver's plain rules by tables: descriptor, gains from the
// alignment table, the record check and the sweep plan.
#include "../driver_common/GridCoverageSupport.h"
#include "AirspyPlan.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

// This file's own names: test programs compile several test files as one unit.
namespace test_airspy_plan_cpp
{

namespace
{
// Builds a probe result as if read from a receiver. The rates are copied in list order and counted
// in ulRates, and that order decides the order of the descriptor's rows. The list has to fit into
// aulRates, as the copy loop has no bound of its own.
StructAirspyProbe Probe(std::initializer_list<quint32> clRates, quint64 ullSerial = 0x35ac63dc2d8c7a4full)
{
  // Zeroing matters here: ulRates is the write index of the loop below and has to start at 0.
  StructAirspyProbe stProbe{};
  stProbe.ullSerial = ullSerial;
  for (quint32 ulRate : clRates)
    stProbe.aulRates[stProbe.ulRates++] = ulRate;
  std::strcpy(stProbe.szVersion, "AirSpy NOS v1.0.0-rc10");
  return stProbe;
}

StructZynSdrDevice Device(std::initializer_list<quint32> clRates = {10000000, 2500000})
{
  StructZynSdrDevice stDevice{};
  // The last argument comes back as iDeviceId; Job() asks for the same id 1.
  Airspy_FillDescriptor(stDevice, Probe(clRates), 1);
  return stDevice;
}

// These do nothing, but a job needs them: the record check refuses one without an event callback.
void NoCallback(void *, uint64_t, const StructZynRecordResult *) {}
void NoEvent(void *, uint64_t, const StructZynRecordEvent *) {}

// Centre 100 MHz, span 1 MHz, column 5 of the 10 MS/s row, both callbacks.
StructZynRecordCfg Job()
{
  StructZynRecordCfg stCfg{};
  stCfg.iVersion = ZYN_RECORD_CFG_VERSION;
  stCfg.iDeviceId = 1;
  stCfg.pfnResult = &NoCallback;
  stCfg.pfnEvent = &NoEvent;
  // ucGainSet and ucAttenuatorSet stay 0 from the zeroing, so the job asks for neither. A case
  // that wants one has to set both the flag and the value.
  stCfg.sGain = ZYN_VALUE_NONE;
  stCfg.sAttenuator = ZYN_VALUE_NONE;
  stCfg.iRecordType = 2;
  stCfg.llCentreHz = 100000000;
  stCfg.ullSpanHz = 1000000;
  // The high four bits pick the FFT row, the low four its column: 0x05 is row 0, column 5, which
  // is 10,000,000 / 4096 = 2441.40625 Hz; 0x10 is row 1, column 0.
  stCfg.usResolution = 0x05;
  stCfg.iDetector = 2;
  stCfg.uiMeasureTimeMs = 100;
  return stCfg;
}

TEST(AirspyDescriptor, FilledFromTheProbe)
{
  const StructZynSdrDevice stDevice = Device();
  EXPECT_EQ(stDevice.iDeviceKind, 6);
  EXPECT_EQ(stDevice.iDeviceId, 1);
  EXPECT_STREQ(stDevice.szAddress, "0x35ac63dc2d8c7a4f");
  // "0x" and sixteen hex digits: 2 + 16 = 18.
  EXPECT_EQ(std::strlen(stDevice.szSerial), 18u);
  EXPECT_STREQ(stDevice.szSerial, stDevice.szAddress);
  EXPECT_STREQ(stDevice.szManufacturer, "AirSpy");
  EXPECT_STREQ(stDevice.szVersion, "AirSpy NOS v1.0.0-rc10");
  EXPECT_EQ(stDevice.ucValid, 1);
  EXPECT_EQ(stDevice.aiParam[0] + stDevice.aiParam[1] + stDevice.aiParam[2], 3);
  ASSERT_EQ(stDevice.iRangeCount, 1);
  EXPECT_EQ(stDevice.aRange[0].iFlags, 9);
  EXPECT_EQ(stDevice.aRange[0].ullMinHz, 24000000u);
  EXPECT_EQ(stDevice.aRange[0].ullMaxHz, 1750000000u);
  EXPECT_EQ(stDevice.iAttenuatorCount, 0);
  ASSERT_EQ(stDevice.iSampleRateCount, 2);
  // The width given up at each end of the sampled band. It ties in with the row's greatest span
  // below: 10,000,000 - 2 * 625,000 = 8,750,000 and 2,500,000 - 2 * 546,875 = 1,406,250.
  EXPECT_EQ(stDevice.aSampleRate[0].ullBandwidthHz, 625000u);
  EXPECT_EQ(stDevice.aSampleRate[1].ullBandwidthHz, 546875u);
  EXPECT_EQ(stDevice.aSampleRate[0].aullRateHz[1], 10000000u);
  EXPECT_EQ(stDevice.aSampleRate[0].ucSampleBits, 12);
  ASSERT_EQ(stDevice.iFftRowCount, 2);
  EXPECT_EQ(stDevice.aFftRow[0].fMaxSpanHz, 8750000.0f);
  EXPECT_EQ(stDevice.aFftRow[1].fMaxSpanHz, 1406250.0f);
  EXPECT_EQ(stDevice.aFftRow[0].sFlags, 0x0130);
  // The resolutions are the rate divided by a power of two, so a float holds them exactly and
  // plain equality works: 10,000,000 / 4096 here, 2,500,000 / 128 = 19531.25 on the next line.
  EXPECT_EQ(stDevice.aFftRow[0].afResolutionHz[5], 2441.40625f);
  EXPECT_EQ(stDevice.aFftRow[1].afResolutionHz[0], 19531.25f);
  // Row 0 ends after column 5. A zero resolution marks a column that cannot be used; the check
  // case with 0x06 relies on it.
  EXPECT_EQ(stDevice.aFftRow[0].afResolutionHz[6], 0.0f);
  ASSERT_EQ(stDevice.iGainCount, 1);
  EXPECT_EQ(stDevice.aGain[0].sMin, 0);
  EXPECT_EQ(stDevice.aGain[0].sMax, 21);
  EXPECT_EQ(stDevice.aGain[0].asCorrection[31], ZYN_VALUE_NONE);
  // Bit 0 is set only once an alignment dataset has been applied, which the gain table test
  // covers.
  EXPECT_EQ(stDevice.ullFlags & 1, 0u);
}

TEST(AirspyDescriptor, EdgeWidthsOfTheKnownRatesAndOthers)
{
  EXPECT_EQ(Airspy_EdgeWidth(2500000), 546875u);
  EXPECT_EQ(Airspy_EdgeWidth(3000000), 515625u);
  EXPECT_EQ(Airspy_EdgeWidth(6000000), 796875u);
  EXPECT_EQ(Airspy_EdgeWidth(10000000), 625000u);
  // A rate without a width of its own gets about a tenth, cut down to a round number: 5,000,000
  // gives 500,000, while 1,234,567 gives 123,450 and not 123,456.
  EXPECT_EQ(Airspy_EdgeWidth(5000000), 500000u);
  EXPECT_EQ(Airspy_EdgeWidth(1234567), 123450u);
}

// One alignment table and the gain range it should leave in the descriptor. Without bEntry the
// table gets no entries, and ucSelect, sMin and sMax are not used.
struct StructGainCase
{
  const char *pszName;
  bool bEntry;     // a device entry named like the receiver
  quint8 ucSelect; // selection byte of its dataset
  qint16 sMin;
  qint16 sMax;
  qint16 sExpectedMin;
  qint16 sExpectedMax;
  // Stands for three effects that have to agree: a non-null return value, bit 0 of ullFlags and
  // bit 0x0004 in the FFT row's flags.
  bool bAligned;
};

class AirspyGainTable : public ::testing::TestWithParam<StructGainCase>
{
};

// Starts from a fresh descriptor with gains 0 to 21, optionally adds the receiver to the table,
// applies it and compares the gain entry. The later checks also show what alignment must leave
// alone: the entry's flags, step and parameter bytes are the same in every case.
TEST_P(AirspyGainTable, GainEntryFollowsTheDataset)
{
  const StructGainCase &stCase = GetParam();
  StructZynSdrDevice stDevice = Device();
  CAlignmentFile clTable(SdrType_AirSpy);
  if (stCase.bEntry)
  {
    // An entry of another receiver comes first, so a lookup that just took the first one appended
    // would miss the dataset.
    StructAlignTable *pstOther = nullptr;
    ASSERT_EQ(clTable.AppendDevice(clTable.Primary(), pstOther), AlignError_Ok);
    std::strcpy(pstOther->acName, "0x0000000000000001");
    StructAlignTable *pstEntry = nullptr;
    ASSERT_EQ(clTable.AppendDevice(clTable.Primary(), pstEntry), AlignError_Ok);
    // Entries are matched by name against the descriptor's address, so this has to be the exact
    // text, including "0x".
    std::strcpy(pstEntry->acName, stDevice.szAddress);
    pstEntry->ucPresent = 4;
    // Dataset 1 is filled and dataset 0 left as created, so the search has to look beyond the
    // first. The last case, with a selection byte of 0, shows that an unmarked dataset is not
    // applied.
    pstEntry->pDatasets[1].aucPath[0] = stCase.ucSelect;
    pstEntry->pDatasets[1].sGainMin = stCase.sMin;
    pstEntry->pDatasets[1].sGainMax = stCase.sMax;
  }
  const StructAlignTable *pstApplied = Airspy_ApplyAlignment(stDevice, &clTable, &clTable.Primary());
  EXPECT_EQ(pstApplied != nullptr, stCase.bAligned);
  ASSERT_EQ(stDevice.iGainCount, 1);
  EXPECT_EQ(stDevice.aGain[0].iFlags, 21);
  EXPECT_EQ(stDevice.aGain[0].sMin, stCase.sExpectedMin);
  EXPECT_EQ(stDevice.aGain[0].sMax, stCase.sExpectedMax);
  EXPECT_EQ(stDevice.aGain[0].sStep, 1);
  EXPECT_EQ(stDevice.ullFlags & 1, stCase.bAligned ? 1u : 0u);
  EXPECT_EQ(stDevice.aFftRow[0].sFlags, stCase.bAligned ? 0x0134 : 0x0130);
  // aucParam is a byte array, so its first two bytes are copied into a quint16 rather than read
  // through a cast pointer.
  quint16 usLast = 0;
  std::memcpy(&usLast, stDevice.aGain[0].aucParam, 2);
  EXPECT_EQ(usLast, 1320);
  EXPECT_EQ(stDevice.aGain[0].aucParam[2], 60);
}

// The dataset's range is cut to the receiver's 0 to 21: 3 to 30 becomes 3 to 21, and -2 to 10
// becomes 0 to 10. A maximum below the minimum is raised to it, so 5 to 2 becomes 5 to 5 and the
// range is never reversed.
const StructGainCase g_astGainCases[] = {
    {"no table", false, 0, 0, 0, 0, 21, false},
    {"dataset 3 to 18", true, 1, 3, 18, 3, 18, true},
    {"maximum 30 is cut to 21", true, 1, 3, 30, 3, 21, true},
    {"minimum -2 starts at 0", true, 1, -2, 10, 0, 10, true},
    {"maximum below minimum", true, 1, 5, 2, 5, 5, true},
    {"no dataset marked for correction", true, 0, 3, 18, 0, 21, false},
};
// GoogleTest accepts only letters, digits and underscores in a case name, so other characters
// become underscores: "dataset 3 to 18" runs as dataset_3_to_18. Names have to stay unique after
// this, so two cases may not differ in punctuation alone.
INSTANTIATE_TEST_SUITE_P(Cases, AirspyGainTable, ::testing::ValuesIn(g_astGainCases),
                         [](const auto &stInfo)
                         {
                           std::string clstrName;
                           for (const char *p = stInfo.param.pszName; *p; ++p)
                             clstrName += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return clstrName;
                         });

// The entry has the right name and a marked dataset, so only the table's type can keep it from
// being applied. Were it used, the minimum would turn from 0 to 3.
TEST(AirspyGain, TableOfAnotherTypeIsNotUsed)
{
  StructZynSdrDevice stDevice = Device();
  CAlignmentFile clTable(SdrType_RtlSdr);
  StructAlignTable *pstEntry = nullptr;
  ASSERT_EQ(clTable.AppendDevice(clTable.Primary(), pstEntry), AlignError_Ok);
  std::strcpy(pstEntry->acName, stDevice.szAddress);
  pstEntry->ucPresent = 1;
  pstEntry->pDatasets[0].aucPath[0] = 1;
  pstEntry->pDatasets[0].sGainMin = 3;
  EXPECT_EQ(Airspy_ApplyAlignment(stDevice, &clTable, &clTable.Primary()), nullptr);
  EXPECT_EQ(stDevice.aGain[0].sMin, 0);
}

// One change to the valid job of Job() and the message it should bring. As the rest of the job
// stays valid, the message can be put down to that change.
struct StructCheckCase
{
  const char *pszName;
  // A plain function pointer is enough because the lambdas in the table capture nothing.
  void (*pfnChange)(StructZynRecordCfg &);
  const char *pszMessage; // null: valid
};

// The less obvious cases, at 2441.40625 Hz per bin: a 4000 Hz span gives 1.64 bins, rounded up to
// 2, one short of the minimum. A job at 1750.4 MHz starts at 1749.9 MHz, still inside the range,
// and is valid; at 1800 MHz it lies wholly above. At 100 kHz the span would start at -400 kHz.
// Code 0x25 names row 2, while the device has rows 0 and 1. The refused detector gets the
// frequency range message, not one of its own.
const StructCheckCase g_astCheckCases[] = {
    {"valid job with gain 10", [](StructZynRecordCfg &c) { c.ucGainSet = 1, c.sGain = 10; }, nullptr},
    {"gain 22", [](StructZynRecordCfg &c) { c.ucGainSet = 1, c.sGain = 22; }, "AirSpy: Gainlevel not valid"},
    {"gain -1", [](StructZynRecordCfg &c) { c.ucGainSet = 1, c.sGain = -1; }, "AirSpy: Gainlevel not valid"},
    {"I/Q record", [](StructZynRecordCfg &c) { c.iRecordType = 1; }, "AirSpy: Record type not supported"},
    {"row without flags", [](StructZynRecordCfg &c) { c.usResolution = 0x25; },
     "AirSpy: Record not started because of invalid FFT settings"},
    {"column without resolution", [](StructZynRecordCfg &c) { c.usResolution = 0x06; },
     "AirSpy: Record not started because of invalid FFT settings"},
    {"two points", [](StructZynRecordCfg &c) { c.ullSpanHz = 4000; }, "AirSpy: Minimum Spectral Power Number is 3"},
    {"above 1.75 GHz", [](StructZynRecordCfg &c) { c.llCentreHz = 1800000000; },
     "AirSpy: Record not started because not in frequency range"},
    {"overlapping the top edge", [](StructZynRecordCfg &c) { c.llCentreHz = 1750400000; }, nullptr},
    {"below 0 Hz", [](StructZynRecordCfg &c) { c.llCentreHz = 100000, c.ullSpanHz = 1000000; },
     "AirSpy: Record not started because not in frequency range"},
    {"HDR detector", [](StructZynRecordCfg &c) { c.iDetector = 4; },
     "AirSpy: Record not started because not in frequency range"},
    {"attenuator", [](StructZynRecordCfg &c) { c.ucAttenuatorSet = 1, c.sAttenuator = 10; },
     "AirSpy: Attenuater is unsupported"},
    {"hardware centre", [](StructZynRecordCfg &c) { c.ucHardwareCentre = 1; },
     "AirSpy: Hardware center is unsupported"},
    {"receiver 1", [](StructZynRecordCfg &c) { c.iReceiver = 1; }, "AirSpy: Receiver/Stream number is invalid"},
    {"stream 1", [](StructZynRecordCfg &c) { c.iStream = 1; }, "AirSpy: Receiver/Stream number is invalid"},
    {"no event callback", [](StructZynRecordCfg &c) { c.pfnEvent = nullptr; },
     "AirSpy: No result/event return callback function"},
};

class AirspyCheckTable : public ::testing::TestWithParam<StructCheckCase>
{
};

TEST_P(AirspyCheckTable, GivesTheFirstFailingMessage)
{
  StructZynRecordCfg stCfg = Job();
  GetParam().pfnChange(stCfg);
  // The temporary device is gone when the message is compared, so the message must not point into
  // the descriptor.
  const char *pszMessage = Airspy_CheckRecord(stCfg, Device());
  // The text after << is only evaluated when the check fails, so a null message is not streamed in
  // the passing case.
  if (GetParam().pszMessage)
    EXPECT_STREQ(pszMessage, GetParam().pszMessage);
  else
    EXPECT_EQ(pszMessage, nullptr) << pszMessage;
}

INSTANTIATE_TEST_SUITE_P(Cases, AirspyCheckTable, ::testing::ValuesIn(g_astCheckCases),
                         [](const auto &stInfo)
                         {
                           std::string clstrName;
                           for (const char *p = stInfo.param.pszName; *p; ++p)
                             clstrName += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return clstrName;
                         });

// A job's span, resolution code and measuring time, then the plan expected from them. The other
// job settings come from Job(), centred on 100 MHz.
struct StructPlanCase
{
  const char *pszName;
  quint64 ullSpan;
  quint16 usResolution;
  quint32 ulMeasureMs;
  // Points of the finished result, after joining: 20 MHz is 8192 bins, and with three segments
  // 8192 / 3 rounds up to 2731 points.
  quint32 ulPoints;
  quint32 ulSegments;
  quint32 ulFftSize;
  quint32 ulEdgeBins;
  qint64 llEdgeWidth;
  // Points times segments times resolution, in whole hertz. It can exceed the span because points
  // are rounded up: 410 * 2441.40625 gives 1,000,977 for a span of 1,000,000.
  quint64 ullCovered;
  qint64 llUsableWidth;
  // Placed so that the usable band begins at the span's start: 99,500,000 + 5,000,000 - 625,000 =
  // 103,875,000 for the first case.
  qint64 llFirstTuning;
  qint64 llSteps;
  // Samples for 100 ms, rounded up to whole FFTs: 1,000,000 / 4096 rounds up to 245, and 245 *
  // 4096 = 1,003,520. At 2.5 MS/s it is 1954 * 128 = 250,112.
  quint32 ulBlockLength;
  quint32 ulBlockMs;
  // The measuring time is first rounded up to whole blocks, 250 ms to 300. Three steps then take
  // three such times plus two retunes of the same length: 5 * 300 = 1500 and 5 * 1000 = 5000.
  quint32 ulSweepMs;
};

const StructPlanCase g_astPlanCases[] = {
    {"1 MHz at column 5", 1000000, 0x05, 100, 410, 1, 4096, 256, 625000, 1000977, 1000977, 103875000, 1, 1003520, 100,
     100},
    {"20 MHz in three steps", 20000000, 0x05, 1000, 2731, 3, 4096, 256, 625000, 20002441, 8750000, 94375000, 3, 1003520,
     100, 5000},
    {"20 MHz, pass-through 250 ms", 20000000, 0x05, 250, 2731, 3, 4096, 256, 625000, 20002441, 8750000, 94375000, 3,
     1003520, 100, 1500},
    {"column 0 of the 2.5 MS/s row", 1000000, 0x10, 250, 52, 1, 128, 28, 546875, 1015625, 1015625, 100203125, 1, 250112,
     100, 300},
};

class AirspyPlanTable : public ::testing::TestWithParam<StructPlanCase>
{
};

// Sends each job through the check and then the planner, and compares the whole plan. The last
// part recomputes from the plan where the final step's usable band ends.
TEST_P(AirspyPlanTable, PlansTheSweep)
{
  const StructPlanCase &stCase = GetParam();
  StructZynRecordCfg stCfg = Job();
  stCfg.ullSpanHz = stCase.ullSpan;
  stCfg.usResolution = stCase.usResolution;
  stCfg.uiMeasureTimeMs = stCase.ulMeasureMs;
  // Asserted, so a case the check refuses stops here and is not reported as a wrong plan.
  ASSERT_EQ(Airspy_CheckRecord(stCfg, Device()), nullptr);
  StructAirspyPlan stPlan{};
  ASSERT_EQ(Airspy_PlanSweep(stCfg, Device(), stPlan), nullptr);
  EXPECT_EQ(stPlan.ulPoints, stCase.ulPoints);
  EXPECT_EQ(stPlan.ulSegments, stCase.ulSegments);
  EXPECT_EQ(stPlan.ulFftSize, stCase.ulFftSize);
  EXPECT_EQ(stPlan.ulEdgeBins, stCase.ulEdgeBins);
  EXPECT_EQ(stPlan.llEdgeWidth, stCase.llEdgeWidth);
  EXPECT_EQ(stPlan.ullCoveredHz, stCase.ullCovered);
  EXPECT_EQ(stPlan.llUsableWidth, stCase.llUsableWidth);
  EXPECT_EQ(stPlan.llFirstTuning, stCase.llFirstTuning);
  EXPECT_EQ(stPlan.llSteps, stCase.llSteps);
  EXPECT_EQ(stPlan.ulBlockLength, stCase.ulBlockLength);
  EXPECT_EQ(stPlan.ulBlockMs, stCase.ulBlockMs);
  EXPECT_EQ(stPlan.ulSweepMs, stCase.ulSweepMs);
  EXPECT_EQ(stPlan.llStart, 100000000 - qint64(stCase.ullSpan / 2));
  // Consecutive steps join without overlap and the last reaches the span's end.
  const qint64 llLastUsableStop = stPlan.llEdgeWidth + Airspy_StepTuning(stPlan, stPlan.llSteps - 1) -
                                  qint64(stPlan.ullRate / 2) + stPlan.llUsableWidth;
  // One bin width of slack allows for fractional bin widths cut to whole hertz. For three steps
  // the last is tuned to 111,875,000, so its usable band ends at 116,250,000, beyond the span's
  // end at 110,000,000.
  EXPECT_GE(llLastUsableStop + qint64(stPlan.fResolution), stPlan.llStart + qint64(stCase.ullSpan));
}

INSTANTIATE_TEST_SUITE_P(Cases, AirspyPlanTable, ::testing::ValuesIn(g_astPlanCases),
                         [](const auto &stInfo)
                         {
                           std::string clstrName;
                           for (const char *p = stInfo.param.pszName; *p; ++p)
                             clstrName += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return clstrName;
                         });

// The steps are tuned to 94,375,000, 103,125,000 and 111,875,000. A wider distance would leave a
// gap between the usable bands, a narrower one would measure bins twice.
TEST(AirspyPlan, StepsTunedOneUsableWidthApart)
{
  StructZynRecordCfg stCfg = Job();
  stCfg.ullSpanHz = 20000000;
  StructAirspyPlan stPlan{};
  // The plan is used after the temporary device is gone, so it has to hold its own values and no
  // pointers into the descriptor.
  ASSERT_EQ(Airspy_PlanSweep(stCfg, Device(), stPlan), nullptr);
  EXPECT_EQ(Airspy_StepTuning(stPlan, 1) - Airspy_StepTuning(stPlan, 0), 8750000);
  EXPECT_EQ(Airspy_StepTuning(stPlan, 2) - Airspy_StepTuning(stPlan, 1), 8750000);
}

// The planner is called without the check before it, so this shows that it refuses a detector by
// itself, with its own message.
TEST(AirspyPlan, DetectorAboveFiveIsRefused)
{
  StructZynRecordCfg stCfg = Job();
  stCfg.iDetector = 6;
  StructAirspyPlan stPlan{};
  EXPECT_STREQ(Airspy_PlanSweep(stCfg, Device(), stPlan), "AirSpy: Unsupported FFT join type");
}

// The term stays 1 up to index 11, rises from 12 to 21 and then holds at 27, so values outside the
// receiver's range, such as -32768 and 30, still give a defined term.
TEST(AirspyLevel, GainTermsOfTheDefaultModel)
{
  const struct
  {
    qint32 lGain;
    float fTerm;
  } astCases[] = {{-32768, 1}, {0, 1},   {11, 1},  {12, 2},  {13, 2},  {14, 4},  {15, 7},
                  {16, 9},     {17, 13}, {18, 17}, {19, 21}, {20, 24}, {21, 27}, {30, 27}};
  for (const auto &stCase : astCases)
    EXPECT_EQ(Airspy_GainTerm(stCase.lGain), stCase.fTerm) << stCase.lGain;
}
// Every job both receiver kinds allow, one capture or swept, in one segment
// or two, planned and its steps added onto the job's grid as the device
// thread adds them: no grid bin may stay empty.
TEST(AirspySweepPlan, EveryGeometryMeasuresEveryGridBin)
{
  GridCoverage::CChecker clChecker;
  GridCoverage::StructTally stTally;
  // The first inner list names its type because auto cannot deduce one from bare braces alone.
  for (const auto &clRates : {std::initializer_list<quint32>{10000000, 2500000}, {6000000, 3000000}})
  {
    const StructZynSdrDevice stDevice = Device(clRates);
    GridCoverage::Walk(
        clChecker, stTally, stDevice, 1000000000, {1, 2}, {0}, [] { return Job(); },
        [&](const StructZynRecordCfg &stCfg, GridCoverage::StructSweep &stSweep)
        {
          StructAirspyPlan stPlan;
          // Check before plan, as for a real job. Returning false reports the job as not planned,
          // which is no failure; the lower bounds at the end keep too many of these from going
          // unnoticed.
          if (Airspy_CheckRecord(stCfg, stDevice) != nullptr || Airspy_PlanSweep(stCfg, stDevice, stPlan) != nullptr)
            return false;
          // The grid ends at the covered width and not at the requested span, since rounding up to
          // whole points can make it wider.
          stSweep.ullGridStartHz = quint64(stPlan.llStart);
          stSweep.ullGridStopHz = stSweep.ullGridStartHz + stPlan.ullCoveredHz;
          stSweep.uiBins = stPlan.ulPoints;
          for (qint64 llStep = 0; llStep < stPlan.llSteps; ++llStep)
          {
            const quint64 ullStart = quint64(Airspy_StepStart(stPlan, llStep));
            // A step adds only its usable bins; the edges on both sides of the sampled band are
            // left out.
            stSweep.clSteps.push_back({ullStart, ullStart + quint64(stPlan.llUsableWidth), stPlan.ulUsableBins});
          }
          return true;
        });
  }
  EXPECT_EQ(stTally.ullFailed, 0u) << "of " << stTally.ullPlanned << "; first: " << stTally.clstrFirstFailure;
  EXPECT_EQ(stTally.ullOffBand, 0u) << "first: " << stTally.clstrFirstOffBand;
  // Zero failures would also come from a walk in which hardly any job was planned, so both the
  // unswept and the swept jobs have to reach a minimum count.
  EXPECT_GT(stTally.ullPlanned - stTally.ullSwept, 5000u);
  EXPECT_GT(stTally.ullSwept, 1000u);
}

// Every count of joined segments a job can make, up to a band as wide as the
// receiver tunes: the time the plan gives the recorder for one result (the
// plan export's) holds every step's measuring time, and the steps reach both
// ends of the grid. A slow wide sweep planned too short is stopped as hung.
TEST(AirspySweepPlan, EverySegmentCountIsPlannedWithItsTime)
{
  GridCoverage::StructSegmentTally stTally;
  for (const auto &clRates : {std::initializer_list<quint32>{10000000, 2500000}, {6000000, 3000000}})
  {
    const StructZynSdrDevice stDevice = Device(clRates);
    // From far below one block to ten blocks of 100 ms, with 250 ms as a time that has to be
    // rounded up.
    for (const quint32 ulMeasureMs : {1u, 100u, 250u, 1000u})
      GridCoverage::WalkSegmentCounts(
          stTally, stDevice,
          [&]
          {
            StructZynRecordCfg stCfg = Job();
            stCfg.uiMeasureTimeMs = ulMeasureMs;
            return stCfg;
          },
          [&](const StructZynRecordCfg &stCfg, GridCoverage::StructPlanned &stPlanned)
          {
            quint32 ulResultMs = 0;
            // The time comes from the export and the geometry from the planner, both for the same
            // job, so the two have to agree on what can be planned.
            if (!Airspy_PlanResultMs(stCfg, stDevice, ulResultMs))
              return false;
            StructAirspyPlan stPlan;
            if (Airspy_PlanSweep(stCfg, stDevice, stPlan) != nullptr)
              return false;
            stPlanned.uiSegments = stPlan.ulSegments;
            stPlanned.ullSteps = quint64(stPlan.llSteps);
            stPlanned.uiResultMs = ulResultMs;
            stPlanned.ullGridStartHz = quint64(stPlan.llStart);
            stPlanned.ullGridStopHz = stPlanned.ullGridStartHz + stPlan.ullCoveredHz;
            stPlanned.ullFirstStepStartHz = quint64(Airspy_StepStart(stPlan, 0));
            // The last step's start plus one usable width. Together with the first step's start it
            // shows whether the sweep reaches both ends of the grid.
            stPlanned.ullLastStepStopHz = quint64(Airspy_StepStart(stPlan, stPlan.llSteps - 1) + stPlan.llUsableWidth);
            return true;
          });
  }
  EXPECT_EQ(stTally.ullFailed, 0u) << "of " << stTally.ullPlanned << "; first: " << stTally.clstrFirstFailure;
  EXPECT_TRUE(stTally.NoCountMissed());
  EXPECT_GT(stTally.clSegments.size(), 500u); // 1.7 GHz at the finest resolution
}

// The plan export refuses what the check refuses and plans no time for it.
TEST(AirspyPlan, ResultTimeOnlyForAJobThatRuns)
{
  // Neither expected value is 7, so both calls have to write the result themselves.
  quint32 ulResultMs = 7;
  StructZynRecordCfg stCfg = Job();
  stCfg.ullSpanHz = 20000000;
  stCfg.uiMeasureTimeMs = 1000;
  ASSERT_TRUE(Airspy_PlanResultMs(stCfg, Device(), ulResultMs));
  EXPECT_EQ(ulResultMs, 5000u); // three steps of a second, two retunes of ten blocks
  // With the 20 MHz span still set, the job would run from -5 to 15 MHz, wholly below the 24 MHz
  // where the range begins.
  stCfg.llCentreHz = 5000000;   // below the receiver's range
  EXPECT_FALSE(Airspy_PlanResultMs(stCfg, Device(), ulResultMs));
  // The refusal has to clear the 5000 of the call before, so a caller cannot take an old time for
  // the refused job.
  EXPECT_EQ(ulResultMs, 0u);
}
} // namespace
} // namespace test_airspy_plan_cpp
