// The document's settings load and save: every key, the group mask, the
// three save modes, the one-second deferred save and the job presets.
#include "DocTestSupport.h"
#include "QDialog/DlgSettings.h"

#include <QDir>
#include <QSignalSpy>

// This file's own names: test programs compile several test files as one unit.
namespace test_doc_settings_cpp
{

namespace
{
// Writes INI files, loads them into a document, saves the document again and compares keys, groups
// and loaded members. Tests pass their own file to a direct save, while deferred and immediate
// saves are called with a null store and land in the document's own settings file. Deferred calls
// share one pending mask and one timer, so those tests check mask, timer and file together. The
// fixture gives each test a fresh document and a fresh temporary directory, so nothing carries
// over through the named files.
class DocSettingsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // A fatal failure here ends SetUp before the document exists, and the test body is then not
    // run.
    ASSERT_TRUE(m_clDir.isValid());
    m_pDoc = DocTest::NewDoc();
  }
  QString Ini(const char *pszName) const { return m_clDir.filePath(QLatin1String(pszName)); }
  StructDocData &Data() { return *m_pDoc->Data(); }

  // Declared before the document, so it is destroyed after it and its files outlive the document.
  QTemporaryDir m_clDir;
  std::unique_ptr<COndavisDoc> m_pDoc;
};

// One value for every key the document writes, none of them a default.
QList<QPair<QString, QVariant>> AllKeys()
{
  QList<QPair<QString, QVariant>> clKeys;
  clKeys.append({QStringLiteral("TextEditor"), QStringLiteral("/usr/bin/kate")});
  clKeys.append({QStringLiteral("Diagram/FontSize"), 8.5});
  for (int i = 0; i < SETTINGS_JOB_SLOTS; ++i)
  {
    // The slot index is part of each number, so values landing in the wrong slot show up: slot 0
    // has job 500 with -150 to -10, slot 1 has job 501 with -149 to -11.
    clKeys.append({QStringLiteral("Diagram/Power_Job_%1").arg(i), uint(500 + i)});
    clKeys.append({QStringLiteral("Diagram/Power_Min_%1").arg(i), -150 + i});
    clKeys.append({QStringLiteral("Diagram/Power_Max_%1").arg(i), -10 - i});
    clKeys.append({QStringLiteral("WaterFall/WaterFall_Job_%1").arg(i), uint(900 + i)});
    // The view cycles through 0 to 3, so neighbouring slots differ while the value stays in that
    // small range.
    clKeys.append({QStringLiteral("WaterFall/WaterFall_View_%1").arg(i), i % 4});
    clKeys.append({QStringLiteral("WaterFall/WaterFall_Follow_%1").arg(i), i % 2 == 0});
    clKeys.append({QStringLiteral("WaterFall/WaterFall_Contrast_%1").arg(i), -100 - i});
    clKeys.append({QStringLiteral("WaterFall/WaterFall_Dynamic_%1").arg(i), 30 + i});
  }
  clKeys.append({QStringLiteral("Spectrum/ShowSdrArea"), 2u});
  clKeys.append({QStringLiteral("Spectrum/ShowNoiseLevel"), 0u});
  const QList<QPair<QString, QVariant>> clRealTime = {
      {QStringLiteral("SpectrumStyle"), 1}, {QStringLiteral("ActiveTool"), 2},
      {QStringLiteral("AvgMinMax"), true},  {QStringLiteral("AvgTime"), 33},
      {QStringLiteral("MinMaxHold"), true}, {QStringLiteral("MinMaxHoldTime"), 66},
      {QStringLiteral("PeakFinder"), 3},    {QStringLiteral("PeakMinSnr"), 12},
      {QStringLiteral("PeakMinBw"), 20000},
  };
  for (const auto &clEntry : clRealTime)
    clKeys.append({QStringLiteral("RealTimeView/") + clEntry.first, clEntry.second});
  const QList<QPair<QString, QVariant>> clSearch = {
      {QStringLiteral("UpperLine_Active"), false},      {QStringLiteral("UpperLine_ToleranceY"), 4.5},
      {QStringLiteral("UpperLine_ToleranceX"), 6000.5}, {QStringLiteral("UpperLine_Misalign"), 1500.25},
      {QStringLiteral("LowerLine_Active"), true},       {QStringLiteral("LowerLine_ToleranceY"), 1.5},
      {QStringLiteral("LowerLine_ToleranceX"), 2000.0}, {QStringLiteral("LowerLine_Misalign"), 250.5},
      {QStringLiteral("FftResolution"), 1953.125},
  };
  for (const auto &clEntry : clSearch)
    clKeys.append({QStringLiteral("Search/") + clEntry.first, clEntry.second});
  // Must equal the number of sets the loop below writes; the loader takes the count from this key.
  clKeys.append({QStringLiteral("RecordPresets/Number"), 2u});
  for (int j = 0; j < 2; ++j)
  {
    const QString clstrSet = QStringLiteral("RecordPresets/Set_%1/").arg(j);
    // The letter outside ASCII checks that names survive the text encoding in both directions.
    clKeys.append({clstrSet + QStringLiteral("Name"), QStringLiteral("Preset ä %1").arg(j)});
    clKeys.append({clstrSet + QStringLiteral("Options"), uint(7 + j)});
    // 5800000000 is above the 32-bit limit of 4294967295, so a frequency cut to 32 bits on its way
    // would not compare equal.
    clKeys.append({clstrSet + QStringLiteral("CenterFrequency"), qulonglong(5800000000ull + j)});
    clKeys.append({clstrSet + QStringLiteral("Bandwidth"), qulonglong(40000000ull)});
    // The spelling is part of the file format: the round trip asserts that the document writes
    // exactly this key.
    clKeys.append({clstrSet + QStringLiteral("FftResulotion"), 781.25});
    clKeys.append({clstrSet + QStringLiteral("FftBandwidth"), 0.5});
    clKeys.append({clstrSet + QStringLiteral("FftBitMap"), 5});
    clKeys.append({clstrSet + QStringLiteral("FftHandle"), 12});
    clKeys.append({clstrSet + QStringLiteral("SdrNr"), 42u});
    clKeys.append({clstrSet + QStringLiteral("SdrReceiver"), 1});
    clKeys.append({clstrSet + QStringLiteral("SdrStream"), 2});
    clKeys.append({clstrSet + QStringLiteral("SdrGain"), -12});
    clKeys.append({clstrSet + QStringLiteral("Attenuator"), 10});
    clKeys.append({clstrSet + QStringLiteral("InsertionLoss"), -150});
  }
  clKeys.append({QStringLiteral("DeviceList/MaxClientRequest"), 4});
  clKeys.append({QStringLiteral("DeviceList/AutoUpdateStatus"), 120});
  // No entries for single devices go with a count of 0, which keeps this list complete for the
  // size check in the round trip.
  clKeys.append({QStringLiteral("DeviceList/DeviceListCount"), 0});
  clKeys.append({QStringLiteral("SqlList/ListSelectFromResultTool"), 1});
  clKeys.append({QStringLiteral("SqlList/ExtendedKeyUpDown"), false});
  return clKeys;
}

