// Sql > Regenerate cache on a site's history: 72 hourly files of 4 jobs
// measuring once a second, 1,036,800 measurements (ONDAVIS_BENCH_REGENERATE_ROWS
// sets another count), beside one plain scan of the same measurement table.
// The database is made by the real import of a recorder file, then grown
// with generated rows; their spectra are short blobs, since neither side
// reads them. The goal is the regenerate within 10 s.
#include "BenchRecorderFile.h"
#include "COndavisLoadThread.h"
#include "OndavisDoc.h"
#include "OndavisDocData.h"
#include "SQLregenerate.h"
#include "SQLschema.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

using namespace BenchRecorder;

namespace
{
// Has to follow kReceivers: each generated file spans 3600 seconds, so the count is jobs times
// 3600. With four jobs that is 4 * 3600 = 14400.
constexpr qint64 RowsPerFile = 14400; // 4 jobs, once a second, an hour
constexpr quint32 FirstFile = 1000;

// QCoreApplication takes argc by reference and keeps argv, so these are static and live as long as
// the application object.
QCoreApplication &App()
{
  static int iArgc = 1;
  static char szName[] = "bench_sql_regenerate";
  static char *apszArgv[] = {szName, nullptr};
  static QCoreApplication clApp(iArgc, apszArgv);
  return clApp;
}

// An unset, non-numeric or too small value falls back to 72 files. Anything else is cut down to
// whole files, 30000 to 28800 for example, so that the divisions by RowsPerFile elsewhere leave no
// remainder.
qint64 Rows()
{
  const qint64 llRows = qEnvironmentVariableIntValue("ONDAVIS_BENCH_REGENERATE_ROWS");
  return llRows >= RowsPerFile ? llRows - llRows % RowsPerFile : 72 * RowsPerFile;
}

void Exec(QSqlDatabase &clDb, const QString &clstrSql)
{
  QSqlQuery clQuery(clDb);
  if (!clQuery.exec(clstrSql))
    qFatal("bench_sql_regenerate: %s: %s", qPrintable(clstrSql), qPrintable(clQuery.lastError().text()));
}

// For single-value queries. A result without rows ends the run just like an SQL error, while a
// NULL in the first column reads as 0.
qint64 Number(QSqlDatabase &clDb, const QString &clstrSql)
{
  QSqlQuery clQuery(clDb);
  if (!clQuery.exec(clstrSql) || !clQuery.next())
    qFatal("bench_sql_regenerate: %s: %s", qPrintable(clstrSql), qPrintable(clQuery.lastError().text()));
  return clQuery.value(0).toLongLong();
}

// Builds the database in its constructor and keeps only the path, so each benchmark opens its own
// connection. A failed step ends the process, so no benchmark runs on a partial history.
struct History
{
  History()
  {
    // Comes first because the SQL drivers and the event handling need an application object. Being
    // finished before the static History is, it is also destroyed after it.
    App();
    // A small recorder file through the real import gives the location, its
    // jobs, a file row and the tables with their indexes.
    qputenv("ONDAVIS_BENCH_MEASUREMENTS", "400");
    clstrDb = Dir().filePath(QStringLiteral("history.mfdb"));
    {
      COndavisDoc clDoc;
      if (!clDoc.Raw_Sql_Create(clstrDb).isEmpty())
        qFatal("bench_sql_regenerate: database not created");
      // Works on the connection inside clDoc. Declared after the document, it is destroyed before
      // it, and the block ends both before the second connection opens the same file.
      COndavisLoadThread clThread(nullptr, &clDoc.Data()->clSql, 1);
      clThread.StartThread({RecorderFile()});
      clThread.wait();
      // wait() blocks this thread's event loop, so whatever the import queued for this thread is
      // delivered here, before the report is read.
      QCoreApplication::processEvents();
      if (!clThread.ReportText().contains(QStringLiteral("Measurement\t: 400\n")))
        qFatal("bench_sql_regenerate: import incomplete");
    }
    const QString clstrTable = SqlTable_Measurement(kLocation);
    QSqlDatabase clDb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_grow"));
    clDb.setDatabaseName(clstrDb);
    if (!clDb.open())
      qFatal("bench_sql_regenerate: %s", qPrintable(clDb.lastError().text()));
    // SQLite does not change these two settings inside a transaction, so they precede BEGIN.
    // Without a journal there is no rollback, and a failing statement ends the process instead.
    Exec(clDb, QStringLiteral("PRAGMA journal_mode = OFF;"));
    Exec(clDb, QStringLiteral("PRAGMA synchronous = OFF;"));
    Exec(clDb, QStringLiteral("BEGIN;"));
    const qint64 llFiles = Rows() / RowsPerFile;
    const qint64 llFileNr = Number(clDb, QStringLiteral("SELECT MIN(FileNr) FROM File_Table;"));
    // n counts from 0 to files - 1, and each step copies the imported file row under a new number,
    // magic and name. File i covers hour i, from its first second to its last (3599000 ms).
    Exec(clDb, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < %1) "
                              "INSERT INTO File_Table (FileNr, FileMagic, FileName, DeviceNr, LocationNr, "
                              "FileLoadFlags, FileCreateTime, FileEndTime) SELECT %2 + i, f.FileMagic + i + 1, "
                              "'history_' || i || '.mf', f.DeviceNr, f.LocationNr, f.FileLoadFlags, "
                              "%3 + i * 3600000, %3 + i * 3600000 + 3599000 FROM n, File_Table f WHERE f.FileNr = %4;")
                   .arg(llFiles)
                   .arg(FirstFile)
                   .arg(kStart)
                   .arg(llFileNr));
    // Every measurement is one of the generated ones.
    Exec(clDb, QStringLiteral("DELETE FROM %1;").arg(clstrTable));
    // Integer division gives jobs that measure in the same second the same time. With four jobs,
    // row 14405 gets kStart + 3601 * 1000, job kFirstAssign + 1 and file 1001, whose hour begins
    // at second 3600.
    Exec(clDb, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < %1) "
                              "INSERT INTO %2 (MeasureTime, MeasureCounter, AssignRecordNr, FileNr, DeviceNr, SdrNr, "
                              "MeasureTemp, RecordCfgType, MeasureFreq1, MeasureFreq2, MeasurePart, MeasureData) "
                              "SELECT %3 + (i / %4) * 1000, i, %5 + i % %4, %6 + i / %7, 1, %8 + i % %4, 31, %9, "
                              "87500000, 108000000, 0, zeroblob(512) FROM n;")
                   .arg(Rows())
                   .arg(clstrTable)
                   .arg(kStart)
                   .arg(kReceivers)
                   .arg(kFirstAssign)
                   .arg(FirstFile)
                   .arg(RowsPerFile)
                   .arg(0x71)
                   .arg(int(RecordCfgType_Spectrum)));
    // Only now, since the imported row was the template for the generated file rows.
    Exec(clDb, QStringLiteral("DELETE FROM File_Table WHERE FileNr = %1;").arg(llFileNr));
    Exec(clDb, QStringLiteral("COMMIT;"));
    if (Number(clDb, QStringLiteral("SELECT COUNT(*) FROM %1;").arg(clstrTable)) != Rows())
      qFatal("bench_sql_regenerate: the history was not generated whole");
    clDb.close();
    // removeDatabase expects that no handle to the connection is left, so the local one is
    // replaced by an empty one first.
    clDb = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("bench_grow"));
  }

  QString clstrDb;
};

