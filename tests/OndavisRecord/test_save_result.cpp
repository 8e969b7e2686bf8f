// The result saver with a clock and a free-space source under the test's
// control: hourly files, kept configuration, pauses, clean-up and the stop.
#include "CCardevoFileFormat.h"
#include "COndavisSaveResult.h"
#include "MeasurementRecords.h"
#include "OndavisPlatform.h"
#include "RecordTypes.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

// This file's own names: test programs compile several test files as one unit.
namespace test_save_result_cpp
{

namespace
{
using RecordPtr = std::unique_ptr<StructMonitorFileFormat>;

constexpr quint32 LocationNr = 0x9234ABCDu; // bit 31 set: the magic clears it

using MeasurementRecords::NewRecord;

RecordPtr RecordCfg(quint32 ulNr, const char *pszName = "FM band", quint8 ucType = RecordCfgType_Spectrum)
{
  RecordPtr p = NewRecord(MonitorFileFormat_RecordCfg);
  StructMonitorRecordCfg &st = p->stRecordCfg;
  st.ulVersion = 1;
  st.RecordCfgNr = ulNr;
  std::strncpy(st.szName, pszName, sizeof(st.szName) - 1);
  st.RecordCfgType = ucType;
  if (ucType == RecordCfgType_Stop)
    st.stStop.ulStopRecordCfgNr = ulNr;
  else
  {
    st.stRange.llFreqStart = 87500000;
    st.stRange.llFreqStop = 108000000;
    st.stRange.ulMeasureTime = 100;
    st.stRange.usPoints = 4096;
  }
  return p;
}

RecordPtr AssignRecord(quint32 ulNr, quint32 ulCfgNr)
{
  RecordPtr p = NewRecord(MonitorFileFormat_AssignRecord);
  p->stAssignRecord.ulVersion = 1;
  p->stAssignRecord.AssignRecordNr = ulNr;
  p->stAssignRecord.RecordCfgNr = ulCfgNr;
  p->stAssignRecord.ucRunType = AssignRunType_Loop;
  p->stAssignRecord.SdrGain = -32768;
  p->stAssignRecord.sAttenuator = -32768;
  p->stAssignRecord.sLevelOffset = -32768;
  return p;
}

RecordPtr AssignEvent(quint32 ulNr, quint32 ulAssignRecordNr)
{
  RecordPtr p = NewRecord(MonitorFileFormat_AssignEvent);
  p->stAssignEvent.ulVersion = 1;
  p->stAssignEvent.AssignEventNr = ulNr;
  p->stAssignEvent.AssignRecordNr = ulAssignRecordNr;
  return p;
}

RecordPtr Measurement(quint32 ulAssignNr, qint64 tTime, quint32 ulCount = 4096)
{
  return MeasurementRecords::FmMeasurement(tTime, ulAssignNr, ulCount);
}

qint64 Utc(int iYear, int iMonth, int iDay, int iHour, int iMinute, int iSecond = 0)
{
  return QDateTime(QDate(iYear, iMonth, iDay), QTime(iHour, iMinute, iSecond), QTimeZone::utc()).toMSecsSinceEpoch();
}

struct FileContent
{
  QString clstrOpenError;
  StructMonitorHeader stHeader{};
  std::vector<RecordPtr> clRecords;
  uint8_t ucLast = 0xFF;
  uint32_t ulStatus = 0;

  std::vector<int> Kinds() const
  {
    std::vector<int> clKinds;
    for (const RecordPtr &p : clRecords)
      clKinds.push_back(p->eKind);
    return clKinds;
  }
  bool ReadCleanly() const
  {
    return clstrOpenError.isEmpty() && ucLast == MONITOR_STREAM_END && (ulStatus & CARDEVO_STATUS_DAMAGED) == 0 &&
           (ulStatus & CARDEVO_STATUS_SKIPPED) == 0;
  }
};

// The read side's own status bits: Get_Read_Status always shows bits 0 and 1.
class CReader : public CCardevoFileFormat
{
public:
  uint32_t ReadBits() const { return uint32_t(m_stReadState.ullStatus); }
};

FileContent ReadFile(const QString &clstrPath)
{
  FileContent stContent;
  CReader clReader;
  stContent.clstrOpenError = clReader.Open_Read(clstrPath, &stContent.stHeader, 0);
  if (!stContent.clstrOpenError.isEmpty())
    return stContent;
  for (;;)
  {
    RecordPtr p = NewRecord(MonitorFileFormat_None);
    stContent.ucLast = clReader.Read_Next(*p);
    if (stContent.ucLast != MONITOR_STREAM_OK)
      break;
    stContent.clRecords.push_back(std::move(p));
  }
  stContent.ulStatus = clReader.ReadBits();
  return stContent;
}

struct Report
{
  QString clstrMessage;
  int iAction;
  int iResult;
};

class SaveResult : public testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(m_clDir.isValid());
    m_clstrFolder = m_clDir.path() + QStringLiteral("/records");
    ASSERT_TRUE(QDir().mkpath(m_clstrFolder));
    m_stHeader.ulVersion = 1;
    m_stHeader.LocationNr = LocationNr;
    std::strcpy(m_stHeader.LocationName, "Alpha");
    MakeSaver();
  }

  // A new saver on the test's clock and free space, its reports collected.
  void MakeSaver()
  {
    m_pclSaver = std::make_unique<COndavisSaveResult>();
    m_pclSaver->Raw_Set_Clock([this] { return m_tNow.load(); });
    // Moving m_tNow is time that passes; a test steps the wall clock alone
    // with a monotonic clock of its own.
    m_pclSaver->Raw_Set_Steady_Clock([this] { return m_tNow.load(); });
    m_pclSaver->Raw_Set_Free_Space(
        [this](const QString &clstrFolder)
        {
          ++m_iFreeSpaceAsked;
          return FreeSpace(clstrFolder);
        });
    QObject::connect(
        m_pclSaver.get(), &COndavisSaveResult::Signal_Save_Status, m_pclSaver.get(),
        [this](const QString &clstrMessage, int iAction, int iResult)
        {
          QMutexLocker clLock(&m_clReportMutex);
          m_clReports.push_back({clstrMessage, iAction, iResult});
        },
        Qt::DirectConnection);
  }

  void TearDown() override { m_pclSaver.reset(); }

  virtual qint64 FreeSpace(const QString &) { return qint64(1) << 40; }

  StructSaveResultCfg Cfg()
  {
    StructSaveResultCfg stCfg;
    stCfg.clstrFolder = m_clstrFolder;
    stCfg.clZone = QTimeZone::utc();
    stCfg.iZstdLevel = 3;
    stCfg.pstHeader = &m_stHeader;
    return stCfg;
  }

  // Hands records over and waits until the saver thread has handled them.
  void Push(const RecordPtr &p, bool bNoWake = false)
  {
    const quint64 ullBefore = m_pclSaver->Raw_Handled_Count() + quint64(m_pclSaver->Raw_Pending_Count());
    m_pclSaver->Raw_Append_Record(p.get(), bNoWake);
    if (!bNoWake)
      WaitHandled(ullBefore + 1);
  }
  void WaitHandled(quint64 ullCount)
  {
    WaitUntil([&] { return m_pclSaver->Raw_Handled_Count() >= ullCount; });
    ASSERT_GE(m_pclSaver->Raw_Handled_Count(), ullCount);
  }
  // The saver thread runs beside the test: a busy machine may keep it
  // waiting for many seconds.
  static void WaitUntil(const std::function<bool()> &fnDone)
  {
    const QDeadlineTimer clDeadline(60000);
    while (!fnDone() && !clDeadline.hasExpired())
      QThread::msleep(2);
  }

  QStringList Files() const { return QDir(m_clstrFolder).entryList(QDir::Files, QDir::Name); }
  QString Path(const QString &clstrName) const { return m_clstrFolder + QLatin1Char('/') + clstrName; }
  std::vector<Report> Reports()
  {
    QMutexLocker clLock(&m_clReportMutex);
    return m_clReports;
  }
  bool HasReport(int iAction, int iResult, const QString &clstrPart)
  {
    for (const Report &stReport : Reports())
      if (stReport.iAction == iAction && stReport.iResult == iResult && stReport.clstrMessage.contains(clstrPart))
        return true;
    return false;
  }
  int CountReports(const QString &clstrPart)
  {
    int iCount = 0;
    for (const Report &stReport : Reports())
      iCount += stReport.clstrMessage.contains(clstrPart) ? 1 : 0;
    return iCount;
  }
  // Stands in for a recorded file: no shorter than a header, or the start
  // takes it for the file of a run killed before its header was written.
  static constexpr int StandInBytes = 1024;
  void Touch(const QString &clstrName, int iBytes = StandInBytes)
  {
    QFile clFile(Path(clstrName));
    ASSERT_TRUE(clFile.open(QIODevice::WriteOnly));
    ASSERT_EQ(clFile.write(QByteArray(iBytes, 'x')), iBytes);
  }

  // A plain file where the record folder should be: nothing can be created
  // in it. The saver starts there, and its first result finds no file.
  void StartInBlockedFolder(QString &clstrBlocked)
  {
    clstrBlocked = m_clDir.path() + QStringLiteral("/blocked");
    {
      QFile clFile(clstrBlocked);
      ASSERT_TRUE(clFile.open(QIODevice::WriteOnly));
    }
    StructSaveResultCfg stCfg = Cfg();
    stCfg.clstrFolder = clstrBlocked;
    ASSERT_TRUE(m_pclSaver->Raw_Start(stCfg));
    Push(Measurement(50, m_tNow));
    EXPECT_TRUE(HasReport(RecordAction_SaveResult, RecordResult_Error,
                          QStringLiteral("<ERROR>Can not open file for writing: '")));
  }

  QTemporaryDir m_clDir;
  QString m_clstrFolder;
  StructMonitorHeader m_stHeader{};
  std::atomic<qint64> m_tNow{Utc(2026, 3, 1, 14, 37, 20)};
  std::unique_ptr<COndavisSaveResult> m_pclSaver;
  std::atomic<int> m_iFreeSpaceAsked{0};
  QMutex m_clReportMutex;
  std::vector<Report> m_clReports;
};

TEST_F(SaveResult, StartRefusesMissingHeaderOrFolder)
{
  StructSaveResultCfg stCfg = Cfg();
  stCfg.pstHeader = nullptr;
  EXPECT_FALSE(m_pclSaver->Raw_Start(stCfg));
  stCfg = Cfg();
  stCfg.clstrFolder.clear();
  EXPECT_FALSE(m_pclSaver->Raw_Start(stCfg));
  EXPECT_TRUE(Reports().empty());
  EXPECT_TRUE(m_pclSaver->Raw_Start(Cfg()));
  EXPECT_TRUE(HasReport(RecordAction_SaveResult, RecordResult_Ok, QString()));
}

