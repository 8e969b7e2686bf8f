// The real recorder with the stub plug-in runs two jobs and writes its hourly
// file; the import thread stores it into a database the document created;
// the stored location then shows one job per recorder job, each holding its
// first stored measurement, and replays them in order. So do the jobs of
// several sites in one database.
#include "COndavisLoadThread.h"
#include "DocTestSupport.h"
#include "QDeviceInstanceSql.h"
#include "RecordCodec.h"
#include "RecorderE2ESupport.h"
#include "SQLsession.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSignalSpy>
#include <algorithm>
#include <limits>

// This file's own names: test programs compile several test files as one unit.
namespace test_sql_recorder_e2e_cpp
{

namespace
{
constexpr quint32 JobA = 101; // the assignment numbers StubJobsConfig gives
constexpr quint32 JobB = 102;

// Two In-Loop jobs as the viewer would send them to this recorder: numbered
// with the location and receiver numbers the recorder gives "Roof" and the
// stub's receiver, so the stored jobs, receiver and location fit together.
QByteArray TwoJobsConfig()
{
  const quint32 ulLocationNr = Record_Crc32("Roof", 4);
  const quint32 ulSdrNr = Record_Crc32("STUB0001", 8);
  QTemporaryDir clDir;
  const QString clstrPath = clDir.filePath(QStringLiteral("record.zyncfg"));
  CCardevoConfig clWriter;
  RecorderE2E::BeginConfig(clWriter, clstrPath, ulLocationNr, ulSdrNr, "Stub", "STUB0001");
  for (quint32 ulNr : {1u, 2u})
  {
    auto pstRecord = RecorderE2E::BlankRecord(MonitorFileFormat_RecordCfg);
    StructMonitorRecordCfg &stCfg = pstRecord->stRecordCfg;
    stCfg.ulVersion = 1;
    stCfg.RecordCfgNr = ulNr;
    std::snprintf(stCfg.szName, sizeof stCfg.szName, "Job %u", ulNr);
    stCfg.RecordCfgType = RecordCfgType_SpectrumCentre;
    stCfg.stCentre.llFreqCentre = qint64(ulNr) * 100000000;
    stCfg.stCentre.ullSpan = 1000000;
    stCfg.stCentre.ucDetector = RECORD_DETECTOR_AVG;
    stCfg.stCentre.usPoints = 256;
    EXPECT_EQ(clWriter.Write_Object(*pstRecord), MONITOR_STREAM_OK);
    RecorderE2E::WriteLoopAssignment(clWriter, ulLocationNr, 100 + ulNr, ulNr, ulSdrNr);
  }
  EXPECT_EQ(clWriter.Close_Write(), MONITOR_STREAM_OK);
  return RecorderE2E::ReadAll(clstrPath);
}

class SqlRecorderTest : public RecorderE2E::RecorderTest
{
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(Prepare());
    Launch(QStringLiteral(ONDAVIS_FIXTURE_DIR "/OndavisDriver_Stub.so"), TwoJobsConfig(),
           RecorderE2E::LocationSettings(QStringLiteral("Roof"), m_usPort, m_clRecordDir.path()),
           RecorderE2E::StubEnvironment());
  }

