// The viewer settings record: its defaults, what a load and a save of every
// group keep, and which fields are never stored.
#include "DocTestSupport.h"
#include "QDialog/DlgSettings.h"

#include <cstring>

// This file's own names: test programs compile several test files as one unit.
namespace test_settings_record_cpp
{

namespace
{
// Checks which parts of a document's settings record survive a trip through an ini file. Each test
// gets a new document and a temporary directory from the fixture. A test either prepares an ini
// file and loads it, or changes the record in place through Settings(), saves it and loads it
// again. The fill helpers split the record into fields a save writes and fields it leaves out.
// ExpectDefaultUnstored only proves something after FillUnstoredFields has moved the second kind
// off their defaults and a load has followed.
class SettingsRecordTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // A fatal failure here makes googletest skip the test body, so no test runs on a null m_pDoc.
    ASSERT_TRUE(m_clDir.isValid());
    m_pDoc = DocTest::NewDoc();
  }
  // Only builds a path and creates nothing, so a name that was never written stands for an empty
  // store.
  QString Ini(const char *pszName) const { return m_clDir.filePath(QLatin1String(pszName)); }

  // Declared before the document so that it is destroyed after it: the directory is removed only
  // once the document is gone.
  QTemporaryDir m_clDir;
  std::unique_ptr<COndavisDoc> m_pDoc;
};

// Every stored field to a value no default has, different per slot.
void FillStoredFields(StructSettingsData &st)
{
  // Values derive from the slot index, so entries swapped or shifted between slots show up. Slot
  // 2, for example, gets power job 1002 with levels -138 and -22, and waterfall job 2002 with
  // contrast -108 and dynamic 22.
  for (int i = 0; i < SETTINGS_JOB_SLOTS; ++i)
  {
    st.stPowerJob[i] = {quint32(1000 + i), -140 + i, -20 - i};
    StructWaterFallJobCfg &stEntry = st.stWaterFallJob[i];
    stEntry.ulJob = quint32(2000 + i);
    // View runs 0, 1, 2, 0 and follow 0, 1, 0 over the slots, so these two repeat; the job number,
    // contrast and dynamic tell the slots apart.
    stEntry.lView = i % 3;
    stEntry.bFollow = quint8(i % 2);
    stEntry.lContrast = -110 + i;
    stEntry.lDynamic = 20 + i;
  }
  // The fractions used in this function, such as 9.5, 125.125 and 976.5625, are exact in binary,
  // which lets the reload test compare floats with EXPECT_EQ.
  st.fFontSize = 9.5f;
  st.ucShowSdrArea = 3;
  // The default is 1, so 0 is the value that shows a real store and load.
  st.ucShowNoiseLevel = 0;
  st.lSpectrumStyle = 1;
  st.lActiveTool = 2;
  st.bAvgMinMax = 1;
  st.lAvgTime = 42;
  st.bMinMaxHold = 1;
  st.lMinMaxHoldTime = 65;
  st.lPeakFinder = 4;
  st.lPeakMinSnr = 17;
  st.lPeakMinBw = 25000;
  StructSearchSettingsData &stSearch = st.stSearch.stSettings;
  // Both active flags are the reverse of their defaults, which are 1 for the upper line and 0 for
  // the lower.
  stSearch.UpperLine_Active = 0;
  stSearch.UpperLine_ToleranceY = 4.5f;
  stSearch.UpperLine_ToleranceX = 7500.25f;
  stSearch.UpperLine_Misalign = 1250.5f;
  stSearch.LowerLine_Active = 1;
  stSearch.LowerLine_ToleranceY = 2.75f;
  stSearch.LowerLine_ToleranceX = 3000.0f;
  stSearch.LowerLine_Misalign = 125.125f;
  stSearch.FftResolution = 976.5625f;
  st.lListSelectFromResultTool = 2;
  st.bExtendedKeyUpDown = 0;
}