// A file that cannot be opened gives the same empty array as an empty file, so a check that a
// group is absent also holds before the first write.
QByteArray ReadFile(const QString &clstrPath)
{
  QFile clFile(clstrPath);
  return clFile.open(QIODevice::ReadOnly) ? clFile.readAll() : QByteArray();
}
} // namespace

TEST_F(DocSettingsTest, EveryKeyRoundTrips)
{
  const auto clKeys = AllKeys();
  DocTest::WriteIni(Ini("in.ini"), clKeys);
  {
    // The inner scope ends this reader before the save begins; the input is opened again below for
    // the comparison.
    QSettings clIn(Ini("in.ini"), QSettings::IniFormat);
    m_pDoc->Raw_Load_Settings(&clIn);
  }
  QFile::remove(Ini("out.ini"));
  QSettings clOut(Ini("out.ini"), QSettings::IniFormat);
  EXPECT_EQ(m_pDoc->Raw_Save_Settings(&clOut, SettingsGroup_All, SettingsSave_Direct), QString());

  QSettings clIn(Ini("in.ini"), QSettings::IniFormat);
  for (const auto &clEntry : clKeys)
  {
    SCOPED_TRACE(qPrintable(clEntry.first));
    ASSERT_TRUE(clOut.contains(clEntry.first));
    // Values parsed from an INI file come back as strings, while values just set may keep their
    // type. Comparing text makes the number 8.5 equal to the stored "8.5".
    EXPECT_EQ(clOut.value(clEntry.first).toString(), clIn.value(clEntry.first).toString());
  }
  // Nothing beyond the known keys is written.
  EXPECT_EQ(clOut.allKeys().size(), clKeys.size());
}