  size_t LinkMeasurements(quint32 ulAssignNr) const
  {
    return size_t(RecorderE2E::DistinctMeasurements(m_pClient->m_clRecords, 0, ulAssignNr));
  }
};

// Imports clstrlFiles into a new database of clDoc with its import thread.
void ImportIntoDoc(COndavisDoc &clDoc, const QString &clstrDb, const QStringList &clstrlFiles, int iWaitMs)
{
  ASSERT_EQ(clDoc.Raw_Sql_Create(clstrDb).toStdString(), "");
  COndavisLoadThread *pclImport = clDoc.Raw_Create_LoadThread(1);
  ASSERT_NE(pclImport, nullptr);
  QSignalSpy clMessages(pclImport, &COndavisLoadThread::Signal_LoadThread_Message);
  pclImport->StartThread(clstrlFiles);
  ASSERT_TRUE(DocTest::WaitFor(
      [&]()
      {
        return std::any_of(clMessages.begin(), clMessages.end(),
                           [](const QList<QVariant> &clArgs) { return clArgs[2].toBool(); });
      },
      iWaitMs));
  ASSERT_TRUE(pclImport->wait(iWaitMs));
  const QString clstrReport = pclImport->ReportText();
  EXPECT_FALSE(clstrReport.contains(QStringLiteral("unknown"))) << clstrReport.toStdString();
}

// A stored job of a location holds its first stored measurement and replays
// from its first measurement to its last, in order.
void ExpectReplays(CSQLget *pclReader, QDeviceInstanceSql &clStored, quint32 ulLocationNr, quint32 ulJob, int iWaitMs)
{
  SCOPED_TRACE(ulJob);
  qint64 tFirst = -1;
  qint64 tLast = -1;
  ASSERT_TRUE(pclReader->GetData_Time_MinMax_LocationRecord(ulLocationNr, ulJob, tFirst, tLast));
  ASSERT_GT(tLast, tFirst);
  QList<StructMonitorFileFormat> clJob;
  clStored.Get_JobData(ulJob, clJob);
  ASSERT_EQ(clJob.size(), 5);
  EXPECT_EQ(clJob[4].eKind, MonitorFileFormat_Measurement);
  EXPECT_EQ(clJob[4].stMeasurement.tMeasureTime, tFirst);

  QList<StructSqlMeasureItem> clRows;
  ASSERT_TRUE(pclReader->GetList_Measurement(clRows, tFirst, tLast, 0, ulLocationNr, ulJob, false));
  QSignalSpy clPlay(&clStored, &QDeviceInstanceSql::Signal_Play_Status);
  ASSERT_TRUE(clStored.Raw_Play_Start(ulJob, std::numeric_limits<qint64>::min(), true));
  ASSERT_TRUE(DocTest::WaitFor([&]() { return !clStored.Is_Playing(); }, iWaitMs + int(tLast - tFirst)));
  clStored.Get_JobData(ulJob, clJob);
  ASSERT_GE(clJob.size(), 4);
  QList<qint64> clShown, clStoredTimes;
  for (qsizetype i = 4; i < clJob.size(); ++i)
    clShown.append(clJob[i].stMeasurement.tMeasureTime);
  for (const StructSqlMeasureItem &stRow : std::as_const(clRows))
    if (stRow.MeasureTime >= tLast - 60000 && (clStoredTimes.isEmpty() || clStoredTimes.last() != stRow.MeasureTime))
      clStoredTimes.append(stRow.MeasureTime);
  EXPECT_EQ(clShown, clStoredTimes);
  ASSERT_FALSE(clPlay.isEmpty());
  EXPECT_FALSE(clPlay.last()[1].toBool());
}

// Recorders of several sites, started in turn, without the fixture's own.
class SitesRecorderTest : public RecorderE2E::RecorderTest
{
};
} // namespace

TEST_F(SqlRecorderTest, TheImportedHourlyFileShowsOneJobPerRecorderJob)
{
  ASSERT_TRUE(Connect()) << qPrintable(StdErr());
  ASSERT_TRUE(
      NetComTest::WaitFor([this]() { return LinkMeasurements(JobA) >= 3 && LinkMeasurements(JobB) >= 3; }, WaitMs))
      << qPrintable(StdErr());
  m_pClient.reset();
  RecorderE2E::StopRecorder(m_clProcess, WaitMs);
  ASSERT_EQ(m_clProcess.exitStatus(), QProcess::NormalExit) << qPrintable(StdErr());

  QStringList clstrlFiles;
  for (const QString &clstrName :
       QDir(m_clRecordDir.path()).entryList({QStringLiteral("*.mf")}, QDir::Files, QDir::Name))
    clstrlFiles.append(QDir(m_clRecordDir.path()).filePath(clstrName));
  ASSERT_FALSE(clstrlFiles.isEmpty());

  QTemporaryDir clDir;
  auto pDoc = DocTest::NewDoc();
  const QString clstrDb = clDir.filePath(QStringLiteral("records.mfdb"));
  ASSERT_NO_FATAL_FAILURE(ImportIntoDoc(*pDoc, clstrDb, clstrlFiles, WaitMs));

  CSQLget *pclReader = pDoc->Data()->clSql.Reader();
  QList<StructSqlLocationItem> clLocations;
  ASSERT_TRUE(pclReader->GetList_Location(clLocations)) << pclReader->LastError().toStdString();
  ASSERT_EQ(clLocations.size(), 1);
  const quint32 ulLocationNr = clLocations[0].LocationNr;

  QDeviceInstanceSql clStored(9, clstrDb, QString(), pDoc.get());
  clStored.Set_Database(pclReader, ulLocationNr);
  ASSERT_TRUE(clStored.Is_CfgLoaded()) << clStored.Get_StatusText().toStdString();
  EXPECT_EQ(clStored.Get_Name(), QStringLiteral("Roof <records.mfdb>"));
  for (const quint32 ulJob : {JobA, JobB})
    ASSERT_NO_FATAL_FAILURE(ExpectReplays(pclReader, clStored, ulLocationNr, ulJob, WaitMs));
}

