// Summaries of stored data: the range tools' worker over one job's stored
// spectra (a quarter of the recorder file: 3,600 spectra of 4,096 levels by
// default, the hour's 36,000 with ONDAVIS_BENCH_MEASUREMENTS=144000), beside a
// plain paged read of the same rows with the same statements, and the GUI
// thread's part of showing the summary's density (the document's result and
// the density view's copy of its traces). The goal is an hour's summary
// within 5 s, the GUI thread's part within 100 ms. The peak memory of a
// day's summary is measured on the accumulator alone.
#include "BenchRecorderFile.h"
#include "COndavisLoadThread.h"
#include "OndavisDoc.h"
#include "OndavisDocData.h"
#include "SQLdriver_Sqlite.h"
#include "SQLget.h"
#include "SummaryThread.h"
#include "QWidget/WidgetDensityXy.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

using namespace BenchRecorder;

namespace
{
QApplication &App()
{
  static int iArgc = 1;
  static char szName[] = "bench_summary";
  static char *apszArgv[] = {szName, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication clApp(iArgc, apszArgv);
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

// One job's summary built by the range tools' worker; null when it did not
// take every stored spectrum.
std::unique_ptr<CSummaryAccumulator> SummaryOfOneJob(const Stored &clStored)
{
  CSummaryThread clThread(nullptr, clStored.clstrDb, clStored.stRange);
  clThread.start();
  clThread.wait();
  std::unique_ptr<CSummaryAccumulator> pclSummary = clThread.Take();
  if (!pclSummary || pclSummary->Taken() != quint32(Measurements() / kReceivers))
    pclSummary.reset();
  return pclSummary;
}

void BM_SummaryOfOneJob(benchmark::State &state)
{
  Stored &clStored = Shared();
  const quint32 ulExpected = quint32(Measurements() / kReceivers);
  for (auto _ : state)
  {
    std::unique_ptr<CSummaryAccumulator> pclSummary = SummaryOfOneJob(clStored);
    if (!pclSummary)
    {
      state.SkipWithError("the summary did not take every stored spectrum");
      break;
    }
    benchmark::DoNotOptimize(pclSummary->Points());
  }
  state.counters["spectra"] = ulExpected;
}
BENCHMARK(BM_SummaryOfOneJob)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The GUI thread's part of showing the density of one job's summary: the
// document's result from the worker's traces, the density view taking it and
// painting its first frame (the count itself runs beside, not timed here).
void BM_DensityHandOver(benchmark::State &state)
{
  Stored &clStored = Shared();
  const quint32 ulExpected = quint32(Measurements() / kReceivers);
  std::unique_ptr<CSummaryAccumulator> pclSummary = SummaryOfOneJob(clStored);
  if (!pclSummary)
  {
    state.SkipWithError("the summary did not take every stored spectrum");
    return;
  }
  CWidgetDensityXy clView(nullptr, &clStored.clDoc);
  QImage imgFrame(1180, 420, QImage::Format_RGB32);
  for (auto _ : state)
  {
    StructMeasResult stResult;
    QByteArray clLevels;
    if (!pclSummary->MakeDensity(stResult, clLevels))
    {
      state.SkipWithError("no density made");
      break;
    }
    clView.Raw_Set_Result(&stResult, clLevels);
    {
      QPainter clOn(&imgFrame);
      clView.Raw_Paint(&clOn, imgFrame.rect());
    }
    state.PauseTiming();
    if (!clView.WaitCounted(600000))
    {
      state.SkipWithError("the count beside did not end");
      break;
    }
    clView.Raw_Set_Result(nullptr);
    state.ResumeTiming();
  }
  state.counters["traces"] = ulExpected;
  state.counters["MB"] = double(ulExpected) * pclSummary->Points() / 1e6;
}
BENCHMARK(BM_DensityHandOver)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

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

// One of the process's memory figures from /proc/self/status, in KiB.
qint64 StatusKiB(const char *pszField)
{
  QFile clStatus(QStringLiteral("/proc/self/status"));
  if (!clStatus.open(QIODevice::ReadOnly))
    return -1;
  const QByteArray clKey = QByteArray(pszField) + ':';
  for (const QByteArray &clLine : clStatus.readAll().split('\n'))
    if (clLine.startsWith(clKey))
      return clLine.mid(clKey.size()).trimmed().split(' ').value(0).toLongLong();
  return -1;
}

// The peak memory of a summary over one day of one job at 10 spectra of
// 4096 levels a second (864,000 spectra, 3.5 GB of levels): the worker's
// accumulator fed as the stored rows would feed it. The goal is memory that
// stays bounded whatever the range: far below the levels it saw.
void BM_SummaryPeakMemoryOfOneDay(benchmark::State &state)
{
  constexpr quint32 Points = 4096;
  constexpr quint32 Spectra = 864000;
  constexpr qint64 Start = 1765756800000; // a midnight, UTC
  auto pstSpectrum = std::make_unique<StructMonitorMeasurement>();
  std::memset(static_cast<void *>(pstSpectrum.get()), 0, sizeof(StructMonitorMeasurement));
  pstSpectrum->ucSubKind = 1;
  pstSpectrum->ullFreqStart = 87500000;
  pstSpectrum->ullFreqStop = 108000000;
  pstSpectrum->stSpectrum.ulValueCount = Points;
  for (quint32 i = 0; i < Points; ++i)
    pstSpectrum->stSpectrum.afValues[i] = -100.0f + float(i % 40);
  StructSummaryRange stRange;
  stRange.tStart = Start;
  stRange.tEnd = Start + 86400000 - 1;
  stRange.ullFreqStart = 87500000;
  stRange.ullFreqStop = 108000000;
  for (auto _ : state)
  {
    // The kernel's high-water mark starts again from what is resident now.
    QFile clClear(QStringLiteral("/proc/self/clear_refs"));
    if (!clClear.open(QIODevice::WriteOnly) || clClear.write("5") != 1)
    {
      state.SkipWithError("the peak memory figure cannot be reset");
      break;
    }
    clClear.close();
    const qint64 llBefore = StatusKiB("VmRSS");
    quint32 ulTraces = 0;
    quint32 ulTaken = 0;
    {
      CSummaryAccumulator clSummary(stRange);
      for (quint32 k = 0; k < Spectra; ++k)
      {
        pstSpectrum->tMeasureTime = Start + qint64(k) * 100;
        pstSpectrum->stSpectrum.afValues[k % Points] = -60.0f;
        clSummary.Add(*pstSpectrum);
        pstSpectrum->stSpectrum.afValues[k % Points] = -100.0f + float((k % Points) % 40);
      }
      auto pstResult = std::make_unique<StructMeasResult>();
      QByteArray clLevels;
      if (!clSummary.MakeDensity(*pstResult, clLevels) || !clSummary.MakeLevelOverTime(*pstResult) ||
          !clSummary.MakeHold(*pstResult))
      {
        state.SkipWithError("no summary made");
        break;
      }
      ulTraces = clSummary.DensityTraces();
      ulTaken = clSummary.Taken();
    }
    const qint64 llPeak = StatusKiB("VmHWM");
    if (ulTaken != Spectra || ulTraces == 0 || llBefore < 0 || llPeak < llBefore)
    {
      state.SkipWithError("the summary did not take every spectrum, or no memory figure was read");
      break;
    }
    state.counters["spectra"] = ulTaken;
    state.counters["density_traces"] = ulTraces;
    state.counters["levels_seen_MB"] = double(Spectra) * Points / 1e6;
    state.counters["peak_MB"] = double(llPeak - llBefore) / 1024.0;
  }
}
BENCHMARK(BM_SummaryPeakMemoryOfOneDay)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
} // namespace