TEST_F(DocSettingsTest, MaskWritesOnlyItsGroups)
{
  const struct
  {
    // The row with 0x020 expects no group at all, and the last row shows that two bits combine to
    // exactly two groups.
    quint32 ulMask;
    QStringList clstrlGroups;
  } astRows[] = {
      {SettingsGroup_Diagram, {QStringLiteral("Diagram")}},
      {SettingsGroup_Spectrum, {QStringLiteral("Spectrum")}},
      {SettingsGroup_WaterFall, {QStringLiteral("WaterFall")}},
      {SettingsGroup_RealTimeView, {QStringLiteral("RealTimeView")}},
      {SettingsGroup_RecordPresets, {QStringLiteral("RecordPresets")}},
      {SettingsGroup_DeviceList, {QStringLiteral("DeviceList")}},
      {SettingsGroup_Search, {QStringLiteral("Search")}},
      {SettingsGroup_SqlList, {QStringLiteral("SqlList")}},
      {0x020, {}},
      {SettingsGroup_Diagram | SettingsGroup_Search, {QStringLiteral("Diagram"), QStringLiteral("Search")}},
  };
  for (const auto &stRow : astRows)
  {
    SCOPED_TRACE(stRow.ulMask);
    // Without a fresh file, the groups saved by the previous row would still be there and be
    // counted for this one.
    QFile::remove(Ini("mask.ini"));
    QSettings clOut(Ini("mask.ini"), QSettings::IniFormat);
    EXPECT_EQ(m_pDoc->Raw_Save_Settings(&clOut, stRow.ulMask, SettingsSave_Direct), QString());
    QStringList clstrlGroups = clOut.childGroups();
    // Both lists are sorted because only the set of groups matters, not the order in which they
    // are listed.
    clstrlGroups.sort();
    QStringList clstrlExpected = stRow.clstrlGroups;
    clstrlExpected.sort();
    EXPECT_EQ(clstrlGroups, clstrlExpected);
    // This key stands outside any group, so childGroups would not reveal it and it needs its own
    // check. Its own mask bit is tested after the loop.
    EXPECT_FALSE(clOut.contains(QStringLiteral("TextEditor")));
  }
  QFile::remove(Ini("mask.ini"));
  QSettings clOut(Ini("mask.ini"), QSettings::IniFormat);
  m_pDoc->Raw_Save_Settings(&clOut, SettingsGroup_TextEditor, SettingsSave_Direct);
  EXPECT_EQ(clOut.allKeys(), QStringList{QStringLiteral("TextEditor")});
}

TEST_F(DocSettingsTest, DeferredSavesInOneSecondWriteOnce)
{
  StructDocData &d = Data();
  QSignalSpy clTimeouts(&d.clTimerSaveSettings, &QTimer::timeout);
  const QString clstrFile = m_pDoc->SettingsStore()->fileName();

  d.stSettings.fFontSize = 11.0f;
  // The null store selects the document's own file. The call only adds its group to the pending
  // mask and leaves the timer running.
  m_pDoc->Raw_Save_Settings(nullptr, SettingsGroup_Diagram, SettingsSave_Deferred);
  d.stSettings.lPeakMinSnr = 23;
  m_pDoc->Raw_Save_Settings(nullptr, SettingsGroup_RealTimeView, SettingsSave_Deferred);
  m_pDoc->Raw_Save_Settings(nullptr, SettingsGroup_Diagram, SettingsSave_Deferred);
  // Three calls leave two groups: asking for Diagram a second time sets a bit that is already set.
  EXPECT_EQ(d.ulPendingSaveMask, quint32(SettingsGroup_Diagram | SettingsGroup_RealTimeView));
  EXPECT_TRUE(d.clTimerSaveSettings.isActive());
  EXPECT_FALSE(ReadFile(clstrFile).contains("[Diagram]"));

  // A QTimer reports through the event loop, so the written file can be checked only after this
  // wait.
  ASSERT_TRUE(DocTest::WaitFor([&]() { return clTimeouts.count() > 0; }));
  EXPECT_EQ(clTimeouts.count(), 1);
  EXPECT_FALSE(d.clTimerSaveSettings.isActive());
  EXPECT_EQ(d.ulPendingSaveMask, 0u);
  // The raw file is read because a QSettings object may answer from memory with values that have
  // not reached the disk.
  const QByteArray clFile = ReadFile(clstrFile);
  EXPECT_TRUE(clFile.contains("[Diagram]"));
  EXPECT_TRUE(clFile.contains("FontSize=11"));
  EXPECT_TRUE(clFile.contains("PeakMinSnr=23"));
  // Groups nobody asked for must be missing, which tells a save by mask from a save of everything.
  EXPECT_FALSE(clFile.contains("[Search]"));
  EXPECT_FALSE(clFile.contains("[WaterFall]"));
}