// Two sites whose recorders number their jobs alike, in one database: each
// stored location shows its own jobs, and every job of both replays.
TEST_F(SitesRecorderTest, JobsOfTwoSitesWithTheSameNumbersAllReplay)
{
  ASSERT_NO_FATAL_FAILURE(Prepare());
  QStringList clstrlFiles;
  const char *const apszSites[] = {"Roof", "Tower"};
  for (const char *pszSite : apszSites)
    clstrlFiles += RecordSite(pszSite, {QStringLiteral("Job 1"), QStringLiteral("Job 2")}, 6);
  ASSERT_FALSE(clstrlFiles.isEmpty());

  QTemporaryDir clDir;
  auto pDoc = DocTest::NewDoc();
  const QString clstrDb = clDir.filePath(QStringLiteral("sites.mfdb"));
  ASSERT_NO_FATAL_FAILURE(ImportIntoDoc(*pDoc, clstrDb, clstrlFiles, WaitMs));
  CSQLget *pclReader = pDoc->Data()->clSql.Reader();
  uint ulDeviceNr = 20;
  for (const char *pszSite : apszSites)
  {
    SCOPED_TRACE(pszSite);
    const quint32 ulLocationNr = RecorderE2E::LocationKey(pszSite);
    QDeviceInstanceSql clStored(++ulDeviceNr, clstrDb, QString(), pDoc.get());
    clStored.Set_Database(pclReader, ulLocationNr);
    ASSERT_TRUE(clStored.Is_CfgLoaded()) << clStored.Get_StatusText().toStdString();
    EXPECT_EQ(clStored.Get_Name(), QStringLiteral("%1 <sites.mfdb>").arg(QString::fromLatin1(pszSite)));
    for (const quint32 ulJob : {JobA, JobB})
      ASSERT_NO_FATAL_FAILURE(ExpectReplays(pclReader, clStored, ulLocationNr, ulJob, WaitMs));
  }
}