// The fields a save never writes, changed in memory.
void FillUnstoredFields(StructSettingsData &st)
{
  st.lCarrierMinSnr = 60;
  st.lCarrierMinBandwidth = -1;
  st.stDensity = {12, 0, 9, -100, -20};
  for (quint32 &ulColour : st.aulDensityColor)
    ulColour = 0x123456;
  for (quint32 &ulColour : st.aulXyColor)
    ulColour = 0xABCDEF;
  // Overwrites just the colour array of each entry; the other members of the entry are stored
  // fields and keep their values.
  for (StructWaterFallJobCfg &stEntry : st.stWaterFallJob)
    std::memset(stEntry.aulColor, 0x11, sizeof(stEntry.aulColor));
}

// Compares against a freshly reset record where the values are tables, and against literals for
// the two carrier limits, so a changed default of those two fails here as well.
void ExpectDefaultUnstored(const StructSettingsData &st)
{
  StructSettingsData stDefault;
  QDlgSettings::Raw_InitSettingsData(&stDefault);
  EXPECT_EQ(st.lCarrierMinSnr, 3);
  EXPECT_EQ(st.lCarrierMinBandwidth, 1);
  // memcmp also compares padding bytes. A new member that leaves a gap in the structure could make
  // records with equal fields differ.
  EXPECT_EQ(std::memcmp(&st.stDensity, &stDefault.stDensity, sizeof(st.stDensity)), 0);
  EXPECT_EQ(std::memcmp(st.aulDensityColor, stDefault.aulDensityColor, sizeof(st.aulDensityColor)), 0);
  EXPECT_EQ(std::memcmp(st.aulXyColor, stDefault.aulXyColor, sizeof(st.aulXyColor)), 0);
  // Compared with the constant table and not with stDefault, whose entries after the first do not
  // hold these colours.
  for (const StructWaterFallJobCfg &stEntry : st.stWaterFallJob)
    EXPECT_EQ(std::memcmp(stEntry.aulColor, WaterFallJobColours, sizeof(stEntry.aulColor)), 0);
}
} // namespace

