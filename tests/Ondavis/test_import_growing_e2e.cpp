// The real recorder with the stub plug-in writes its hourly file while the
// import thread reads it: imported mid-write, again while it grows, and once
// more after the recorder closed it, the database ends up holding every
// measurement of the closed file exactly once.
#include "COndavisLoadThread.h"
#include "RecorderE2ESupport.h"
#include "SQLsession.h"
#include "Sqlite3Cli.h"

#include <QDir>
#include <QSignalSpy>

// This file's own names: test programs compile several test files as one unit.
namespace test_import_growing_e2e_cpp
{

namespace
{
// The measurements of a file as a reader finds them now, each as
// "time|job"; a file still being written ends at its last
// whole block.
QStringList FileMeasurements(const QString &clstrPath)
{
  QStringList clRows;
  CCardevoFileFormat clReader;
  StructMonitorHeader stHeader{};
  if (!clReader.Open_Read(clstrPath, &stHeader, 0).isEmpty())
    return clRows;
  auto pstRecord = RecorderE2E::BlankRecord(MonitorFileFormat_None);
  while (clReader.Read_Next(*pstRecord) == MONITOR_STREAM_OK)
    if (pstRecord->eKind == MonitorFileFormat_Measurement)
      clRows << QStringLiteral("%1|%2")
                    .arg(pstRecord->stMeasurement.tMeasureTime)
                    .arg(pstRecord->stMeasurement.ulAssignRecordNr);
  return clRows;
}

class GrowingFileTest : public RecorderE2E::RecorderTest
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(m_clDbDir.isValid());
    // Wide spectra fill a block of the file within seconds.
    RecorderE2E::StructJobTuning stTuning;
    stTuning.usPoints = 4096;
    ASSERT_NO_FATAL_FAILURE(StartStubRecorder(RecorderE2E::StubJobsConfig(
        {QStringLiteral("Job 1"), QStringLiteral("Job 2")}, AssignRunType_Loop, RecorderE2E::RoofNr(), stTuning)));
    m_clstrDb = m_clDbDir.filePath(QStringLiteral("growing.mfdb"));
    ASSERT_EQ(m_clSession.Create(m_clstrDb).toStdString(), "");
  }

  QString HourFile() const
  {
    const QDir clDir(m_clRecordDir.path());
    const QStringList clNames = clDir.entryList({QStringLiteral("*.mf")}, QDir::Files, QDir::Name);
    return clNames.size() == 1 ? clDir.filePath(clNames.first()) : QString();
  }

  // One import of the file to its end; the thread's result line.
  QString Import(const QString &clstrFile)
  {
    COndavisLoadThread clThread(nullptr, &m_clSession, 1);
    QSignalSpy clEnd(&clThread, &COndavisLoadThread::Signal_LoadThread_Message);
    clThread.StartThread({clstrFile});
    EXPECT_TRUE(NetComTest::WaitFor(
        [&]()
        { return std::any_of(clEnd.begin(), clEnd.end(), [](const QList<QVariant> &l) { return l[2].toBool(); }); },
        WaitMs));
    EXPECT_TRUE(clThread.wait(WaitMs));
    return clThread.ResultText();
  }

  QStringList Stored()
  {
    return Sqlite3_Lines(m_clstrDb, QStringLiteral("SELECT MeasureTime, AssignRecordNr FROM Measurement_%1_Table "
                                                   "ORDER BY MeasureCounter;")
                                        .arg(RecorderE2E::RoofNr()));
  }

  QTemporaryDir m_clDbDir;
  QString m_clstrDb;
  CSQLsession m_clSession;
};

} // namespace

TEST_F(GrowingFileTest, TheLiveHourlyFileIsCompletedByEachImportAndStoredOnce)
{
  QString clstrFile;
  QStringList clFirst;
  // Until the recorder has put some measurements into its file.
  ASSERT_TRUE(NetComTest::WaitFor(
      [&]()
      {
        clstrFile = HourFile();
        clFirst = clstrFile.isEmpty() ? QStringList() : FileMeasurements(clstrFile);
        return clFirst.size() >= 2;
      },
      4 * WaitMs))
      << qPrintable(StdErr());

  // Mid-write: what the file holds so far.
  const QString clstrFirst = Import(clstrFile);
  EXPECT_TRUE(clstrFirst.startsWith(QStringLiteral("Import ended: files stored: 1 of 1, 0 skipped")))
      << qPrintable(clstrFirst);
  const QStringList clStoredFirst = Stored();
  ASSERT_GE(clStoredFirst.size(), clFirst.size());

  // Again while it grows: the new measurements are added.
  QStringList clLater;
  ASSERT_TRUE(NetComTest::WaitFor(
      [&]()
      {
        clLater = FileMeasurements(clstrFile);
        return clLater.size() > clStoredFirst.size();
      },
      4 * WaitMs))
      << qPrintable(StdErr());
  const QString clstrSecond = Import(clstrFile);
  EXPECT_TRUE(clstrSecond.startsWith(QStringLiteral("Import ended: files stored: 1 of 1, 1 completed, 0 skipped")))
      << qPrintable(clstrSecond);
  const QStringList clStoredSecond = Stored();
  EXPECT_GT(clStoredSecond.size(), clStoredFirst.size());
  EXPECT_EQ(clStoredSecond.mid(0, clStoredFirst.size()), clStoredFirst) << "the stored ones stay as they were";

  // Closed: the rest of it.
  m_pClient.reset();
  RecorderE2E::StopRecorder(m_clProcess, WaitMs);
  ASSERT_EQ(m_clProcess.exitStatus(), QProcess::NormalExit) << qPrintable(StdErr());
  const QStringList clClosed = FileMeasurements(clstrFile);
  ASSERT_GT(clClosed.size(), clStoredSecond.size());
  const QString clstrThird = Import(clstrFile);
  EXPECT_TRUE(clstrThird.contains(QStringLiteral(", 1 completed, "))) << qPrintable(clstrThird);
  // Every measurement of the closed file, in its order, once.
  EXPECT_EQ(Stored(), clClosed);
  EXPECT_EQ(Sqlite3_Lines(m_clstrDb, QStringLiteral("SELECT count(*), FileLoadFlags FROM File_Table;")),
            QStringList{QStringLiteral("1|1")});

  // Once more: nothing to add.
  const QString clstrFourth = Import(clstrFile);
  EXPECT_TRUE(clstrFourth.startsWith(QStringLiteral("Import ended: files stored: 0 of 1, 1 skipped as already stored")))
      << qPrintable(clstrFourth);
  EXPECT_EQ(Stored().size(), clClosed.size());
}
} // namespace test_import_growing_e2e_cpp
