// Summaries of stored data: the range tools' worker over one job's stored
// spectra (a quarter of the recorder file: 3,600 spectra of 4,096 levels by
// default, the hour's 36,000 with ONDAVIS_BENCH_MEASUREMENTS=144000), beside a
// plain paged read of the same rows with the same statements. The goal is an
// hour's summary within 5 s.
#include "BenchRecorderFile.h"
#include "COndavisLoadThread.h"
#include "OndavisDoc.h"
#include "OndavisDocData.h"
#include "SQLdriver_Sqlite.h"
#include "SQLget.h"
#include "SummaryThread.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace BenchRecorder;

namespace
{
QCoreApplication &App()
{
  static int iArgc = 1;
  static char szName[] = "bench_summary";
  static char *apszArgv[] = {szName, nullptr};
  static QCoreApplication clApp(iArgc, apszArgv);
  return clApp;
}

struct Stored
{
  Stored()
  {
    App();
    clstrDb = Dir().filePath(QStringLiteral("summary.mfdb"));
    if (!clDoc.Raw_Sql_Create(clstrDb).isEmpty())
      qFatal("bench_summary: database not created");
    COndavisLoadThread clThread(nullptr, &clDoc.Data()->clSql, 1);
    clThread.StartThread({RecorderFile()});
    clThread.wait();
    QCoreApplication::processEvents();
    if (!clThread.ReportText().contains(QStringLiteral("Measurement\t: %1\n").arg(Measurements())))
      qFatal("bench_summary: import incomplete");
    stRange.ulLocationNr = kLocation;
    stRange.ulAssignRecordNr = kFirstAssign;
    stRange.tStart = kStart;
    stRange.tEnd = kStart + qint64(Measurements() / kReceivers) * 100;
    stRange.ullFreqStart = 87500000;
    stRange.ullFreqStop = 108000000;
  }

  COndavisDoc clDoc;
  QString clstrDb;
  StructSummaryRange stRange;
};

Stored &Shared()
{
  static Stored s_clStored;
  return s_clStored;
}

void BM_SummaryOfOneJob(benchmark::State &state)
{
  Stored &clStored = Shared();
  const quint32 ulExpected = quint32(Measurements() / kReceivers);
  for (auto _ : state)
  {
    CSummaryThread clThread(nullptr, clStored.clstrDb, clStored.stRange);
    clThread.start();
    clThread.wait();
    std::unique_ptr<CSummaryAccumulator> pclSummary = clThread.Take();
    if (!pclSummary || pclSummary->Taken() != ulExpected)
    {
      state.SkipWithError("the summary did not take every stored spectrum");
      break;
    }
    benchmark::DoNotOptimize(pclSummary->Points());
  }
  state.counters["spectra"] = ulExpected;
}
BENCHMARK(BM_SummaryOfOneJob)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The same rows read page by page on a connection of its own, nothing decoded.
void BM_PlainReadOfTheSameRows(benchmark::State &state)
{
  Stored &clStored = Shared();
  const StructSummaryRange &stRange = clStored.stRange;
  const qsizetype nExpected = Measurements() / kReceivers;
  auto pclDriver = std::make_unique<CSQLdriver_Sqlite>(QStringLiteral("bench_plain"));
  pclDriver->setDatabaseName(clStored.clstrDb);
  pclDriver->setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
  if (!pclDriver->open())
  {
    state.SkipWithError("database not opened");
    return;
  }
  {
    CSQLget clGet(pclDriver.get());
    QList<StructSqlMeasureItem> clRows;
    for (auto _ : state)
    {
      qsizetype nRows = 0;
      qint64 tTime = stRange.tStart;
      qint64 llCounter = SqlNoBound;
      for (;;)
      {
        if (!clGet.GetList_Measurement_Page(clRows, tTime, llCounter, stRange.tEnd, CSummaryThread::PageRows,
                                            stRange.ulLocationNr, stRange.ulAssignRecordNr, true))
          break;
        nRows += clRows.size();
        if (quint32(clRows.size()) < CSummaryThread::PageRows)
          break;
        tTime = clRows.constLast().MeasureTime;
        llCounter = clRows.constLast().MeasureCounter;
      }
      if (nRows != nExpected)
      {
        state.SkipWithError("the plain read did not read every stored spectrum");
        break;
      }
    }
  }
  pclDriver->close();
}
BENCHMARK(BM_PlainReadOfTheSameRows)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
} // namespace