TEST_F(SaveResult, HourlyFilesStartWithKeptConfigurationAndReadToTheEnd)
{
  ASSERT_TRUE(m_pclSaver->Raw_Start(Cfg())); // empty base name: "Ondavis"
  Push(RecordCfg(5), true);
  Push(AssignRecord(50, 5), true);
  Push(Measurement(50, m_tNow));
  m_tNow = Utc(2026, 3, 1, 14, 59, 59);
  Push(Measurement(50, m_tNow));
  m_tNow = Utc(2026, 3, 1, 15, 0, 5);
  Push(Measurement(50, m_tNow));
  m_pclSaver->Slot_StopThread();

  ASSERT_EQ(Files(), QStringList({"2026-03-01_14.37_Ondavis.mf", "2026-03-01_15.00_Ondavis.mf"}));
  const FileContent stFirst = ReadFile(Path(Files()[0]));
  const FileContent stSecond = ReadFile(Path(Files()[1]));
  EXPECT_TRUE(stFirst.ReadCleanly());
  EXPECT_TRUE(stSecond.ReadCleanly());
  const std::vector<int> clConfig = {MonitorFileFormat_RecordCfg, MonitorFileFormat_AssignRecord};
  EXPECT_EQ(stFirst.Kinds(), std::vector<int>({MonitorFileFormat_RecordCfg, MonitorFileFormat_AssignRecord,
                                               MonitorFileFormat_Measurement, MonitorFileFormat_Measurement}));
  EXPECT_EQ(stSecond.Kinds(), std::vector<int>({MonitorFileFormat_RecordCfg, MonitorFileFormat_AssignRecord,
                                                MonitorFileFormat_Measurement}));
  EXPECT_EQ(stSecond.clRecords.back()->stMeasurement.stSpectrum.afValues[4095],
            Measurement(50, m_tNow)->stMeasurement.stSpectrum.afValues[4095]);

  // Consecutive magics under the location number without bit 31.
  EXPECT_EQ(stFirst.stHeader.FileMagic >> 32, LocationNr & 0x7FFFFFFFu);
  EXPECT_EQ(stSecond.stHeader.FileMagic, stFirst.stHeader.FileMagic + 1);
  EXPECT_EQ(stFirst.stHeader.tCreateTime, Utc(2026, 3, 1, 14, 37, 20));
  EXPECT_STREQ(stFirst.stHeader.LocationName, "Alpha");
}

// A link planted at the next file's name is a taken name: the recording goes
// to a new file of its own, never to the link's target; and the file's mode
// does not depend on the umask the recorder inherited.
TEST_F(SaveResult, LinkAtTheFileNameIsNotFollowedAndTheModeIsStated)
{
  const QString clstrTarget = m_clDir.filePath(QStringLiteral("elsewhere.mf"));
  const QString clstrLinked = Path(QStringLiteral("2026-03-01_14.37_Ondavis.mf"));
  ASSERT_TRUE(QFile::link(clstrTarget, clstrLinked));
  const mode_t uiOldMask = ::umask(0);
  ASSERT_TRUE(m_pclSaver->Raw_Start(Cfg()));
  Push(RecordCfg(5), true);
  Push(Measurement(50, m_tNow));
  m_pclSaver->Slot_StopThread();
  ::umask(uiOldMask);

  EXPECT_FALSE(QFileInfo::exists(clstrTarget)) << "written through the link";
  EXPECT_TRUE(QFileInfo(clstrLinked).isSymLink());
  const QString clstrOwn = Path(QStringLiteral("2026-03-01_14.37_Ondavis_2.mf"));
  ASSERT_TRUE(QFileInfo(clstrOwn).isFile());
  EXPECT_FALSE(QFileInfo(clstrOwn).isSymLink());
  EXPECT_TRUE(ReadFile(clstrOwn).ReadCleanly());
  struct stat sStat
  {
  };
  ASSERT_EQ(::stat(QFile::encodeName(clstrOwn).constData(), &sStat), 0);
  EXPECT_EQ(sStat.st_mode & 0777, 0644u);
}

TEST_F(SaveResult, LocalTimeZoneNamesFilesInLocalTime)
{
  StructSaveResultCfg stCfg = Cfg();
  stCfg.clZone = QTimeZone::systemTimeZone();
  stCfg.clstrBaseName = QStringLiteral("Roof");
  ASSERT_TRUE(m_pclSaver->Raw_Start(stCfg));
  Push(Measurement(50, m_tNow));
  m_pclSaver->Slot_StopThread();
  const QString clstrStamp =
      QDateTime::fromMSecsSinceEpoch(m_tNow, QTimeZone::systemTimeZone()).toString(QStringLiteral("yyyy-MM-dd_hh.mm"));
  EXPECT_EQ(Files(), QStringList({clstrStamp + QStringLiteral("_Roof.mf")}));
}

TEST_F(SaveResult, TemporaryJobsNeverReachAFile)
{
  ASSERT_TRUE(m_pclSaver->Raw_Start(Cfg()));
  Push(RecordCfg(MONITOR_NR_TEMPORARY), true);
  Push(AssignRecord(MONITOR_NR_TEMPORARY, 5), true);
  m_pclSaver->Raw_Append_Record(Measurement(MONITOR_NR_TEMPORARY, m_tNow).get(), false);
  Push(Measurement(50, m_tNow));
  m_pclSaver->Slot_StopThread();
  ASSERT_EQ(Files().size(), 1);
  const FileContent stFile = ReadFile(Path(Files()[0]));
  EXPECT_TRUE(stFile.ReadCleanly());
  ASSERT_EQ(stFile.Kinds(), std::vector<int>({MonitorFileFormat_Measurement}));
  EXPECT_EQ(stFile.clRecords[0]->stMeasurement.ulAssignRecordNr, 50u);
}

TEST_F(SaveResult, ConfigurationChangesReachTheCurrentFileRepeatsDoNot)
{
  ASSERT_TRUE(m_pclSaver->Raw_Start(Cfg()));
  Push(RecordCfg(5, "first"), true);
  Push(AssignRecord(50, 5), true);
  Push(AssignEvent(500, 50), true);
  Push(RecordCfg(6, "other"), true);
  Push(Measurement(50, m_tNow));
  Push(RecordCfg(5, "first"));   // the same again: not written
  Push(RecordCfg(5, "changed")); // changed mid-hour: written now, kept for the next file
  Push(Measurement(50, m_tNow));
  m_tNow = Utc(2026, 3, 1, 15, 1);
  Push(RecordCfg(5, "", RecordCfgType_Stop)); // removes 5, its assignment and that one's event assignment
  Push(Measurement(50, m_tNow));
  m_pclSaver->Slot_StopThread();

  ASSERT_EQ(Files().size(), 2);
  const FileContent stFirst = ReadFile(Path(Files()[0]));
  EXPECT_TRUE(stFirst.ReadCleanly());
  // Kept records stay grouped by kind: both record configurations first.
  EXPECT_EQ(stFirst.Kinds(),
            std::vector<int>({MonitorFileFormat_RecordCfg, MonitorFileFormat_AssignRecord,
                              MonitorFileFormat_AssignEvent, MonitorFileFormat_RecordCfg, MonitorFileFormat_Measurement,
                              MonitorFileFormat_RecordCfg, MonitorFileFormat_Measurement}));
  EXPECT_STREQ(stFirst.clRecords[0]->stRecordCfg.szName, "first");
  EXPECT_EQ(stFirst.clRecords[3]->stRecordCfg.RecordCfgNr, 6u);
  EXPECT_STREQ(stFirst.clRecords[5]->stRecordCfg.szName, "changed");

  const FileContent stSecond = ReadFile(Path(Files()[1]));
  EXPECT_TRUE(stSecond.ReadCleanly());
  ASSERT_EQ(stSecond.Kinds(), std::vector<int>({MonitorFileFormat_RecordCfg, MonitorFileFormat_Measurement}));
  EXPECT_EQ(stSecond.clRecords[0]->stRecordCfg.RecordCfgNr, 6u);
}

TEST_F(SaveResult, WholeStateRecordsWakeTheSaverOnlyAboveSixty)
{
  ASSERT_TRUE(m_pclSaver->Raw_Start(Cfg()));
  for (quint32 i = 0; i < 60; ++i)
    m_pclSaver->Raw_Append_Record(AssignEvent(1000 + i, 50).get(), true);
  // An option change reaches the saver thread after any write request made
  // before it (the lower event goes first); a new age limit makes it ask
  // for the free space. Once it has, the 60 records have not woken it.
  const int iAsked = m_iFreeSpaceAsked;
  m_pclSaver->Raw_Change_Options(30, 0, 3, false);
  WaitUntil([&] { return m_iFreeSpaceAsked > iAsked; });
  ASSERT_GT(m_iFreeSpaceAsked, iAsked);
  EXPECT_EQ(m_pclSaver->Raw_Handled_Count(), 0u);
  EXPECT_EQ(m_pclSaver->Raw_Pending_Count(), 60);
  m_pclSaver->Raw_Append_Record(AssignEvent(2000, 50).get(), true);
  WaitHandled(61);
  // Pending receiver records are replaced in place, not queued twice.
  RecordPtr pstSdr = NewRecord(MonitorFileFormat_SdrInfo);
  pstSdr->stSdrInfo.ulVersion = 2;
  pstSdr->stSdrInfo.SdrNr = 7;
  m_pclSaver->Raw_Append_Record(pstSdr.get(), true);
  m_pclSaver->Raw_Append_Record(pstSdr.get(), true);
  EXPECT_EQ(m_pclSaver->Raw_Pending_Count(), 1);
}

TEST_F(SaveResult, StopWritesEverythingPendingAndClosesTheFile)
{
  ASSERT_TRUE(m_pclSaver->Raw_Start(Cfg()));
  Push(RecordCfg(5), true);
  constexpr int Count = 500;
  for (int i = 0; i < Count; ++i)
    m_pclSaver->Raw_Append_Record(Measurement(50, m_tNow + i * 25).get(), false);
  m_pclSaver->Slot_StopThread();
  EXPECT_FALSE(m_pclSaver->isRunning());
  ASSERT_EQ(Files().size(), 1);
  const FileContent stFile = ReadFile(Path(Files()[0]));
  EXPECT_TRUE(stFile.ReadCleanly());
  ASSERT_EQ(stFile.clRecords.size(), size_t(Count + 1));
  EXPECT_EQ(stFile.clRecords.back()->stMeasurement.tMeasureTime, m_tNow + (Count - 1) * 25);
  EXPECT_EQ(m_pclSaver->Raw_Dropped_Count(), 0u);
}

// The open file's name lost while no new file can be made: a file that
// still has a name elsewhere (its folder moved away) is written on and keeps
// every record; one without any name can keep none, and exactly those are
// counted and said.
TEST_F(SaveResult, OpenFileWithoutAPlaceForANewOneIsWrittenOnWhileItHasAName)
{
  const struct
  {
    const char *pszName;
    bool bFileRemoved; // the open file removed from the moved folder
  } astRows[] = {{"folder moved away", false}, {"folder moved away and the file removed", true}};
  constexpr int Count = 200;
  for (const auto &stRow : astRows)
  {
    SCOPED_TRACE(stRow.pszName);
    const QString clstrMoved = m_clDir.path() + QStringLiteral("/moved");
    QDir(clstrMoved).removeRecursively();
    QFile::remove(m_clstrFolder);
    ASSERT_TRUE(QDir().mkpath(m_clstrFolder));
    MakeSaver();
    {
      QMutexLocker clLock(&m_clReportMutex);
      m_clReports.clear();
    }
    ASSERT_TRUE(m_pclSaver->Raw_Start(Cfg()));
    Push(RecordCfg(5));
    for (int i = 0; i < Count; ++i)
      Push(Measurement(50, m_tNow + i * 25));
    ASSERT_EQ(Files().size(), 1);
    const QString clstrName = Files().first();
    // Moved away, and a plain file where the folder was: no new file can be
    // made there.
    ASSERT_TRUE(QDir().rename(m_clstrFolder, clstrMoved));
    if (stRow.bFileRemoved)
    {
      ASSERT_TRUE(QFile::remove(clstrMoved + QLatin1Char('/') + clstrName));
    }
    {
      QFile clBlocker(m_clstrFolder);
      ASSERT_TRUE(clBlocker.open(QIODevice::WriteOnly));
    }
    for (int i = Count; i < 2 * Count; ++i)
      Push(Measurement(50, m_tNow + i * 25));
    m_pclSaver->Slot_StopThread();

    const QStringList clstrlMoved = QDir(clstrMoved).entryList(QDir::Files, QDir::Name);
    size_t nStored = 0;
    for (const QString &clstrFile : clstrlMoved)
    {
      const FileContent stFile = ReadFile(clstrMoved + QLatin1Char('/') + clstrFile);
      EXPECT_TRUE(stFile.ReadCleanly()) << qPrintable(clstrFile);
      for (const RecordPtr &p : stFile.clRecords)
        nStored += p->eKind == MonitorFileFormat_Measurement ? 1 : 0;
    }
    // Every measurement is in the moved file, or counted as lost and said.
    if (stRow.bFileRemoved)
    {
      EXPECT_EQ(nStored, 0u);
      quint64 ullSaid = 0;
      const QRegularExpression clLost(QStringLiteral("Records not saved[^(]*\\((\\d+)\\)"));
      for (const Report &stReport : Reports())
        for (const QRegularExpressionMatch &clMatch : clLost.globalMatch(stReport.clstrMessage))
          ullSaid += clMatch.captured(1).toULongLong();
      EXPECT_GT(m_pclSaver->Raw_Dropped_Count(), 0u);
      EXPECT_EQ(ullSaid, m_pclSaver->Raw_Dropped_Count());
    }
    else
    {
      EXPECT_EQ(nStored, size_t(2 * Count));
      EXPECT_EQ(m_pclSaver->Raw_Dropped_Count(), 0u);
      EXPECT_TRUE(HasReport(RecordAction_SaveResult, RecordResult_Error,
                            QStringLiteral("writing goes on into it where it is now, until a new file can be made")));
    }
  }
}

