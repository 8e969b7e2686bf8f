// Measurement database: rows per second of a measurement-file import through
// the import thread, beside a plain prepared INSERT of the same kind of BLOBs
// (record frames of 4096-level spectra) into SQLite in one transaction (the
// two alternating in one run; x_sqlite with its lowest and highest round), and
// rows per second of a search over the day that holds the data, with and
// without the index of the measurement table.
//
// The data is one recorder file of 4 receivers x 10 results/s. An hour of it
// is 144,000 measurements (about 1.2 GB of frames in the database); the count
// is taken from ONDAVIS_BENCH_MEASUREMENTS (default 14,400, six minutes) so
// that a shared machine can run it. items_per_second is rows per second.
#include "BenchPairs.h"
#include "BenchRecorderFile.h"
#include "CCardevoFileFormat.h"
#include "COndavisLoadThread.h"
#include "QSqlSearchThread.h"
#include "RecordCodec.h"
#include "SQLadd.h"
#include "SQLget.h"
#include "SQLsession.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

using namespace BenchRecorder;

namespace
{
// Imports the recorder file through the import thread; empty when every
// measurement arrived, else the thread's report.
QString ImportWithThread(CSQLsession &clSession)
{
  COndavisLoadThread clThread(nullptr, &clSession, 1);
  clThread.StartThread({RecorderFile()});
  clThread.wait();
  QCoreApplication::processEvents();
  return clThread.ReportText().contains(QStringLiteral("Measurement\t: %1\n").arg(Measurements()))
             ? QString()
             : clThread.ReportText();
}

double Seconds(std::chrono::steady_clock::time_point tStart)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count();
}

// One import of the recorder file through the import thread into a new
// database; the seconds of the import alone, negative on failure.
double ImportOnce(int iRun, QString &clstrError)
{
  const QString clstrDb = Dir().filePath(QStringLiteral("import_%1.mfdb").arg(iRun));
  auto pSession = std::make_unique<CSQLsession>();
  if (!pSession->Create(clstrDb).isEmpty())
  {
    clstrError = QStringLiteral("database not created");
    return -1.0;
  }
  const auto tStart = std::chrono::steady_clock::now();
  clstrError = ImportWithThread(*pSession);
  const double dSeconds = Seconds(tStart);
  pSession.reset();
  QFile::remove(clstrDb);
  return clstrError.isEmpty() ? dSeconds : -1.0;
}

// The same number of rows of the same size, each a distinct frame encoded
// from the same spectra, bound and inserted with one prepared statement in
// one transaction: what SQLite alone costs for the BLOBs.
double PlainInsertOnce(int iRun, QString &clstrError)
{
  constexpr int kFrames = 256;
  static const std::vector<QByteArray> s_clFrames = []
  {
    std::vector<QByteArray> clFrames;
    auto pRecord = NewRecord(MonitorFileFormat_Measurement);
    std::vector<uint8_t> clBuffer(RECORD_FRAME_MAX_ENCODED);
    for (int i = 0; i < kFrames; ++i)
    {
      FillSpectrum(*pRecord, i);
      const uint32_t ulLength = Record_Encode_ByKind(*pRecord, clBuffer.data(), uint32_t(clBuffer.size()));
      clFrames.emplace_back(reinterpret_cast<const char *>(clBuffer.data()), int(ulLength));
    }
    return clFrames;
  }();
  const QString clstrConnection = QStringLiteral("plain_%1").arg(iRun);
  const QString clstrDb = Dir().filePath(QStringLiteral("plain_%1.db").arg(iRun));
  double dSeconds = -1.0;
  {
    QSqlDatabase clDb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), clstrConnection);
    clDb.setDatabaseName(clstrDb);
    QSqlQuery clQuery(clDb);
    if (!clDb.open() || !clQuery.exec(QStringLiteral("CREATE TABLE Plain(t INTEGER NOT NULL, d BLOB NOT NULL)")))
      clstrError = QStringLiteral("plain database not created");
    else
    {
      const auto tStart = std::chrono::steady_clock::now();
      bool bOk = clDb.transaction() && clQuery.prepare(QStringLiteral("INSERT INTO Plain VALUES (?, ?)"));
      for (int i = 0; bOk && i < Measurements(); ++i)
      {
        clQuery.bindValue(0, qlonglong(kStart + i));
        clQuery.bindValue(1, s_clFrames[size_t(i % kFrames)], QSql::In | QSql::Binary);
        bOk = clQuery.exec();
      }
      bOk = bOk && clDb.commit();
      dSeconds = Seconds(tStart);
      if (!bOk)
      {
        clstrError = clQuery.lastError().text();
        dSeconds = -1.0;
      }
    }
    clQuery.finish();
    clDb.close();
  }
  QSqlDatabase::removeDatabase(clstrConnection);
  QFile::remove(clstrDb);
  return dSeconds;
}

