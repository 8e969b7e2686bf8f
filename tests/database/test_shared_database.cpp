// One database file, two viewers: each with a session of its own imports
// recorder files through the real import thread, and regenerates the
// summaries while the other imports.
#include "COndavisLoadThread.h"
#include "SQLregenerate.h"
#include "SqlStoreTestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>

// This file's own names: test programs compile several test files as one unit.
namespace test_shared_database_cpp
{

using namespace SqlStoreTest;

namespace
{
constexpr qint64 tHour = SqlHour_MSecs;
constexpr int WaitMs = 120000;
constexpr int PerFile = 30;

bool WaitFor(const std::function<bool()> &pfDone, int iMs = WaitMs)
{
  QElapsedTimer clTimer;
  clTimer.start();
  while (!pfDone() && clTimer.elapsed() < iMs)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return pfDone();
}

// One viewer's import: its thread on its session, and what it reported.
struct StructViewer
{
  explicit StructViewer(CSQLsession &clSession) : clThread(nullptr, &clSession, 1)
  {
    QObject::connect(&clThread, &COndavisLoadThread::Signal_LoadThread_Message,
                     [this](uint, const QString &clstrMsg, bool bThreadEnd)
                     {
                       if (!clstrMsg.isEmpty())
                         clMessages << clstrMsg;
                       if (bThreadEnd)
                         bEnded = true;
                     });
  }
  void Start(const QStringList &clFiles)
  {
    bEnded = false;
    clThread.StartThread(clFiles);
  }
  bool Busy() const
  {
    return std::any_of(clMessages.cbegin(), clMessages.cend(),
                       [](const QString &clstrMsg) { return clstrMsg.contains(QStringLiteral("is busy")); });
  }
  COndavisLoadThread clThread;
  QStringList clMessages;
  bool bEnded = false;
};

class SharedDatabase : public SqlStore
{
protected:
  void SetUp() override
  {
    SqlStore::SetUp();
    ASSERT_EQ(m_clOther.Open(m_clstrFile).toStdString(), "");
  }

  // A recorder's hourly file of location 7 with job 5 (assignment 12) in
  // one of its versions: the operator edited the job's start frequency, and
  // the recorder keeps the job's numbers for the new settings.
  QString JobFile(int iFile, int iVersion)
  {
    const qint64 tStart = tJune + iFile * tHour;
    Record pCfg = RecordCfg(5, "Band scan", 88000000 + quint64(iVersion) * 100000);
    pCfg->stRecordCfg.tCfgTime = tJune + iVersion * tHour - 1000;
    File clFile = {Header(0xC000 + quint64(iFile), 7, tStart), pCfg, SdrInfo(0x77), AssignRecord(12, 7, 5, 0x77)};
    for (int i = 0; i < PerFile; ++i)
      clFile.push_back(Measurement(tStart + i * 1000, 12));
    return WriteRecords(m_clDir.filePath(QStringLiteral("job_%1.mf").arg(iFile)), clFile);
  }

  static void ExpectAllStored(const StructViewer &stViewer)
  {
    const COndavisLoadThread::StructProgress stProgress = stViewer.clThread.Progress();
    EXPECT_EQ(stProgress.iDamaged, 0) << stViewer.clMessages.join('\n').toStdString();
    EXPECT_EQ(stProgress.iNotStored, 0) << stViewer.clMessages.join('\n').toStdString();
    EXPECT_EQ(stProgress.iBusy, 0) << stViewer.clMessages.join('\n').toStdString();
  }

  // Every file once, every job version once, and the summaries the
  // browser reads agree with the stored measurements.
  void ExpectStoredOnce(int iFiles, int iVersions)
  {
    EXPECT_EQ(Count("File_Table"), QString::number(iFiles));
    EXPECT_EQ(Rows("SELECT count(DISTINCT FileMagic) FROM File_Table;").value(0), QString::number(iFiles));
    EXPECT_EQ(Count("Measurement_7_Table"), QString::number(iFiles * PerFile));
    EXPECT_EQ(Rows("SELECT count(*) FROM RecordCfg_Table WHERE LocationNr = 7;").value(0), QString::number(iVersions));
    EXPECT_EQ(Rows("SELECT count(DISTINCT MeasureHour) FROM Measurement_7_Hour_Table;").value(0),
              QString::number(iFiles));
    EXPECT_EQ(Rows("SELECT count(*) FROM (SELECT MeasureHour, MeasureRecord FROM Measurement_7_Hour_Table "
                   "GROUP BY 1, 2 HAVING count(*) > 1);")
                  .value(0),
              "0");
    // Each assignment's span is that of its measurements.
    EXPECT_EQ(Rows("SELECT a.AssignRecordNr, a.DataStart, a.DataEnd, min(m.MeasureTime), max(m.MeasureTime) "
                   "FROM AssignRecord_Table a JOIN Measurement_7_Table m ON m.AssignRecordNr = a.AssignRecordNr "
                   "WHERE a.LocationNr = 7 GROUP BY a.AssignRecordNr "
                   "HAVING a.DataStart != min(m.MeasureTime) OR a.DataEnd != max(m.MeasureTime);"),
              QStringList());
  }