TEST_F(SaveResult, RestartInTheSameSecondGetsItsOwnFileAndMagic)
{
  ASSERT_TRUE(m_pclSaver->Raw_Start(Cfg()));
  Push(Measurement(50, m_tNow));
  m_pclSaver->Slot_StopThread();
  ASSERT_TRUE(m_pclSaver->Raw_Start(Cfg()));
  Push(Measurement(50, m_tNow + 10));
  m_pclSaver->Slot_StopThread();
  // A second saver object (as after a restart of the recorder) at the same moment.
  COndavisSaveResult clOther;
  clOther.Raw_Set_Clock([this] { return m_tNow.load(); });
  clOther.Raw_Set_Steady_Clock([this] { return m_tNow.load(); });
  ASSERT_TRUE(clOther.Raw_Start(Cfg()));
  clOther.Raw_Append_Record(Measurement(50, m_tNow + 20).get(), false);
  clOther.Slot_StopThread();

  ASSERT_EQ(Files(), QStringList({"2026-03-01_14.37_Ondavis.mf", "2026-03-01_14.37_Ondavis_2.mf",
                                  "2026-03-01_14.37_Ondavis_3.mf"}));
  std::vector<quint64> clMagics;
  for (const QString &clstrName : Files())
  {
    const FileContent stFile = ReadFile(Path(clstrName));
    EXPECT_TRUE(stFile.ReadCleanly()) << qPrintable(clstrName);
    EXPECT_EQ(stFile.clRecords.size(), 1u);
    clMagics.push_back(stFile.stHeader.FileMagic);
  }
  EXPECT_NE(clMagics[0], clMagics[1]);
  EXPECT_NE(clMagics[1], clMagics[2]);
  EXPECT_NE(clMagics[0], clMagics[2]);
}

// A recorder stopped and started again within one clock second, its first
// file falling into the next minute: the new file has a name of its own, and
// it had the magic of the file before (numbers count from the second the
// saver started), so the import took it for that file, stored already.
TEST_F(SaveResult, RestartWithinTheSecondIntoTheNextMinuteGetsItsOwnMagic)
{
  const qint64 tSecond = Utc(2026, 3, 1, 14, 37, 59);
  m_tNow = tSecond + 300;
  ASSERT_TRUE(m_pclSaver->Raw_Start(Cfg()));
  Push(Measurement(50, m_tNow));
  m_pclSaver->Slot_StopThread();
  m_pclSaver.reset();

  COndavisSaveResult::Raw_Forget_Process_Counter(); // a new recorder process
  m_tNow = tSecond + 800;
  COndavisSaveResult clRestarted;
  clRestarted.Raw_Set_Clock([this] { return m_tNow.load(); });
  clRestarted.Raw_Set_Steady_Clock([this] { return m_tNow.load(); });
  ASSERT_TRUE(clRestarted.Raw_Start(Cfg()));
  m_tNow = tSecond + 1200;
  clRestarted.Raw_Append_Record(Measurement(50, m_tNow).get(), false);
  clRestarted.Slot_StopThread();

  ASSERT_EQ(Files(), QStringList({"2026-03-01_14.37_Ondavis.mf", "2026-03-01_14.38_Ondavis.mf"}));
  const FileContent stFirst = ReadFile(Path(Files()[0]));
  const FileContent stSecond = ReadFile(Path(Files()[1]));
  EXPECT_TRUE(stFirst.ReadCleanly());
  EXPECT_TRUE(stSecond.ReadCleanly());
  EXPECT_EQ(stSecond.stHeader.FileMagic >> 32, stFirst.stHeader.FileMagic >> 32);
  EXPECT_NE(stSecond.stHeader.FileMagic, stFirst.stHeader.FileMagic);
}

TEST_F(SaveResult, UnwritableFolderPausesCountsAndReportsTheLoss)
{
  QString clstrBlocked;
  ASSERT_NO_FATAL_FAILURE(StartInBlockedFolder(clstrBlocked));
  const size_t nReports = Reports().size();
  m_tNow += 10000;
  for (int i = 0; i < 3; ++i)
    Push(Measurement(50, m_tNow));
  EXPECT_EQ(Reports().size(), nReports); // dropped without a report during the pause
  EXPECT_EQ(m_pclSaver->Raw_Dropped_Count(), 4u);

  ASSERT_TRUE(QFile::remove(clstrBlocked));
  ASSERT_TRUE(QDir().mkpath(clstrBlocked));
  m_tNow += 51000;
  Push(Measurement(50, m_tNow));
  EXPECT_TRUE(HasReport(RecordAction_SaveResult, RecordResult_Error,
                        QStringLiteral("<WARNING>Records not saved while writing was paused (4)")));
  m_pclSaver->Slot_StopThread();
  const QStringList clstrlFiles = QDir(clstrBlocked).entryList(QDir::Files);
  ASSERT_EQ(clstrlFiles.size(), 1);
  EXPECT_EQ(clstrlFiles[0], QStringLiteral("2026-03-01_14.38_Ondavis.mf"));
  EXPECT_EQ(ReadFile(clstrBlocked + QLatin1Char('/') + clstrlFiles[0]).clRecords.size(), 1u);
}

// The clock set back during a pause (a time server stepping it): writing is
// tried again at once, not after the minute plus the step, which lost every
// result of an hour when the clock went back an hour.
TEST_F(SaveResult, ClockSetBackDuringAPauseDoesNotLengthenIt)
{
  QString clstrBlocked;
  ASSERT_NO_FATAL_FAILURE(StartInBlockedFolder(clstrBlocked));
  ASSERT_TRUE(QFile::remove(clstrBlocked));
  ASSERT_TRUE(QDir().mkpath(clstrBlocked));
  m_tNow -= 3600 * 1000;
  constexpr int AfterTheStep = 6;
  for (int i = 0; i < AfterTheStep; ++i)
  {
    m_tNow += 10000;
    Push(Measurement(50, m_tNow));
  }
  m_pclSaver->Slot_StopThread();
  EXPECT_EQ(m_pclSaver->Raw_Dropped_Count(), 1u) << "only the result of the failed open";
  const QStringList clstrlFiles = QDir(clstrBlocked).entryList(QDir::Files);
  ASSERT_EQ(clstrlFiles.size(), 1);
  EXPECT_EQ(ReadFile(clstrBlocked + QLatin1Char('/') + clstrlFiles[0]).clRecords.size(), size_t(AfterTheStep));
  EXPECT_TRUE(HasReport(RecordAction_SaveResult, RecordResult_Error,
                        QStringLiteral("<WARNING>Records not saved while writing was paused (1)")));
}

// The record folder's file system fills up while a file is open and is freed
// later: every file reads cleanly to its last complete block, no empty file
// is left behind, recording resumes, and the status names the loss; every
// measurement handed over is either in a file or counted as lost.
class SaveResultFullDisk : public SaveResult
{
protected:
  void SetUp() override
  {
    SaveResult::SetUp();
    // The disk: writes take what room there is, then fail; a file cut back
    // gives its room back, as on a real file system.
    m_pclSaver->Raw_Set_Device_Write(
        [this](QFile &clFile, const char *pData, qint64 llSize) -> qint64
        {
          clFile.flush();
          const qint64 llTake = std::min(llSize, m_llCapacity.load() - Used());
          if (llTake <= 0)
            return -1;
          return clFile.write(pData, llTake);
        });
  }

  // What the saver's files hold on the disk.
  qint64 Used()
  {
    qint64 llUsed = 0;
    for (const QString &clstrName : Files())
      llUsed += QFileInfo(Path(clstrName)).size();
    return llUsed;
  }
  // llRoom bytes more than the files hold now; negative: no limit.
  void SetRoom(qint64 llRoom) { m_llCapacity = llRoom < 0 ? qint64(1) << 40 : Used() + llRoom; }
  // The volume's free space is what the files leave of it.
  qint64 FreeSpace(const QString &) override { return std::max<qint64>(0, m_llCapacity.load() - Used()); }

  int MeasurementsInFiles()
  {
    int iCount = 0;
    for (const QString &clstrName : Files())
    {
      const FileContent stContent = ReadFile(Path(clstrName));
      EXPECT_TRUE(stContent.ReadCleanly()) << qPrintable(clstrName);
      EXPECT_GT(QFileInfo(Path(clstrName)).size(), 0) << qPrintable(clstrName);
      for (const RecordPtr &p : stContent.clRecords)
        iCount += p->eKind == MonitorFileFormat_Measurement;
    }
    return iCount;
  }

  // Files that hold no measurement: what a failed minute must not leave.
  QStringList FilesWithoutMeasurement()
  {
    QStringList clstrlEmpty;
    for (const QString &clstrName : Files())
    {
      const FileContent stContent = ReadFile(Path(clstrName));
      if (std::none_of(stContent.clRecords.begin(), stContent.clRecords.end(),
                       [](const RecordPtr &p) { return p->eKind == MonitorFileFormat_Measurement; }))
        clstrlEmpty << clstrName;
    }
    return clstrlEmpty;
  }

  // Starts afresh at 14:10 with a configuration and four measurements in the
  // files, so that the next block finds the disk as the test leaves it.
  void StartWithSafeBlocks(const StructSaveResultCfg &stCfg)
  {
    m_pclSaver->Slot_StopThread();
    for (const QString &clstrName : Files())
      ASSERT_TRUE(QFile::remove(Path(clstrName)));
    SetRoom(-1);
    m_tNow = Utc(2026, 3, 1, 14, 10, 0);
    {
      QMutexLocker clLock(&m_clReportMutex);
      m_clReports.clear();
    }
    ASSERT_TRUE(m_pclSaver->Raw_Start(stCfg));
    m_ullDroppedBefore = m_pclSaver->Raw_Dropped_Count();
    m_iHanded = 0;
    Push(RecordCfg(5), true);
    Push(AssignRecord(50, 5), true);
    for (int i = 0; i < 4; ++i)
      Measure(25000);
    ASSERT_GE(MeasurementsInFiles(), 2);
  }
  // One measurement tStep ms after the last, with noisy levels as a
  // receiver's: a block of a few of them is larger than a new file's start.
  void Measure(qint64 tStep)
  {
    m_tNow += tStep;
    RecordPtr pstRecord = Measurement(50, m_tNow);
    for (quint32 i = 0; i < pstRecord->stMeasurement.stSpectrum.ulValueCount; ++i)
    {
      m_ulNoise = m_ulNoise * 1664525u + 1013904223u;
      pstRecord->stMeasurement.stSpectrum.afValues[i] = -95.0f + float(m_ulNoise >> 20) / 1024.0f;
    }
    Push(std::move(pstRecord));
    ++m_iHanded;
  }
  quint64 Lost() { return m_pclSaver->Raw_Dropped_Count() - m_ullDroppedBefore; }
  // Full: the next block finds room for a few bytes only. Measures every
  // tStep ms until the disk refuses a block.
  void FillUntilRefused(qint64 tStep)
  {
    SetRoom(100);
    while (!HasReport(RecordAction_SaveResult, RecordResult_Error, QStringLiteral("Failed to write into file")))
    {
      ASSERT_LT(m_iHanded, 20) << "the disk never refused a block";
      Measure(tStep);
    }
  }

