// A location stored in the document's database: loading its jobs, refusing
// what would change a recorder, corrupt stored frames, replay at wall-clock
// pace with its prefetch thread, and the database's open, close and
// regenerate from the document's side.
#include "DocTestSupport.h"
#include "SqlInstanceTestSupport.h"
#include "SqlReadWaiting.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QSqlQuery>
#include <functional>
#include <limits>

// This file's own names: test programs compile several test files as one unit.
namespace test_sql_instance_cpp
{

using namespace SqlInstanceTest;

namespace
{
constexpr quint32 LocationNr = 3;
constexpr int WaitMs = 60000;

Record JobMeasurement(qint64 tTime, quint32 ulAssignNr, quint32 ulRecordCfgNr = 5, quint32 ulSdrNr = 0x77)
{
  Record pRecord = Measurement(tTime, ulAssignNr, ulRecordCfgNr, ulSdrNr);
  pRecord->stMeasurement.ucSdrReceiver = 1;
  pRecord->stMeasurement.ucSdrStream = 2;
  return pRecord;
}

class SqlInstance : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(m_clDir.isValid());
    m_pDoc = DocTest::NewDoc();
    m_clstrFile = m_clDir.filePath(QStringLiteral("store.mfdb"));
    ASSERT_EQ(m_pDoc->Raw_Sql_Create(m_clstrFile).toStdString(), "");
  }
  void TearDown() override
  {
    m_pInstance.reset();
    m_pDoc.reset();
  }

  CSQLsession &Session() { return m_pDoc->Data()->clSql; }

  // Stores the records as one imported file.
  void Import(const File &clFile)
  {
    CSQLsession &clSession = Session();
    ASSERT_TRUE(clSession.BeginTransaction());
    for (const Record &pRecord : clFile)
    {
      if (pRecord->eKind == MonitorFileFormat_Header)
      {
        m_stState.tDataStart = qMin(m_stState.tDataStart, qint64(pRecord->stHeader.tCreateTime));
        m_stState.tDataEnd = qMax(m_stState.tDataEnd, qint64(pRecord->stHeader.tCreateTime));
      }
      ASSERT_TRUE(clSession.AddData(*pRecord, m_stState)) << clSession.LastError().toStdString();
    }
    m_stState.ullLoadFlags |= SqlLoad_ReadToEnd;
    ASSERT_TRUE(clSession.EndOfFile(m_stState)) << clSession.LastError().toStdString();
    ASSERT_TRUE(clSession.Commit());
  }

  // Location 3 with job 1 (configuration 5, receiver 0x77) and job 2
  // (configuration 6, receiver 0x78); the caller adds measurements.
  File Configuration()
  {
    return {Header(0xA1, LocationNr, tJune),
            SdrInfo(0x77),
            SdrInfo(0x78, "AS-456"),
            RecordCfg(5),
            RecordCfg(6, "Air band", 118000000, 137000000),
            AssignRecord(1, LocationNr, 5, 0x77),
            AssignRecord(2, LocationNr, 6, 0x78)};
  }

  void Attach()
  {
    m_pInstance = std::make_unique<QDeviceInstanceSql>(41, m_clstrFile, QString(), m_pDoc.get());
    m_pInstance->Set_Database(Session().Reader(), LocationNr);
  }

  QList<StructMonitorFileFormat> JobData(quint32 ulAssignNr)
  {
    QList<StructMonitorFileFormat> clItems;
    m_pInstance->Get_JobData(ulAssignNr, clItems);
    return clItems;
  }

  QTemporaryDir m_clDir;
  QString m_clstrFile;
  std::unique_ptr<COndavisDoc> m_pDoc;
  std::unique_ptr<QDeviceInstanceSql> m_pInstance;
  StructSqlImportFile m_stState;
};

bool HasItem(const QList<StructMonitorFileFormat> &clItems, EnumMonitorFileFormat eKind, quint32 ulNr)
{
  for (const StructMonitorFileFormat &stItem : clItems)
    if (stItem.eKind == eKind &&
        ((eKind == MonitorFileFormat_SdrInfo && stItem.stSdrInfo.SdrNr == ulNr) ||
         (eKind == MonitorFileFormat_RecordCfg && stItem.stRecordCfg.RecordCfgNr == ulNr) ||
         (eKind == MonitorFileFormat_AssignRecord && stItem.stAssignRecord.AssignRecordNr == ulNr)))
      return true;
  return false;
}
} // namespace

