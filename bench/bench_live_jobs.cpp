// The live road under load: one location with 4 jobs of 4096-level spectra at
// 10 measurements per second each, every job holding its 60 s window, the
// shown job's news going through Slot_RealTime_NewDatPresent and
// Raw_Update_Views with holds, average and the waterfall on. Each iteration
// is one 100 ms tick: a measurement stored for every job, then the update.
// Beside it, in the same run: the document mutex's hold time of the update's
// two locked steps, and a bare Get_JobData of the same job with the store
// insert that follows it.
#include "OndavisDoc.h"
#include "OndavisDocData.h"
#include "QDeviceInstance.h"
#include "QDialog/DlgSettings.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
constexpr uint Jobs = 4;
constexpr qint64 PeriodMs = 100;
constexpr int Window = 600;
constexpr uint DeviceNr = 1;
constexpr uint ShownJob = 101;

QCoreApplication &App()
{
  static int iArgc = 1;
  static char szName[] = "bench_live_jobs";
  static char *apszArgv[] = {szName, nullptr};
  static QCoreApplication clApp(iArgc, apszArgv);
  return clApp;
}

StructMonitorFileFormat Blank(EnumMonitorFileFormat eKind)
{
  StructMonitorFileFormat stRecord;
  std::memset(static_cast<void *>(&stRecord), 0, sizeof stRecord);
  stRecord.eKind = eKind;
  return stRecord;
}

// A live location fed by the benchmark instead of a link, through the same
// store steps the link's reader uses.
class CFedInstance : public QDeviceInstance
{
public:
  explicit CFedInstance(COndavisDoc *pclDoc)
      : QDeviceInstance(DeviceNr, QStringLiteral("TCP:127.0.0.1:1"), QStringLiteral("Bench"), pclDoc)
  {
    StructMonitorFileFormat stHeader = Blank(MonitorFileFormat_Header);
    stHeader.stHeader.LocationNr = 1;
    Raw_Store_CfgItem(stHeader);
    StructMonitorFileFormat stSdr = Blank(MonitorFileFormat_SdrInfo);
    stSdr.stSdrInfo.SdrNr = 3;
    stSdr.stSdrInfo.ucPresenceFlags = SDRINFO_PRESENT_IDENTIFIED;
    Raw_Store_CfgItem(stSdr);
    for (uint ulJob = 1; ulJob <= Jobs; ++ulJob)
    {
      StructMonitorFileFormat stCfg = Blank(MonitorFileFormat_RecordCfg);
      stCfg.stRecordCfg.RecordCfgNr = ulJob;
      stCfg.stRecordCfg.RecordCfgType = RecordCfgType_Spectrum;
      stCfg.stRecordCfg.stRange.llFreqStart = 100000000 * qint64(ulJob);
      stCfg.stRecordCfg.stRange.llFreqStop = stCfg.stRecordCfg.stRange.llFreqStart + 20000000;
      stCfg.stRecordCfg.stRange.usPoints = 4096;
      Raw_Store_CfgItem(stCfg);
      StructMonitorFileFormat stAssign = Blank(MonitorFileFormat_AssignRecord);
      stAssign.stAssignRecord.AssignRecordNr = 100 + ulJob;
      stAssign.stAssignRecord.LocationNr = 1;
      stAssign.stAssignRecord.RecordCfgNr = ulJob;
      stAssign.stAssignRecord.SdrNr = 3;
      Raw_Store_CfgItem(stAssign);
      StructMonitorFileFormat stM = Blank(MonitorFileFormat_Measurement);
      StructMonitorMeasurement &m = stM.stMeasurement;
      m.ulAssignRecordNr = 100 + ulJob;
      m.ulRecordCfgNr = ulJob;
      m.ulSdrNr = 3;
      m.ulRecordCfgType = RecordCfgType_Spectrum;
      m.ullFreqStart = quint64(stCfg.stRecordCfg.stRange.llFreqStart);
      m.ullFreqStop = quint64(stCfg.stRecordCfg.stRange.llFreqStop);
      m.ucSubKind = MeasurementSubKind_SpectrumAvg;
      m.ulDuration = 100;
      m.stSpectrum.ulValueCount = 4096;
      for (int i = 0; i < 4096; ++i)
        m.stSpectrum.afValues[i] = -95.0f + float(i % 13);
      m_clMeasure.push_back(stM);
    }
    Raw_Update_JobData();
    for (int i = 0; i < Window; ++i)
      Tick();
  }

  // One measurement of every job, 100 ms after the last ones.
  void Tick()
  {
    m_tNow += PeriodMs;
    for (StructMonitorFileFormat &stM : m_clMeasure)
    {
      stM.stMeasurement.tMeasureTime = m_tNow;
      stM.stMeasurement.stSpectrum.afValues[(m_tNow / PeriodMs) % 4096] = -40.0f;
      Raw_Store_Measurement(stM);
    }
  }

private:
  std::vector<StructMonitorFileFormat> m_clMeasure;
  qint64 m_tNow = 1700000000000;
};