  std::atomic<qint64> m_llCapacity{qint64(1) << 40};
  quint32 m_ulNoise = 12345;
  int m_iHanded = 0;
  quint64 m_ullDroppedBefore = 0;
};

TEST_F(SaveResultFullDisk, FullDiskCostsNoFinishedBlockAndLeavesNoEmptyFile)
{
  const struct
  {
    const char *pszName;
    qint64 llRoomAtFirstRetry; // bytes free when the pause ends the first time; -1: space is back
  } astCases[] = {{"space back before the retry", -1},
                  {"still full at the first retry", 0},
                  // The old file's queued block finds no room, a new file's start does.
                  {"room for a new file only at the first retry", 2000}};
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    m_pclSaver->Slot_StopThread();
    for (const QString &clstrName : Files())
      ASSERT_TRUE(QFile::remove(Path(clstrName)));
    SetRoom(-1);
    m_tNow = Utc(2026, 3, 1, 14, 10, 0);
    {
      QMutexLocker clLock(&m_clReportMutex);
      m_clReports.clear();
    }
    ASSERT_TRUE(m_pclSaver->Raw_Start(Cfg()));
    const quint64 ullDroppedBefore = m_pclSaver->Raw_Dropped_Count();
    int iHanded = 0;
    // Noisy levels, as a receiver's: a block of a few of them is larger
    // than the start of a new file.
    quint32 ulNoise = 12345;
    const auto fnMeasure = [&](qint64 tStep)
    {
      m_tNow += tStep;
      RecordPtr pstRecord = Measurement(50, m_tNow);
      for (quint32 i = 0; i < pstRecord->stMeasurement.stSpectrum.ulValueCount; ++i)
      {
        ulNoise = ulNoise * 1664525u + 1013904223u;
        pstRecord->stMeasurement.stSpectrum.afValues[i] = -95.0f + float(ulNoise >> 20) / 1024.0f;
      }
      Push(std::move(pstRecord));
      ++iHanded;
    };
    Push(RecordCfg(5), true);
    Push(AssignRecord(50, 5), true);
    // Blocks close every 60 s of measurement time.
    for (int i = 0; i < 4; ++i)
      fnMeasure(25000);
    const int iSafe = MeasurementsInFiles();
    ASSERT_GE(iSafe, 2);

    // Full: the next block finds room for a few bytes only.
    SetRoom(100);
    for (int i = 0; i < 3; ++i)
      fnMeasure(25000);
    EXPECT_TRUE(HasReport(RecordAction_SaveResult, RecordResult_Error, QStringLiteral("Failed to write into file")));
    EXPECT_EQ(MeasurementsInFiles(), iSafe) << "the file ends at its last complete block";

    // During the pause nothing is written; a retry on a still full disk
    // starts no file.
    fnMeasure(10000);
    if (stCase.llRoomAtFirstRetry >= 0)
    {
      SetRoom(stCase.llRoomAtFirstRetry);
      fnMeasure(61000);
      EXPECT_EQ(MeasurementsInFiles(), iSafe);
    }
    SetRoom(-1);
    fnMeasure(61000);
    fnMeasure(1000);
    m_pclSaver->Slot_StopThread();

    const quint64 ullLost = m_pclSaver->Raw_Dropped_Count() - ullDroppedBefore;
    const int iSaved = MeasurementsInFiles();
    EXPECT_GT(iSaved, iSafe) << "recording resumed";
    EXPECT_EQ(quint64(iSaved) + ullLost, quint64(iHanded));
    EXPECT_GT(ullLost, 0u);
    EXPECT_TRUE(HasReport(RecordAction_SaveResult, RecordResult_Error,
                          QStringLiteral("<WARNING>Records not saved while writing was paused (%1)").arg(ullLost)));
    for (const QString &clstrName : Files())
      EXPECT_GT(QFileInfo(Path(clstrName)).size(), 0) << qPrintable(clstrName);
  }
}

// Room that comes back is used at once: freed by the disk pass that the
// failed write runs, or by someone else during the pause. Only what arrived
// while there was none is lost, and said.
TEST_F(SaveResultFullDisk, RoomThatReturnsIsWrittenToAtOnce)
{
  const struct
  {
    const char *pszName;
    qint64 llMinDiskSpace;
    bool bOldFile;      // an old file the disk pass may delete
    int iWhileFull;     // measurements handed while the disk is still full
    qint64 llRoomAfter; // ms after the failure at which room is made; -1: the disk pass makes it
  } astCases[] = {
      {"the disk pass deletes an old file", 1 << 20, true, 0, -1},
      {"room made during the pause", 0, false, 1, 12000},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    StructSaveResultCfg stCfg = Cfg();
    stCfg.llMinDiskSpace = stCase.llMinDiskSpace;
    ASSERT_NO_FATAL_FAILURE(StartWithSafeBlocks(stCfg));
    const int iSafe = MeasurementsInFiles();
    const QString clstrOld = QStringLiteral("2026-03-01_11.00_Ondavis.mf");
    // Large enough that deleting it brings the free space above the limit:
    // the pass deletes nothing where it cannot.
    if (stCase.bOldFile)
    {
      QFile clFile(Path(clstrOld));
      ASSERT_TRUE(clFile.open(QIODevice::WriteOnly));
      ASSERT_EQ(clFile.write(QByteArray(2 << 20, 'x')), 2 << 20);
    }
    // Full: the next block finds room for a few bytes only. Results every 10 s.
    SetRoom(100);
    while (!HasReport(RecordAction_SaveResult, RecordResult_Error, QStringLiteral("Failed to write into file")) &&
           !(stCase.bOldFile && !QFileInfo::exists(Path(clstrOld))))
    {
      ASSERT_LT(m_iHanded, 20) << "the disk never refused a block";
      Measure(10000);
    }
    for (int i = 0; i < stCase.iWhileFull; ++i)
      Measure(10000);
    if (stCase.llRoomAfter >= 0)
      SetRoom(-1);
    for (int i = 0; i < 5; ++i)
      Measure(10000);
    m_pclSaver->Slot_StopThread();

    EXPECT_EQ(Lost(), quint64(stCase.iWhileFull));
    EXPECT_EQ(MeasurementsInFiles(), m_iHanded - stCase.iWhileFull);
    EXPECT_GT(MeasurementsInFiles(), iSafe);
    EXPECT_EQ(
        stCase.iWhileFull > 0,
        HasReport(RecordAction_SaveResult, RecordResult_Error,
                  QStringLiteral("<WARNING>Records not saved while writing was paused (%1)").arg(stCase.iWhileFull)));
    EXPECT_EQ(QFileInfo::exists(Path(clstrOld)), false);
    EXPECT_TRUE(FilesWithoutMeasurement().isEmpty()) << qPrintable(FilesWithoutMeasurement().join(' '));
  }
}

// The disk stays full while the hours pass: the file of 13:00 may not go at
// 14:10, but at 15:05 the disk pass may take it. The try after the pause runs
// that pass when the refused block still finds no room, so recording resumes
// by itself; before, each try only asked for room and writing stayed paused
// until someone freed the disk.
TEST_F(SaveResultFullDisk, DiskPassOfALaterHourEndsThePause)
{
  StructSaveResultCfg stCfg = Cfg();
  stCfg.llMinDiskSpace = 1 << 20;
  ASSERT_NO_FATAL_FAILURE(StartWithSafeBlocks(stCfg));
  const int iSafe = MeasurementsInFiles();
  const QString clstrLastHour = QStringLiteral("2026-03-01_13.00_Ondavis.mf");
  {
    QFile clFile(Path(clstrLastHour));
    ASSERT_TRUE(clFile.open(QIODevice::WriteOnly));
    ASSERT_EQ(clFile.write(QByteArray(2 << 20, 'x')), 2 << 20);
  }
  ASSERT_NO_FATAL_FAILURE(FillUntilRefused(25000));
  ASSERT_TRUE(QFileInfo::exists(Path(clstrLastHour))) << "the last two hours are never deleted";
  constexpr int WhileFull = 3;
  for (int i = 0; i < WhileFull; ++i)
    Measure(25000);
  m_tNow = Utc(2026, 3, 1, 15, 5, 0);
  for (int i = 0; i < 4; ++i)
    Measure(10000);
  m_pclSaver->Slot_StopThread();

  EXPECT_FALSE(QFileInfo::exists(Path(clstrLastHour)));
  EXPECT_TRUE(HasReport(RecordAction_CleanUp, RecordResult_Error,
                        QStringLiteral("<INFO>Info: Low disk space: deleted files (1): 1 h from 2026-03-01_13.00")));
  const int iSaved = MeasurementsInFiles();
  EXPECT_GE(iSaved, iSafe + 4) << "recording resumed";
  EXPECT_EQ(quint64(iSaved) + Lost(), quint64(m_iHanded));
  EXPECT_TRUE(HasReport(RecordAction_SaveResult, RecordResult_Error,
                        QStringLiteral("<WARNING>Records not saved while writing was paused (%1)").arg(Lost())));
  EXPECT_TRUE(FilesWithoutMeasurement().isEmpty()) << qPrintable(FilesWithoutMeasurement().join(' '));
}

// The disk stays short of its limit for two hours past the file opened at
// 14:10: when room for its refused block returns at 16:05, the disk pass may
// take files before 15:00, but never the file still open, into which the
// block has just gone (it was deleted under the writer, and what reached it
// was lost without a word).
TEST_F(SaveResultFullDisk, DiskPassNeverTakesTheOpenFile)
{
  StructSaveResultCfg stCfg = Cfg();
  stCfg.llMinDiskSpace = 4 << 20;
  ASSERT_NO_FATAL_FAILURE(StartWithSafeBlocks(stCfg));
  const QString clstrOpen = Files().value(0);
  ASSERT_EQ(clstrOpen, QStringLiteral("2026-03-01_14.10_Ondavis.mf"));
  ASSERT_NO_FATAL_FAILURE(FillUntilRefused(25000));
  m_tNow = Utc(2026, 3, 1, 16, 5, 0);
  SetRoom(1 << 20); // room for the block, less than the limit
  for (int i = 0; i < 3; ++i)
    Measure(10000);
  m_pclSaver->Slot_StopThread();

  EXPECT_TRUE(QFileInfo::exists(Path(clstrOpen)));
  EXPECT_EQ(quint64(MeasurementsInFiles()) + Lost(), quint64(m_iHanded));
}

