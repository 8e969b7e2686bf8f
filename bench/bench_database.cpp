// Measurement database: rows per second of a measurement-file import through
// the import thread, beside a plain prepared INSERT of the same kind of BLOBs
// (record frames of 4096-level spectra) into SQLite in one transaction, and
// rows per second of a search over the day that holds the data, with and
// without the index of the measurement table.
//
// The data is one recorder file of 4 receivers x 10 results/s. An hour of it
// is 144,000 measurements (about 1.2 GB of frames in the database); the count
// is taken from ONDAVIS_BENCH_MEASUREMENTS (default 14,400, six minutes) so
// that a shared machine can run it. items_per_second is rows per second.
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
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

using namespace BenchRecorder;

namespace
{
void ImportWithThread(CSQLsession &clSession, benchmark::State *pState)
{
  COndavisLoadThread clThread(nullptr, &clSession, 1);
  clThread.StartThread({RecorderFile()});
  clThread.wait();
  QCoreApplication::processEvents();
  if (pState && !clThread.ReportText().contains(QStringLiteral("Measurement\t: %1\n").arg(Measurements())))
    pState->SkipWithError(clThread.ReportText().toStdString().c_str());
}

void BM_ImportThread(benchmark::State &state)
{
  RecorderFile();
  int iRun = 0;
  for (auto _ : state)
  {
    state.PauseTiming();
    const QString clstrDb = Dir().filePath(QStringLiteral("import_%1.mfdb").arg(iRun++));
    auto pSession = std::make_unique<CSQLsession>();
    if (!pSession->Create(clstrDb).isEmpty())
    {
      state.SkipWithError("database not created");
      break;
    }
    state.ResumeTiming();
    ImportWithThread(*pSession, &state);
    state.PauseTiming();
    pSession.reset();
    QFile::remove(clstrDb);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * Measurements());
}
BENCHMARK(BM_ImportThread)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// The same number of rows of the same size, each a distinct frame encoded
// from the same spectra, bound and inserted with one prepared statement in
// one transaction: what SQLite alone costs for the BLOBs.
void BM_PlainBulkInsert(benchmark::State &state)
{
  constexpr int kFrames = 256;
  std::vector<QByteArray> clFrames;
  auto pRecord = NewRecord(MonitorFileFormat_Measurement);
  std::vector<uint8_t> clBuffer(RECORD_FRAME_MAX_ENCODED);
  for (int i = 0; i < kFrames; ++i)
  {
    FillSpectrum(*pRecord, i);
    const uint32_t ulLength = Record_Encode_ByKind(*pRecord, clBuffer.data(), uint32_t(clBuffer.size()));
    clFrames.emplace_back(reinterpret_cast<const char *>(clBuffer.data()), int(ulLength));
  }
  int iRun = 0;
  for (auto _ : state)
  {
    state.PauseTiming();
    const QString clstrConnection = QStringLiteral("plain_%1").arg(iRun);
    const QString clstrDb = Dir().filePath(QStringLiteral("plain_%1.db").arg(iRun++));
    {
      QSqlDatabase clDb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), clstrConnection);
      clDb.setDatabaseName(clstrDb);
      QSqlQuery clQuery(clDb);
      if (!clDb.open() || !clQuery.exec(QStringLiteral("CREATE TABLE Plain(t INTEGER NOT NULL, d BLOB NOT NULL)")))
      {
        state.SkipWithError("plain database not created");
        break;
      }
      state.ResumeTiming();
      bool bOk = clDb.transaction() && clQuery.prepare(QStringLiteral("INSERT INTO Plain VALUES (?, ?)"));
      for (int i = 0; bOk && i < Measurements(); ++i)
      {
        clQuery.bindValue(0, qlonglong(kStart + i));
        clQuery.bindValue(1, clFrames[size_t(i % kFrames)], QSql::In | QSql::Binary);
        bOk = clQuery.exec();
      }
      bOk = bOk && clDb.commit();
      state.PauseTiming();
      if (!bOk)
        state.SkipWithError(clQuery.lastError().text().toStdString().c_str());
      clQuery.finish();
      clDb.close();
    }
    QSqlDatabase::removeDatabase(clstrConnection);
    QFile::remove(clstrDb);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * Measurements());
}
BENCHMARK(BM_PlainBulkInsert)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// One imported database shared by the searches.
CSQLsession &SearchSession()
{
  static CSQLsession s_clSession;
  static const bool s_bReady = [&]
  {
    if (!s_clSession.Create(Dir().filePath(QStringLiteral("search.mfdb"))).isEmpty())
      return false;
    ImportWithThread(s_clSession, nullptr);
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
    clThread.StartThread(stSettings, kDayStart, true);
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
