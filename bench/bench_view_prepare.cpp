// The document's live view preparation under the live load: a job window of
// 60 s at 10 measurements per second of 4096 levels, one new measurement per
// update, holds, average and the waterfall on. Beside it the copy that a
// store insert makes of the same window while the document holds it.
#include "OndavisDoc.h"
#include "OndavisDocData.h"
#include "QDialog/DlgSettings.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstring>

namespace
{
constexpr int Window = 600;
constexpr qint64 PeriodMs = 100;

StructMonitorFileFormat Blank(EnumMonitorFileFormat eKind)
{
  StructMonitorFileFormat stRecord;
  std::memset(static_cast<void *>(&stRecord), 0, sizeof stRecord);
  stRecord.eKind = eKind;
  return stRecord;
}

StructMonitorFileFormat Measurement(qint64 tTime)
{
  StructMonitorFileFormat stRecord = Blank(MonitorFileFormat_Measurement);
  StructMonitorMeasurement &m = stRecord.stMeasurement;
  m.tMeasureTime = tTime;
  m.ulDuration = 100;
  m.ulAssignRecordNr = 101;
  m.ullFreqStart = 100000000;
  m.ullFreqStop = 120000000;
  m.ucSubKind = 1;
  m.stSpectrum.usSegmentCount = 1;
  m.stSpectrum.usSegmentIndex = 1;
  m.stSpectrum.ulValueCount = 4096;
  for (int i = 0; i < 4096; ++i)
    m.stSpectrum.afValues[i] = -90.0f + float((i * 7 + tTime / PeriodMs) % 13);
  return stRecord;
}

QList<StructMonitorFileFormat> JobWindow(qint64 tStart)
{
  StructMonitorFileFormat stHeader = Blank(MonitorFileFormat_Header);
  stHeader.stHeader.LocationNr = 7;
  StructMonitorFileFormat stAssign = Blank(MonitorFileFormat_AssignRecord);
  stAssign.stAssignRecord.AssignRecordNr = 101;
  stAssign.stAssignRecord.LocationNr = 7;
  QList<StructMonitorFileFormat> clRecords = {stHeader, stAssign, Blank(MonitorFileFormat_RecordCfg),
                                              Blank(MonitorFileFormat_SdrInfo)};
  for (int i = 0; i < Window; ++i)
    clRecords.append(Measurement(tStart + i * PeriodMs));
  return clRecords;
}

QCoreApplication &App()
{
  static int iArgc = 1;
  static char szName[] = "bench_view_prepare";
  static char *apszArgv[] = {szName, nullptr};
  static QCoreApplication clApp(iArgc, apszArgv);
  return clApp;
}

// One live update: the new window copied in (shared, as Get_JobData hands
// it out) and every view prepared.
void BM_LiveUpdate(benchmark::State &state)
{
  App();
  COndavisDoc clDoc;
  StructDocData &d = *clDoc.Data();
  QDlgSettings::Raw_InitSettingsData(&d.stSettings);
  d.stSettings.lActiveTool = 1;
  d.stSettings.bMinMaxHold = 1;
  d.stSettings.lMinMaxHoldTime = 0;
  d.stSettings.bAvgMinMax = 1;
  d.stSettings.lAvgTime = 50;
  d.lActiveView = 1;
  qint64 tStart = 1700000000000;
  CJobRecords clStore = JobWindow(tStart);
  for (auto _ : state)
  {
    state.PauseTiming();
    clStore.removeAt(4);
    clStore.append(Measurement(tStart + Window * PeriodMs));
    tStart += PeriodMs;
    state.ResumeTiming();
    StructViewJobData &stCopy = d.astJobCopy[1];
    stCopy.clRecords = clStore;
    stCopy.ulLocationNr = 7;
    stCopy.ulAssignRecordNr = 101;
    stCopy.tWindowStart = tStart;
    stCopy.tWindowEnd = clStore.constLast().stMeasurement.tMeasureTime;
    clDoc.Raw_Update_Views(std::numeric_limits<qint64>::max(), false, 0);
  }
}
BENCHMARK(BM_LiveUpdate)->Unit(benchmark::kMillisecond);

// What one insert into the job store costs while the document holds the
// window: the oldest out, the newest in, the held window untouched.
void BM_WindowDetach(benchmark::State &state)
{
  const CJobRecords clHeld = JobWindow(1700000000000);
  const StructMonitorFileFormat stNew = Measurement(1700000000000 + Window * PeriodMs);
  for (auto _ : state)
  {
    CJobRecords clStore = clHeld;
    clStore.removeAt(4);
    clStore.append(stNew);
    benchmark::DoNotOptimize(&clStore);
  }
}
BENCHMARK(BM_WindowDetach)->Unit(benchmark::kMillisecond);
} // namespace