TEST_F(SqlInstance, LoadsTheJobsWithMeasurementsAndDropsWhatOnlyTheOthersUsed)
{
  File clFile = Configuration();
  clFile.push_back(JobMeasurement(tJune + 1000, 1));
  clFile.push_back(JobMeasurement(tJune + 2000, 1));
  ASSERT_NO_FATAL_FAILURE(Import(clFile));
  Attach();

  EXPECT_TRUE(m_pInstance->Is_CfgLoaded()) << m_pInstance->Get_StatusText().toStdString();
  EXPECT_EQ(m_pInstance->Get_Name(), QStringLiteral("Roof <store.mfdb>"));
  EXPECT_EQ(m_pInstance->Get_State(), QVirtualDeviceInstance::State_connected);
  EXPECT_TRUE(m_pInstance->Is_LocationNr(LocationNr));
  EXPECT_TRUE(m_pInstance->Is_LocationNr(41));
  EXPECT_TRUE(m_pInstance->Is_IpAddress(m_clstrFile.toUpper()));

  // Job 1 holds its first measurement; job 2 had none and is gone with its
  // configuration and receiver.
  const QList<StructMonitorFileFormat> clJob = JobData(1);
  ASSERT_EQ(Kinds(clJob), (QList<EnumMonitorFileFormat>{MonitorFileFormat_Header, MonitorFileFormat_AssignRecord,
                                                        MonitorFileFormat_RecordCfg, MonitorFileFormat_SdrInfo,
                                                        MonitorFileFormat_Measurement}));
  EXPECT_EQ(Times(clJob), QList<qint64>{tJune + 1000});
  EXPECT_EQ(clJob[0].stHeader.LocationNr, 41u);
  EXPECT_EQ(clJob[1].stAssignRecord.LocationNr, 41u);
  EXPECT_TRUE(JobData(2).isEmpty());
  QList<StructMonitorFileFormat> clCfg;
  m_pInstance->Get_CfgItems(clCfg);
  EXPECT_TRUE(HasItem(clCfg, MonitorFileFormat_AssignRecord, 1));
  EXPECT_FALSE(HasItem(clCfg, MonitorFileFormat_AssignRecord, 2));
  EXPECT_FALSE(HasItem(clCfg, MonitorFileFormat_RecordCfg, 6));
  EXPECT_FALSE(HasItem(clCfg, MonitorFileFormat_SdrInfo, 0x78));
  QList<StructMonitorFileFormat> clItems;
  m_pInstance->Get_JobItems(1, clItems);
  EXPECT_EQ(clItems.size(), 4);
  m_pInstance->Get_SdrItems(0x78, clItems);
  EXPECT_TRUE(clItems.isEmpty());

  // A stored location changes no recorder.
  StructMonitorAssignRecord stAssign{};
  StructMonitorRecordCfg stCfg{};
  EXPECT_FALSE(m_pInstance->Raw_Poll());
  EXPECT_FALSE(m_pInstance->Raw_RequestUpdate());
  EXPECT_TRUE(m_pInstance->Set_PermanentConnection(true));
  EXPECT_FALSE(m_pInstance->Add_Job(stAssign, stCfg));
  EXPECT_FALSE(m_pInstance->Delete_Job(1));
  EXPECT_FALSE(m_pInstance->Queue_Upload(4, QByteArray("x")));
  EXPECT_EQ(m_pInstance->Get_RequestFlags(), 0);

  // Detaching empties everything and still reports the replay as stopped.
  QSignalSpy clPlay(m_pInstance.get(), &QDeviceInstanceSql::Signal_Play_Status);
  m_pInstance->Set_Database(nullptr, 0);
  EXPECT_EQ(m_pInstance->Get_State(), QVirtualDeviceInstance::State_Idle);
  EXPECT_FALSE(m_pInstance->Is_CfgLoaded());
  EXPECT_TRUE(JobData(1).isEmpty());
  ASSERT_EQ(clPlay.size(), 1);
  EXPECT_EQ(clPlay[0][1].toBool(), false);
}

TEST_F(SqlInstance, ALocationWithoutMeasurementsKeepsOnlyItsHeader)
{
  ASSERT_NO_FATAL_FAILURE(Import(Configuration()));
  Attach();
  EXPECT_TRUE(m_pInstance->Is_CfgLoaded());
  QList<StructMonitorFileFormat> clCfg;
  m_pInstance->Get_CfgItems(clCfg);
  EXPECT_EQ(Kinds(clCfg), QList<EnumMonitorFileFormat>{MonitorFileFormat_Header});
  EXPECT_TRUE(JobData(1).isEmpty());
  EXPECT_FALSE(m_pInstance->Raw_Play_Start(1, std::numeric_limits<qint64>::min(), true));
}