// A job started while writing is paused: its configuration is kept but not
// written then, and the file that takes its results after the pause must
// still name it; else they belong to nothing there and the import refuses
// the file ("Record-Cfg 6 is unknown!").
TEST_F(SaveResultFullDisk, AJobStartedDuringThePauseIsNamedInTheFileThatTakesItsResults)
{
  const struct
  {
    const char *pszName;
    qint64 tRoomBack; // ms after the job's start at which writing is tried again
  } astCases[] = {{"room returns during the pause", 2000}, {"the pause runs out", 61000}};
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    ASSERT_NO_FATAL_FAILURE(StartWithSafeBlocks(Cfg()));
    ASSERT_NO_FATAL_FAILURE(FillUntilRefused(10000));
    Push(RecordCfg(6, "Air band"));
    Push(AssignRecord(60, 6));
    m_tNow += stCase.tRoomBack;
    SetRoom(-1);
    constexpr int NewJobResults = 4;
    for (int i = 0; i < NewJobResults; ++i)
    {
      m_tNow += 10000;
      RecordPtr pstRecord = Measurement(60, m_tNow);
      pstRecord->stMeasurement.ulRecordCfgNr = 6;
      Push(pstRecord);
    }
    m_pclSaver->Slot_StopThread();

    // Every measurement of a file comes after its job's configuration and assignment there.
    int iNewJobSaved = 0;
    QStringList clstrlUnnamed;
    for (const QString &clstrName : Files())
    {
      const FileContent stContent = ReadFile(Path(clstrName));
      EXPECT_TRUE(stContent.ReadCleanly()) << qPrintable(clstrName);
      QList<quint32> clCfgs, clAssigns;
      for (const RecordPtr &p : stContent.clRecords)
      {
        if (p->eKind == MonitorFileFormat_RecordCfg)
          clCfgs.append(p->stRecordCfg.RecordCfgNr);
        else if (p->eKind == MonitorFileFormat_AssignRecord)
          clAssigns.append(p->stAssignRecord.AssignRecordNr);
        else if (p->eKind == MonitorFileFormat_Measurement)
        {
          const StructMonitorMeasurement &stMeasurement = p->stMeasurement;
          iNewJobSaved += stMeasurement.ulAssignRecordNr == 60;
          if (!clCfgs.contains(stMeasurement.ulRecordCfgNr) || !clAssigns.contains(stMeasurement.ulAssignRecordNr))
            clstrlUnnamed << QStringLiteral("%1: job %2").arg(clstrName).arg(stMeasurement.ulAssignRecordNr);
        }
      }
    }
    EXPECT_TRUE(clstrlUnnamed.isEmpty()) << qPrintable(clstrlUnnamed.join(QStringLiteral(", ")));
    EXPECT_EQ(iNewJobSaved, NewJobResults) << "room was back for all of them";
    EXPECT_EQ(quint64(MeasurementsInFiles()) + Lost(), quint64(m_iHanded + NewJobResults));
    EXPECT_TRUE(FilesWithoutMeasurement().isEmpty()) << qPrintable(FilesWithoutMeasurement().join(' '));
  }
}

// A stop while the disk is still full loses what the writer holds; the stop
// says how much, and the failed minutes leave no file that holds nothing.
TEST_F(SaveResultFullDisk, StopWhileFullSaysWhatWasLostAndLeavesNoHeaderOnlyFile)
{
  const struct
  {
    const char *pszName;
    qint64 llRoom; // bytes free after the first refusal
  } astCases[] = {{"no room at all", 0}, {"room for a new file's start only", 2000}};
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    ASSERT_NO_FATAL_FAILURE(StartWithSafeBlocks(Cfg()));
    ASSERT_NO_FATAL_FAILURE(FillUntilRefused(25000));
    SetRoom(stCase.llRoom);
    // Several failed minutes, each with a retry after its pause.
    for (int i = 0; i < 8; ++i)
      Measure(25000);
    m_pclSaver->Slot_StopThread();

    const int iSaved = MeasurementsInFiles();
    const quint64 ullLost = Lost();
    EXPECT_EQ(quint64(iSaved) + ullLost, quint64(m_iHanded));
    ASSERT_GT(ullLost, 0u);
    const QString clstrLine =
        QStringLiteral("<ERROR>Records not saved (%1): writing still failed when the recorder stopped").arg(ullLost);
    EXPECT_TRUE(HasReport(RecordAction_SaveResult, RecordResult_Error, clstrLine));
    EXPECT_EQ(m_pclSaver->Raw_Take_Stop_Report(), clstrLine);
    EXPECT_TRUE(m_pclSaver->Raw_Take_Stop_Report().isEmpty()) << "taken once";
    EXPECT_TRUE(FilesWithoutMeasurement().isEmpty()) << qPrintable(FilesWithoutMeasurement().join(' '));
  }
}

TEST_F(SaveResult, AgePassDeletesOnlyOwnFilesBeforeTheCutOff)
{
  m_tNow = Utc(2026, 3, 10, 10, 0);
  const QStringList clstrlOld = {"2026-03-07_23.00_Ondavis.mf", "2026-03-07_23.30_Ondavis_2.mf"};
  const QStringList clstrlKeep = {"2026-03-08_00.00_Ondavis.mf", "2026-03-09_12.00_Ondavis.mf",
                                  // not the saver's own files, though the pattern lists them
                                  "notes_Ondavis.mf", "2026-03-01_10.00_Ondavis_backup.mf",
                                  "2026-03-01_10.00_Other.mf"};
  for (const QString &clstrName : clstrlOld + clstrlKeep)
    Touch(clstrName);
  StructSaveResultCfg stCfg = Cfg();
  stCfg.iMaxAge = 2;
  ASSERT_TRUE(m_pclSaver->Raw_Start(stCfg));
  Push(Measurement(50, m_tNow));
  m_pclSaver->Slot_StopThread();
  QStringList clstrlExpected = clstrlKeep + QStringList({"2026-03-10_10.00_Ondavis.mf"});
  clstrlExpected.sort();
  EXPECT_EQ(Files(), clstrlExpected);
  // Told as the disk pass tells it: two files of one hour.
  EXPECT_TRUE(HasReport(RecordAction_CleanUp, RecordResult_Error,
                        QStringLiteral("<INFO>Info: Older than 2 d: deleted files (2): 1 h from "
                                       "2026-03-07_23.00 to 2026-03-08_00.00, 2.00 KiB.")));
}

// A due file that a writer holds (a second recorder writing into the same
// folder holds its file's lock) is not deleted: it is named as not deleted,
// and the next pass takes it once the writer let it go.
TEST_F(SaveResult, AgePassLeavesAFileAWriterHolds)
{
  m_tNow = Utc(2026, 3, 10, 10, 0);
  const QString clstrHeld = QStringLiteral("2026-03-07_23.00_Ondavis.mf");
  const QString clstrFree = QStringLiteral("2026-03-07_22.00_Ondavis.mf");
  Touch(clstrHeld);
  Touch(clstrFree);
  auto pWriter = std::make_unique<CFileClaim>();
  ASSERT_EQ(pWriter->Take(Path(clstrHeld)), CFileClaim::Take_Held);
  StructSaveResultCfg stCfg = Cfg();
  stCfg.iMaxAge = 2;
  ASSERT_TRUE(m_pclSaver->Raw_Start(stCfg));
  Push(Measurement(50, m_tNow));
  m_pclSaver->Slot_StopThread();
  EXPECT_TRUE(Files().contains(clstrHeld));
  EXPECT_FALSE(Files().contains(clstrFree));
  EXPECT_TRUE(HasReport(RecordAction_CleanUp, RecordResult_Error,
                        QStringLiteral("<INFO>Failed to delete '%1': 'a writer holds it open'").arg(Path(clstrHeld))));

  // Let go: the next start's pass takes it.
  pWriter.reset();
  m_tNow = Utc(2026, 3, 10, 11, 0);
  ASSERT_TRUE(m_pclSaver->Raw_Start(stCfg));
  Push(Measurement(50, m_tNow));
  m_pclSaver->Slot_StopThread();
  EXPECT_FALSE(Files().contains(clstrHeld));
}

// The age pass counts no more age than has passed since its last pass on
// the monotonic clock: a step of the clock makes no file due, time that
// really passes does.
TEST_F(SaveResult, AgePassCountsOnlyTheTimeThatPassed)
{
  constexpr qint64 Hour = 3600000, Day = 24 * Hour;
  const struct
  {
    const char *pszName;
    qint64 llStep;   // the wall clock's step
    qint64 llPassed; // the time that really passed
    int iDeleted;    // of the files 10, 9, ... days old
  } astCases[] = {
      {"clock set forward 400 days", 400 * Day, Hour, 0},
      {"clock set forward 400 days, 5 days passed", 400 * Day, 5 * Day, 1},
      {"clock set forward 5 days", 5 * Day, Hour, 0},
      {"clock set back a day", -Day, Hour, 0},
      {"clock set back a day, 6 days passed", -Day, 6 * Day, 1},
      {"5 days passed", 0, 5 * Day, 1},
      {"8 days passed", 0, 8 * Day, 4},
  };
  std::atomic<qint64> tSteady{0};
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    m_pclSaver = std::make_unique<COndavisSaveResult>();
    m_pclSaver->Raw_Set_Clock([this] { return m_tNow.load(); });
    m_pclSaver->Raw_Set_Steady_Clock([&tSteady] { return tSteady.load(); });
    for (const QString &clstrName : Files())
      QFile::remove(Path(clstrName));
    // Hourly files of the ten days before the 20th (MaxAge 14 keeps them all).
    QStringList clstrlDays;
    for (int iDay = 10; iDay < 20; ++iDay)
    {
      clstrlDays << QStringLiteral("2026-03-%1_10.00_Ondavis.mf").arg(iDay);
      Touch(clstrlDays.last());
    }
    m_tNow = Utc(2026, 3, 20, 10, 0);
    tSteady = 7000;
    StructSaveResultCfg stCfg = Cfg();
    stCfg.iMaxAge = 14;
    ASSERT_TRUE(m_pclSaver->Raw_Start(stCfg));
    Push(Measurement(50, m_tNow));
    ASSERT_TRUE(Files().contains(clstrlDays.first()));
    // The next file's clean-up.
    m_tNow += stCase.llStep + stCase.llPassed;
    tSteady += stCase.llPassed;
    Push(Measurement(50, m_tNow));
    m_pclSaver->Slot_StopThread();
    const QStringList clstrlLeft = Files();
    for (int i = 0; i < clstrlDays.size(); ++i)
      EXPECT_EQ(clstrlLeft.contains(clstrlDays[i]), i >= stCase.iDeleted) << qPrintable(clstrlDays[i]);
  }
}

// A step forward put right again (400 days ahead, then back): while the
// clock is ahead the step makes no file due; once it is back, a file of the
// right time is begun (the one named ahead would have stayed open, and no
// clean-up run, for 400 days), the files age by their names again and go
// when they really are older than MaxAge. Each step is told once.
TEST_F(SaveResult, StepForwardPutRightAgesFilesByTheirNamesAgain)
{
  constexpr qint64 Hour = 3600000, Day = 24 * Hour;
  std::atomic<qint64> tSteady{5000};
  MakeSaver();
  m_pclSaver->Raw_Set_Steady_Clock([&tSteady] { return tSteady.load(); });
  const QString clstrYesterday = QStringLiteral("2026-03-19_10.00_Ondavis.mf");
  ASSERT_NO_FATAL_FAILURE(Touch(clstrYesterday));
  m_tNow = Utc(2026, 3, 20, 10, 30);
  StructSaveResultCfg stCfg = Cfg();
  stCfg.iMaxAge = 2;
  ASSERT_TRUE(m_pclSaver->Raw_Start(stCfg));
  Push(Measurement(50, m_tNow));
  // 400 days ahead: its file is two days older than MaxAge by the clock.
  m_tNow += 400 * Day + Hour;
  tSteady += Hour;
  Push(Measurement(50, m_tNow));
  EXPECT_TRUE(Files().contains(clstrYesterday));
  // Put right, then two days pass: it is three days old and goes.
  m_tNow -= 400 * Day - 60000;
  tSteady += 60000;
  Push(Measurement(50, m_tNow));
  EXPECT_TRUE(Files().contains(clstrYesterday));
  m_tNow += 2 * Day;
  tSteady += 2 * Day;
  Push(Measurement(50, m_tNow));
  m_pclSaver->Slot_StopThread();
  EXPECT_FALSE(Files().contains(clstrYesterday));
  EXPECT_EQ(Files(), QStringList({"2026-03-20_10.30_Ondavis.mf", "2026-03-20_11.00_Ondavis.mf",
                                  "2026-03-22_11.00_Ondavis.mf", "2027-04-24_11.00_Ondavis.mf"}));
  EXPECT_EQ(CountReports(QStringLiteral("<INFO>Info: The clock was set forward by 34560000 s.")), 1);
  EXPECT_EQ(CountReports(QStringLiteral("<INFO>Info: The clock was set back by 34560000 s.")), 1);
}

