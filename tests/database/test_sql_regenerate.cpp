// The regenerate of a database's summaries on a worker thread with a
// connection of its own: every span and hour row as the measurement tables
// hold them, written at once; progress reaches its end; a cancel writes
// nothing.
#include "QSqlRegenerateThread.h"
#include "SqlStoreTestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSignalSpy>

// This file's own names: test programs compile several test files as one unit.
namespace test_sql_regenerate_cpp
{

using namespace SqlStoreTest;

namespace
{
constexpr qint64 tHour = 3600000;

class SqlRegenerate : public SqlStore
{
protected:
  // Two locations; three files at location 7 over three hours with two
  // records, one file at location 8; then every summary spoiled.
  void Fill()
  {
    ASSERT_EQ(Import({Header(0x1, 7, tJune), RecordCfg(5), SdrInfo(0x77), AssignRecord(12, 7, 5, 0x77),
                      AssignRecord(13, 7, 5, 0x77), Measurement(tJune + 1000, 12), Measurement(tJune + 2000, 13)}),
              "");
    ASSERT_EQ(Import({Header(0x2, 7, tJune + tHour), Measurement(tJune + tHour + 5000, 12),
                      Measurement(tJune + 2 * tHour + 7000, 12)}),
              "");
    ASSERT_EQ(Import({Header(0x3, 7, tJune + 3 * tHour), Measurement(tJune + 3 * tHour + 9000, 13)}), "");
    ASSERT_EQ(Import({Header(0x4, 8, tJune + 5 * tHour), RecordCfg(5), SdrInfo(0x77), AssignRecord(12, 8, 5, 0x77),
                      Measurement(tJune + 5 * tHour + 100, 12)}),
              "");
    m_clstrlTruth = Truth();
    Exec(QStringLiteral("UPDATE Location_Table SET LocationDataStart = 1, LocationDataEnd = 2;"));
    Exec(QStringLiteral("UPDATE AssignRecord_Table SET DataStart = 1, DataEnd = 2;"));
    Exec(QStringLiteral("UPDATE File_Table SET FileCreateTime = 1, FileEndTime = 2;"));
    Exec(QStringLiteral("DELETE FROM Measurement_7_Hour_Table;"));
    Exec(QStringLiteral("DELETE FROM Measurement_8_Hour_Table;"));
    ASSERT_NE(Summaries(), m_clstrlTruth);
  }

  // The summaries as stored.
  QStringList Summaries()
  {
    QStringList clstrl = Rows(QStringLiteral("SELECT 'L', LocationNr, LocationDataStart, LocationDataEnd FROM Location_Table "
                               "UNION ALL SELECT 'R', LocationNr * 1000 + AssignRecordNr, DataStart, DataEnd FROM "
                               "AssignRecord_Table UNION ALL SELECT 'F', FileNr, FileCreateTime, FileEndTime FROM "
                               "File_Table UNION ALL SELECT 'H7', MeasureRecord, MeasureHour, 0 FROM "
                               "Measurement_7_Hour_Table UNION ALL SELECT 'H8', MeasureRecord, MeasureHour, 0 FROM "
                               "Measurement_8_Hour_Table;"));
    clstrl.sort();
    return clstrl;
  }

  // The summaries as the measurement tables define them, read by an outside
  // program: first and last time per location, record and file; the hours
  // of each record.
  QStringList Truth()
  {
    QStringList clstrl;
    for (const char *pszLocation : {"7", "8"})
    {
      const QString clstrTable = QStringLiteral("Measurement_%1_Table").arg(QLatin1String(pszLocation));
      clstrl += Rows(QStringLiteral("SELECT 'L', %1, MIN(MeasureTime), MAX(MeasureTime) FROM %2;")
                         .arg(QLatin1String(pszLocation), clstrTable));
      clstrl += Rows(QStringLiteral("SELECT 'R', %1 * 1000 + AssignRecordNr, MIN(MeasureTime), MAX(MeasureTime) FROM "
                                    "%2 GROUP BY AssignRecordNr;")
                         .arg(QLatin1String(pszLocation), clstrTable));
      clstrl += Rows(QStringLiteral("SELECT 'F', FileNr, MIN(MeasureTime), MAX(MeasureTime) FROM %1 GROUP BY FileNr;")
                         .arg(clstrTable));
      clstrl += Rows(QStringLiteral("SELECT DISTINCT 'H%1', AssignRecordNr, MeasureTime / %2 * %2, 0 FROM %3;")
                         .arg(QLatin1String(pszLocation))
                         .arg(tHour)
                         .arg(clstrTable));
    }
    clstrl.sort();
    return clstrl;
  }