TEST_F(SqlInstance, ACorruptFrameSkipsItsAssignmentAndTheOtherStillLoads)
{
  struct Case
  {
    const char *pszTable;
    const char *pszColumn;
    const char *pszKey;
    quint32 ulNr;
    const char *pszStatus;
  };
  const Case astCases[] = {
      {"Sdr_Table", "SdrData", "SdrNr", 0x78, "Error in SDR data!"},
      {"RecordCfg_Table", "RecordCfgSettings", "RecordCfgNr", 6, "Error in record configuration data!"},
      {"AssignRecord_Table", "AssignRecordData", "AssignRecordNr", 2, "Error in record assignment data!"},
  };
  for (const Case &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszStatus);
    m_pInstance.reset();
    m_clstrFile = m_clDir.filePath(QStringLiteral("%1.mfdb").arg(stCase.pszColumn));
    ASSERT_EQ(m_pDoc->Raw_Sql_Create(m_clstrFile).toStdString(), "");
    m_stState = StructSqlImportFile();
    File clFile = Configuration();
    clFile.push_back(JobMeasurement(tJune + 1000, 1));
    clFile.push_back(JobMeasurement(tJune + 1000, 2, 6, 0x78));
    ASSERT_NO_FATAL_FAILURE(Import(clFile));
    ASSERT_NO_FATAL_FAILURE(CorruptFrame(Session(), QString::fromLatin1(stCase.pszTable),
                                         QString::fromLatin1(stCase.pszColumn), QString::fromLatin1(stCase.pszKey),
                                         stCase.ulNr));
    Attach();
    EXPECT_EQ(m_pInstance->Get_StatusText().toStdString(), stCase.pszStatus);
    EXPECT_TRUE(m_pInstance->Is_CfgLoaded());
    EXPECT_EQ(Times(JobData(1)), QList<qint64>{tJune + 1000});
    EXPECT_TRUE(JobData(2).isEmpty());
  }
}

// ---- replay ----------------------------------------------------------------

class SqlReplay : public SqlInstance
{
protected:
  static constexpr qint64 tFirst = tJune;
  static constexpr qint64 tLast = tJune + 129000;

  // Job 1: 130 measurements one second apart. Job 2: ten, a gap of 191 s,
  // ten more. Job 3: a single measurement.
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(SqlInstance::SetUp());
    File clFile = Configuration();
    clFile.push_back(RecordCfg(7, "Single"));
    clFile.push_back(AssignRecord(3, LocationNr, 7, 0x77));
    for (qint64 i = 0; i < 130; ++i)
      clFile.push_back(JobMeasurement(tFirst + i * 1000, 1));
    for (qint64 i = 0; i < 10; ++i)
    {
      clFile.push_back(JobMeasurement(tFirst + i * 1000, 2, 6, 0x78));
      clFile.push_back(JobMeasurement(tFirst + 200000 + i * 1000, 2, 6, 0x78));
    }
    clFile.push_back(JobMeasurement(tFirst + 5000, 3, 7));
    ASSERT_NO_FATAL_FAILURE(Import(clFile));
    Attach();
    ASSERT_TRUE(m_pInstance->Is_CfgLoaded()) << m_pInstance->Get_StatusText().toStdString();
  }
};

TEST_F(SqlReplay, StartsKeepAMinuteOfHistoryAndQueueTheNextSeconds)
{
  constexpr qint64 Min = std::numeric_limits<qint64>::min();
  struct Case
  {
    const char *pszName;
    quint32 ulAssignNr;
    qint64 tBefore; // absolute start first; Min: none
    qint64 tTime;
    bool bAbsolute;
    bool bPlays;
    qint64 tNewest; // newest measurement shown
    int iShown;
    int iQueued;
  };
  const Case astCases[] = {
      {"absolute at a stored time", 1, Min, tFirst + 100000, true, true, tFirst + 100000, 61, 10},
      {"absolute from the first", 1, Min, Min, true, true, tFirst, 1, 10},
      {"absolute before the first", 1, Min, tFirst - 500000, true, true, tFirst, 1, 10},
      {"absolute after the last", 1, Min, tLast + 500000, true, true, tLast - 1000, 60, 1},
      {"absolute inside a long gap", 2, Min, tFirst + 100000, true, true, tFirst + 9000, 10, 10},
      {"relative beyond the first", 1, tFirst + 100000, -600000, false, true, tFirst, 1, 10},
      {"relative beyond the last", 1, tFirst + 100000, 600000, false, true, tLast - 1000, 61, 1},
      {"relative step back", 1, tFirst + 100000, -30000, false, true, tFirst + 70000, 61, 10},
      {"a single measurement", 3, Min, Min, true, false, tFirst + 5000, 1, 0},
  };
  for (const Case &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    if (stCase.tBefore != Min)
    {
      ASSERT_TRUE(m_pInstance->Raw_Play_Start(stCase.ulAssignNr, stCase.tBefore, true));
      m_pInstance->Raw_Play_Stop();
    }
    QSignalSpy clPlay(m_pInstance.get(), &QDeviceInstanceSql::Signal_Play_Status);
    EXPECT_EQ(m_pInstance->Raw_Play_Start(stCase.ulAssignNr, stCase.tTime, stCase.bAbsolute), stCase.bPlays);
    // Stopped at once, before a tick can hand anything over.
    m_pInstance->Raw_Play_Stop();
    const QList<qint64> clTimes = Times(JobData(stCase.ulAssignNr));
    ASSERT_FALSE(clTimes.isEmpty());
    EXPECT_TRUE(clTimes.last() == stCase.tNewest || (stCase.bPlays && clTimes.last() == stCase.tNewest + 1000))
        << clTimes.last() - tFirst;
    if (clTimes.last() == stCase.tNewest)
    {
      EXPECT_EQ(clTimes.size(), stCase.iShown);
      EXPECT_EQ(m_pInstance->Get_QueueSize(), stCase.iQueued);
    }
    EXPECT_GE(clTimes.first(), clTimes.last() - 60000);
    EXPECT_TRUE(std::is_sorted(clTimes.begin(), clTimes.end()));
    ASSERT_EQ(clPlay.size(), 2);
    EXPECT_EQ(clPlay[0][1].toBool(), stCase.bPlays);
    EXPECT_EQ(clPlay[1][1].toBool(), false);
    EXPECT_EQ(m_pInstance->Get_PlayRecordNr(), stCase.ulAssignNr);
  }
}