TEST_F(SettingsRecordTest, EmptyStoreGivesTheDefaults)
{
  // Nothing has written this file, so every key is missing and each value has to come from the
  // load's defaults.
  QSettings clEmpty(Ini("empty.ini"), QSettings::IniFormat);
  m_pDoc->Raw_Load_Settings(&clEmpty);
  const StructSettingsData &st = m_pDoc->Settings();

  EXPECT_EQ(st.stPowerJob[0].ulJob, 0xFFFFFFFFu);
  EXPECT_EQ(st.stPowerJob[0].lLevelMin, -130);
  EXPECT_EQ(st.stPowerJob[0].lLevelMax, -50);
  const StructWaterFallJobCfg &stFirst = st.stWaterFallJob[0];
  EXPECT_EQ(stFirst.ulJob, 0xFFFFFFFFu);
  EXPECT_EQ(stFirst.lView, 0);
  EXPECT_EQ(stFirst.bFollow, 1);
  EXPECT_EQ(stFirst.lContrast, -120);
  EXPECT_EQ(stFirst.lDynamic, 50);
  // Starts at 1 because slot 0 alone has defaults other than zero for its job number, levels,
  // contrast, dynamic and follow flag.
  for (int i = 1; i < SETTINGS_JOB_SLOTS; ++i)
  {
    SCOPED_TRACE(i);
    EXPECT_EQ(st.stPowerJob[i].ulJob, 0u);
    EXPECT_EQ(st.stPowerJob[i].lLevelMin, 0);
    EXPECT_EQ(st.stPowerJob[i].lLevelMax, 0);
    EXPECT_EQ(st.stWaterFallJob[i].ulJob, 0u);
    EXPECT_EQ(st.stWaterFallJob[i].lContrast, 0);
    EXPECT_EQ(st.stWaterFallJob[i].lDynamic, 0);
    EXPECT_EQ(st.stWaterFallJob[i].bFollow, 0);
  }
  // Loaded entries all carry the constant colours; the reset alone gives
  // them to entry 0 only.
  for (const StructWaterFallJobCfg &stEntry : st.stWaterFallJob)
    EXPECT_EQ(std::memcmp(stEntry.aulColor, WaterFallJobColours, sizeof(stEntry.aulColor)), 0);
  // A record that is reset but never loaded, to show the difference between the two paths.
  StructSettingsData stReset;
  QDlgSettings::Raw_InitSettingsData(&stReset);
  EXPECT_EQ(stReset.stWaterFallJob[1].aulColor[0], 0u);

  EXPECT_FLOAT_EQ(st.fFontSize, 7.0f);
  EXPECT_EQ(st.ucShowSdrArea, 1);
  EXPECT_EQ(st.ucShowNoiseLevel, 1);
  const quint32 aulXy[SETTINGS_XY_COLOURS] = {0x000000, 0x000000, 0x000000, 0xA0A0A0, 0x000000, 0xFFFFFF,
                                              0xA71313, 0xD1F3A1, 0xC98E39, 0x0000C9, 0x202020, 0x000000};
  EXPECT_EQ(std::memcmp(st.aulXyColor, aulXy, sizeof(aulXy)), 0);
  EXPECT_EQ(st.stDensity.iTimeRange, 0);
  EXPECT_EQ(st.stDensity.bFollow, 1);
  EXPECT_EQ(st.stDensity.ucPenSize, 1);
  EXPECT_EQ(st.stDensity.cLevelFrom, -128);
  EXPECT_EQ(st.stDensity.cLevelTo, -50);
  for (quint32 ulColour : st.aulDensityColor)
    EXPECT_EQ(ulColour, 0u);
  EXPECT_EQ(st.lSpectrumStyle, 0);
  EXPECT_EQ(st.lActiveTool, 1);
  EXPECT_EQ(st.bAvgMinMax, 0);
  EXPECT_EQ(st.lAvgTime, 0);
  EXPECT_EQ(st.bMinMaxHold, 0);
  EXPECT_EQ(st.lMinMaxHoldTime, 0);
  EXPECT_EQ(st.lPeakFinder, 0);
  EXPECT_EQ(st.lPeakMinSnr, 10);
  EXPECT_EQ(st.lPeakMinBw, 10000);
  EXPECT_EQ(st.lCarrierMinSnr, 3);
  EXPECT_EQ(st.lCarrierMinBandwidth, 1);
  EXPECT_EQ(st.lListSelectFromResultTool, 0);
  EXPECT_EQ(st.bExtendedKeyUpDown, 1);

  const StructSearchSettingsData &stSearch = st.stSearch.stSettings;
  EXPECT_EQ(stSearch.UpperLine_Active, 1);
  EXPECT_FLOAT_EQ(stSearch.UpperLine_ToleranceY, 3.0f);
  EXPECT_FLOAT_EQ(stSearch.UpperLine_ToleranceX, 5000.0f);
  EXPECT_FLOAT_EQ(stSearch.UpperLine_Misalign, 2500.0f);
  EXPECT_EQ(stSearch.LowerLine_Active, 0);
  EXPECT_FLOAT_EQ(stSearch.LowerLine_ToleranceY, 0.0f);
  EXPECT_FLOAT_EQ(stSearch.LowerLine_ToleranceX, 2500.0f);
  EXPECT_FLOAT_EQ(stSearch.LowerLine_Misalign, 0.0f);
  EXPECT_FLOAT_EQ(stSearch.FftResolution, 500.0f);
  EXPECT_EQ(stSearch.usUpperCount, 0);
  EXPECT_EQ(stSearch.usLowerCount, 0);

  // The line set is usable: visible colours, width 1, full opacity.
  EXPECT_EQ(st.stLineSet.astColor[0].clColor, QColor(Qt::lightGray));
  EXPECT_EQ(st.stLineSet.astColor[1].clColor, QColor(Qt::blue));
  EXPECT_EQ(st.stLineSet.astColor[7].clColor, QColor(Qt::yellow));
  EXPECT_EQ(st.stLineSet.astColor[0].lWidth, 1);
  EXPECT_EQ(st.stLineSet.astColor[0].ucPercent, 100);
  EXPECT_EQ(st.stLineSet.ucLineCount, 0);
}