TEST_F(DocSettingsTest, ImmediateSaveTakesThePendingGroups)
{
  StructDocData &d = Data();
  m_pDoc->Raw_Save_Settings(nullptr, SettingsGroup_Search, SettingsSave_Deferred);
  // The call names only SqlList, yet it also writes the waiting Search group, then stops the timer
  // and clears the mask. If the mask stayed set, a later save would write Search again.
  EXPECT_EQ(m_pDoc->Raw_Save_Settings(nullptr, SettingsGroup_SqlList, SettingsSave_Immediate), QString());
  EXPECT_FALSE(d.clTimerSaveSettings.isActive());
  EXPECT_EQ(d.ulPendingSaveMask, 0u);
  const QByteArray clFile = ReadFile(m_pDoc->SettingsStore()->fileName());
  EXPECT_TRUE(clFile.contains("[Search]"));
  EXPECT_TRUE(clFile.contains("[SqlList]"));
  EXPECT_FALSE(clFile.contains("[Diagram]"));
}

TEST_F(DocSettingsTest, DirectSaveLeavesThePendingGroupsAlone)
{
  StructDocData &d = Data();
  m_pDoc->Raw_Save_Settings(nullptr, SettingsGroup_Search, SettingsSave_Deferred);
  QSettings clExport(Ini("export.ini"), QSettings::IniFormat);
  // A direct save goes to the given store with just the given mask. The Search group waiting for
  // the document's own file is neither exported nor dropped, and its timer keeps running.
  EXPECT_EQ(m_pDoc->Raw_Save_Settings(&clExport, SettingsGroup_Diagram, SettingsSave_Direct), QString());
  EXPECT_EQ(clExport.childGroups(), QStringList{QStringLiteral("Diagram")});
  EXPECT_EQ(d.ulPendingSaveMask, quint32(SettingsGroup_Search));
  EXPECT_TRUE(d.clTimerSaveSettings.isActive());
  EXPECT_FALSE(ReadFile(m_pDoc->SettingsStore()->fileName()).contains("[Diagram]"));
}

TEST_F(DocSettingsTest, DestructorWritesAPendingSave)
{
  // The name has to be fetched now, since the document is gone when the file is read.
  const QString clstrFile = m_pDoc->SettingsStore()->fileName();
  m_pDoc->Settings().stSearch.stSettings.UpperLine_ToleranceY = 6.5f;
  m_pDoc->Raw_Save_Settings(nullptr, SettingsGroup_Search, SettingsSave_Deferred);
  // Destroys the document with the deferred save still waiting, so the value below can only come
  // from a write in the destructor.
  m_pDoc.reset();
  QSettings clStore(clstrFile, QSettings::IniFormat);
  EXPECT_EQ(clStore.value(QStringLiteral("Search/UpperLine_ToleranceY")).toFloat(), 6.5f);
  // Only the pending group is written at the end, not the whole settings.
  EXPECT_FALSE(clStore.childGroups().contains(QStringLiteral("Diagram")));
}

TEST_F(DocSettingsTest, DestructorWithNothingPendingWritesNothing)
{
  const QString clstrFile = m_pDoc->SettingsStore()->fileName();
  m_pDoc.reset();
  // Removed after the first document has ended, so a file found at the end would have been written
  // by the second one.
  QFile::remove(clstrFile);
  auto pDoc = std::make_unique<COndavisDoc>();
  pDoc.reset();
  EXPECT_FALSE(QFile::exists(clstrFile));
}