// Steps of the clock around the age pass's midnight: no step makes a file
// due before its true age, and a step put right leaves every file due when
// its true age says. Each row: the files there at the start, then steps of
// the wall clock with the time that really passed, a record after each (a
// new file's clean-up when the hour changed) and what must be there then.
TEST_F(SaveResult, ClockStepsNeverMakeAFileDueBeforeItsTrueAge)
{
  constexpr qint64 Second = 1000, Minute = 60 * Second, Hour = 60 * Minute, Day = 24 * Hour;
  struct Event
  {
    qint64 llStep;   // the wall clock's step
    qint64 llPassed; // the time that really passed
    QStringList clstrlThere;
    QStringList clstrlGone;
  };
  const struct
  {
    const char *pszName;
    qint64 tStart;
    int iMaxAge;
    QStringList clstrlFiles;
    std::vector<Event> clEvents;
  } astRows[] = {
      // Due at the true midnight, 90 s after the start: not at the stepped one.
      {"+120 s at 23:58:30",
       Utc(2026, 3, 20, 23, 58, 30),
       1,
       {"2026-03-19_10.00_Ondavis.mf", "2026-03-19_23.00_Ondavis.mf", "2026-03-20_10.00_Ondavis.mf"},
       {{2 * Minute, 30 * Second, {"2026-03-19_10.00_Ondavis.mf", "2026-03-19_23.00_Ondavis.mf"}, {}},
        {0, Hour, {"2026-03-20_10.00_Ondavis.mf"}, {"2026-03-19_10.00_Ondavis.mf", "2026-03-19_23.00_Ondavis.mf"}}}},
      // Due at the true midnight, four hours after the step.
      {"+6 h at 20:00",
       Utc(2026, 3, 20, 20, 0, 30),
       1,
       {"2026-03-19_03.00_Ondavis.mf"},
       {{6 * Hour, Minute, {"2026-03-19_03.00_Ondavis.mf"}, {}},
        {0, 3 * Hour, {"2026-03-19_03.00_Ondavis.mf"}, {}},
        {0, Hour + Minute, {}, {"2026-03-19_03.00_Ondavis.mf"}}}},
      // Put right before midnight: the files go at midnight, not a day later.
      // The file named while the clock was back is due a day after its name.
      {"-1 d, then +1 d",
       Utc(2026, 3, 20, 22, 0, 30),
       1,
       {"2026-03-19_10.00_Ondavis.mf", "2026-03-19_23.00_Ondavis.mf"},
       {{-Day, Hour, {"2026-03-19_10.00_Ondavis.mf", "2026-03-19_23.00_Ondavis.mf"}, {}},
        {Day,
         Hour + 30 * Minute,
         {"2026-03-19_23.00_Ondavis_2.mf"},
         {"2026-03-19_10.00_Ondavis.mf", "2026-03-19_23.00_Ondavis.mf"}},
        {0, Day, {}, {"2026-03-19_23.00_Ondavis_2.mf"}}}},
      // A file named while the clock was a day ahead is due by its true age
      // once the clock is put right, not a day later.
      {"+1 d, then -1 d",
       Utc(2026, 3, 20, 10, 0, 30),
       1,
       {},
       {{Day, Hour, {"2026-03-21_11.00_Ondavis.mf"}, {}},
        {-Day, Hour, {"2026-03-21_11.00_Ondavis.mf"}, {}},
        {0, Day + 12 * Hour + 30 * Minute, {}, {"2026-03-21_11.00_Ondavis.mf"}}}},
      // A step back alone is no proof the clock was wrong: the files named
      // before it go by their names, later than their true age.
      {"-1 d alone",
       Utc(2026, 3, 20, 22, 0, 30),
       1,
       {"2026-03-19_10.00_Ondavis.mf"},
       {{-Day, Hour, {"2026-03-19_10.00_Ondavis.mf"}, {}},
        {0, 2 * Hour, {"2026-03-19_10.00_Ondavis.mf"}, {}},
        {0, Day, {}, {"2026-03-19_10.00_Ondavis.mf"}}}},
  };
  for (const auto &stRow : astRows)
  {
    SCOPED_TRACE(stRow.pszName);
    std::atomic<qint64> tSteady{9000};
    MakeSaver();
    m_pclSaver->Raw_Set_Steady_Clock([&tSteady] { return tSteady.load(); });
    for (const QString &clstrName : Files())
      QFile::remove(Path(clstrName));
    for (const QString &clstrName : stRow.clstrlFiles)
      ASSERT_NO_FATAL_FAILURE(Touch(clstrName));
    m_tNow = stRow.tStart;
    StructSaveResultCfg stCfg = Cfg();
    stCfg.iMaxAge = stRow.iMaxAge;
    ASSERT_TRUE(m_pclSaver->Raw_Start(stCfg));
    Push(Measurement(50, m_tNow));
    ASSERT_EQ(Files().size(), stRow.clstrlFiles.size() + 1) << qPrintable(Files().join(' '));
    int iEvent = 0;
    for (const Event &stEvent : stRow.clEvents)
    {
      SCOPED_TRACE(testing::Message() << "after step " << ++iEvent);
      m_tNow += stEvent.llStep + stEvent.llPassed;
      tSteady += stEvent.llPassed;
      Push(Measurement(50, m_tNow));
      const QStringList clstrlLeft = Files();
      for (const QString &clstrName : stEvent.clstrlThere)
        EXPECT_TRUE(clstrlLeft.contains(clstrName))
            << qPrintable(clstrName) << " in " << qPrintable(clstrlLeft.join(' '));
      for (const QString &clstrName : stEvent.clstrlGone)
        EXPECT_FALSE(clstrlLeft.contains(clstrName)) << qPrintable(clstrName);
    }
    m_pclSaver->Slot_StopThread();
  }
}

// A clock that keeps stepping is told once per run of steps: the first step
// in full, the rest in one summary once it has kept still for a minute (or
// every ten minutes while it goes on); a step after a quiet while is a new
// run, told in full again.
TEST_F(SaveResult, ARunOfClockStepsIsToldOnceWithASummary)
{
  constexpr qint64 Second = 1000, Minute = 60 * Second;
  struct Burst
  {
    int iSteps;         // one a second, 3 s forward and back in turn
    qint64 llQuietThen; // the time that passes without a step afterwards
  };
  const struct
  {
    const char *pszName;
    std::vector<Burst> clBursts;
    int iToldInFull;
    int iSummaries;
    QString clstrSummary; // the only summary, when given
  } astRows[] = {
      {"a single step", {{1, 2 * Minute}}, 1, 0, {}},
      {"wobbling for 145 s",
       {{145, 2 * Minute}},
       1,
       1,
       "The system clock was set 144 more times within 143 s: 216 s forward and 216 s back in all."},
      {"wobbling for 21 minutes", {{21 * 60, 2 * Minute}}, 1, 3, {}},
      {"two runs ten minutes apart", {{5, 10 * Minute}, {5, 2 * Minute}}, 2, 2, {}},
  };
  const QRegularExpression clSummary(QStringLiteral("The system clock was set (\\d+) more times within"));
  for (const auto &stRow : astRows)
  {
    SCOPED_TRACE(stRow.pszName);
    std::atomic<qint64> tSteady{4000};
    MakeSaver();
    m_pclSaver->Raw_Set_Steady_Clock([&tSteady] { return tSteady.load(); });
    {
      QMutexLocker clLock(&m_clReportMutex);
      m_clReports.clear();
    }
    m_tNow = Utc(2026, 3, 20, 10, 0, 30);
    ASSERT_TRUE(m_pclSaver->Raw_Start(Cfg()));
    Push(Measurement(50, m_tNow));
    int iSteps = 0;
    for (const Burst &stBurst : stRow.clBursts)
    {
      for (int i = 0; i < stBurst.iSteps; ++i)
      {
        m_tNow += Second + ((i & 1) == 0 ? 3 * Second : -3 * Second);
        tSteady += Second;
        Push(Measurement(50, m_tNow));
      }
      iSteps += stBurst.iSteps;
      m_tNow += stBurst.llQuietThen;
      tSteady += stBurst.llQuietThen;
      Push(Measurement(50, m_tNow));
    }
    m_pclSaver->Slot_StopThread();
    // Every step is told, in full or counted in a summary.
    EXPECT_EQ(CountReports(QStringLiteral("Info: The clock was set")), stRow.iToldInFull);
    int iSummaries = 0, iCounted = 0;
    QString clstrLast;
    for (const Report &stReport : Reports())
    {
      const QRegularExpressionMatch clMatch = clSummary.match(stReport.clstrMessage);
      if (!clMatch.hasMatch())
        continue;
      ++iSummaries;
      iCounted += clMatch.captured(1).toInt();
      clstrLast = stReport.clstrMessage;
    }
    EXPECT_EQ(iSummaries, stRow.iSummaries);
    EXPECT_EQ(iCounted + stRow.iToldInFull, iSteps);
    if (!stRow.clstrSummary.isEmpty())
    {
      EXPECT_TRUE(clstrLast.endsWith(stRow.clstrSummary)) << qPrintable(clstrLast);
    }
  }
}

// A clock that keeps stepping between a day back, the right time and a day
// ahead, every 2 s for 75 minutes, then settles on the right time. The
// first step begins a file of its clock at once, as a single step does;
// after that only an hour that really passed begins one, named on the
// clock of the open file, and the settled clock begins one of its own hour.
// Every record is in a file that reads cleanly. Longer than the saver keeps
// the clock's frames: the files named a day back still go by their true age,
// not a day early.
TEST_F(SaveResult, AClockThatKeepsSteppingBeginsAFileOnlyWhenAnHourReallyPassed)
{
  constexpr qint64 Second = 1000, Minute = 60 * Second, Hour = 60 * Minute, Day = 24 * Hour;
  // 2250 steps: the frame the first step's file was named in is long gone,
  // and the oldest kept is one a day ahead.
  constexpr int Steps = 2250;
  const qint64 aOffsets[4] = {0, -Day, 0, Day};
  std::atomic<qint64> tSteady{Utc(2026, 3, 20, 10, 50)};
  MakeSaver();
  m_pclSaver->Raw_Set_Steady_Clock([&tSteady] { return tSteady.load(); });
  const QString clstrOld = QStringLiteral("2026-03-19_05.00_Ondavis.mf");
  ASSERT_NO_FATAL_FAILURE(Touch(clstrOld));
  m_tNow = tSteady.load();
  StructSaveResultCfg stCfg = Cfg();
  stCfg.iMaxAge = 1;
  ASSERT_TRUE(m_pclSaver->Raw_Start(stCfg));
  int iPushed = 0;
  const auto fnPush = [&]
  {
    Push(Measurement(50, m_tNow));
    ++iPushed;
  };
  fnPush();
  for (int i = 1; i <= Steps; ++i)
  {
    tSteady += 2 * Second;
    m_tNow = tSteady + aOffsets[i % 4];
    fnPush();
  }
  const QStringList clstrlRun = {clstrOld, "2026-03-19_10.00_Ondavis.mf", "2026-03-19_11.00_Ondavis.mf",
                                 "2026-03-19_12.00_Ondavis.mf", "2026-03-20_10.50_Ondavis.mf"};
  const auto fnListed = [this]
  {
    const QStringList clstrlFiles = Files();
    return QStringLiteral("%1 files: %2").arg(clstrlFiles.size()).arg(clstrlFiles.mid(0, 12).join(' '));
  };
  EXPECT_EQ(Files().join(' '), clstrlRun.join(' ')) << qPrintable(fnListed());
  // Settled on the right time: a file of its hour.
  tSteady += 2 * Minute;
  m_tNow = tSteady.load();
  fnPush();
  EXPECT_EQ(Files().join(' '), (clstrlRun + QStringList{"2026-03-20_12.00_Ondavis.mf"}).join(' '))
      << qPrintable(fnListed());
  // Every record is in a file that reads cleanly.
  m_pclSaver->Slot_StopThread();
  int iStored = 0;
  for (const QString &clstrName : Files())
  {
    if (clstrName == clstrOld)
      continue;
    const FileContent stContent = ReadFile(Path(clstrName));
    EXPECT_TRUE(stContent.ReadCleanly()) << qPrintable(clstrName);
    for (const RecordPtr &p : stContent.clRecords)
      iStored += p->eKind == MonitorFileFormat_Measurement ? 1 : 0;
  }
  EXPECT_EQ(iStored, iPushed);

  // Started again, the saver still knows the clock the files were named by.
  ASSERT_TRUE(m_pclSaver->Raw_Start(stCfg));
  // The midnight the names a day back would make due: only the old file goes.
  tSteady = Utc(2026, 3, 21, 0, 30);
  m_tNow = tSteady.load();
  fnPush();
  EXPECT_FALSE(Files().contains(clstrOld));
  for (const QString &clstrName : clstrlRun.mid(1))
    EXPECT_TRUE(Files().contains(clstrName)) << qPrintable(clstrName) << " in " << qPrintable(fnListed());
  // Their true midnight.
  tSteady = Utc(2026, 3, 22, 0, 30);
  m_tNow = tSteady.load();
  fnPush();
  m_pclSaver->Slot_StopThread();
  EXPECT_EQ(Files().join(' '), QStringLiteral("2026-03-21_00.30_Ondavis.mf 2026-03-22_00.00_Ondavis.mf"))
      << qPrintable(fnListed());
}