// No load happens in this test, so the table must already be filled in a new document. The rows
// are a selection by index, not the whole table.
TEST_F(SettingsRecordTest, SpectrumColourTableDefaults)
{
  const StructSettingsData &st = m_pDoc->Settings();
  const struct
  {
    int iIndex;
    quint32 ulColour;
  } astRows[] = {
      {0, 0x000000},
      {5, 0xA0A0A0},
      {8, 0xC9C9C9},
      {9, 0x9F9F9F},
      {10, 0xD1F3A1},
      {22, 0x50B4DE},
      {25, 0xFF7755},
      {38, 0x8B0000},
      {39, 0x0000C9},
      {40, 0xBBDDFF},
      {42, 0x3AC2E9},
      {47, 0x202020},
      {48, 0x00FF00},
      {49, 0xFF0000},
      {50, 0xFFFF00},
      {54, 0x2F0404},
      {55, 0x83BC31},
      {56, 0xFF6363},
      // Shades: Qt green darker(120) keeps hue and saturation, value 255 / 1.2.
      {44, 0x00D400},
      {32, 0x00D400},
  };
  for (const auto &stRow : astRows)
  {
    SCOPED_TRACE(stRow.iIndex);
    // For the two shade rows, 255 / 1.2 is 212.5, held as 212 or 0xD4, which gives 0x00D400.
    EXPECT_EQ(st.aulSpectrumColor[stRow.iIndex], stRow.ulColour);
  }
  // Runs over the whole table, including entries without a row above. Colours are plain 0xRRGGBB:
  // one stored with an opaque alpha, such as 0xFF00D400, would fail.
  for (quint32 ulColour : st.aulSpectrumColor)
    EXPECT_EQ(ulColour & 0xFF000000u, 0u);
}

// The stored number is cut to eight bits, neither clamped nor turned into a bool: 258 is 0x102 and
// loads as 2, 256 loads as 0, and 3 stays 3. A stored 0 must also win over the default of 1.
TEST_F(SettingsRecordTest, ShowFlagsKeepTheLowByte)
{
  const struct
  {
    uint ulStored;
    quint8 ucLoaded;
  } astRows[] = {{258, 2}, {1, 1}, {3, 3}, {256, 0}, {0, 0}};
  for (const auto &stRow : astRows)
  {
    SCOPED_TRACE(stRow.ulStored);
    DocTest::WriteIni(Ini("show.ini"), {{QStringLiteral("Spectrum/ShowSdrArea"), stRow.ulStored},
                                        {QStringLiteral("Spectrum/ShowNoiseLevel"), stRow.ulStored}});
    // Created after the file is written, within the loop, so that each row is read from its own
    // contents.
    QSettings clIni(Ini("show.ini"), QSettings::IniFormat);
    m_pDoc->Raw_Load_Settings(&clIni);
    EXPECT_EQ(m_pDoc->Settings().ucShowSdrArea, stRow.ucLoaded);
    EXPECT_EQ(m_pDoc->Settings().ucShowNoiseLevel, stRow.ucLoaded);
  }
}