// Sites whose recorders number their jobs alike but tune them apart, in one
// database: every stored job of every site is read back with its own site's
// settings, by the browser's job list and by the stored location's replay,
// and so fits the frequencies its measurements were taken on.
TEST_F(SitesRecorderTest, JobsOfSitesSharingNumbersKeepTheirOwnSettings)
{
  ASSERT_NO_FATAL_FAILURE(Prepare());
  struct StructSite
  {
    const char *pszName;
    RecorderE2E::StructJobTuning stTuning;
  };
  const StructSite astSites[] = {
      {"Roof", {100000000, 1000000, 256, {}}},
      {"Tower", {300000000, 2000000, 512, {}}},
      {"Cellar", {700000000, 4000000, 128, {}}},
  };
  QList<QStringList> clSiteFiles;
  for (const StructSite &stSite : astSites)
  {
    SCOPED_TRACE(stSite.pszName);
    clSiteFiles.append(RecordSite(stSite.pszName, {QStringLiteral("Job 1"), QStringLiteral("Job 2")}, 6,
                                  stSite.stTuning));
    ASSERT_FALSE(clSiteFiles.last().isEmpty());
  }
  for (const int iSites : {2, 3})
  {
    SCOPED_TRACE(iSites);
    QStringList clstrlFiles;
    for (int i = 0; i < iSites; ++i)
      clstrlFiles += clSiteFiles[i];
    QTemporaryDir clDir;
    auto pDoc = DocTest::NewDoc();
    const QString clstrDb = clDir.filePath(QStringLiteral("sites.mfdb"));
    ASSERT_NO_FATAL_FAILURE(ImportIntoDoc(*pDoc, clstrDb, clstrlFiles, WaitMs));
    CSQLget *pclReader = pDoc->Data()->clSql.Reader();
    int iMeasurements = 0;
    int iFitting = 0;
    for (int i = 0; i < iSites; ++i)
    {
      const StructSite &stSite = astSites[i];
      SCOPED_TRACE(stSite.pszName);
      const quint32 ulLocationNr = RecorderE2E::LocationKey(stSite.pszName);

      ASSERT_EQ(pDoc->Raw_Load_AssignList(ulLocationNr).toStdString(), "");
      const QList<StructJobCfgBlock> clBrowsed = pDoc->Data()->clSqlAssignList;
      ASSERT_EQ(clBrowsed.size(), 2);
      QDeviceInstanceSql clStored(uint(30 + i), clstrDb, QString(), pDoc.get());
      clStored.Set_Database(pclReader, ulLocationNr);
      ASSERT_TRUE(clStored.Is_CfgLoaded()) << clStored.Get_StatusText().toStdString();
      for (const quint32 ulJob : {JobA, JobB})
      {
        SCOPED_TRACE(ulJob);
        const qint64 llCentre = qint64(ulJob - 100) * stSite.stTuning.llCentreStep;
        const auto fnOwn = [&](const StructMonitorRecordCfg &stCfg)
        {
          return stCfg.stCentre.llFreqCentre == llCentre && stCfg.stCentre.ullSpan == stSite.stTuning.ullSpan &&
                 stCfg.stCentre.usPoints == stSite.stTuning.usPoints;
        };
        const auto itBrowsed = std::find_if(clBrowsed.begin(), clBrowsed.end(), [&](const StructJobCfgBlock &stBlock)
                                            { return stBlock.stCfg.stAssignRecord.AssignRecordNr == ulJob; });
        ASSERT_NE(itBrowsed, clBrowsed.end());
        EXPECT_TRUE(fnOwn(itBrowsed->stCfg.stRecordCfg)) << itBrowsed->stCfg.stRecordCfg.stCentre.llFreqCentre;
        QList<StructMonitorFileFormat> clJob;
        clStored.Get_JobData(ulJob, clJob);
        ASSERT_GE(clJob.size(), 4);
        ASSERT_EQ(clJob[2].eKind, MonitorFileFormat_RecordCfg);
        const StructMonitorRecordCfg &stReplayed = clJob[2].stRecordCfg;
        EXPECT_TRUE(fnOwn(stReplayed)) << stReplayed.stCentre.llFreqCentre;

        // Every stored measurement of the job lies where the settings it is
        // shown with say.
        qint64 tFirst = -1;
        qint64 tLast = -1;
        ASSERT_TRUE(pclReader->GetData_Time_MinMax_LocationRecord(ulLocationNr, ulJob, tFirst, tLast));
        QList<StructSqlMeasureItem> clRows;
        ASSERT_TRUE(pclReader->GetList_Measurement(clRows, tFirst, tLast, 0, ulLocationNr, ulJob, false));
        ASSERT_FALSE(clRows.isEmpty());
        const qint64 llHalf = qint64(stReplayed.stCentre.ullSpan / 2);
        for (const StructSqlMeasureItem &stRow : std::as_const(clRows))
        {
          ++iMeasurements;
          iFitting += qint64(stRow.MeasureFreq1) >= stReplayed.stCentre.llFreqCentre - llHalf &&
                      qint64(stRow.MeasureFreq2) <= stReplayed.stCentre.llFreqCentre + llHalf &&
                      stRow.MeasureFreq2 > stRow.MeasureFreq1;
        }
      }
    }
    EXPECT_EQ(iFitting, iMeasurements);
    std::printf("%d sites sharing job numbers: %d of %d measurements shown with their own site's settings\n", iSites,
                iFitting, iMeasurements);
  }
}

namespace
{
// One viewer's session and import thread on a database file.
struct StructViewerImport
{
  explicit StructViewerImport(const QString &clstrDb)
  {
    clstrOpen = clSession.Open(clstrDb);
    pclThread = std::make_unique<COndavisLoadThread>(nullptr, &clSession, 1);
    QObject::connect(pclThread.get(), &COndavisLoadThread::Signal_LoadThread_Message,
                     [this](uint, const QString &clstrMsg, bool bEnd)
                     {
                       if (!clstrMsg.isEmpty())
                         clMessages << clstrMsg;
                       bEnded = bEnded || bEnd;
                     });
  }
  ~StructViewerImport() { pclThread.reset(); }
  void Start(const QStringList &clFiles)
  {
    bEnded = false;
    pclThread->StartThread(clFiles);
  }
  QString clstrOpen;
  CSQLsession clSession;
  std::unique_ptr<COndavisLoadThread> pclThread;
  QStringList clMessages;
  bool bEnded = false;
};
} // namespace