TEST_F(SqlReplay, ResumeContinuesAfterTheNewestShown)
{
  ASSERT_TRUE(m_pInstance->Raw_Play_Start(1, tFirst + 100000, true));
  m_pInstance->Raw_Play_Stop();
  const qint64 tNewest = Times(JobData(1)).last();
  ASSERT_TRUE(m_pInstance->Raw_Play_Toggle());
  m_pInstance->Raw_Play_Stop();
  const qint64 tShown = Times(JobData(1)).last();
  // Queued are the ten seconds after the newest shown at the resume.
  EXPECT_EQ(m_pInstance->Get_QueueSize() + int(tShown - tNewest) / 1000, 10);

  // Resume on a job without measurements starts from the first stored one.
  m_pInstance->Clear_JobData(1, true);
  ASSERT_TRUE(m_pInstance->Raw_Play_Toggle());
  m_pInstance->Raw_Play_Stop();
  EXPECT_EQ(Times(JobData(1)).first(), tFirst);

  // No replayed job, no reader: nothing runs.
  m_pInstance->Set_Database(nullptr, 0);
  EXPECT_FALSE(m_pInstance->Raw_Play_Toggle());
  EXPECT_FALSE(m_pInstance->Raw_Play_Start(1, tFirst, true));
}

TEST_F(SqlReplay, LoadAheadFillsTheQueueOrFallsBackToTheNextRows)
{
  ASSERT_TRUE(m_pInstance->Raw_Play_Start(2, std::numeric_limits<qint64>::min(), true));
  m_pInstance->Raw_Play_Stop();
  const int iQueued = m_pInstance->Get_QueueSize();
  ASSERT_EQ(iQueued, 9); // the rest of the first ten
  // The window after the queue is empty: the next rows after it come, however far.
  EXPECT_TRUE(m_pInstance->Raw_Load_Ahead(LocationNr, 2, tFirst + 10000, tFirst + 20000));
  EXPECT_EQ(m_pInstance->Get_QueueSize(), iQueued + 10);
  // Another record or location than the replayed one loads nothing.
  EXPECT_FALSE(m_pInstance->Raw_Load_Ahead(LocationNr, 1, tFirst, tFirst + 20000));
  EXPECT_FALSE(m_pInstance->Raw_Load_Ahead(LocationNr + 1, 2, tFirst, tFirst + 20000));
  EXPECT_EQ(m_pInstance->Get_QueueSize(), iQueued + 10);
}

class SqlReplayPace : public SqlInstance
{
protected:
  static constexpr int Count = 800;
  static constexpr qint64 Step = 15;
};