TEST_F(SettingsRecordTest, SaveAllAndReloadKeepsStoredFieldsOnly)
{
  // A reference to the document's live record, so the fill helpers change what the save will
  // write.
  StructSettingsData &st = m_pDoc->Settings();
  FillStoredFields(st);
  // The copy must be taken before the load, which overwrites the record st refers to.
  StructSettingsData stExpected = st;
  {
    // The inner scope ends the QSettings object, whose destructor writes pending changes to disk
    // before the file is opened again below.
    QSettings clIni(Ini("all.ini"), QSettings::IniFormat);
    EXPECT_EQ(m_pDoc->Raw_Save_Settings(&clIni, SettingsGroup_All, SettingsSave_Direct), QString());
  }
  // Comes after the copy and the save. Without it these fields would still hold their defaults,
  // and a load that never touched them would pass.
  FillUnstoredFields(st);

  QSettings clIni(Ini("all.ini"), QSettings::IniFormat);
  m_pDoc->Raw_Load_Settings(&clIni);
  const StructSettingsData &stLoaded = m_pDoc->Settings();

  for (int i = 0; i < SETTINGS_JOB_SLOTS; ++i)
  {
    SCOPED_TRACE(i);
    EXPECT_EQ(std::memcmp(&stLoaded.stPowerJob[i], &stExpected.stPowerJob[i], sizeof(StructPowerJobCfg)), 0);
    // Waterfall entries are compared by field because their colours are not stored;
    // ExpectDefaultUnstored checks those.
    EXPECT_EQ(stLoaded.stWaterFallJob[i].ulJob, stExpected.stWaterFallJob[i].ulJob);
    EXPECT_EQ(stLoaded.stWaterFallJob[i].lView, stExpected.stWaterFallJob[i].lView);
    EXPECT_EQ(stLoaded.stWaterFallJob[i].bFollow, stExpected.stWaterFallJob[i].bFollow);
    EXPECT_EQ(stLoaded.stWaterFallJob[i].lContrast, stExpected.stWaterFallJob[i].lContrast);
    EXPECT_EQ(stLoaded.stWaterFallJob[i].lDynamic, stExpected.stWaterFallJob[i].lDynamic);
  }
  EXPECT_EQ(stLoaded.fFontSize, stExpected.fFontSize);
  EXPECT_EQ(stLoaded.ucShowSdrArea, stExpected.ucShowSdrArea);
  EXPECT_EQ(stLoaded.ucShowNoiseLevel, stExpected.ucShowNoiseLevel);
  EXPECT_EQ(stLoaded.lSpectrumStyle, stExpected.lSpectrumStyle);
  EXPECT_EQ(stLoaded.lActiveTool, stExpected.lActiveTool);
  EXPECT_EQ(stLoaded.bAvgMinMax, stExpected.bAvgMinMax);
  EXPECT_EQ(stLoaded.lAvgTime, stExpected.lAvgTime);
  EXPECT_EQ(stLoaded.bMinMaxHold, stExpected.bMinMaxHold);
  EXPECT_EQ(stLoaded.lMinMaxHoldTime, stExpected.lMinMaxHoldTime);
  EXPECT_EQ(stLoaded.lPeakFinder, stExpected.lPeakFinder);
  EXPECT_EQ(stLoaded.lPeakMinSnr, stExpected.lPeakMinSnr);
  EXPECT_EQ(stLoaded.lPeakMinBw, stExpected.lPeakMinBw);
  EXPECT_EQ(stLoaded.lListSelectFromResultTool, stExpected.lListSelectFromResultTool);
  EXPECT_EQ(stLoaded.bExtendedKeyUpDown, stExpected.bExtendedKeyUpDown);
  EXPECT_TRUE(stLoaded.stSearch.IsEqual(stExpected.stSearch));
  // Checked directly as well, so that these two values do not depend on which members IsEqual
  // compares.
  EXPECT_EQ(stLoaded.stSearch.stSettings.FftResolution, stExpected.stSearch.stSettings.FftResolution);
  EXPECT_EQ(stLoaded.stSearch.stSettings.UpperLine_ToleranceX, stExpected.stSearch.stSettings.UpperLine_ToleranceX);
  ExpectDefaultUnstored(stLoaded);
}

// Xy colours can be set only by putting keys into the ini file; a save does not carry them over.
TEST_F(SettingsRecordTest, XyColoursAreReadButNeverWritten)
{
  DocTest::WriteIni(Ini("xy.ini"),
                    {{QStringLiteral("Xy/Color_3"), 0x123456u}, {QStringLiteral("Xy/Color_11"), 0xFEDCBAu}});
  QSettings clIni(Ini("xy.ini"), QSettings::IniFormat);
  m_pDoc->Raw_Load_Settings(&clIni);
  EXPECT_EQ(m_pDoc->Settings().aulXyColor[3], 0x123456u);
  EXPECT_EQ(m_pDoc->Settings().aulXyColor[11], 0xFEDCBAu);
  // Color_5 has no key in the file, so it falls back to its default while its neighbours are read.
  EXPECT_EQ(m_pDoc->Settings().aulXyColor[5], 0xFFFFFFu);

  // A separate, new file is needed: xy.ini already has an Xy group, which would hide whether the
  // save wrote one. Two colours in memory differ from their defaults at this point, so the group
  // is not missing merely because nothing had changed.
  QSettings clOut(Ini("out.ini"), QSettings::IniFormat);
  EXPECT_EQ(m_pDoc->Raw_Save_Settings(&clOut, SettingsGroup_All, SettingsSave_Direct), QString());
  EXPECT_FALSE(clOut.childGroups().contains(QStringLiteral("Xy")));
}
} // namespace test_settings_record_cpp
