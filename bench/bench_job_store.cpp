// The viewer's job store under a live load: 4 jobs of 4096-level spectra at
// 10 measurements per second each, every job holding its 60 s window, while
// a reader keeps copies of the window as Get_JobData hands them out. Each
// insert is timed beside a plain copy of the same bytes.
#include "DeviceItems.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>

namespace
{
constexpr int Jobs = 4;
constexpr qint64 PeriodMs = 100; // 10 measurements per second
constexpr int Window = int(DeviceItems::JobWindowMs / PeriodMs);

using DeviceItems::ItemList;

StructMonitorFileFormat Item(EnumMonitorFileFormat eKind)
{
  return DeviceItems::Raw_Make_Item(eKind);
}

struct StructLoad
{
  ItemList clCfg;
  QList<StructJobEntry> clStore;
  std::vector<StructMonitorFileFormat> clMeasure; // one per job, time set per insert
  qint64 tNow = 1700000000000;

  StructLoad()
  {
    StructMonitorFileFormat stHeader = Item(MonitorFileFormat_Header);
    stHeader.stHeader.LocationNr = 1;
    clCfg.append(stHeader);
    StructMonitorFileFormat stSdr = Item(MonitorFileFormat_SdrInfo);
    stSdr.stSdrInfo.SdrNr = 3;
    stSdr.stSdrInfo.ucPresenceFlags = SDRINFO_PRESENT_IDENTIFIED;
    clCfg.append(stSdr);
    for (uint ulJob = 1; ulJob <= Jobs; ++ulJob)
    {
      StructMonitorFileFormat stCfg = Item(MonitorFileFormat_RecordCfg);
      stCfg.stRecordCfg.RecordCfgNr = ulJob;
      stCfg.stRecordCfg.RecordCfgType = RecordCfgType_Spectrum;
      stCfg.stRecordCfg.stRange.llFreqStart = 100000000 * qint64(ulJob);
      stCfg.stRecordCfg.stRange.llFreqStop = stCfg.stRecordCfg.stRange.llFreqStart + 20000000;
      stCfg.stRecordCfg.stRange.usPoints = 4096;
      StructMonitorFileFormat stAssign = Item(MonitorFileFormat_AssignRecord);
      stAssign.stAssignRecord.AssignRecordNr = 100 + ulJob;
      stAssign.stAssignRecord.RecordCfgNr = ulJob;
      stAssign.stAssignRecord.SdrNr = 3;
      clCfg.append(stCfg);
      clCfg.append(stAssign);
      StructMonitorFileFormat stM = Item(MonitorFileFormat_Measurement);
      StructMonitorMeasurement &m = stM.stMeasurement;
      m.ulAssignRecordNr = 100 + ulJob;
      m.ulRecordCfgNr = ulJob;
      m.ulSdrNr = 3;
      m.ulRecordCfgType = RecordCfgType_Spectrum;
      m.ullFreqStart = quint64(stCfg.stRecordCfg.stRange.llFreqStart);
      m.ullFreqStop = quint64(stCfg.stRecordCfg.stRange.llFreqStop);
      m.ucSubKind = MeasurementSubKind_SpectrumAvg;
      m.stSpectrum.ulValueCount = 4096;
      for (int i = 0; i < 4096; ++i)
        m.stSpectrum.afValues[i] = -95.0f + float(i % 13);
      clMeasure.push_back(stM);
    }
    ItemList clPending;
    DeviceItems::Raw_Update_JobData(clCfg, clStore, clPending);
    for (int i = 0; i < Window; ++i)
      Step();
  }

  // One measurement of every job, 100 ms after the last ones.
  void Step()
  {
    tNow += PeriodMs;
    for (StructMonitorFileFormat &stM : clMeasure)
    {
      stM.stMeasurement.tMeasureTime = tNow;
      DeviceItems::Raw_Store_Measurement(clStore, stM);
    }
  }
};

// Inserts with a reader holding the window of every job (arg 1) or none (arg 0).
void BM_JobStoreInsert(benchmark::State &state)
{
  StructLoad stLoad;
  const bool bReader = state.range(0) != 0;
  std::vector<CJobRecords> clHeld(Jobs);
  for (auto _ : state)
  {
    if (bReader)
    {
      state.PauseTiming();
      for (int i = 0; i < Jobs; ++i)
        clHeld[size_t(i)] = stLoad.clStore[i].clJobData; // what Get_JobData hands out
      state.ResumeTiming();
    }
    stLoad.Step();
    benchmark::DoNotOptimize(stLoad.clStore.data());
  }
  state.SetItemsProcessed(state.iterations() * Jobs);
  state.counters["window"] = double(stLoad.clStore[0].clJobData.size() - 4);
}
BENCHMARK(BM_JobStoreInsert)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The same bytes copied plainly: one measurement per job, and the windows.
void BM_PlainCopy(benchmark::State &state)
{
  const size_t nRecords = state.range(0) != 0 ? size_t(Window) : 1;
  std::vector<StructMonitorFileFormat> clSource(nRecords * Jobs, Item(MonitorFileFormat_Measurement));
  std::vector<StructMonitorFileFormat> clTarget(clSource.size());
  for (auto _ : state)
  {
    std::memcpy(static_cast<void *>(clTarget.data()), clSource.data(),
                clSource.size() * sizeof(StructMonitorFileFormat));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * Jobs);
}
BENCHMARK(BM_PlainCopy)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
} // namespace