constexpr int kImportRounds = 3;

// A: the import thread; B: the plain insert; alternating in one run, each by
// the wall clock (the import runs on its own thread). x_sqlite = the plain
// insert's time / the import's.
StructPairTimes MeasureImport(QString &clstrError)
{
  RecorderFile();
  int iRun = 0;
  StructPairTimes st = TimePairSelfTimed(
      kImportRounds, [&] { return ImportOnce(iRun++, clstrError); },
      [&] { return PlainInsertOnce(iRun++, clstrError); });
  if (!clstrError.isEmpty())
    return {};
  return st;
}

void ReportImport(benchmark::State &state, bool bImport)
{
  QString clstrError;
  const StructPairTimes &st = BenchPair("import", bImport, [&] { return MeasureImport(clstrError); });
  if (st.adA.empty())
  {
    state.SkipWithError(clstrError.isEmpty() ? "import failed" : clstrError.toStdString().c_str());
    return;
  }
  ReportPairSide(state, st, bImport, "x_sqlite");
  state.SetItemsProcessed(state.iterations() * Measurements());
}

void BM_ImportThread(benchmark::State &state)
{
  ReportImport(state, true);
}
BENCHMARK(BM_ImportThread)->Unit(benchmark::kMillisecond)->Iterations(kImportRounds)->UseManualTime();

void BM_PlainBulkInsert(benchmark::State &state)
{
  ReportImport(state, false);
}
BENCHMARK(BM_PlainBulkInsert)->Unit(benchmark::kMillisecond)->Iterations(kImportRounds)->UseManualTime();

// One imported database shared by the searches.
CSQLsession &SearchSession()
{
  static CSQLsession s_clSession;
  static const bool s_bReady = [&]
  {
    if (!s_clSession.Create(Dir().filePath(QStringLiteral("search.mfdb"))).isEmpty())
      return false;
    ImportWithThread(s_clSession);
    return true;
  }();
  if (!s_bReady)
    qFatal("bench_database: the search database could not be made");
  return s_clSession;
}

void SetIndex(CSQLsession &clSession, bool bIndex)
{
  QMutexLocker clLock(&clSession.Mutex());
  QSqlQuery clQuery(*static_cast<QSqlDatabase *>(clSession.Driver()));
  clQuery.exec(bIndex ? QStringLiteral("CREATE INDEX IF NOT EXISTS Measurement_7_Index ON "
                                       "Measurement_7_Table(AssignRecordNr,MeasureTime,MeasureCounter)")
                      : QStringLiteral("DROP INDEX IF EXISTS Measurement_7_Index"));
}

// A forward search over the whole day for one receiver's job against an
// upper line that nothing breaks: every stored measurement of the job is
// read, decoded and tested. Arg 0 drops the measurement table's index.
void BM_SearchDay(benchmark::State &state)
{
  CSQLsession &clSession = SearchSession();
  SetIndex(clSession, state.range(0) != 0);
  StructSearchSettingsData stSettings;
  stSettings.ulLineJobNr = kFirstAssign;
  stSettings.UpperLine_Active = 1;
  stSettings.usUpperCount = 2;
  stSettings.asUpperBin[0] = 0;
  stSettings.asUpperBin[1] = MEASUREMENT_SPECTRUM_VALUES - 1;
  stSettings.afUpperLevel[0] = stSettings.afUpperLevel[1] = 0.0f;
  for (auto _ : state)
  {
    QSqlSearchThread clThread(&clSession, 4096);
    clThread.StartThread(stSettings, kLocation, kDayStart, true);
    clThread.wait();
    QCoreApplication::processEvents();
    if (clThread.MessageText() != QStringLiteral("I cannot find any further measurements..."))
      state.SkipWithError(clThread.MessageText().toStdString().c_str());
  }
  SetIndex(clSession, true);
  state.SetItemsProcessed(state.iterations() * (Measurements() / kReceivers));
  state.SetLabel(state.range(0) ? "indexed" : "no index");
}
BENCHMARK(BM_SearchDay)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
} // namespace

int main(int argc, char **argv)
{
  QCoreApplication clApp(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