  StructSqlRegenerateResult RunOnWorker(QSqlRegenerateThread &clThread, QList<int> *pclProgress = nullptr)
  {
    QSignalSpy clDone(&clThread, &QSqlRegenerateThread::Signal_Regenerate_Done);
    QSignalSpy clProgress(&clThread, &QSqlRegenerateThread::Signal_Regenerate_Progress);
    EXPECT_TRUE(clThread.Start(m_clstrFile));
    // The signals come from the worker, directly into the spies; the end of
    // the thread orders them before the reads here.
    EXPECT_TRUE(clThread.wait(QDeadlineTimer(120000)));
    EXPECT_EQ(clDone.count(), 1);
    if (pclProgress)
      for (const QList<QVariant> &clArguments : std::as_const(clProgress))
        pclProgress->append(clArguments.first().toInt());
    return clDone.isEmpty() ? StructSqlRegenerateResult() : clDone.first().first().value<StructSqlRegenerateResult>();
  }

  QStringList m_clstrlTruth;
};
} // namespace

TEST_F(SqlRegenerate, WorkerRestoresEverySummaryFromTheMeasurements)
{
  ASSERT_NO_FATAL_FAILURE(Fill());
  // Record 12 in hours 0, 1, 2 and record 13 in hours 0, 3 at location 7.
  ASSERT_EQ(m_clstrlTruth.filter(QStringLiteral("H7|")).size(), 5);
  // The session of the viewer stays open beside the worker's connection.
  QSqlRegenerateThread clThread;
  QList<int> clProgress;
  const StructSqlRegenerateResult stResult = RunOnWorker(clThread, &clProgress);
  EXPECT_TRUE(stResult.bOk) << stResult.clstrReport.toStdString();
  EXPECT_FALSE(stResult.bCancelled);
  EXPECT_EQ(stResult.clstrReport.toStdString(), "");
  EXPECT_EQ(stResult.clstrDone.toStdString(), "Regenerated locations: 2, records: 3 and files: 4.");
  EXPECT_EQ(Summaries(), m_clstrlTruth);
  ASSERT_FALSE(clProgress.isEmpty());
  EXPECT_EQ(clProgress.last(), 100);
  EXPECT_TRUE(std::is_sorted(clProgress.cbegin(), clProgress.cend()));
}

TEST_F(SqlRegenerate, CancelWritesNothing)
{
  ASSERT_NO_FATAL_FAILURE(Fill());
  const QStringList clstrlSpoiled = Summaries();
  QSqlRegenerateThread clThread;
  // Cancelled at its first step: the spoiled summaries stay as they were.
  std::atomic<bool> bCancel{true};
  CSQLregenerate clRegenerate(&bCancel, nullptr);
  const StructSqlRegenerateResult stResult = clRegenerate.Run(m_clstrFile);
  EXPECT_TRUE(stResult.bCancelled);
  EXPECT_EQ(Summaries(), clstrlSpoiled);
  // Cancelled from another thread while it runs: either it ended first and
  // all is written, or nothing is; never a part.
  clThread.Start(m_clstrFile);
  clThread.Cancel();
  clThread.wait();
  const QStringList clstrlAfter = Summaries();
  EXPECT_TRUE(clstrlAfter == clstrlSpoiled || clstrlAfter == m_clstrlTruth) << clstrlAfter.join(' ').toStdString();
}

TEST_F(SqlRegenerate, ALocationWithoutMeasurementsIsNamedNotFailed)
{
  ASSERT_EQ(Import({Header(0x1, 7, tJune), RecordCfg(5), SdrInfo(0x77), AssignRecord(12, 7, 5, 0x77)}), "");
  QSqlRegenerateThread clThread;
  const StructSqlRegenerateResult stResult = RunOnWorker(clThread);
  EXPECT_TRUE(stResult.bOk) << stResult.clstrReport.toStdString();
  EXPECT_TRUE(stResult.clstrDone.contains(QStringLiteral("No measurements stored for: Roof (location 7)")))
      << stResult.clstrDone.toStdString();
}

TEST_F(SqlRegenerate, AMissingFileIsAFailureNotSuccess)
{
  QSqlRegenerateThread clThread;
  clThread.Start(m_clDir.filePath(QStringLiteral("gone.mfdb")));
  clThread.wait();
  CSQLregenerate clRegenerate(nullptr, nullptr);
  const StructSqlRegenerateResult stResult = clRegenerate.Run(m_clDir.filePath(QStringLiteral("gone.mfdb")));
  EXPECT_FALSE(stResult.bOk);
  EXPECT_FALSE(stResult.clstrReport.isEmpty());
  EXPECT_FALSE(QFile::exists(m_clDir.filePath(QStringLiteral("gone.mfdb"))));
}
} // namespace test_sql_regenerate_cpp
