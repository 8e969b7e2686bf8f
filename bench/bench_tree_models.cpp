// The viewer's two tree models under a large installation.
// Device tree: 16 recorders x 16 receivers x 20 jobs. An unchanged full
// update, one recorder's unchanged update and one after a single job change:
// time, cells written (dataChanged), and the GUI thread's share when every
// recorder reports 10 times a second.
// Measurement tree: a year of dates listed, then 1,000 steps from measurement
// to measurement, each filling the path down to its second and finding it.
#include "../tests/Ondavis/FakeDeviceInstance.h"
#include "BenchQtMain.h"
#include "OndavisDoc.h"
#include "OndavisDocData.h"
#include "QtAbstractModel/QModelDevices.h"
#include "QtAbstractModel/QModelSqlData.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr int Recorders = 16;
constexpr int Receivers = 16;
constexpr int Jobs = 20;
constexpr double UpdatesPerSecond = 10.0 * Recorders;

// A document listing Recorders connected recorders, all shown once.
struct DeviceTree
{
  DeviceTree()
  {
    const QList<StructMonitorFileFormat> clConfig = FakeDevice::Config(Receivers, Jobs);
    QMutexLocker clLock(&clDoc.m_clMutex);
    for (int i = 1; i <= Recorders; ++i)
    {
      auto *pclFake = new CFakeDeviceInstance(&clDoc, uint(i));
      pclFake->m_clstrName = QStringLiteral("Site %1").arg(i);
      pclFake->m_clstrStatus = QStringLiteral("<OK>Recording");
      pclFake->m_bConnected = true;
      pclFake->m_clCfgItems = clConfig;
      clDoc.Data()->clDeviceList.append(pclFake);
      clFakes.push_back(pclFake);
    }
  }
  void Count()
  {
    QObject::connect(clDoc.ModelDevices(), &QAbstractItemModel::dataChanged, clDoc.ModelDevices(),
                     [this](const QModelIndex &, const QModelIndex &) { ++ullWrites; });
    QObject::connect(clDoc.ModelDevices(), &QAbstractItemModel::rowsInserted, clDoc.ModelDevices(),
                     [this](const QModelIndex &, int iFirst, int iLast) { ullRows += quint64(iLast - iFirst + 1); });
  }
  void UpdateOne(CFakeDeviceInstance *pclFake)
  {
    QModelDevices *pclModel = clDoc.ModelDevices();
    QMutexLocker clLock(&pclModel->Mutex());
    pclModel->Raw_UpdateDevice(pclFake, true);
  }

  COndavisDoc clDoc;
  std::vector<CFakeDeviceInstance *> clFakes; // owned by the document
  quint64 ullWrites = 0;
  quint64 ullRows = 0;
};

void Report(benchmark::State &state, const DeviceTree &clTree, double dSeconds, double dCallsPerSecond)
{
  const double dIterations = double(state.iterations());
  state.counters["cell_writes"] = double(clTree.ullWrites) / dIterations;
  state.counters["rows_created"] = double(clTree.ullRows) / dIterations;
  // Wall time of one call times the calls a second the GUI thread must make.
  state.counters["gui_share_pct"] = 100.0 * dSeconds / dIterations * dCallsPerSecond;
}

void BM_Devices_UpdateFullList_Unchanged(benchmark::State &state)
{
  DeviceTree clTree;
  clTree.clDoc.ModelDevices()->UpdateFullList();
  clTree.Count();
  double dSeconds = 0;
  for (auto _ : state)
  {
    const auto tStart = std::chrono::steady_clock::now();
    clTree.clDoc.ModelDevices()->UpdateFullList();
    dSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count();
  }
  // A full update follows list changes only; shown as if once a second.
  Report(state, clTree, dSeconds, 1.0);
}
BENCHMARK(BM_Devices_UpdateFullList_Unchanged)->Unit(benchmark::kMillisecond);

// One recorder after the other updated under the model's lock, as the
// document does; fnChange alters a recorder's data (untimed) before its turn.
template <typename Change> void UpdateRecorders(benchmark::State &state, DeviceTree &clTree, Change fnChange)
{
  clTree.clDoc.ModelDevices()->UpdateFullList();
  clTree.Count();
  double dSeconds = 0;
  size_t nNext = 0;
  for (auto _ : state)
  {
    CFakeDeviceInstance *pclFake = clTree.clFakes[nNext];
    fnChange(pclFake);
    const auto tStart = std::chrono::steady_clock::now();
    clTree.UpdateOne(pclFake);
    dSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count();
    nNext = (nNext + 1) % clTree.clFakes.size();
  }
  Report(state, clTree, dSeconds, UpdatesPerSecond);
}