// The first caller pays for building the history, before its timed loop starts; later calls get
// the same database.
History &Shared()
{
  static History s_clHistory;
  return s_clHistory;
}

void BM_RegenerateCache(benchmark::State &state)
{
  History &clHistory = Shared();
  for (auto _ : state)
  {
    CSQLregenerate clRegenerate(nullptr, nullptr);
    const StructSqlRegenerateResult stResult = clRegenerate.Run(clHistory.clstrDb);
    if (!stResult.bOk || stResult.bCancelled)
    {
      state.SkipWithError(qPrintable(QStringLiteral("regenerate failed: ") + stResult.clstrReport));
      break;
    }
  }
  // What it wrote must be what the table holds: the location's span and one
  // hour row per job and hour.
  QSqlDatabase clDb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_check"));
  clDb.setDatabaseName(clHistory.clstrDb);
  if (clDb.open())
  {
    const qint64 llHours = Number(clDb, QStringLiteral("SELECT COUNT(*) FROM %1;").arg(SqlTable_MeasureHour(kLocation)));
    const qint64 llEnd =
        Number(clDb, QStringLiteral("SELECT LocationDataEnd FROM Location_Table WHERE LocationNr = %1;").arg(kLocation));
    // With the default count and four jobs that is 72 * 4 = 288 hour rows. Each job has 259200
    // measurements, the first at kStart, so the last lies 259199 seconds after it.
    if (llHours != Rows() / RowsPerFile * kReceivers || llEnd != kStart + (Rows() / kReceivers - 1) * 1000)
      state.SkipWithError("the regenerated summaries do not match the measurements");
    clDb.close();
  }
  clDb = QSqlDatabase();
  QSqlDatabase::removeDatabase(QStringLiteral("bench_check"));
  state.counters["measurements"] = double(Rows());
}
// Wall time also counts waiting for the disk and for other threads, which the CPU time of the
// calling thread would miss. The fixed count keeps the library from choosing its own number of
// passes.
BENCHMARK(BM_RegenerateCache)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// The reference: one plain pass over the table reading what the summaries
// are made of (job, file, time).
void BM_PlainScanOfTheTable(benchmark::State &state)
{
  History &clHistory = Shared();
  QSqlDatabase clDb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_scan"));
  clDb.setDatabaseName(clHistory.clstrDb);
  // Takes effect only when set before open().
  clDb.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
  if (!clDb.open())
  {
    state.SkipWithError("database not opened");
    return;
  }
  for (auto _ : state)
  {
    QSqlQuery clQuery(clDb);
    // Set before exec() so that the driver does not cache the rows already read; otherwise the
    // scan would also pay for storing the whole table.
    clQuery.setForwardOnly(true);
    if (!clQuery.exec(QStringLiteral("SELECT AssignRecordNr, FileNr, MeasureTime FROM %1;")
                          .arg(SqlTable_Measurement(kLocation))))
    {
      state.SkipWithError("scan failed");
      break;
    }
    qint64 llRows = 0;
    qint64 llSum = 0;
    while (clQuery.next())
    {
      ++llRows;
      // Fetches and converts all three columns. The sum has no meaning of its own and only gives
      // DoNotOptimize something that depends on each value.
      llSum += clQuery.value(2).toLongLong() + clQuery.value(0).toLongLong() + clQuery.value(1).toLongLong();
    }
    benchmark::DoNotOptimize(llSum);
    // next() returns false on an error as well as at the end, so the row count is what shows a
    // scan that stopped early.
    if (llRows != Rows())
    {
      state.SkipWithError("the scan did not read every measurement");
      break;
    }
  }
  clDb.close();
  clDb = QSqlDatabase();
  QSqlDatabase::removeDatabase(QStringLiteral("bench_scan"));
  state.counters["measurements"] = double(Rows());
}
BENCHMARK(BM_PlainScanOfTheTable)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
} // namespace