TEST_F(DocSettingsTest, PresetCountSaturatesAtThirtyTwo)
{
  QList<QPair<QString, QVariant>> clKeys = {{QStringLiteral("RecordPresets/Number"), 40u}};
  for (int j = 0; j < 40; ++j)
    clKeys.append({QStringLiteral("RecordPresets/Set_%1/Name").arg(j), QStringLiteral("P%1").arg(j)});
  DocTest::WriteIni(Ini("presets.ini"), clKeys);
  QSettings clIni(Ini("presets.ini"), QSettings::IniFormat);
  m_pDoc->Raw_Load_Settings(&clIni);
  const QList<StructRecordPreset> &clPresets = Data().clRecordPresets;
  // Of the 40 sets, those with index 0 to 31 are loaded and the other 8 are ignored.
  ASSERT_EQ(clPresets.size(), 32);
  EXPECT_STREQ(clPresets[0].szName, "P0");
  EXPECT_STREQ(clPresets[31].szName, "P31");

  // The old count saturates too: the surplus groups above 31 stay.
  EXPECT_EQ(m_pDoc->Raw_Save_Settings(&clIni, SettingsGroup_RecordPresets, SettingsSave_Direct), QString());
  // The stored 40 counts as 32 when the save looks for surplus sets, and the new count is 32 as
  // well, so none is removed and Set_39 stays in the file although Number no longer covers it.
  EXPECT_EQ(clIni.value(QStringLiteral("RecordPresets/Number")).toUInt(), 32u);
  EXPECT_TRUE(clIni.contains(QStringLiteral("RecordPresets/Set_39/Name")));
}

TEST_F(DocSettingsTest, FewerPresetsRemoveTheSurplusGroups)
{
  QList<QPair<QString, QVariant>> clKeys = {{QStringLiteral("RecordPresets/Number"), 5u}};
  for (int j = 0; j < 5; ++j)
    clKeys.append({QStringLiteral("RecordPresets/Set_%1/Name").arg(j), QStringLiteral("P%1").arg(j)});
  DocTest::WriteIni(Ini("presets.ini"), clKeys);
  QSettings clIni(Ini("presets.ini"), QSettings::IniFormat);
  m_pDoc->Raw_Load_Settings(&clIni);
  // P0 to P4 become P1 to P3. The save numbers them anew from 0, so P1 moves to Set_0 and P3 to
  // Set_2, and the sets from the new count 3 up to the old count 5 are removed.
  Data().clRecordPresets.removeFirst();
  Data().clRecordPresets.removeLast();
  EXPECT_EQ(m_pDoc->Raw_Save_Settings(&clIni, SettingsGroup_RecordPresets, SettingsSave_Direct), QString());
  EXPECT_EQ(clIni.value(QStringLiteral("RecordPresets/Number")).toUInt(), 3u);
  EXPECT_EQ(clIni.value(QStringLiteral("RecordPresets/Set_0/Name")).toString(), QStringLiteral("P1"));
  EXPECT_EQ(clIni.value(QStringLiteral("RecordPresets/Set_2/Name")).toString(), QStringLiteral("P3"));
  EXPECT_FALSE(clIni.childGroups().isEmpty());
  // childGroups lists only the groups directly below the current one, so the sets become visible
  // after entering RecordPresets.
  clIni.beginGroup(QStringLiteral("RecordPresets"));
  EXPECT_FALSE(clIni.childGroups().contains(QStringLiteral("Set_3")));
  EXPECT_FALSE(clIni.childGroups().contains(QStringLiteral("Set_4")));
}