  CSQLsession m_clOther;
};
} // namespace

// Each viewer stores versions of the edited job, one after the other: the
// number of a new version comes from the database, not from what one
// viewer counted before the other stored.
TEST_F(SharedDatabase, EditedJobVersionsFromTwoViewers)
{
  StructViewer stFirst(m_clSession);
  StructViewer stSecond(m_clOther);
  const struct
  {
    StructViewer *pstViewer;
    int iVersion;
  } astSteps[] = {{&stFirst, 0}, {&stFirst, 1}, {&stSecond, 2}, {&stFirst, 3}, {&stSecond, 4}, {&stSecond, 1}};
  int iFile = 0;
  for (const auto &stStep : astSteps)
  {
    stStep.pstViewer->Start({JobFile(iFile++, stStep.iVersion)});
    ASSERT_TRUE(WaitFor([&] { return stStep.pstViewer->bEnded; }));
    ExpectAllStored(*stStep.pstViewer);
    EXPECT_EQ(stStep.pstViewer->clThread.Progress().iStored, 1) << "file " << iFile - 1;
  }
  ExpectStoredOnce(iFile, 5);
}

// Both viewers at once, each having read the job's versions before: the
// same files (in opposite orders) and files of their own, new versions
// among them. Each file is stored by one viewer and skipped by the other.
TEST_F(SharedDatabase, SameAndDifferentFilesAtOnce)
{
  StructViewer stFirst(m_clSession);
  StructViewer stSecond(m_clOther);
  stFirst.Start({JobFile(0, 0), JobFile(1, 1)});
  ASSERT_TRUE(WaitFor([&] { return stFirst.bEnded; }));
  stSecond.Start({JobFile(2, 1)});
  ASSERT_TRUE(WaitFor([&] { return stSecond.bEnded; }));

  const QStringList clShared = {JobFile(3, 2), JobFile(4, 4)};
  stFirst.Start(clShared + QStringList{JobFile(5, 3)});
  stSecond.Start(QStringList(clShared.crbegin(), clShared.crend()) + QStringList{JobFile(6, 5), JobFile(7, 0)});
  ASSERT_TRUE(WaitFor([&] { return stFirst.bEnded && stSecond.bEnded; }));

  ExpectAllStored(stFirst);
  ExpectAllStored(stSecond);
  const COndavisLoadThread::StructProgress stA = stFirst.clThread.Progress();
  const COndavisLoadThread::StructProgress stB = stSecond.clThread.Progress();
  EXPECT_EQ(stA.iStored + stB.iStored, 5);
  EXPECT_EQ(stA.iSkipped + stB.iSkipped, 2);
  ExpectStoredOnce(8, 6);
}

// A file that another viewer imports while the summaries are regenerated is
// kept out until they are written, and then stored with its hour and span.
TEST_F(SharedDatabase, RegenerateWithAnImportArriving)
{
  StructViewer stFirst(m_clSession);
  stFirst.Start({JobFile(0, 0)});
  ASSERT_TRUE(WaitFor([&] { return stFirst.bEnded; }));

  StructViewer stSecond(m_clOther);
  bool bStarted = false;
  CSQLregenerate clRegenerate(nullptr,
                              [&](int)
                              {
                                if (bStarted)
                                  return;
                                bStarted = true;
                                // The import arrives after the first reads.
                                stSecond.Start({JobFile(1, 0)});
                                EXPECT_TRUE(WaitFor([&] { return stSecond.bEnded || stSecond.Busy(); }));
                              });
  const StructSqlRegenerateResult stResult = clRegenerate.Run(m_clSession);
  EXPECT_TRUE(stResult.bOk) << stResult.clstrReport.toStdString();
  ASSERT_TRUE(bStarted);
  ASSERT_TRUE(WaitFor([&] { return stSecond.bEnded; }));
  ExpectAllStored(stSecond);
  EXPECT_EQ(stSecond.clThread.Progress().iStored, 1) << stSecond.clMessages.join('\n').toStdString();

  ExpectStoredOnce(2, 1);
  EXPECT_EQ(Rows("SELECT LocationDataStart, LocationDataEnd FROM Location_Table WHERE LocationNr = 7;"),
            QStringList{QStringLiteral("%1|%2").arg(tJune).arg(tJune + tHour + (PerFile - 1) * 1000)});
}
} // namespace test_shared_database_cpp
