// Receiver capabilities derived from an identification, per model, firmware,
// frequency shift, HDR input and decimation range.
#include "SdrCapabilities.h"
#include "SdrPlanning.h"

#include <cstring>
#include <gtest/gtest.h>

// This file's own names: test programs compile several test files as one unit.
namespace test_sdr_capabilities_cpp
{

namespace
{
// Feeds made-up identifications to CSdrCapabilities::Raw_Update_Descriptor and checks the device
// descriptor it fills. Identity supplies the receiver's side, with HDR gain and shift limits left
// at their defaults, which the tests count on as neither being present; Allocated supplies the
// descriptor before its first identification. Tests change a few fields, run the update and
// compare. The update's second argument tells whether the device had been identified before, which
// matters when an identification fails. The last test hands the finished descriptor to
// CSdrPlanning, to show that what is reported can also be planned.
StructSdrIdentity Identity(int32_t iModel, uint32_t uiFirmware = 0x01020000)
{
  StructSdrIdentity sId;
  sId.tIdentified = 1700000000000;
  sId.iModel = iModel;
  sId.clstrSerial = QStringLiteral("SN123");
  sId.uiFirmware = uiFirmware;
  sId.llCenterMin = 9000;
  sId.llCenterMax = 8000000000;
  sId.llDecimationMin = 1;
  sId.llDecimationMax = 1024;
  return sId;
}

// Kind 7 and number 4242 are marks that have to survive an update, while the address is a text
// that a successful update replaces.
StructZynSdrDevice Allocated()
{
  StructZynSdrDevice sDevice;
  // Fields that the update doesn't write stay zero, so the tests can tell what it filled in.
  std::memset(&sDevice, 0, sizeof(sDevice));
  sDevice.iDeviceKind = 7;
  sDevice.iDeviceId = 4242;
  std::strcpy(sDevice.szAddress, "TCP:10.0.0.5:37001");
  return sDevice;
}

// -32768, the lowest int16_t, marks an entry without a correction. Entries left at zero by the
// memset in Allocated would fail here.
void ExpectNoCorrections(const StructZynGainRange &sGain)
{
  for (int16_t sValue : sGain.asCorrection)
    EXPECT_EQ(sValue, -32768);
}
} // namespace

// The worked example: an R55x0-408, firmware 1.2.0.0, no HDR input, no shift.
TEST(SdrCapabilities, R55x0_408Example)
{
  const StructSdrIdentity sId = Identity(SdrModel_R55x0_408);
  StructZynSdrDevice sDevice = Allocated();
  ASSERT_TRUE(CSdrCapabilities::Raw_Update_Descriptor(&sId, false, sDevice));

  // The connection address gives way to a display text made of model and serial number; kind and
  // number below stay as allocated.
  EXPECT_STREQ(sDevice.szAddress, "R55x0-408: SN123");
  EXPECT_EQ(sDevice.iDeviceKind, 7);
  EXPECT_EQ(sDevice.iDeviceId, 4242);
  EXPECT_EQ(sDevice.ucAddressKey, 1);
  EXPECT_EQ(sDevice.pNext, nullptr);
  EXPECT_EQ(sDevice.ucValid, 1);
  EXPECT_EQ(sDevice.ullFlags, 1u);
  EXPECT_STREQ(sDevice.szVersion, "1.2");
  EXPECT_STREQ(sDevice.szSerial, "SN123");
  EXPECT_STREQ(sDevice.szManufacturer, "thinkRF");
  EXPECT_EQ(sDevice.aiParam[0], 1);
  EXPECT_EQ(sDevice.aiParam[2], 1);
  EXPECT_EQ(sDevice.ucTableKind, 0);

  ASSERT_EQ(sDevice.iRangeCount, 1);
  EXPECT_EQ(sDevice.aRange[0].iFlags, 9);
  EXPECT_EQ(sDevice.aRange[0].ullMinHz, 9000u);
  EXPECT_EQ(sDevice.aRange[0].ullMaxHz, 8000000000u);
  EXPECT_EQ(sDevice.aRange[0].ullStepHz, 10u);
  EXPECT_EQ(sDevice.aRange[0].ullExcludedLowHz, 0u);
  EXPECT_EQ(sDevice.iGainCount, 0);

  ASSERT_EQ(sDevice.iAttenuatorCount, 4);
  for (int i = 0; i < 4; ++i)
  {
    EXPECT_EQ(sDevice.aAttenuator[i].iFlags, 15);
    EXPECT_EQ(sDevice.aAttenuator[i].iValue, 10 * i);
  }

  // The rates are 125 MHz divided by 1024, 512 and so on down to 8, with the fraction cut:
  // 125000000 / 1024 = 122070.3 gives 122070. Decimations below 8 get no rate, although the
  // identification allows 1.
  const uint64_t aullRates[] = {122070, 244140, 488281, 976562, 1953125, 3906250, 7812500, 15625000};
  // Each bandwidth is 13/128 of its rate, cut to whole Hz: 15625000 * 13 / 128 = 1586914.06 gives
  // 1586914.
  const uint64_t aullBandwidths[] = {12397, 24795, 49591, 99182, 198364, 396728, 793457, 1586914};
  ASSERT_EQ(sDevice.iSampleRateCount, 8);
  ASSERT_EQ(sDevice.iFftRowCount, 8);
  for (int i = 0; i < 8; ++i)
  {
    const StructZynSampleRate &sRate = sDevice.aSampleRate[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(sRate.iFlags, 8);
    EXPECT_EQ(sRate.aullRateHz[0], 0u);
    EXPECT_EQ(sRate.aullRateHz[1], aullRates[i]);
    EXPECT_EQ(sRate.aullRateHz[3], aullRates[i]);
    EXPECT_EQ(sRate.ullBandwidthHz, aullBandwidths[i]);
    EXPECT_EQ(sRate.ucSampleBits, 16);
    const StructZynFftRow &sRow = sDevice.aFftRow[i];
    EXPECT_EQ(sRow.sFlags, 308); // 276 and 0x20: several sweep steps allowed
    EXPECT_EQ(sRow.usRetuneMs, 100);
    EXPECT_EQ(sRow.ucBlockMs, 100);
    // The FFT row keeps the fraction that the sample rate table cuts, so the expected value is
    // computed again as a float.
    const float fRate = 125000000.0f / float(1024 >> i);
    EXPECT_FLOAT_EQ(sRow.fSampleRateHz, fRate);
    // The bandwidth is taken off at both ends of the capture: 122070.3125 - 2 * 12397 = 97276.3125
    // Hz can be used.
    EXPECT_FLOAT_EQ(sRow.fMaxSpanHz, fRate - 2.0f * float(aullBandwidths[i]));
    // Below 6 MHz the columns start at rate/128, above at rate/256.
    const float fFirstDivisor = fRate < 6000000.0f ? 128.0f : 256.0f;
    EXPECT_FLOAT_EQ(sRow.afResolutionHz[0], fRate / fFirstDivisor);
    // Each column halves the one before, down to rate/4096: six columns from rate/128, five from
    // rate/256. The zero after the last one ends the row, so 7.8125 and 15.625 MHz have theirs one
    // place earlier.
    const int iColumns = fRate < 6000000.0f ? 6 : 5;
    EXPECT_FLOAT_EQ(sRow.afResolutionHz[iColumns - 1], fRate / 4096.0f);
    EXPECT_EQ(sRow.afResolutionHz[iColumns], 0.0f);
  }
  const StructZynFftRow &sFirst = sDevice.aFftRow[0];
  EXPECT_FLOAT_EQ(sFirst.fSampleRateHz, 122070.3125f);
  EXPECT_FLOAT_EQ(sFirst.fMaxSpanHz, 97276.3125f);
  const float afResolutions[] = {953.67f, 476.84f, 238.42f, 119.21f, 59.60f, 29.80f};
  for (int i = 0; i < 6; ++i)
    EXPECT_NEAR(sFirst.afResolutionHz[i], afResolutions[i], 0.01f);
}

TEST(SdrCapabilities, FirmwareTexts)
{
  struct
  {
    uint32_t uiFirmware;
    const char *pszText;
  } const aCases[] = {{0x01020000, "1.2"},     {0x01020300, "1.2.3"}, {0x01020304, "1.2.3.4"},
                      {0x01020004, "1.2.0.4"}, {0x00000000, "0.0"},   {0xFFFFFFFF, "255.255.255.255"},
                      {0x01070100, "1.7.1"}};
  for (const auto &sCase : aCases)
  {
    const StructSdrIdentity sId = Identity(SdrModel_R55x0_308, sCase.uiFirmware);
    StructZynSdrDevice sDevice = Allocated();
    ASSERT_TRUE(CSdrCapabilities::Raw_Update_Descriptor(&sId, false, sDevice));
    EXPECT_STREQ(sDevice.szVersion, sCase.pszText) << std::hex << sCase.uiFirmware;
  }
}

// Ranges and gains by model, HDR input and frequency shift.
TEST(SdrCapabilities, RangesAndGainsByModel)
{
  // A frequency shift brings the tuning step from 10 Hz down to 1. The HDR input doesn't gain from
  // it, so with both there are two ranges, flags 9 with step 1 and flags 5 with step 10; without a
  // shift one range serves both with flags 13, which is 9 | 5. Model 9 isn't known: it still gets
  // ranges and a general name, but no gains or attenuators.
  struct
  {
    int32_t iModel;
    bool bHdr, bShift;
    const char *pszAddress;
    int iRanges;
    int32_t iFlags0;
    uint64_t ullStep0;
    int iGains;
    int32_t iGainFlags0;
    int iAttenuators;
  } const aCases[] = {
      {SdrModel_R55x0_308, false, false, "R55x0-308: SN123", 1, 9, 10, 0, 0, 4},
      {SdrModel_R55x0_308, false, true, "R55x0-308: SN123", 1, 9, 1, 0, 0, 4},
      {SdrModel_R55x0_408, true, true, "R55x0-408: SN123", 2, 9, 1, 1, 13, 4},
      {SdrModel_R55x0_408, true, false, "R55x0-408: SN123", 1, 13, 10, 1, 13, 4},
      {SdrModel_R55x0_418, false, false, "R55x0-418: SN123", 1, 9, 10, 1, 21, 4},
      {SdrModel_R55x0_427, true, false, "R55x0-427: SN123", 1, 13, 10, 2, 21, 4},
      {9, true, false, "thinkRF: SN123", 1, 13, 10, 0, 0, 0},
  };
  for (const auto &sCase : aCases)
  {
    SCOPED_TRACE(testing::Message() << "model " << sCase.iModel << " hdr " << sCase.bHdr << " shift " << sCase.bShift);
    StructSdrIdentity sId = Identity(sCase.iModel);
    // Gain limits that differ are what tells the update of an HDR input.
    if (sCase.bHdr)
    {
      sId.iHdrGainMin = -10;
      sId.iHdrGainMax = 20;
    }
    // Shift limits around zero likewise announce the fine shift.
    if (sCase.bShift)
    {
      sId.llShiftMin = -62500000;
      sId.llShiftMax = 62500000;
    }
    StructZynSdrDevice sDevice = Allocated();
    ASSERT_TRUE(CSdrCapabilities::Raw_Update_Descriptor(&sId, false, sDevice));
    EXPECT_STREQ(sDevice.szAddress, sCase.pszAddress);
    ASSERT_EQ(sDevice.iRangeCount, sCase.iRanges);
    EXPECT_EQ(sDevice.aRange[0].iFlags, sCase.iFlags0);
    EXPECT_EQ(sDevice.aRange[0].ullStepHz, sCase.ullStep0);
    if (sCase.iRanges == 2)
    {
      EXPECT_EQ(sDevice.aRange[1].iFlags, 5);
      EXPECT_EQ(sDevice.aRange[1].ullStepHz, 10u);
      EXPECT_EQ(sDevice.aRange[1].ullMinHz, 9000u);
      EXPECT_EQ(sDevice.aRange[1].ullMaxHz, 8000000000u);
    }
    ASSERT_EQ(sDevice.iGainCount, sCase.iGains);
    if (sCase.iGains > 0)
    {
      EXPECT_EQ(sDevice.aGain[0].iFlags, sCase.iGainFlags0);
    }
    for (int i = 0; i < sDevice.iGainCount; ++i)
    {
      const StructZynGainRange &sGain = sDevice.aGain[i];
      ExpectNoCorrections(sGain);
      // Flags 21 mark the gain with the three settings 0 to 2, flags 13 the HDR gain, whose limits
      // come straight from the identification. On the 427 with an HDR input both are present, the
      // 21 first.
      if (sGain.iFlags == 21)
      {
        EXPECT_EQ(sGain.sMin, 0);
        EXPECT_EQ(sGain.sMax, 2);
        EXPECT_EQ(sGain.sStep, 0);
        EXPECT_EQ(sGain.aucParam[0], 70);
        EXPECT_EQ(sGain.aucParam[1], 3);
        EXPECT_EQ(sGain.aucParam[2], 70);
      }
      else
      {
        EXPECT_EQ(sGain.iFlags, 13);
        EXPECT_EQ(sGain.sMin, -10);
        EXPECT_EQ(sGain.sMax, 20);
        EXPECT_EQ(sGain.sStep, 1);
        EXPECT_EQ(sGain.aucParam[0], 100);
        EXPECT_EQ(sGain.aucParam[2], 100);
      }
    }
    EXPECT_EQ(sDevice.iAttenuatorCount, sCase.iAttenuators);
    // With an HDR input its rate comes first: 325 kHz, 24 bit, row flags 116.
    if (sCase.bHdr)
    {
      // The HDR entry moves the normal rates up by one, so row 1 has the flags that row 0 has
      // without it, and the count is 8 + 1 = 9.
      EXPECT_EQ(sDevice.aSampleRate[0].iFlags, 4);
      EXPECT_EQ(sDevice.aSampleRate[0].aullRateHz[1], 325000u);
      EXPECT_EQ(sDevice.aSampleRate[0].ullBandwidthHz, 112500u);
      EXPECT_EQ(sDevice.aSampleRate[0].ucSampleBits, 24);
      EXPECT_EQ(sDevice.aFftRow[0].sFlags, 116);
      EXPECT_EQ(sDevice.aFftRow[1].sFlags, 308);
      EXPECT_EQ(sDevice.iSampleRateCount, 9);
    }
  }
}

// Decimation limits decide the normal rates; the HDR row alone remains when
// the decimation cannot go below the highest normal rate.
TEST(SdrCapabilities, DecimationLimits)
{
  // Decimation 4 would mean 31.25 MHz, above the highest normal rate of 15.625 MHz, so only the
  // HDR entry is left.
  StructSdrIdentity sId = Identity(SdrModel_R55x0_427);
  sId.llDecimationMax = 4;
  sId.iHdrGainMin = 0;
  sId.iHdrGainMax = 30;
  StructZynSdrDevice sDevice = Allocated();
  ASSERT_TRUE(CSdrCapabilities::Raw_Update_Descriptor(&sId, false, sDevice));
  ASSERT_EQ(sDevice.iSampleRateCount, 1);
  ASSERT_EQ(sDevice.iFftRowCount, 1);
  EXPECT_FLOAT_EQ(sDevice.aFftRow[0].fSampleRateHz, 325000.0f);
  // 325000 - 2 * 112500 = 100000 Hz. At 325 kHz the row has six columns, from 325000 / 128 =
  // 2539.0625 Hz to the rate divided by 4096.
  EXPECT_FLOAT_EQ(sDevice.aFftRow[0].fMaxSpanHz, 100000.0f);
  EXPECT_FLOAT_EQ(sDevice.aFftRow[0].afResolutionHz[0], 2539.0625f);
  EXPECT_FLOAT_EQ(sDevice.aFftRow[0].afResolutionHz[5], 325000.0f / 4096.0f);

  // A huge decimation range: 32 rates at most, 16 rows at most.
  sId.llDecimationMax = int64_t(1) << 45;
  // Equal limits mean no HDR input, so the first entry is a normal rate again.
  sId.iHdrGainMin = sId.iHdrGainMax = 0;
  sDevice = Allocated();
  ASSERT_TRUE(CSdrCapabilities::Raw_Update_Descriptor(&sId, false, sDevice));
  // Halving 2^45 down to 8 would give 43 rates; the table ends at 32 and the FFT rows at 16. The
  // first rate is 0 Hz, because 125000000 is less than 2^45.
  EXPECT_EQ(sDevice.iSampleRateCount, 32);
  EXPECT_EQ(sDevice.iFftRowCount, 16);
  EXPECT_EQ(sDevice.aSampleRate[0].aullRateHz[1], 125000000ull >> 45);

  // A range that is not a power of two is halved as it is.
  sId.llDecimationMax = 1000;
  // Starts from a fresh descriptor so that the counts of the run before can't carry over.
  sDevice = Allocated();
  ASSERT_TRUE(CSdrCapabilities::Raw_Update_Descriptor(&sId, false, sDevice));
  ASSERT_EQ(sDevice.iSampleRateCount, 7); // 1000 .. 15; 7 and 3 are too fast
  // Whole-number halving runs 1000, 500, 250, 125, 62, 31, 15, so the last rate is 125000000 / 15
  // = 8333333 Hz and not the 8 MHz that 15.625 would give.
  EXPECT_EQ(sDevice.aSampleRate[6].aullRateHz[1], 125000000u / 15);
}

TEST(SdrCapabilities, FailedIdentification)
{
  const StructSdrIdentity sGood = Identity(SdrModel_R55x0_418);
  StructZynSdrDevice sDevice = Allocated();
  // This filled descriptor is the starting point of each loss below.
  ASSERT_TRUE(CSdrCapabilities::Raw_Update_Descriptor(&sGood, false, sDevice));

  // Not identified before: the allocation-time fields stay as they are.
  StructZynSdrDevice sFresh = Allocated();
  EXPECT_FALSE(CSdrCapabilities::Raw_Update_Descriptor(nullptr, false, sFresh));
  EXPECT_STREQ(sFresh.szAddress, "TCP:10.0.0.5:37001");

  // Identified before, now failing (no identity, no time, model 0): every
  // capability goes; kind and number stay so that jobs find the receiver
  // again after the next identification.
  StructSdrIdentity sNoTime = sGood;
  // A time of 0 counts as not identified, even with a valid model and serial number.
  sNoTime.tIdentified = 0;
  StructSdrIdentity sNoModel = sGood;
  sNoModel.iModel = 0;
  const StructSdrIdentity *const apIds[] = {nullptr, &sNoTime, &sNoModel};
  for (const StructSdrIdentity *pId : apIds)
  {
    // Works on a copy, so that each of the three failures meets a fully filled descriptor.
    StructZynSdrDevice sLost = sDevice;
    EXPECT_FALSE(CSdrCapabilities::Raw_Update_Descriptor(pId, true, sLost));
    StructZynSdrDevice sExpected;
    // memcmp also compares padding bytes, so the expected descriptor has to be zeroed as a whole
    // before kind and number are set.
    std::memset(&sExpected, 0, sizeof(sExpected));
    sExpected.iDeviceKind = 7;
    sExpected.iDeviceId = 4242;
    EXPECT_EQ(std::memcmp(&sLost, &sExpected, sizeof(sLost)), 0);
    // The wiped descriptor counts as not identified before, hence false; the number that was kept
    // must come through this update too.
    EXPECT_TRUE(CSdrCapabilities::Raw_Update_Descriptor(&sGood, false, sLost));
    EXPECT_EQ(sLost.iDeviceId, 4242);
    EXPECT_EQ(sLost.ucValid, 1);
  }
}

TEST(SdrCapabilities, LongSerialIsCut)
{
  StructSdrIdentity sId = Identity(SdrModel_R55x0_308);
  // 300 characters are more than either text field takes; both end after 127 characters and a
  // terminator. In the address the prefix "R55x0-308: " uses 11 of them, which leaves 116 for the
  // serial number.
  sId.clstrSerial = QString(300, QLatin1Char('x'));
  StructZynSdrDevice sDevice = Allocated();
  ASSERT_TRUE(CSdrCapabilities::Raw_Update_Descriptor(&sId, false, sDevice));
  EXPECT_EQ(std::strlen(sDevice.szSerial), 127u);
  EXPECT_EQ(std::strlen(sDevice.szAddress), 127u);
  EXPECT_EQ(std::strncmp(sDevice.szAddress, "R55x0-308: xxx", 14), 0);
}

// Every row lets a band wider than one capture be swept in several steps: a
// job three captures wide passes the check and plans into more than one step
// on the descriptor as a receiver reports it (HDR row included).
TEST(SdrCapabilities, EveryRowPlansASweepOfSeveralSteps)
{
  StructSdrIdentity sId = Identity(SdrModel_R55x0_427, 0x01070100);
  sId.llDecimationMin = 4;
  sId.iHdrGainMin = -10;
  sId.iHdrGainMax = 20;
  StructZynSdrDevice sDevice = Allocated();
  ASSERT_TRUE(CSdrCapabilities::Raw_Update_Descriptor(&sId, false, sDevice));
  // Eight normal rates from decimation 1024 to 8, and the HDR row in front of them.
  ASSERT_EQ(sDevice.iFftRowCount, 9);
  // Lambdas without captures convert to the plain function pointers of the configuration. Nothing
  // is measured here, so they can be empty.
  auto fnResult = [](void *, uint64_t, const StructZynRecordResult *) {};
  auto fnEvent = [](void *, uint64_t, const StructZynRecordEvent *) {};
  for (int iRow = 0; iRow < sDevice.iFftRowCount; ++iRow)
  {
    SCOPED_TRACE(iRow);
    const StructZynFftRow &sRow = sDevice.aFftRow[iRow];
    EXPECT_TRUE(sRow.sFlags & 0x20);
    StructZynRecordCfg sCfg;
    std::memset(&sCfg, 0, sizeof(sCfg));
    sCfg.iVersion = ZYN_RECORD_CFG_VERSION;
    sCfg.iRecordType = 2;
    // The row sits above the low four bits and the column in them, so row 8 with column 0 is 0x80.
    sCfg.usResolution = uint16_t(iRow << 4); // the coarsest column: few points
    // Only the HDR row carries 0x40: its flags 116 are 0x74, those of the normal rows 308 or
    // 0x134. It is given detector 4, the others 2.
    sCfg.iDetector = (sRow.sFlags & 0x40) ? 4 : 2;
    sCfg.llCentreHz = 2400000000;
    // The cast cuts the fraction, so the span may fall just short of three widths: 3 * 97276.3125
    // gives 291828. Two steps would cover only 194552 Hz, so three are still needed.
    sCfg.ullSpanHz = uint64_t(3.0f * sRow.fMaxSpanHz);
    sCfg.sGain = sCfg.sAttenuator = ZYN_VALUE_NONE;
    sCfg.uiMeasureTimeMs = 100;
    sCfg.pfnResult = fnResult;
    sCfg.pfnEvent = fnEvent;
    const char *pszMessage = nullptr;
    EXPECT_TRUE(CSdrPlanning::Check_RecordCfg(&sCfg, &sDevice, &pszMessage)) << pszMessage;
    StructSdrPlan sPlan;
    // Plan_Measurement returns null on success; EXPECT_STREQ with nullptr accepts nothing else and
    // prints the text otherwise.
    EXPECT_STREQ(CSdrPlanning::Plan_Measurement(sCfg, sDevice, sId, sPlan), nullptr);
    EXPECT_GE(sPlan.ullSteps, 3u);
  }
}
} // namespace test_sdr_capabilities_cpp