TEST_F(DocSettingsTest, PresetNamesAndDefaults)
{
  // The names are limited to 63 bytes. These 70 letters lose their last 7, while the split name
  // has 61 + 2 + 2 = 65 bytes and loses its whole last letter.
  const QString clstrLong = QString(70, QLatin1Char('x'));
  // 61 ASCII bytes, then a two-byte letter that would end at byte 63.
  const QString clstrSplit = QString(61, QLatin1Char('y')) + QStringLiteral("ää");
  DocTest::WriteIni(Ini("names.ini"), {
                                          {QStringLiteral("RecordPresets/Number"), 5u},
                                          {QStringLiteral("RecordPresets/Set_0/Name"), QStringLiteral("first")},
                                          {QStringLiteral("RecordPresets/Set_1/Name"), QString()},
                                          {QStringLiteral("RecordPresets/Set_2/Options"), 3u},
                                          {QStringLiteral("RecordPresets/Set_3/Name"), clstrLong},
                                          {QStringLiteral("RecordPresets/Set_4/Name"), clstrSplit},
                                      });
  QSettings clIni(Ini("names.ini"), QSettings::IniFormat);
  m_pDoc->Raw_Load_Settings(&clIni);
  const QList<StructRecordPreset> &clPresets = Data().clRecordPresets;
  // Five sets are announced but three arrive: Set_1 has an empty name and Set_2 has none, so both
  // are skipped. The list closes up, which puts Set_3 at index 1 and Set_4 at index 2.
  ASSERT_EQ(clPresets.size(), 3);
  EXPECT_STREQ(clPresets[0].szName, "first");
  EXPECT_EQ(QByteArray(clPresets[1].szName), clstrLong.left(63).toUtf8());
  // Cut before the letter that does not fit whole, never inside it.
  EXPECT_EQ(QString::fromUtf8(clPresets[2].szName), QString(61, QLatin1Char('y')) + QStringLiteral("ä"));

  // This set stores only a name, so every member below shows the default for a missing key. These
  // defaults are not all 0, so clearing the structure would not replace them.
  const StructRecordPreset &stFirst = clPresets[0];
  EXPECT_EQ(stFirst.ulOptions, 0u);
  EXPECT_EQ(stFirst.ullCenterFrequency, 0u);
  EXPECT_EQ(stFirst.usFftHandle, 0xFFFF);
  EXPECT_EQ(stFirst.sSdrGain, -32768);
  EXPECT_EQ(stFirst.sAttenuator, -32768);
  EXPECT_EQ(stFirst.sInsertionLoss, 0);
}

TEST_F(DocSettingsTest, AFileWithOnlySearchResetsTheRest)
{
  DocTest::WriteIni(Ini("all.ini"), AllKeys());
  {
    QSettings clIni(Ini("all.ini"), QSettings::IniFormat);
    // Loading a full file first moves the members off their defaults; otherwise a load that resets
    // nothing could pass the checks below.
    m_pDoc->Raw_Load_Settings(&clIni);
  }
  ASSERT_FLOAT_EQ(m_pDoc->Settings().fFontSize, 8.5f);
  ASSERT_EQ(Data().clRecordPresets.size(), 2);

  DocTest::WriteIni(Ini("search.ini"), {{QStringLiteral("Search/UpperLine_ToleranceY"), 9.0},
                                        {QStringLiteral("Search/FftResolution"), 250.0}});
  QSettings clIni(Ini("search.ini"), QSettings::IniFormat);
  m_pDoc->Raw_Load_Settings(&clIni);

  StructSettingsData stExpected;
  // The expected state is the plain defaults plus the two values the second file holds.
  QDlgSettings::Raw_InitSettingsData(&stExpected);
  stExpected.stSearch.stSettings.UpperLine_ToleranceY = 9.0f;
  stExpected.stSearch.stSettings.FftResolution = 250.0f;
  const StructSettingsData &st = m_pDoc->Settings();
  EXPECT_TRUE(st.stSearch.IsEqual(stExpected.stSearch));
  // The power slots are compared byte for byte; of the waterfall slots, only the job and the
  // dynamic are compared.
  EXPECT_EQ(std::memcmp(st.stPowerJob, stExpected.stPowerJob, sizeof(st.stPowerJob)), 0);
  for (int i = 0; i < SETTINGS_JOB_SLOTS; ++i)
  {
    EXPECT_EQ(st.stWaterFallJob[i].ulJob, stExpected.stWaterFallJob[i].ulJob);
    EXPECT_EQ(st.stWaterFallJob[i].lDynamic, stExpected.stWaterFallJob[i].lDynamic);
  }
  // Written out as numbers, so a changed default is noticed here even though the expected
  // structure would follow it. The first load had set 8.5 here, and 20000 for the peak bandwidth
  // that returns to 10000.
  EXPECT_FLOAT_EQ(st.fFontSize, 7.0f);
  EXPECT_EQ(st.ucShowNoiseLevel, 1);
  EXPECT_EQ(st.lActiveTool, 1);
  EXPECT_EQ(st.lPeakMinBw, 10000);
  EXPECT_EQ(st.bExtendedKeyUpDown, 1);
  EXPECT_TRUE(Data().clRecordPresets.isEmpty());
  EXPECT_EQ(m_pDoc->TextEditor(), QString());
  // The values outside the settings structure are reset as well: 4 returns to 10 here, and 120 to
  // 300 below.
  EXPECT_EQ(m_pDoc->MaxClientRequest(), 10);
  EXPECT_EQ(m_pDoc->AutoUpdateStatus(), 300);
}

