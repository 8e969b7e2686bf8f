// Replay from the measurement database: one recorder file of 4 jobs x 10
// spectra a second of 4096 levels imported (six minutes by default, the hour
// with ONDAVIS_BENCH_MEASUREMENTS=144000). The cost of one replay tick that
// hands a measurement over, of the prefetch query for a 10 s window, and
// beside it a direct CSQLget::GetList_Measurement of the same windows.
#include "BenchRecorderFile.h"
#include "COndavisLoadThread.h"
#include "OndavisDoc.h"
#include "OndavisDocData.h"
#include "QDeviceInstanceSql.h"
#include "SQLget.h"

#include <QCoreApplication>
#include <QThread>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <thread>

using namespace BenchRecorder;

namespace
{
constexpr qint64 WindowMs = 10000;
constexpr quint32 WindowRows = 200; // what the prefetch asks for at most

QCoreApplication &App()
{
  static int iArgc = 1;
  static char szName[] = "bench_sql_replay";
  static char *apszArgv[] = {szName, nullptr};
  static QCoreApplication clApp(iArgc, apszArgv);
  return clApp;
}

qint64 DataEnd()
{
  return kStart + qint64(Measurements() / kReceivers) * 100;
}

// The document with the imported database and the stored location.
struct Replay
{
  Replay()
  {
    App();
    const QString clstrDb = Dir().filePath(QStringLiteral("replay.mfdb"));
    if (!clDoc.Raw_Sql_Create(clstrDb).isEmpty())
      qFatal("bench_sql_replay: database not created");
    {
      COndavisLoadThread clThread(nullptr, &clDoc.Data()->clSql, 1);
      clThread.StartThread({RecorderFile()});
      clThread.wait();
      QCoreApplication::processEvents();
      if (!clThread.ReportText().contains(QStringLiteral("Measurement\t: %1\n").arg(Measurements())))
        qFatal("bench_sql_replay: import incomplete");
    }
    pclInstance = std::make_unique<QDeviceInstanceSql>(41, clstrDb, QString(), &clDoc);
    pclInstance->Set_Database(clDoc.Data()->clSql.Reader(), kLocation);
    if (!pclInstance->Is_CfgLoaded())
      qFatal("bench_sql_replay: stored location not loaded");
  }
  ~Replay() { pclInstance.reset(); }

  COndavisDoc clDoc;
  std::unique_ptr<QDeviceInstanceSql> pclInstance;
};

Replay &Shared()
{
  static Replay s_clReplay;
  return s_clReplay;
}

// A tick when the next measurement is due: the measurements of a second are
// 100 ms apart, so each iteration first waits (untimed) for the next one.
void BM_ReplayTick(benchmark::State &state)
{
  Replay &clReplay = Shared();
  QDeviceInstanceSql &clInstance = *clReplay.pclInstance;
  int iHanded = 0;
  const QMetaObject::Connection clCount =
      QObject::connect(&clInstance, &QVirtualDeviceInstance::Signal_ViewMeasurement_Update, &clInstance,
                       [&iHanded](unsigned int, unsigned int) { ++iHanded; });
  if (!clInstance.Raw_Play_Start(kFirstAssign, kStart + 60000, true))
  {
    state.SkipWithError("replay did not start");
    return;
  }
  const auto tBegin = std::chrono::steady_clock::now();
  int iTick = 0;
  for (auto _ : state)
  {
    state.PauseTiming();
    std::this_thread::sleep_until(tBegin + std::chrono::milliseconds(100 * ++iTick + 5));
    state.ResumeTiming();
    clInstance.Slot_Replay_Timer();
  }
  clInstance.Raw_Play_Stop();
  QObject::disconnect(clCount);
  state.counters["handed_per_tick"] = double(iHanded) / double(state.iterations());
}
BENCHMARK(BM_ReplayTick)->Unit(benchmark::kMicrosecond)->Iterations(50);

// The prefetch thread's query, run directly, over successive 10 s windows.
void BM_LoadAhead_10s(benchmark::State &state)
{
  Replay &clReplay = Shared();
  QDeviceInstanceSql &clInstance = *clReplay.pclInstance;
  const qint64 tFirstWindow = kStart + 3 * WindowMs;
  qint64 tWindow = DataEnd();
  qint64 llRows = 0;
  for (auto _ : state)
  {
    if (tWindow + WindowMs > DataEnd())
    {
      // Past the data: the replay starts again with an empty queue.
      state.PauseTiming();
      if (!clInstance.Raw_Play_Start(kFirstAssign, kStart, true))
      {
        state.SkipWithError("replay did not start");
        break;
      }
      tWindow = tFirstWindow;
      state.ResumeTiming();
    }
    const int iBefore = clInstance.Get_QueueSize();
    if (!clInstance.Raw_Load_Ahead(kLocation, kFirstAssign, tWindow, tWindow + WindowMs - 1))
    {
      state.SkipWithError("load ahead failed");
      break;
    }
    llRows += clInstance.Get_QueueSize() - iBefore;
    tWindow += WindowMs;
  }
  clInstance.Raw_Play_Stop();
  state.SetItemsProcessed(llRows);
  state.counters["rows_per_window"] = double(llRows) / double(state.iterations());
}
BENCHMARK(BM_LoadAhead_10s)->Unit(benchmark::kMillisecond);

// The same windows read straight from the database reader, without decoding.
void BM_GetListMeasurement_10s(benchmark::State &state)
{
  Replay &clReplay = Shared();
  CSQLget &clReader = *clReplay.clDoc.Data()->clSql.Reader();
  const qint64 tFirstWindow = kStart + 3 * WindowMs;
  qint64 tWindow = tFirstWindow;
  qint64 llRows = 0;
  QList<StructSqlMeasureItem> clRows;
  for (auto _ : state)
  {
    if (tWindow + WindowMs > DataEnd())
      tWindow = tFirstWindow;
    clRows.clear();
    if (!clReader.GetList_Measurement(clRows, tWindow, tWindow + WindowMs - 1, WindowRows, kLocation, kFirstAssign,
                                      false))
    {
      state.SkipWithError("query failed");
      break;
    }
    llRows += clRows.size();
    tWindow += WindowMs;
  }
  state.SetItemsProcessed(llRows);
  state.counters["rows_per_window"] = double(llRows) / double(state.iterations());
}
BENCHMARK(BM_GetListMeasurement_10s)->Unit(benchmark::kMillisecond);
} // namespace