struct StructLiveLoad
{
  COndavisDoc clDoc;
  CFedInstance *pclInstance = nullptr;

  StructLiveLoad()
  {
    App();
    StructDocData &d = *clDoc.Data();
    QDlgSettings::Raw_InitSettingsData(&d.stSettings);
    d.stSettings.lActiveTool = 1;
    d.stSettings.bMinMaxHold = 1;
    d.stSettings.lMinMaxHoldTime = 0;
    d.stSettings.bAvgMinMax = 1;
    d.stSettings.lAvgTime = 50;
    d.lActiveView = 1;
    pclInstance = new CFedInstance(&clDoc);
    d.clDeviceList.append(pclInstance); // owned by the document
    clDoc.m_ulSelectedDevice = DeviceNr;
    clDoc.m_ulSelectedJob = ShownJob;
    clDoc.Slot_RealTime_NewDatPresent(DeviceNr, ShownJob);
  }
};

double Ms(std::chrono::steady_clock::duration tSpan)
{
  return std::chrono::duration<double, std::milli>(tSpan).count();
}

// One tick of the whole road.
void BM_LiveTick(benchmark::State &state)
{
  StructLiveLoad stLoad;
  for (auto _ : state)
  {
    stLoad.pclInstance->Tick();
    stLoad.clDoc.Slot_RealTime_NewDatPresent(DeviceNr, ShownJob);
  }
  const StructViewJobData &stCopy = stLoad.clDoc.Data()->astJobCopy[1];
  state.counters["window"] = double(stCopy.clRecords.size() - 4);
  state.counters["waterfall_changes"] = double(stLoad.clDoc.Data()->stWaterFall.ulChangeCounter);
}
BENCHMARK(BM_LiveTick)->Unit(benchmark::kMillisecond);

// The same tick, its parts timed: the store inserts, and the two steps the
// update does under the document mutex (the copy of the job, the views'
// preparation), whose sum is the mutex hold time per update.
void BM_LiveTickMutexHold(benchmark::State &state)
{
  StructLiveLoad stLoad;
  COndavisDoc &clDoc = stLoad.clDoc;
  StructDocData &d = *clDoc.Data();
  double dStore = 0.0;
  double dHold = 0.0;
  for (auto _ : state)
  {
    const auto tStart = std::chrono::steady_clock::now();
    stLoad.pclInstance->Tick();
    const auto tStored = std::chrono::steady_clock::now();
    {
      QMutexLocker clLock(&clDoc.m_clMutex);
      clDoc.Raw_Copy_Device_Data(stLoad.pclInstance, ShownJob, &d.astJobCopy[1]);
    }
    {
      QMutexLocker clLock(&clDoc.m_clMutex);
      StructViewData &stSet = d.astView[1];
      clDoc.Raw_Prepare_Spectrum(d.astJobCopy[1], std::numeric_limits<qint64>::max(), false, d.stSettings, stSet);
      clDoc.Raw_Prepare_WaterFall(d.astJobCopy[1], false, stSet.astResult[VIEW_DATA_TOOL]);
    }
    const auto tPrepared = std::chrono::steady_clock::now();
    dStore += Ms(tStored - tStart);
    dHold += Ms(tPrepared - tStored);
  }
  const double dCount = double(qMax<int64_t>(1, state.iterations()));
  state.counters["store_ms"] = dStore / dCount;
  state.counters["mutex_hold_ms"] = dHold / dCount;
}
BENCHMARK(BM_LiveTickMutexHold)->Unit(benchmark::kMillisecond);

// A bare Get_JobData of the shown job while the store goes on: the call, and
// the insert of the next tick that follows while the copy is held.
void BM_GetJobData(benchmark::State &state)
{
  StructLiveLoad stLoad;
  CJobRecords clHeld; // as the document takes it
  double dGet = 0.0;
  double dInsert = 0.0;
  for (auto _ : state)
  {
    const auto tStart = std::chrono::steady_clock::now();
    stLoad.pclInstance->Get_JobData(ShownJob, clHeld);
    const auto tGot = std::chrono::steady_clock::now();
    stLoad.pclInstance->Tick();
    const auto tInserted = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(&clHeld);
    dGet += Ms(tGot - tStart);
    dInsert += Ms(tInserted - tGot);
  }
  const double dCount = double(qMax<int64_t>(1, state.iterations()));
  state.counters["get_ms"] = dGet / dCount;
  state.counters["insert_after_ms"] = dInsert / dCount;
  state.counters["window"] = double(clHeld.size() - 4);
}
BENCHMARK(BM_GetJobData)->Unit(benchmark::kMillisecond);
} // namespace