class SaveResultDisk : public SaveResult
{
protected:
  // A volume of m_llCapacity bytes that holds only the folder's files, each
  // taking what deleting it gives back (as the saver reckons it); -1 (as the
  // system answers where it cannot tell) when m_bFreeUnknown.
  qint64 FreeSpace(const QString &clstrFolder) override
  {
    if (m_bFreeUnknown)
      return -1;
    qint64 llUsed = 0;
    for (const QFileInfo &clInfo : QDir(clstrFolder).entryInfoList(QDir::Files))
      llUsed += OndavisPlatform::FreedByDeleting(clInfo.filePath());
    return m_llCapacity.load() - llUsed;
  }
  bool m_bFreeUnknown = false;
  std::atomic<qint64> m_llCapacity{0};

  // The hourly files of the morning before the file opened at 10:30.
  static QStringList EarlierHours()
  {
    return {"2026-03-01_06.00_Ondavis.mf", "2026-03-01_07.00_Ondavis.mf", "2026-03-01_08.00_Ondavis.mf",
            "2026-03-01_09.00_Ondavis.mf", "2026-03-01_10.00_Ondavis.mf"};
  }

  // The folder holds just clstrlFiles (of iBytes each), and the volume has
  // dFreeFiles times what one of them takes free. One measurement at 10:30
  // opens a new file with the limit llMinDiskSpace (dLimitFiles times one
  // file when llMinDiskSpace is 0), then the saver stops.
  void RunDiskPass(const QStringList &clstrlFiles, double dLimitFiles, int iBytes, qint64 llMinDiskSpace = 0,
                   double dFreeFiles = 5)
  {
    for (const QString &clstrName : Files())
      QFile::remove(Path(clstrName));
    for (const QString &clstrName : clstrlFiles)
    {
      QFile clFile(Path(clstrName));
      ASSERT_TRUE(clFile.open(QIODevice::WriteOnly));
      ASSERT_EQ(clFile.write(QByteArray(iBytes, 'x')), iBytes);
    }
    m_llFileBytes = OndavisPlatform::FreedByDeleting(Path(clstrlFiles.first()));
    ASSERT_GT(m_llFileBytes, 0);
    m_llCapacity = qint64(dFreeFiles * double(m_llFileBytes)) + m_llFileBytes * clstrlFiles.size();
    m_clReports.clear();
    m_tNow = Utc(2026, 3, 1, 10, 30);
    StructSaveResultCfg stCfg = Cfg();
    stCfg.llMinDiskSpace = llMinDiskSpace != 0 ? llMinDiskSpace : qint64(dLimitFiles * double(m_llFileBytes));
    ASSERT_TRUE(m_pclSaver->Raw_Start(stCfg));
    Push(Measurement(50, m_tNow));
    m_pclSaver->Slot_StopThread();
  }
  qint64 m_llFileBytes = 0;
};

// The disk pass deletes the fewest oldest files that bring the free space
// above the limit; where all it may delete cannot (the files of the last two
// hours are never deleted), it deletes none: before, it emptied the archive
// for nothing.
TEST_F(SaveResultDisk, DiskPassDeletesOldestFirstOnlyWhereThatReachesTheLimit)
{
  struct Case
  {
    double dLimitFiles; // with five files' space free
    QStringList clstrlLeft;
    const char *pszReport;
  };
  const QStringList clstrlAll = EarlierHours();
  const QString clstrNew = QStringLiteral("2026-03-01_10.30_Ondavis.mf");
  for (const Case &stCase :
       {Case{4.5, clstrlAll, nullptr}, Case{5, clstrlAll.mid(1), "<INFO>Info: Low disk space: deleted files (1): "},
        Case{6.5, clstrlAll.mid(2), "<INFO>Info: Low disk space: deleted files (2): "},
        Case{7.5, clstrlAll.mid(3), "<INFO>Info: Low disk space: deleted files (3): "},
        Case{8, clstrlAll, "<WARNING>Warning: Low disk space: "},
        Case{9.5, clstrlAll, "<WARNING>Warning: Low disk space: "}})
  {
    SCOPED_TRACE(stCase.dLimitFiles);
    ASSERT_NO_FATAL_FAILURE(RunDiskPass(clstrlAll, stCase.dLimitFiles, StandInBytes));
    EXPECT_EQ(Files(), stCase.clstrlLeft + QStringList({clstrNew}));
    if (stCase.pszReport)
      EXPECT_TRUE(HasReport(RecordAction_CleanUp, RecordResult_Error, QString::fromUtf8(stCase.pszReport)));
    else
      EXPECT_FALSE(HasReport(RecordAction_CleanUp, RecordResult_Error, QString()));
    // The space is short no more where files went.
    EXPECT_FALSE(HasReport(RecordAction_CleanUp, RecordResult_Error, QStringLiteral("Avaible disk space is low")));
  }
}

// The disk pass names what it deleted, or what it would have had to delete
// for a limit it cannot reach: the files, the hours they hold (one per
// hourly file, not the span between them) and the bytes.
TEST_F(SaveResultDisk, DiskPassSaysWhatItDeletedOrWouldHaveHadToDelete)
{
  const QStringList clstrlAll = EarlierHours();
  const QStringList clstrlDays = {"2026-02-23_06.00_Ondavis.mf", "2026-02-24_06.00_Ondavis.mf",
                                  "2026-02-25_06.00_Ondavis.mf", "2026-02-26_06.00_Ondavis.mf",
                                  "2026-02-27_06.00_Ondavis.mf", "2026-02-28_04.00_Ondavis.mf"};
  const QString clstrNew = QStringLiteral("2026-03-01_10.30_Ondavis.mf");
  const struct
  {
    const char *pszName;
    QStringList clstrlFiles;
    double dLimitFiles;
    qint64 llMinDiskSpace;
    QStringList clstrlLeft;
    QString clstrReport;
  } astCases[] = {
      {"two of the morning", clstrlAll, 6.5, 0, clstrlAll.mid(2),
       "<INFO>Info: Low disk space: deleted files (2): 2 h from 2026-03-01_06.00 to 2026-03-01_08.00, 2.93 KiB."},
      {"six of six days",
       clstrlDays,
       10.5,
       0,
       {},
       "<INFO>Info: Low disk space: deleted files (6): 6 h from 2026-02-23_06.00 to 2026-02-28_05.00, 8.79 KiB."},
      {"more than the morning holds", clstrlAll, 9, 0, clstrlAll, "<WARNING>Warning: Low disk space: "},
      {"no volume holds it", clstrlAll, 0, INT64_MAX, clstrlAll, "<WARNING>Warning: Low disk space: "},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    ASSERT_NO_FATAL_FAILURE(RunDiskPass(stCase.clstrlFiles, stCase.dLimitFiles, 1500, stCase.llMinDiskSpace));
    EXPECT_EQ(Files(), stCase.clstrlLeft + QStringList({clstrNew}));
    EXPECT_TRUE(HasReport(RecordAction_CleanUp, RecordResult_Error, stCase.clstrReport));
  }
  // What it would have had to delete: the three files before 09:00.
  const QString clstrWould = QStringLiteral(". Deleting every file the clean-up may delete (3, 3 h from "
                                            "2026-03-01_06.00 to 2026-03-01_09.00, ");
  EXPECT_TRUE(HasReport(RecordAction_CleanUp, RecordResult_Error, clstrWould));
  EXPECT_TRUE(HasReport(RecordAction_CleanUp, RecordResult_Error, QStringLiteral("missing: no file is deleted.")));
}

// Forward steps of the wall clock (and a start on a clock years slow, set
// right later) while the folder is short of its limit: the disk pass still
// makes room from the oldest files, the hours before the step included, and
// no record is lost; the step makes no file due by age, and the files named
// after it go by age once their names are older than MaxAge. Before, the
// passes' now was held back by every step for the rest of the run: the
// short folder got no room and the new files never aged.
TEST_F(SaveResultDisk, ForwardStepsLeaveBothPassesTheirJob)
{
  constexpr qint64 Minute = 60000, Hour = 60 * Minute, Day = 24 * Hour;
  const struct
  {
    const char *pszName;
    qint64 tStart; // the wall clock at the start
    qint64 llStep;
  } astCases[] = {
      {"set forward 6 hours", Utc(2026, 3, 1, 10, 30), 6 * Hour},
      {"set forward a day", Utc(2026, 3, 1, 10, 30), Day},
      {"set forward 30 days", Utc(2026, 3, 1, 10, 30), 30 * Day},
      {"started 26 years slow, set right", Utc(2000, 3, 1, 10, 30), Utc(2026, 3, 1, 10, 30) - Utc(2000, 3, 1, 10, 30)},
  };
  constexpr qint64 FileBytes = 8192;
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    for (const QString &clstrName : Files())
      QFile::remove(Path(clstrName));
    std::atomic<qint64> tSteady{5000};
    MakeSaver();
    m_pclSaver->Raw_Set_Steady_Clock([&tSteady] { return tSteady.load(); });
    const auto fnName = [](qint64 tTime)
    {
      return QDateTime::fromMSecsSinceEpoch(tTime, QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-dd_hh.mm")) +
             QStringLiteral("_Ondavis.mf");
    };
    // The three hours before the start, as an earlier run left them.
    const QStringList clstrlBefore = {fnName(stCase.tStart - 210 * Minute), fnName(stCase.tStart - 150 * Minute),
                                      fnName(stCase.tStart - 90 * Minute)};
    for (const QString &clstrName : clstrlBefore)
      ASSERT_NO_FATAL_FAILURE(Touch(clstrName, FileBytes));
    const qint64 llOne = OndavisPlatform::FreedByDeleting(Path(clstrlBefore.first()));
    ASSERT_GT(llOne, 0);
    m_llCapacity = qint64(1) << 40;
    m_tNow = stCase.tStart;
    StructSaveResultCfg stCfg = Cfg();
    stCfg.iMaxAge = 2;
    stCfg.llMinDiskSpace = 1000 * llOne;
    ASSERT_TRUE(m_pclSaver->Raw_Start(stCfg));
    Push(Measurement(50, m_tNow));
    const QString clstrStartFile = fnName(stCase.tStart);
    ASSERT_TRUE(Files().contains(clstrStartFile));

    // The step, a minute later; the folder is two and a half files short.
    m_tNow += stCase.llStep + Minute;
    tSteady += Minute;
    qint64 llUsed = 0;
    for (const QString &clstrName : Files())
      llUsed += OndavisPlatform::FreedByDeleting(Path(clstrName));
    m_llCapacity = llUsed + stCfg.llMinDiskSpace - llOne * 5 / 2;
    m_clReports.clear();
    Push(Measurement(50, m_tNow));
    const QString clstrAfterFile = fnName(m_tNow - Minute - (m_tNow - Minute) % Hour);
    EXPECT_EQ(Files(), QStringList({clstrStartFile, clstrAfterFile}));
    EXPECT_TRUE(HasReport(RecordAction_CleanUp, RecordResult_Error,
                          QStringLiteral("<INFO>Info: Low disk space: deleted files (3): 3 h from %1 to ")
                              .arg(clstrlBefore.first().left(16))));
    EXPECT_FALSE(HasReport(RecordAction_CleanUp, RecordResult_Error, QStringLiteral("Older than")));
    EXPECT_EQ(CountReports(QStringLiteral("<INFO>Info: The clock was set forward by %1 s.").arg(stCase.llStep / 1000)),
              1);
    EXPECT_EQ(m_pclSaver->Raw_Dropped_Count(), 0u);

    // An hour later the next file; then three days really pass: the file
    // named after the step is older than MaxAge by its name and goes; so
    // does the file of the start, which aged the same three days, not by
    // the step. The open file stays.
    m_llCapacity = qint64(1) << 40;
    m_tNow += Hour;
    tSteady += Hour;
    Push(Measurement(50, m_tNow));
    const QString clstrOpen = fnName(m_tNow - m_tNow % Hour);
    m_tNow += 3 * Day;
    tSteady += 3 * Day;
    m_clReports.clear();
    Push(Measurement(50, m_tNow));
    m_pclSaver->Slot_StopThread();
    EXPECT_EQ(Files(), QStringList({clstrOpen, fnName(m_tNow - m_tNow % Hour)}));
    EXPECT_TRUE(HasReport(RecordAction_CleanUp, RecordResult_Error,
                          QStringLiteral("<INFO>Info: Older than 2 d: deleted files (2)")));
    EXPECT_EQ(m_pclSaver->Raw_Dropped_Count(), 0u);
  }
}