TEST_F(SqlReplayPace, MeasurementsComeInOrderAtWallClockPaceUntilTheDataEnds)
{
  // 12 s of data: the start reads 10 s, the prefetch thread brings the rest.
  File clFile = Configuration();
  for (qint64 i = 0; i < Count; ++i)
    clFile.push_back(JobMeasurement(tJune + i * Step, 1));
  ASSERT_NO_FATAL_FAILURE(Import(clFile));
  Attach();
  const int iThreads = ThreadCount();

  QSignalSpy clPlay(m_pInstance.get(), &QDeviceInstanceSql::Signal_Play_Status);
  QSignalSpy clUpdate(m_pInstance.get(), &QVirtualDeviceInstance::Signal_ViewMeasurement_Update);
  QElapsedTimer clTimer;
  clTimer.start();
  ASSERT_TRUE(m_pInstance->Raw_Play_Start(1, tJune, true));
  EXPECT_LT(m_pInstance->Get_QueueSize(), Count - 1);
  ASSERT_TRUE(DocTest::WaitFor([&]() { return !m_pInstance->Is_Playing(); }, WaitMs + (Count * Step)));
  // Stored time ran no faster than the wall clock.
  EXPECT_GE(clTimer.elapsed(), (Count - 1) * Step);

  const QList<qint64> clTimes = Times(JobData(1));
  ASSERT_EQ(clTimes.size(), Count);
  for (int i = 0; i < Count; ++i)
    ASSERT_EQ(clTimes[i], tJune + i * Step) << i;
  // One update per handed-over measurement, after the start's own.
  EXPECT_EQ(clUpdate.size(), Count);
  ASSERT_EQ(clPlay.size(), 2);
  EXPECT_TRUE(clPlay[0][1].toBool());
  EXPECT_FALSE(clPlay[1][1].toBool());
  EXPECT_EQ(m_pInstance->Get_QueueSize(), 0);
  EXPECT_TRUE(DocTest::WaitFor([&]() { return ThreadCount() <= iThreads; }, WaitMs));
}

TEST_F(SqlReplayPace, DeletingAPlayingInstanceLeavesNoThread)
{
  File clFile = Configuration();
  for (qint64 i = 0; i < Count; ++i)
    clFile.push_back(JobMeasurement(tJune + i * Step, 1));
  ASSERT_NO_FATAL_FAILURE(Import(clFile));
  Attach();
  const int iThreads = ThreadCount();
  QSignalSpy clUpdate(m_pInstance.get(), &QVirtualDeviceInstance::Signal_ViewMeasurement_Update);
  ASSERT_TRUE(m_pInstance->Raw_Play_Start(1, tJune, true));
  ASSERT_TRUE(DocTest::WaitFor([&]() { return ThreadCount() > iThreads; }, WaitMs));
  // Deleted in the middle of the replay: a measurement handed over after the
  // start's own, the data far from their end.
  ASSERT_TRUE(DocTest::WaitFor([&]() { return clUpdate.size() >= 2; }, WaitMs));
  ASSERT_TRUE(m_pInstance->Is_Playing());
  m_pInstance.reset();
  EXPECT_TRUE(DocTest::WaitFor([&]() { return ThreadCount() <= iThreads; }, WaitMs));
}

// ---- another program's lock -----------------------------------------------

// The sqlite3 tool holds the database locked (1.5 s, and until the location
// has said that it waits): loading the location, starting and resuming a
// replay and the replay's prefetch wait the lock out off the GUI thread and
// end as they would have without it. The loads and starts gave up on the GUI
// thread's 200 ms busy time-out before; the prefetch never said it waits.
class SqlLocked : public SqlReplayPace
{
protected:
  static constexpr int HoldMs = 1500;

  // Job 1: Count measurements Step ms apart, as the pace tests have them.
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(SqlInstance::SetUp());
    File clFile = Configuration();
    for (qint64 i = 0; i < Count; ++i)
      clFile.push_back(JobMeasurement(tJune + i * Step, 1));
    ASSERT_NO_FATAL_FAILURE(Import(clFile));
  }
  // Runs fnAct while another program holds the lock, which it commits once
  // the location says that it waits.
  void WhileLocked(const QString &clstrTable, const std::function<void()> &fnAct)
  {
    CSqlite3LockHolder clLock(m_clstrFile);
    ASSERT_TRUE(clLock.Hold(clstrTable));
    QElapsedTimer clHeld;
    clHeld.start();
    fnAct();
    EXPECT_TRUE(DocTest::WaitFor(
        [&]() { return m_pInstance->Get_StatusText() == SqlWait_Text() && clHeld.elapsed() >= HoldMs; }, WaitMs))
        << m_pInstance->Get_StatusText().toStdString();
    clLock.Commit();
    clLock.ExpectCommitted();
  }
};