void BM_Devices_UpdateDevice_Unchanged(benchmark::State &state)
{
  DeviceTree clTree;
  UpdateRecorders(state, clTree, [](CFakeDeviceInstance *) {});
}
BENCHMARK(BM_Devices_UpdateDevice_Unchanged)->Unit(benchmark::kMicrosecond);

// One job's period changes between calls: its message cell is rewritten.
void BM_Devices_UpdateDevice_OneJobChanged(benchmark::State &state)
{
  DeviceTree clTree;
  // Each recorder's own copy of the configuration, made before timing.
  for (CFakeDeviceInstance *pclFake : clTree.clFakes)
    pclFake->m_clCfgItems.detach();
  UpdateRecorders(state, clTree,
                  [](CFakeDeviceInstance *pclFake)
                  {
                    StructMonitorAssignRecord *pstAssign = pclFake->Assign(7 * 1000 + 11);
                    pstAssign->ucRunType = AssignRunType_Periodic;
                    pstAssign->tPeriod = pstAssign->tPeriod == 60000 ? 120000 : 60000;
                  });
}
BENCHMARK(BM_Devices_UpdateDevice_OneJobChanged)->Unit(benchmark::kMicrosecond);

// ---- measurement tree ---------------------------------------------------------------

constexpr uint Location = 7;
constexpr uint Record = 31;
constexpr int Steps = 1000;

struct SqlTree
{
  SqlTree()
  {
    StructDocData &d = *clDoc.Data();
    StructSqlLocationItem stLocation;
    stLocation.LocationNr = Location;
    stLocation.LocationName = QStringLiteral("Harbour");
    d.clSqlLocationList = {stLocation};
    StructJobCfgBlock stRecord{};
    stRecord.stCfg.stAssignRecord.LocationNr = Location;
    stRecord.stCfg.stAssignRecord.AssignRecordNr = Record;
    std::strncpy(stRecord.stCfg.stRecordCfg.szName, "Band scan", sizeof stRecord.stCfg.stRecordCfg.szName - 1);
    d.clSqlAssignList = {stRecord};
    const QDate clFirst(2025, 1, 1);
    for (int iDay = 0; iDay < 365; ++iDay)
      d.clSqlDateList.append(QDateTime(clFirst.addDays(iDay), QTime(0, 0), Qt::UTC));
  }
  void FillDates()
  {
    QModelSqlData *pclModel = clDoc.ModelSqlData();
    pclModel->UpdateLocation(true);
    pclModel->UpdateRecord(Location, true);
    pclModel->UpdateDate(Location, Record, true);
  }
  COndavisDoc clDoc;
};

void BM_SqlTree_YearOfDates(benchmark::State &state)
{
  SqlTree clTree;
  for (auto _ : state)
    clTree.FillDates();
  state.counters["dates"] = double(clTree.clDoc.ModelSqlData()->item(0)->child(0)->rowCount());
}
BENCHMARK(BM_SqlTree_YearOfDates)->Unit(benchmark::kMillisecond);

// Stepping through one record's measurements (one every 3 s, from mid-year):
// each step lists the measurement of its second, which fills the path, and
// finds its node to select it.
void BM_SqlTree_PathFills(benchmark::State &state)
{
  SqlTree clTree;
  QModelSqlData *pclModel = clTree.clDoc.ModelSqlData();
  StructDocData &d = *clTree.clDoc.Data();
  const qint64 tFirst = QDateTime(QDate(2025, 7, 1), QTime(10, 0), Qt::UTC).toMSecsSinceEpoch();
  int iFound = 0;
  for (auto _ : state)
  {
    state.PauseTiming();
    clTree.FillDates();
    state.ResumeTiming();
    for (int iStep = 0; iStep < Steps; ++iStep)
    {
      StructSqlMeasureItemNoBlob stRow{};
      stRow.MeasureTime = tFirst + qint64(iStep) * 3000 + 250;
      stRow.LocationNr = Location;
      stRow.AssignRecordNr = Record;
      stRow.RecordCfgType = 1;
      stRow.MeasureFreq1 = 88000000;
      stRow.MeasureFreq2 = 108000000;
      d.clSqlMeasureList = {stRow};
      const QDateTime clTime = QDateTime::fromMSecsSinceEpoch(stRow.MeasureTime, Qt::UTC);
      pclModel->UpdateMeasurement(Location, Record, clTime);
      iFound += pclModel->Raw_FindItem(Location, Record, clTime, SqlKind_Measurement) != nullptr;
    }
  }
  state.counters["found_per_step"] = double(iFound) / double(state.iterations()) / Steps;
}
BENCHMARK(BM_SqlTree_PathFills)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
  return RunQtBenchmarks<QGuiApplication>(argc, argv);
}