TEST_F(DocSettingsTest, ValuesThatWouldDivideByZeroTakeTheirDefault)
{
  const struct
  {
    // Zero, negative numbers and text that is no number give the default, 50 for the dynamic and
    // 500 for the resolution. Small positive values such as 1 and 0.5 are kept, so the limit is
    // above zero and not some larger minimum.
    QVariant clDynamic;
    qint32 lDynamic;
    QVariant clResolution;
    float fResolution;
  } astRows[] = {
      {0, 50, 0.0, 500.0f}, {-10, 50, -3.0, 500.0f}, {QStringLiteral("abc"), 50, QStringLiteral("abc"), 500.0f},
      {1, 1, 0.5, 0.5f},    {80, 80, 250.0, 250.0f},
  };
  for (const auto &stRow : astRows)
  {
    SCOPED_TRACE(qPrintable(stRow.clDynamic.toString()));
    DocTest::WriteIni(Ini("range.ini"), {{QStringLiteral("WaterFall/WaterFall_Dynamic_0"), stRow.clDynamic},
                                         {QStringLiteral("WaterFall/WaterFall_Contrast_0"), -100},
                                         {QStringLiteral("Search/FftResolution"), stRow.clResolution}});
    QSettings clIni(Ini("range.ini"), QSettings::IniFormat);
    m_pDoc->Raw_Load_Settings(&clIni);
    EXPECT_EQ(m_pDoc->Settings().stWaterFallJob[0].lDynamic, stRow.lDynamic);
    EXPECT_FLOAT_EQ(m_pDoc->Settings().stSearch.stSettings.FftResolution, stRow.fResolution);
    // Slot 0's scale reaches the waterfall.
    EXPECT_FLOAT_EQ(Data().stWaterFall.fLevelMin, -100.0f);
    // The top of the scale is contrast plus dynamic: a stored 80 gives -100 + 80 = -20, and a
    // rejected 0 gives -100 + 50 = -50.
    EXPECT_FLOAT_EQ(Data().stWaterFall.fLevelMax, -100.0f + float(stRow.lDynamic));
  }
}

TEST_F(DocSettingsTest, TextEditorAndInitialHelp)
{
  const struct
  {
    // An invalid variant leaves the key out of the file, while an empty string is valid and writes
    // the key with an empty value. Both must load as an empty editor. The third row shows that a
    // command with an argument is kept whole.
    QVariant clEditor;
    QString clstrLoaded;
  } astRows[] = {
      {QVariant(), QString()},
      {QString(), QString()},
      {QStringLiteral("gedit --wait"), QStringLiteral("gedit --wait")},
  };
  for (const auto &stRow : astRows)
  {
    QList<QPair<QString, QVariant>> clKeys = {{QStringLiteral("ShowInitialHelp"), false}};
    if (stRow.clEditor.isValid())
      clKeys.append({QStringLiteral("TextEditor"), stRow.clEditor});
    DocTest::WriteIni(Ini("editor.ini"), clKeys);
    QSettings clIni(Ini("editor.ini"), QSettings::IniFormat);
    m_pDoc->Raw_Load_Settings(&clIni);
    EXPECT_EQ(m_pDoc->TextEditor(), stRow.clstrLoaded);
    EXPECT_FALSE(m_pDoc->ShowInitialHelp());
  }
}

TEST_F(DocSettingsTest, SaveReportsAStoreThatCannotBeWritten)
{
  QSettings clIni(DocTest::UnwritableSettingsPath(m_clDir), QSettings::IniFormat);
  // An empty result means success elsewhere in these tests, so any text counts as the report; its
  // wording is left open.
  EXPECT_NE(m_pDoc->Raw_Save_Settings(&clIni, SettingsGroup_All, SettingsSave_Direct), QString());
}
} // namespace test_doc_settings_cpp