TEST_F(SqlLocked, LoadingWaitsOutAnotherProgramsLock)
{
  m_pInstance = std::make_unique<QDeviceInstanceSql>(41, m_clstrFile, QString(), m_pDoc.get());
  QSignalSpy clChanged(m_pInstance.get(), &QDeviceInstanceSql::Signal_Location_Changed);
  ASSERT_NO_FATAL_FAILURE(WhileLocked(QStringLiteral("Other_Load"),
                                      [&]()
                                      {
                                        m_pInstance->Set_Database(Session().Reader(), LocationNr);
                                        EXPECT_TRUE(m_pInstance->Is_Waiting());
                                      }));
  ASSERT_TRUE(DocTest::WaitFor([&]() { return !m_pInstance->Is_Waiting(); }, WaitMs));
  EXPECT_TRUE(m_pInstance->Is_CfgLoaded());
  EXPECT_EQ(m_pInstance->Get_StatusText(), "");
  EXPECT_EQ(Times(JobData(1)), QList<qint64>{tJune});
  EXPECT_GE(clChanged.size(), 2); // the wait begun, the jobs loaded
}

TEST_F(SqlLocked, ReplayStartAndResumeWaitOutAnotherProgramsLock)
{
  Attach();
  ASSERT_TRUE(m_pInstance->Is_CfgLoaded()) << m_pInstance->Get_StatusText().toStdString();
  struct Case
  {
    const char *pszName;
    std::function<bool()> fnPlay;
  };
  const Case astCases[] = {
      {"start", [&]() { return m_pInstance->Raw_Play_Start(1, tJune + 3000, true); }},
      {"resume", [&]() { return m_pInstance->Raw_Play_Toggle(); }},
  };
  for (const Case &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    m_pInstance->Raw_Play_Stop();
    const QList<qint64> clShown = Times(JobData(1));
    ASSERT_FALSE(clShown.isEmpty());
    const qint64 tShown = clShown.last();
    QSignalSpy clPlay(m_pInstance.get(), &QDeviceInstanceSql::Signal_Play_Status);
    ASSERT_NO_FATAL_FAILURE(WhileLocked(QStringLiteral("Other_%1").arg(QLatin1String(stCase.pszName)),
                                        [&]()
                                        {
                                          EXPECT_FALSE(stCase.fnPlay());
                                          EXPECT_TRUE(m_pInstance->Is_Waiting());
                                        }));
    ASSERT_TRUE(DocTest::WaitFor([&]() { return !clPlay.isEmpty(); }, WaitMs));
    EXPECT_TRUE(clPlay.first()[1].toBool());
    EXPECT_TRUE(m_pInstance->Is_Playing());
    EXPECT_NE(m_pInstance->Get_StatusText(), SqlWait_Text());
    m_pInstance->Raw_Play_Stop();
    const QList<qint64> clPlayed = Times(JobData(1));
    ASSERT_FALSE(clPlayed.isEmpty());
    EXPECT_GE(clPlayed.last(), stCase.pszName == std::string("start") ? tJune + 3000 : tShown);
  }
}

TEST_F(SqlLocked, ReplayPrefetchWaitsOutAnotherProgramsLock)
{
  Attach();
  ASSERT_TRUE(m_pInstance->Raw_Play_Start(1, tJune, true));
  // The lock comes while the replay runs: the prefetch finds it.
  ASSERT_NO_FATAL_FAILURE(WhileLocked(QStringLiteral("Other_Prefetch"), []() {}));
  ASSERT_TRUE(DocTest::WaitFor([&]() { return !m_pInstance->Is_Playing(); }, WaitMs + (Count * Step)));
  const QList<qint64> clTimes = Times(JobData(1));
  ASSERT_EQ(clTimes.size(), Count);
  for (int i = 0; i < Count; ++i)
    ASSERT_EQ(clTimes[i], tJune + i * Step) << i;
  EXPECT_NE(m_pInstance->Get_StatusText(), SqlWait_Text());
}

// ---- the document's side ---------------------------------------------------