// Files named ahead by a clock that was set back later (a year ahead put
// right): the disk pass takes them too when the shortage needs them, after
// the older ones, and the two hours around now stay.
TEST_F(SaveResultDisk, FilesNamedAheadAreNotSparedForDiskSpace)
{
  const QStringList clstrlOld = {"2026-03-01_06.00_Ondavis.mf", "2026-03-01_07.00_Ondavis.mf"};
  const QStringList clstrlLast = {"2026-03-01_09.00_Ondavis.mf", "2026-03-01_10.00_Ondavis.mf"};
  const QStringList clstrlAhead = {"2027-04-05_10.00_Ondavis.mf", "2027-04-05_11.00_Ondavis.mf"};
  const QString clstrNew = QStringLiteral("2026-03-01_10.30_Ondavis.mf");
  const struct
  {
    const char *pszName;
    double dLimitFiles; // with five files' space free
    QStringList clstrlLeft;
  } astCases[] = {
      {"the old files are enough", 6.5, clstrlLast + clstrlAhead},
      {"one named ahead too", 7.5, clstrlLast + clstrlAhead.mid(1)},
      {"both named ahead too", 8.5, clstrlLast},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    ASSERT_NO_FATAL_FAILURE(RunDiskPass(clstrlOld + clstrlLast + clstrlAhead, stCase.dLimitFiles, 1500));
    QStringList clstrlExpected = stCase.clstrlLeft + QStringList({clstrNew});
    clstrlExpected.sort();
    EXPECT_EQ(Files(), clstrlExpected);
    EXPECT_FALSE(HasReport(RecordAction_CleanUp, RecordResult_Error, QStringLiteral("no file is deleted")));
  }
}

// Where the system cannot tell the free space (a folder the mount table does
// not show, as in a chroot), no file is taken for lost room: the pass once
// deleted every file but the newest there. The operator is told once.
TEST_F(SaveResultDisk, FreeSpaceTheSystemCannotTellDeletesNothing)
{
  const QStringList clstrlAll = EarlierHours();
  const QString clstrNew = QStringLiteral("2026-03-01_10.30_Ondavis.mf");
  m_bFreeUnknown = true;
  ASSERT_NO_FATAL_FAILURE(RunDiskPass(clstrlAll, 6.5, StandInBytes));
  EXPECT_EQ(Files(), clstrlAll + QStringList({clstrNew}));
  EXPECT_TRUE(HasReport(RecordAction_CleanUp, RecordResult_Error,
                        QStringLiteral("<WARNING>Warning: The free space of the record folder")));
  EXPECT_FALSE(HasReport(RecordAction_CleanUp, RecordResult_Error, QStringLiteral("Low disk space: deleted")));
}

TEST_F(SaveResult, CompressionLevelComesFromTheSettings)
{
  qint64 allSize[2] = {0, 0};
  for (int iLevel : {0, 3})
  {
    for (const QString &clstrName : Files())
      QFile::remove(Path(clstrName));
    StructSaveResultCfg stCfg = Cfg();
    stCfg.iZstdLevel = iLevel;
    ASSERT_TRUE(m_pclSaver->Raw_Start(stCfg));
    for (int i = 0; i < 50; ++i)
      m_pclSaver->Raw_Append_Record(Measurement(50, m_tNow + i).get(), false);
    m_pclSaver->Slot_StopThread();
    ASSERT_EQ(Files().size(), 1);
    EXPECT_EQ(ReadFile(Path(Files()[0])).clRecords.size(), 50u);
    allSize[iLevel ? 1 : 0] = QFileInfo(Path(Files()[0])).size();
  }
  // The values repeat every 40 points: compressed, the file is far smaller.
  EXPECT_LT(allSize[1] * 4, allSize[0]);
}
} // namespace

namespace
{
class SaveResultBlocked : public SaveResult
{
protected:
  // The first clean-up waits until the test lets it go: the saver thread
  // stands still while records pile up.
  qint64 FreeSpace(const QString &) override
  {
    m_bBlocked = true;
    while (!m_bRelease.load())
      QThread::msleep(2);
    return qint64(1) << 40;
  }
  std::atomic<bool> m_bBlocked{false};
  std::atomic<bool> m_bRelease{false};
};

TEST_F(SaveResultBlocked, FullPendingListDropsResultsNotConfigurationAndSaysSo)
{
  ASSERT_TRUE(m_pclSaver->Raw_Start(Cfg()));
  m_pclSaver->Raw_Append_Record(Measurement(50, m_tNow).get(), false);
  WaitUntil([&] { return m_bBlocked.load(); });
  ASSERT_TRUE(m_bBlocked.load());
  constexpr int Extra = 10;
  for (int i = 0; i < COndavisSaveResult::MaxPending + Extra; ++i)
    m_pclSaver->Raw_Append_Record(Measurement(50, m_tNow + 1 + i, 16).get(), false);
  m_pclSaver->Raw_Append_Record(RecordCfg(5).get(), false); // beyond the bound, still taken
  EXPECT_EQ(m_pclSaver->Raw_Dropped_Count(), quint64(Extra));
  EXPECT_EQ(m_pclSaver->Raw_Pending_Count(), COndavisSaveResult::MaxPending + 1);
  m_bRelease = true;
  m_pclSaver->Slot_StopThread();

  ASSERT_EQ(Files().size(), 1);
  const FileContent stFile = ReadFile(Path(Files()[0]));
  EXPECT_TRUE(stFile.ReadCleanly());
  ASSERT_EQ(stFile.clRecords.size(), size_t(1 + COndavisSaveResult::MaxPending + 1));
  EXPECT_EQ(stFile.clRecords.back()->eKind, MonitorFileFormat_RecordCfg);
  EXPECT_TRUE(HasReport(RecordAction_SaveResult, RecordResult_Error,
                        QStringLiteral("<WARNING>Records not saved (10): the recorder produced them faster")));
}

// While the saver thread stands still, a job's settings change twice and the
// location is renamed: read as the import reads them, the files name every
// measurement with the settings it was measured with, and every file's
// assignments name that file's location.
TEST_F(SaveResultBlocked, ChangesQueuedBehindMeasurementsStayBehindThem)
{
  constexpr quint32 RenamedNr = 0x1357ACE1u;
  auto Assign = [](quint32 ulLocationNr)
  {
    RecordPtr p = AssignRecord(50, 5);
    p->stAssignRecord.LocationNr = ulLocationNr;
    return p;
  };
  RecordPtr pstRenamed = NewRecord(MonitorFileFormat_Header);
  pstRenamed->stHeader = m_stHeader;
  pstRenamed->stHeader.LocationNr = RenamedNr;
  std::strcpy(pstRenamed->stHeader.LocationName, "Beta");

  ASSERT_TRUE(m_pclSaver->Raw_Start(Cfg()));
  m_pclSaver->Raw_Append_Record(RecordCfg(5, "first").get(), false);
  WaitUntil([&] { return m_bBlocked.load(); });
  ASSERT_TRUE(m_bBlocked.load());
  // Measured with: the name of its job's settings when it was measured.
  std::vector<std::pair<RecordPtr, const char *>> clQueued;
  auto Queue = [&](RecordPtr p, const char *pszMeasuredWith = nullptr)
  { clQueued.emplace_back(std::move(p), pszMeasuredWith); };
  Queue(Assign(LocationNr));
  Queue(Measurement(50, m_tNow + 1), "first");
  Queue(RecordCfg(5, "second"));
  Queue(Measurement(50, m_tNow + 2), "second");
  Queue(RecordCfg(5, "third"));
  Queue(Assign(LocationNr));
  Queue(Measurement(50, m_tNow + 3), "third");
  Queue(std::move(pstRenamed));
  Queue(RecordCfg(5, "third"));
  Queue(Assign(RenamedNr));
  Queue(Measurement(50, m_tNow + 4), "third");
  std::map<qint64, std::string> clMeasuredWith;
  for (const auto &[pstRecord, pszName] : clQueued)
  {
    m_pclSaver->Raw_Append_Record(pstRecord.get(), true);
    if (pszName)
      clMeasuredWith[pstRecord->stMeasurement.tMeasureTime] = pszName;
  }
  m_bRelease = true;
  m_pclSaver->Slot_StopThread();

  std::map<qint64, std::string> clNamed;
  for (const QString &clstrName : Files())
  {
    SCOPED_TRACE(qPrintable(clstrName));
    const FileContent stFile = ReadFile(Path(clstrName));
    EXPECT_TRUE(stFile.ReadCleanly());
    std::map<quint32, std::string> clCfgNames;
    std::map<quint32, quint32> clAssignCfg;
    for (const RecordPtr &p : stFile.clRecords)
    {
      if (p->eKind == MonitorFileFormat_RecordCfg)
        clCfgNames[p->stRecordCfg.RecordCfgNr] = p->stRecordCfg.szName;
      if (p->eKind == MonitorFileFormat_AssignRecord)
      {
        EXPECT_EQ(p->stAssignRecord.LocationNr, stFile.stHeader.LocationNr) << "an assignment of another location";
        clAssignCfg[p->stAssignRecord.AssignRecordNr] = p->stAssignRecord.RecordCfgNr;
      }
      if (p->eKind == MonitorFileFormat_Measurement && clAssignCfg.count(p->stMeasurement.ulAssignRecordNr))
        clNamed[p->stMeasurement.tMeasureTime] = clCfgNames[clAssignCfg[p->stMeasurement.ulAssignRecordNr]];
    }
  }
  EXPECT_EQ(Files().size(), 2);
  EXPECT_EQ(clNamed, clMeasuredWith);
}
} // namespace
} // namespace test_save_result_cpp