// The recorder's job numbers stay while its jobs are tuned anew (the
// operator edited them): four runs of one site, each tuned apart, imported
// by two viewers into one database, first in turns, then all at once into a
// second one. Every file is stored once, every version of a job once, and
// no file is reported damaged or refused.
TEST_F(SitesRecorderTest, TwoViewersImportEditedJobsIntoOneDatabase)
{
  ASSERT_NO_FATAL_FAILURE(Prepare());
  QList<QStringList> clRunFiles;
  QStringList clSeen;
  for (int iRun = 0; iRun < 4; ++iRun)
  {
    SCOPED_TRACE(iRun);
    // Each run writes beside the files of the runs before, which it counts on from.
    QStringList clNew = RecordSite("Roof", {QStringLiteral("Job 1"), QStringLiteral("Job 2")}, 4,
                                   {100000000 + iRun * 1000000, 1000000, 256, {}});
    for (const QString &clstrOld : std::as_const(clSeen))
      clNew.removeAll(clstrOld);
    ASSERT_FALSE(clNew.isEmpty());
    clSeen += clNew;
    clRunFiles << clNew;
  }
  QStringList clAll;
  for (const QStringList &clFiles : std::as_const(clRunFiles))
    clAll += clFiles;

  const auto Expect = [&](const QString &clstrDb, const StructViewerImport &stFirst,
                          const StructViewerImport &stSecond)
  {
    for (const StructViewerImport *pstViewer : {&stFirst, &stSecond})
    {
      const COndavisLoadThread::StructProgress stProgress = pstViewer->pclThread->Progress();
      EXPECT_EQ(stProgress.iDamaged + stProgress.iNotStored + stProgress.iBusy, 0)
          << pstViewer->clMessages.join('\n').toStdString();
    }
    CSQLsession clCheck;
    ASSERT_EQ(clCheck.Open(clstrDb).toStdString(), "");
    QMutexLocker clLock(&clCheck.Mutex());
    QSqlQuery clQuery(*static_cast<QSqlDatabase *>(clCheck.Driver()));
    const auto Value = [&](const QString &clstrSql)
    {
      EXPECT_TRUE(clQuery.exec(clstrSql) && clQuery.next()) << clstrSql.toStdString();
      return clQuery.value(0).toInt();
    };
    EXPECT_EQ(Value(QStringLiteral("SELECT count(*) FROM File_Table")), clAll.size());
    EXPECT_EQ(Value(QStringLiteral("SELECT count(DISTINCT FileMagic) FROM File_Table")), clAll.size());
    // Two jobs, four tunings each.
    EXPECT_EQ(Value(QStringLiteral("SELECT count(*) FROM RecordCfg_Table")), 8);
  };

  {
    QTemporaryDir clDir;
    const QString clstrDb = clDir.filePath(QStringLiteral("turns.mfdb"));
    {
      CSQLsession clCreate;
      ASSERT_EQ(clCreate.Create(clstrDb).toStdString(), "");
    }
    StructViewerImport stFirst(clstrDb), stSecond(clstrDb);
    ASSERT_EQ(stFirst.clstrOpen.toStdString(), "");
    ASSERT_EQ(stSecond.clstrOpen.toStdString(), "");
    StructViewerImport *const apstTurns[] = {&stFirst, &stFirst, &stSecond, &stFirst};
    for (int iRun = 0; iRun < 4; ++iRun)
    {
      SCOPED_TRACE(iRun);
      apstTurns[iRun]->Start(clRunFiles[iRun]);
      ASSERT_TRUE(DocTest::WaitFor([&] { return apstTurns[iRun]->bEnded; }, WaitMs));
      const COndavisLoadThread::StructProgress stProgress = apstTurns[iRun]->pclThread->Progress();
      EXPECT_EQ(stProgress.iStored, clRunFiles[iRun].size()) << apstTurns[iRun]->clMessages.join('\n').toStdString();
    }
    Expect(clstrDb, stFirst, stSecond);
  }
  {
    QTemporaryDir clDir;
    const QString clstrDb = clDir.filePath(QStringLiteral("at_once.mfdb"));
    {
      CSQLsession clCreate;
      ASSERT_EQ(clCreate.Create(clstrDb).toStdString(), "");
    }
    StructViewerImport stFirst(clstrDb), stSecond(clstrDb);
    stFirst.Start(clAll);
    stSecond.Start(QStringList(clAll.crbegin(), clAll.crend()));
    ASSERT_TRUE(DocTest::WaitFor([&] { return stFirst.bEnded && stSecond.bEnded; }, WaitMs));
    const int iStored = stFirst.pclThread->Progress().iStored + stSecond.pclThread->Progress().iStored;
    const int iSkipped = stFirst.pclThread->Progress().iSkipped + stSecond.pclThread->Progress().iSkipped;
    EXPECT_EQ(iStored, clAll.size());
    EXPECT_EQ(iSkipped, clAll.size());
    Expect(clstrDb, stFirst, stSecond);
  }
}
} // namespace test_sql_recorder_e2e_cpp