TEST_F(SqlInstance, CorruptStoredRowsReportTheFirstTextAndTheOthersStillLoad)
{
  File clFile = Configuration();
  clFile.push_back(EventCfg(9));
  // Distinct AddTimes fix the order the rows are read in.
  for (quint32 ulNr : {31u, 32u, 33u})
  {
    clFile.push_back(AssignEvent(ulNr, LocationNr, 9, ulNr == 33 ? 0 : 1));
    clFile.back()->stAssignEvent.AddTime += ulNr;
  }
  clFile[5]->stAssignRecord.AddTime += 1; // job 1 before job 2
  clFile[6]->stAssignRecord.AddTime += 2;
  ASSERT_NO_FATAL_FAILURE(Import(clFile));

  ASSERT_EQ(m_pDoc->Raw_Load_EventList(LocationNr).toStdString(), "");
  ASSERT_EQ(m_pDoc->EventList().size(), 3);
  EXPECT_EQ(m_pDoc->EventList()[0].ucFlags, EVENTLIST_SDR_FILLED | EVENTLIST_JOB_FILLED);
  EXPECT_EQ(m_pDoc->EventList()[2].ucFlags, EVENTLIST_SDR_FILLED); // a receiver but no job
  auto LoadAssignList = [this]()
  {
    QMutexLocker clLock(&m_pDoc->m_clMutex);
    return m_pDoc->Raw_Load_AssignList(LocationNr).toStdString();
  };
  ASSERT_EQ(LoadAssignList(), "");
  ASSERT_EQ(m_pDoc->SqlAssignList().size(), 2);

  ASSERT_NO_FATAL_FAILURE(CorruptFrame(Session(), SqlTable_AssignRecord(), QStringLiteral("AssignRecordData"),
                                       QStringLiteral("AssignRecordNr"), 2));
  EXPECT_EQ(LoadAssignList(), "Record assign data corrupt!");
  ASSERT_EQ(m_pDoc->SqlAssignList().size(), 1);
  EXPECT_EQ(m_pDoc->SqlAssignList()[0].stCfg.stAssignRecord.AssignRecordNr, 1u);

  ASSERT_NO_FATAL_FAILURE(CorruptFrame(Session(), SqlTable_AssignEvent(), QStringLiteral("AssignEventData"),
                                       QStringLiteral("AssignEventNr"), 31));
  EXPECT_EQ(m_pDoc->Raw_Load_EventList(LocationNr).toStdString(), "Event assign data corrupt!");
  EXPECT_EQ(m_pDoc->EventList().size(), 2);
  // A second corrupt row of another kind: the first text stays, the rows
  // that need the receiver go.
  ASSERT_NO_FATAL_FAILURE(
      CorruptFrame(Session(), SqlTable_Sdr(), QStringLiteral("SdrData"), QStringLiteral("SdrNr"), 0x77));
  EXPECT_EQ(m_pDoc->Raw_Load_EventList(LocationNr).toStdString(), "Event assign data corrupt!");
  EXPECT_TRUE(m_pDoc->EventList().isEmpty());
  // The stored location shows the last problem it met, and has no job left.
  Attach();
  EXPECT_EQ(m_pInstance->Get_StatusText(), QStringLiteral("Error in record assignment data!"));
  EXPECT_FALSE(m_pInstance->Is_CfgLoaded());
}

// Regeneration over the states an import can leave: a file whose record
// assignment names another location than its header (that location has no
// measurement tables), a location listed without its tables, a location
// whose hour table is gone. Each regenerates without a failure, says what it
// did, and the stored measurements stay reachable by hour.
TEST_F(SqlInstance, RegenerateCoversLocationsWithoutMeasurementTables)
{
  const auto DropTables = [this](const QStringList &clstrlTables)
  {
    QMutexLocker clLock(&Session().Mutex());
    QSqlQuery clQuery(*static_cast<QSqlDatabase *>(Session().Driver()));
    for (const QString &clstrTable : clstrlTables)
      ASSERT_TRUE(clQuery.exec(QStringLiteral("DROP TABLE %1").arg(clstrTable))) << clstrTable.toStdString();
  };
  const struct
  {
    const char *pszName;
    std::function<void()> fnState;
    const char *pszNamed; // what the summary names as holding no measurements
  } astCases[] = {
      {"an assignment names a location without tables",
       [this]
       {
         File clFile = {Header(0xB7, 2307886945u, tJune + 3600000, "Demo"), SdrInfo(0x77), RecordCfg(5),
                        AssignRecord(9, 1, 5, 0x77)};
         clFile.push_back(JobMeasurement(tJune + 3601000, 9));
         Import(clFile);
       },
       // Its configuration is filed under the header's location, so the job
       // of location 1 lists nothing to name; regeneration passes over it.
       nullptr},
      {"a location listed without tables",
       [&]
       {
         Import({Header(0xB8, 8, tJune + 3600000, "Mast")});
         DropTables({SqlTable_Measurement(8), SqlTable_MeasureHour(8)});
       },
       "Mast (location 8)"},
      {"a location without its hour table", [&] { DropTables({SqlTable_MeasureHour(LocationNr)}); }, nullptr},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    m_clstrFile = m_clDir.filePath(QStringLiteral("%1.mfdb").arg(qHash(QLatin1String(stCase.pszName))));
    ASSERT_EQ(m_pDoc->Raw_Sql_Create(m_clstrFile).toStdString(), "");
    m_stState = StructSqlImportFile();
    File clFile = Configuration();
    clFile.push_back(JobMeasurement(tJune + 1000, 1));
    clFile.push_back(JobMeasurement(tJune + 2 * 3600000 + 5000, 1));
    ASSERT_NO_FATAL_FAILURE(Import(clFile));
    ASSERT_NO_FATAL_FAILURE(stCase.fnState());

    bool bOk = false;
    QString clstrDone;
    EXPECT_EQ(m_pDoc->Raw_Sql_RegenerateCache(&bOk, &clstrDone).toStdString(), "");
    EXPECT_TRUE(bOk);
    EXPECT_TRUE(clstrDone.startsWith(QStringLiteral("Regenerated "))) << clstrDone.toStdString();
    if (stCase.pszNamed)
      EXPECT_TRUE(clstrDone.contains(QStringLiteral("No measurements stored for: ")) &&
                  clstrDone.contains(QLatin1String(stCase.pszNamed)))
          << clstrDone.toStdString();
    else
      EXPECT_FALSE(clstrDone.contains(QStringLiteral("No measurements"))) << clstrDone.toStdString();

    // The healthy location's job keeps its range and both its hours.
    CSQLget &clGet = *Session().Reader();
    StructSqlAssignRecordItem stRow;
    ASSERT_TRUE(clGet.GetList_AssignRecord_Nr(LocationNr, 1, stRow));
    EXPECT_EQ(stRow.DataStart, tJune + 1000);
    EXPECT_EQ(stRow.DataEnd, tJune + 2 * 3600000 + 5000);
    QList<QDateTime> clHours;
    ASSERT_TRUE(clGet.GetTimeTree(clHours, tJune, tJune, SqlTimeTree_Hours, LocationNr, 1))
        << clGet.LastError().toStdString();
    EXPECT_EQ(clHours, (QList<QDateTime>{QDateTime::fromMSecsSinceEpoch(tJune, Qt::UTC),
                                         QDateTime::fromMSecsSinceEpoch(tJune + 2 * 3600000, Qt::UTC)}));
    // A second run finds everything as the first left it.
    EXPECT_EQ(m_pDoc->Raw_Sql_RegenerateCache(&bOk).toStdString(), "");
    EXPECT_TRUE(bOk);
  }
}

