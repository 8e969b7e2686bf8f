// The settings file and the device description: scan options, user rows,
// ranges by tuner and the gain entry from the alignment table.
#include "RtlSdrAlignmentTable.h"
#include "RtlSdrDescription.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

// This file's own names: test programs compile several test files as one unit.
namespace test_rtlsdr_description_cpp
{

namespace
{
// Turns settings texts into device descriptions and checks the result field by field. A test
// writes an ini text into a temporary folder, reads it with RtlSdr_ReadSettings and passes the
// settings, with a fixed receiver identity, to RtlSdr_Describe; tests of the built-in values start
// from default settings instead. The scan times and user rows come from the settings, the tuning
// range from the identity, and the gain limits from the gain count and an optional alignment
// table.
QString WriteIni(const QTemporaryDir &clDir, const char *pszText)
{
  const QString clstrPath = clDir.filePath(QStringLiteral("CardevoDriver_RtlSdr.ini"));
  QFile clFile(clstrPath);
  if (clFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
    clFile.write(pszText);
  return clstrPath;
}

// The defaults describe a receiver with the normal range and 29 gains, without an alignment table.
// The serial is fixed at 00000001, which is what decides whether a table entry applies to it.
StructZynSdrDevice Describe(const StructRtlSdrSettings &stSettings, bool bExtended = false, uint8_t ucGains = 29,
                            CAlignmentFile *pclTable = nullptr)
{
  StructRtlSdrIdentity stIdentity;
  stIdentity.ulId = 7;
  stIdentity.pszProduct = bExtended ? "RTL2838UHIDIR" : "RTL2832U";
  stIdentity.pszSerial = "00000001";
  stIdentity.bExtendedRange = bExtended;
  stIdentity.ucGainCount = ucGains;
  StructZynSdrDevice stDevice;
  RtlSdr_Describe(stDevice, stIdentity, stSettings, pclTable);
  return stDevice;
}

// Each case gives the ini text and the scan values it must lead to. Outside SLOW, the switch time
// is cut to whole iterations and the settle count is their number: 130 ms at 40 ms gives 3 and 120
// ms. With SLOW, in any letter case, the switch time is 200 ms, the settle count 0, and the row
// flags gain 0x0080.
TEST(RtlSdrDescription, SettingsFileTable)
{
  // A marker recognised by its address, not its text, so it cannot be mistaken for the content of
  // an ini file.
  static const char Fifo[] = "<fifo>";
  struct
  {
    const char *pszName;
    const char *pszIni; // null: no file; Fifo: a FIFO in its place
    uint16_t usFlags;
    uint8_t ucIteration;
    uint16_t usSwitch;
    uint32_t ulSettle;
    // Five built-in rows plus the accepted user rows. User groups are taken in order and end at
    // the first bad one: a bandwidth of 2,000,000 above a rate of 1,000,000 rejects User_0, and
    // the valid User_1 is dropped with it.
    int lRows;
  } const astCases[] = {
      {"no file", nullptr, 0x0130, 100, 100, 1, 5},
      {"a FIFO, not waited on", Fifo, 0x0130, 100, 100, 1, 5},
      {"SLOW, bad switch time", "[FFT]\nScanType=SLOW\nSwitchTime=abc\n", 0x01B0, 100, 200, 0, 5},
      {"slow with a short iteration", "[FFT]\nScanType=sLoW\nIterationTime=50\n", 0x01B0, 50, 200, 0, 5},
      {"40 and 130", "[FFT]\nIterationTime=40\nSwitchTime=130\n", 0x0130, 40, 120, 3, 5},
      {"iteration below 10", "[FFT]\nIterationTime=5\nSwitchTime=5\n", 0x0130, 100, 100, 1, 5},
      {"values beyond the fields clamp", "[FFT]\nIterationTime=300\nSwitchTime=70000\n", 0x0130, 255, 65535, 257, 5},
      {"bad first user group drops the second",
       "[FFT]\nUser_0\\Option=0\nUser_0\\Bandwidth=2000000\nUser_0\\SampleRate=1000000\nUser_0\\Resolution_0=1000\n"
       "User_1\\Option=0\nUser_1\\Bandwidth=800000\nUser_1\\SampleRate=1000000\nUser_1\\Resolution_0=1000\n"
       "User_1\\Resolution_1=0\n",
       0x0130, 100, 100, 1, 5},
      {"two user groups",
       "[FFT]\nUser_0\\Option=2\nUser_0\\Bandwidth=800000\nUser_0\\SampleRate=1000000\nUser_0\\Resolution_0=1000\n"
       "User_0\\Resolution_1=500\nUser_0\\Resolution_2=0\nUser_0\\Resolution_3=250\n"
       "User_1\\Option=0\nUser_1\\Bandwidth=2400000\nUser_1\\SampleRate=3200000\nUser_1\\Resolution_0=3125\n"
       "User_1\\Resolution_1=0\n",
       0x0130, 100, 100, 1, 7},
      {"option 65535 is invalid",
       "[FFT]\nUser_0\\Option=65535\nUser_0\\Bandwidth=800000\nUser_0\\SampleRate=1000000\nUser_0\\Resolution_0=0\n",
       0x0130, 100, 100, 1, 5},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    QTemporaryDir clDir;
    // Nothing creates this file in the case without an ini text, so the reader meets a path that
    // does not exist and must return the defaults.
    QString clstrPath = clDir.filePath(QStringLiteral("missing.ini"));
    // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here.
    // A reader that waited would hang the test instead of returning the defaults.
    if (stCase.pszIni == Fifo)
      EXPECT_EQ(::mkfifo(QFile::encodeName(clstrPath).constData(), 0600), 0);
    else if (stCase.pszIni)
      clstrPath = WriteIni(clDir, stCase.pszIni);
    const StructRtlSdrSettings stSettings = RtlSdr_ReadSettings(clstrPath);
    EXPECT_EQ(stSettings.ucIterationMs, stCase.ucIteration);
    EXPECT_EQ(stSettings.usSwitchMs, stCase.usSwitch);
    EXPECT_EQ(stSettings.ulSettleCount, stCase.ulSettle);
    const StructZynSdrDevice stDevice = Describe(stSettings);
    // Fatal, because the loop below indexes the rows by this count.
    ASSERT_EQ(stDevice.iFftRowCount, stCase.lRows);
    for (int i = 0; i < stDevice.iFftRowCount; ++i)
    {
      // Bit 0x0002 is masked out because a user row may add it through Option=2, while the
      // remaining flags must be equal in built-in and user rows.
      EXPECT_EQ(uint16_t(stDevice.aFftRow[i].sFlags) & ~0x0002u, stCase.usFlags) << "row " << i;
      EXPECT_EQ(stDevice.aFftRow[i].ucBlockMs, stCase.ucIteration);
      EXPECT_EQ(stDevice.aFftRow[i].usRetuneMs, stCase.usSwitch);
    }
  }
}

TEST(RtlSdrDescription, UserRowsCarryTheirOptionAndResolutionsUpToTheFirstZero)
{
  QTemporaryDir clDir;
  const StructRtlSdrSettings stSettings = RtlSdr_ReadSettings(
      WriteIni(clDir, "[FFT]\nUser_0\\Option=2\nUser_0\\Bandwidth=800000\nUser_0\\SampleRate=1000000\n"
                      "User_0\\Resolution_0=1000\nUser_0\\Resolution_1=500\nUser_0\\Resolution_2=0\n"
                      "User_0\\Resolution_3=250\n"));
  const StructZynSdrDevice stDevice = Describe(stSettings);
  ASSERT_EQ(stDevice.iFftRowCount, 6);
  // User rows follow the five built-in ones, so the first has index 5.
  const StructZynFftRow &stRow = stDevice.aFftRow[5];
  // The common flags 0x0130 joined with the option value 2.
  EXPECT_EQ(uint16_t(stRow.sFlags), 0x0132);
  EXPECT_FLOAT_EQ(stRow.fMaxSpanHz, 800000.0f);
  EXPECT_FLOAT_EQ(stRow.fSampleRateHz, 1000000.0f);
  EXPECT_FLOAT_EQ(stRow.afResolutionHz[0], 1000.0f);
  EXPECT_FLOAT_EQ(stRow.afResolutionHz[1], 500.0f);
  // Resolution_2=0 ends the list, so the 250 given after it must not appear; the remaining entries
  // stay 0.
  for (int i = 2; i < 16; ++i)
    EXPECT_EQ(stRow.afResolutionHz[i], 0.0f) << i;
}

TEST(RtlSdrDescription, BuiltInRowsRatesAndRangesByTuner)
{
  const StructZynSdrDevice stNormal = Describe(StructRtlSdrSettings());
  EXPECT_EQ(stNormal.iDeviceKind, 6);
  EXPECT_EQ(stNormal.iDeviceId, 7);
  EXPECT_STREQ(stNormal.szAddress, "RTL2832U");
  EXPECT_STREQ(stNormal.szSerial, "00000001");
  EXPECT_STREQ(stNormal.szManufacturer, "RtlSdr");
  EXPECT_EQ(stNormal.ucValid, 1);
  // The usable span is a fixed part of the sample rate: 204,000 / 256,000 = 0.796875 in the first
  // four rows and 1,250,000 / 1,600,000 = 0.78125 in the fifth.
  const float afBandwidth[5] = {204000, 816000, 1632000, 1909440, 1250000};
  const float afRate[5] = {256000, 1024000, 2048000, 2396160, 1600000};
  for (int i = 0; i < 5; ++i)
  {
    EXPECT_FLOAT_EQ(stNormal.aFftRow[i].fMaxSpanHz, afBandwidth[i]);
    EXPECT_FLOAT_EQ(stNormal.aFftRow[i].fSampleRateHz, afRate[i]);
  }
  // The finest resolution of the first row is 256,000 / 4096 = 62.5 Hz.
  EXPECT_FLOAT_EQ(stNormal.aFftRow[0].afResolutionHz[5], 62.5f);
  // The fifth row has fewer resolutions than the first; a 0 marks the end of its list.
  EXPECT_EQ(stNormal.aFftRow[4].afResolutionHz[4], 0.0f);
  ASSERT_EQ(stNormal.iSampleRateCount, 2);
  EXPECT_EQ(stNormal.aSampleRate[1].aullRateHz[2], 2400000u);
  ASSERT_EQ(stNormal.iRangeCount, 1);
  EXPECT_EQ(stNormal.aRange[0].iFlags, 9);
  EXPECT_EQ(stNormal.aRange[0].ullMinHz, 24000000u);
  EXPECT_EQ(stNormal.aRange[0].ullMaxHz, 1766000000u);

  // The extended range replaces the normal limits and brings an excluded band from 1,085 to 1,300
  // MHz inside them. The range flags change with it from 9 to 11, which adds the bit of value 2.
  const StructZynSdrDevice stE4000 = Describe(StructRtlSdrSettings(), true, 14);
  EXPECT_EQ(stE4000.aRange[0].iFlags, 11);
  EXPECT_EQ(stE4000.aRange[0].ullMinHz, 65000000u);
  EXPECT_EQ(stE4000.aRange[0].ullMaxHz, 2300000000u);
  EXPECT_EQ(stE4000.aRange[0].ullExcludedLowHz, 1085000000u);
  EXPECT_EQ(stE4000.aRange[0].ullExcludedHighHz, 1300000000u);
}

// The gain limits are the overlap of the dataset's range with the receiver's own indexes, 0 to 28
// for 29 gains. A dataset of 2 to 40 therefore gives 2 to 28, and one of -3 to 10 gives 0 to 10.
// An entry for another serial must act as if there were no table.
TEST(RtlSdrDescription, GainEntryFromTheAlignmentTable)
{
  struct
  {
    const char *pszName;
    const char *pszTableSerial; // null: no table entry
    qint16 sMin, sMax;
    int16_t sExpectMin, sExpectMax;
    bool bAligned;
  } const astCases[] = {
      {"no table", nullptr, 0, 0, 0, 28, false},
      {"dataset 2 to 40", "00000001", 2, 40, 2, 28, true},
      {"dataset below 0", "00000001", -3, 10, 0, 10, true},
      {"another receiver's entry", "00000002", 2, 40, 0, 28, false},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    CAlignmentFile clTable(SdrType_RtlSdr);
    if (stCase.pszTableSerial)
    {
      ASSERT_NE(RtlSdr_AddAlignedReceiver(clTable, stCase.pszTableSerial, stCase.sMin, stCase.sMax), nullptr);
    }
    const StructZynSdrDevice stDevice = Describe(StructRtlSdrSettings(), false, 29, &clTable);
    ASSERT_EQ(stDevice.iGainCount, 1);
    EXPECT_EQ(stDevice.aGain[0].iFlags, 21);
    EXPECT_EQ(stDevice.aGain[0].sMin, stCase.sExpectMin);
    EXPECT_EQ(stDevice.aGain[0].sMax, stCase.sExpectMax);
    EXPECT_EQ(stDevice.aGain[0].sStep, 1);
    // Index 31 lies beyond the 29 gains and must hold the marker for no value, not 0, which would
    // read as a correction.
    EXPECT_EQ(stDevice.aGain[0].asCorrection[31], ZYN_VALUE_NONE);
    EXPECT_EQ(stDevice.ullFlags & 1, stCase.bAligned ? 1u : 0u);
    // A matching dataset shows in two places: bit 0 of the device flags and bit 0x0004 of the row
    // flags.
    EXPECT_EQ(uint16_t(stDevice.aFftRow[0].sFlags), stCase.bAligned ? 0x0134 : 0x0130);
    // The value is stored in two bytes, low byte first: 0x1E and 0x0F give 0x0F1E = 3870.
    EXPECT_EQ(stDevice.aGain[0].aucParam[0] | (stDevice.aGain[0].aucParam[1] << 8), 3870);
    EXPECT_EQ(stDevice.aGain[0].aucParam[2], 57);
    // The entries added to the table are released before the next case builds its own.
    CAlignmentFile::ClearList(clTable.Primary());
  }
}
} // namespace
} // namespace test_rtlsdr_description_cpp