TEST_F(SqlInstance, CreateOpenCloseAndRegenerate)
{
  File clFile = Configuration();
  clFile.push_back(JobMeasurement(tJune + 1000, 1));
  ASSERT_NO_FATAL_FAILURE(Import(clFile));

  bool bOk = false;
  EXPECT_EQ(m_pDoc->Raw_Sql_RegenerateCache(&bOk).toStdString(), "");
  EXPECT_TRUE(bOk);

  // Closing removes the stored locations of that file and nothing else.
  auto *pclStored = new QDeviceInstanceSql(77, m_clstrFile, QString(), m_pDoc.get());
  pclStored->Set_Database(Session().Reader(), LocationNr);
  m_pDoc->Data()->clDeviceList.append(pclStored);
  QSignalSpy clRecordCfg(m_pDoc.get(), &COndavisDoc::Signal_SqlData_UpdateRecordCfg);
  m_pDoc->Raw_Sql_Close();
  EXPECT_FALSE(m_pDoc->Raw_Sql_IsOpen());
  EXPECT_TRUE(m_pDoc->DeviceList().isEmpty());
  EXPECT_EQ(clRecordCfg.size(), 1);
  bOk = false;
  EXPECT_EQ(m_pDoc->Raw_Sql_RegenerateCache(&bOk).toStdString(), "Regenerate SQL-DB: Can not open!");

  // The stored database opens again; an SQLite file of other tables does not.
  EXPECT_EQ(m_pDoc->Raw_Sql_Open(m_clstrFile).toStdString(), "");
  EXPECT_TRUE(m_pDoc->Raw_Sql_IsOpen());
  const QString clstrOther = m_clDir.filePath(QStringLiteral("other.sqlite"));
  Sqlite3_Lines(clstrOther, QStringLiteral("CREATE TABLE notes (x INTEGER);"));
  const QString clstrRefused = m_pDoc->Raw_Sql_Open(clstrOther);
  EXPECT_TRUE(clstrRefused.startsWith(QStringLiteral("Can not open SQL-DB: "))) << clstrRefused.toStdString();
  EXPECT_FALSE(m_pDoc->Raw_Sql_IsOpen());

  // A create whose open fails names the reason and leaves no database open.
  const QString clstrBad = m_clDir.filePath(QStringLiteral("missing/folder/new.mfdb"));
  const QString clstrResult = m_pDoc->Raw_Sql_Create(clstrBad);
  EXPECT_TRUE(clstrResult.startsWith(QStringLiteral("Can not create SQL-DB: Can not open: ")))
      << clstrResult.toStdString();
  EXPECT_TRUE(clstrResult.endsWith(QStringLiteral("!")));
  EXPECT_FALSE(m_pDoc->Raw_Sql_IsOpen());
}
} // namespace test_sql_instance_cpp
