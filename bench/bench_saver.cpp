// The result saver under a recorder's full load: 4 receivers with 10 results a
// second each, 4096 levels per result, for one minute of record time (2400
// records), pushed through COndavisSaveResult as fast as the saver takes them
// and written at zstd level 3. The producer only waits when the pending list
// comes near its bound, as a scheduler would see a saver that falls behind.
//
// Counters: records_per_second (wall clock, producer start to closed file),
// realtime_factor (one minute of results / the time it took), cpu_us_per_record
// (process CPU time, both threads), dropped, pending_peak, max_rss_mb and
// bytes_per_record on disk.
//
// BM_SaverAndLinkFullLoad sends the same records through the file and, as the
// recorder does, through its link (QOndavisNetCom as a server, zstd level 3
// blocks) to a viewer on 127.0.0.1 that decodes every record in a thread of
// its own. dropped counts the saver's losses and the records the viewer never
// got; cpu_us_per_record is the recorder's side (process CPU without the
// viewer's thread), viewer_cpu_us_per_record the decoding.
#include "COndavisSaveResult.h"
#include "MeasurementRecords.h"
#include "QOndavisNetCom.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <ctime>
#include <memory>
#include <random>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace
{
constexpr int kReceivers = 4;
constexpr int kPerSecond = 10;
constexpr int kSeconds = 60;
constexpr int kRecords = kReceivers * kPerSecond * kSeconds;
constexpr int64_t kStart = 1772375840000; // 2026-03-01 14:37:20 UTC

// One distinct spectrum per receiver and second, as a receiver delivers them.
const std::vector<std::unique_ptr<StructMonitorFileFormat>> &Results()
{
  static const auto s_clResults = []
  {
    std::vector<std::unique_ptr<StructMonitorFileFormat>> clOut;
    std::mt19937 clRandom(17);
    std::normal_distribution<float> clNoise(-95.0f, 1.5f);
    for (int r = 0; r < kRecords; ++r)
    {
      auto p = MeasurementRecords::NewRecord(MonitorFileFormat_Measurement);
      StructMonitorMeasurement &st = p->stMeasurement;
      const int iReceiver = r % kReceivers;
      MeasurementRecords::FmSpectrum(st, kStart + int64_t(r / kReceivers) * (1000 / kPerSecond),
                                     MEASUREMENT_SPECTRUM_VALUES);
      st.ulDuration = 1000 / kPerSecond;
      st.ulRecordCfgNr = 10 + uint32_t(iReceiver);
      st.ulSdrNr = 100 + uint32_t(iReceiver);
      st.ulAssignRecordNr = 1000 + uint32_t(iReceiver);
      st.cTemperature = 35;
      StructMeasurementSpectrum &stPart = st.stSpectrum;
      stPart.ulFlags = MEASUREMENT_FLAG_DBM;
      stPart.fNoiseLevel = -95.0f;
      for (size_t i = 0; i < MEASUREMENT_SPECTRUM_VALUES; ++i)
      {
        float fLevel = clNoise(clRandom);
        if ((i / 64) % 9 == 3)
          fLevel += 40.0f;
        stPart.afValues[i] = float(int(fLevel * 100.0f)) / 100.0f;
      }
      clOut.push_back(std::move(p));
    }
    return clOut;
  }();
  return s_clResults;
}

StructMonitorHeader BenchHeader()
{
  StructMonitorHeader stHeader{};
  stHeader.ulVersion = 1;
  stHeader.LocationNr = 0x1234;
  std::strcpy(stHeader.LocationName, "Bench");
  return stHeader;
}

// The saver at zstd level 3 with its clock held at the start of an hour.
bool StartSaver(COndavisSaveResult &clSaver, const QString &clstrFolder, const StructMonitorHeader &stHeader)
{
  clSaver.Raw_Set_Clock([] { return kStart; });
  StructSaveResultCfg stCfg;
  stCfg.clstrFolder = clstrFolder;
  stCfg.iZstdLevel = 3;
  stCfg.pstHeader = &stHeader;
  return clSaver.Raw_Start(stCfg);
}

double ProcessCpuSeconds()
{
  timespec stTime{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &stTime);
  return double(stTime.tv_sec) + double(stTime.tv_nsec) * 1e-9;
}

void BM_SaverFullLoad(benchmark::State &stState)
{
  const auto &clResults = Results();
  const StructMonitorHeader stHeader = BenchHeader();

  double dCpu = 0.0, dWall = 0.0;
  uint64_t ullDropped = 0;
  int iPeak = 0;
  int64_t llBytes = 0;
  for (auto _ : stState)
  {
    stState.PauseTiming();
    QTemporaryDir clDir;
    COndavisSaveResult clSaver;
    if (!StartSaver(clSaver, clDir.path(), stHeader))
    {
      stState.SkipWithError("saver does not start");
      return;
    }
    stState.ResumeTiming();

    const double dCpuStart = ProcessCpuSeconds();
    const auto tStart = std::chrono::steady_clock::now();
    for (const auto &p : clResults)
    {
      while (clSaver.Raw_Pending_Count() > COndavisSaveResult::MaxPending - 64)
        QThread::usleep(200);
      clSaver.Raw_Append_Record(p.get(), false);
    }
    clSaver.Slot_StopThread(); // writes what is pending and closes the file
    dWall += std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count();
    dCpu += ProcessCpuSeconds() - dCpuStart;

    stState.PauseTiming();
    ullDropped += clSaver.Raw_Dropped_Count();
    iPeak = std::max(iPeak, clSaver.Raw_Pending_Peak());
    for (const QFileInfo &clInfo : QDir(clDir.path()).entryInfoList(QDir::Files))
      llBytes += clInfo.size();
    stState.ResumeTiming();
  }
  const double dIterations = double(stState.iterations());
  rusage stUsage{};
  getrusage(RUSAGE_SELF, &stUsage);
  stState.SetItemsProcessed(int64_t(stState.iterations()) * kRecords);
  stState.counters["records_per_second"] = double(kRecords) * dIterations / dWall;
  stState.counters["realtime_factor"] = double(kSeconds) * dIterations / dWall;
  stState.counters["cpu_us_per_record"] = dCpu * 1e6 / (double(kRecords) * dIterations);
  stState.counters["dropped"] = double(ullDropped);
  stState.counters["pending_peak"] = iPeak;
  stState.counters["max_rss_mb"] = double(stUsage.ru_maxrss) / 1024.0;
  stState.counters["bytes_per_record"] = double(llBytes) / (double(kRecords) * dIterations);
}
BENCHMARK(BM_SaverFullLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

double ThreadCpuSeconds()
{
  timespec stTime{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &stTime);
  return double(stTime.tv_sec) + double(stTime.tv_nsec) * 1e-9;
}

QCoreApplication &App()
{
  static int s_iArgc = 1;
  static char s_szName[] = "bench_saver";
  static char *s_apArgv[] = {s_szName, nullptr};
  static QCoreApplication s_clApp(s_iArgc, s_apArgv);
  return s_clApp;
}

// A viewer: connects to the recorder's link from its own thread and decodes
// every record as it arrives.
class CBenchViewer : public QThread
{
public:
  explicit CBenchViewer(quint16 usPort) : m_usPort(usPort) {}

  std::atomic<int64_t> m_llMeasurements{0};
  std::atomic<bool> m_bServed{false}; // the retained state arrived: the link is ready
  std::atomic<bool> m_bFailed{false};
  std::atomic<double> m_dCpuSeconds{0.0};

protected:
  void run() override
  {
    QOndavisNetCom clClient;
    clClient.Set_Address(QStringLiteral("TCP:127.0.0.1:%1").arg(m_usPort));
    auto pstRecord = std::make_unique<StructMonitorFileFormat>();
    QObject::connect(&clClient, &CVirtualMonitorFileFormat::Signal_Read_NewData, &clClient,
                     [&]()
                     {
                       while (clClient.Read_Next(*pstRecord) == MONITOR_STREAM_OK)
                       {
                         if (pstRecord->eKind == MonitorFileFormat_Measurement)
                           m_llMeasurements.fetch_add(1);
                         else if (pstRecord->eKind == MonitorFileFormat_Block && pstRecord->stBlock.ucStart == 0)
                           m_bServed.store(true);
                       }
                     });
    clClient.Set_Read_Control(QOndavisNetCom::ControlNotify, 1);
    if (!clClient.Open_Read(QString(), nullptr, 21).isEmpty())
    {
      m_bFailed.store(true);
      return;
    }
    exec();
    clClient.Close_Read();
    m_dCpuSeconds.store(ThreadCpuSeconds());
  }

private:
  const quint16 m_usPort;
};

// Runs the main thread's events (the link's server socket) until fnDone or
// the timeout.
template <typename Done> bool RunEventsUntil(Done fnDone, int iTimeoutMs)
{
  const auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(iTimeoutMs);
  QTimer clTick;
  clTick.start(2); // wakes the loop to look at fnDone
  while (!fnDone())
  {
    if (std::chrono::steady_clock::now() > tEnd)
      return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

void BM_SaverAndLinkFullLoad(benchmark::State &stState)
{
  App();
  // Records on their way to the viewer before the producer waits: some
  // megabytes, far below the send buffer at which the link drops a viewer.
  constexpr int64_t kLinkWindow = 256;
  constexpr int kWaitMs = 120000;
  const auto &clResults = Results();
  const StructMonitorHeader stHeader = BenchHeader();

  double dCpu = 0.0, dViewerCpu = 0.0, dWall = 0.0;
  uint64_t ullDropped = 0;
  int iPeak = 0;
  int64_t llBytes = 0;
  for (auto _ : stState)
  {
    stState.PauseTiming();
    QTemporaryDir clDir;
    COndavisSaveResult clSaver;
    if (!StartSaver(clSaver, clDir.path(), stHeader))
    {
      stState.SkipWithError("saver does not start");
      return;
    }

    quint16 usPort = 0;
    {
      QTcpServer clProbe;
      if (clProbe.listen(QHostAddress::LocalHost, 0))
        usPort = clProbe.serverPort();
    }
    // The recorder's link: blocks (flags 29), zstd level 3.
    QOndavisNetCom clServer;
    clServer.Set_Address(QStringLiteral("TCPSERVER::%1,BIND:127.0.0.1").arg(usPort));
    if (usPort == 0 || !clServer.Open_Write(QString(), &stHeader, 29).isEmpty() ||
        !clServer.Set_Write_Option(CARDEVO_OPTION_COMPRESSION, 3).isEmpty())
    {
      stState.SkipWithError("link does not open");
      return;
    }
    CBenchViewer clViewer(usPort);
    clViewer.start();
    if (!RunEventsUntil([&]() { return clViewer.m_bServed.load() || clViewer.m_bFailed.load(); }, kWaitMs) ||
        clViewer.m_bFailed.load())
    {
      clViewer.quit();
      clViewer.wait();
      stState.SkipWithError("viewer not served");
      return;
    }
    stState.ResumeTiming();

    const double dCpuStart = ProcessCpuSeconds();
    const auto tStart = std::chrono::steady_clock::now();
    std::atomic<bool> bProduced{false};
    std::thread clProducer(
        [&]()
        {
          int64_t llSent = 0;
          for (const auto &p : clResults)
          {
            while (clSaver.Raw_Pending_Count() > COndavisSaveResult::MaxPending - 64 ||
                   llSent - clViewer.m_llMeasurements.load() > kLinkWindow)
              QThread::usleep(200);
            clSaver.Raw_Append_Record(p.get(), false);
            clServer.Write_Object(*p);
            ++llSent;
          }
          clSaver.Slot_StopThread(); // writes what is pending and closes the file
          bProduced.store(true);
        });
    const bool bDelivered =
        RunEventsUntil([&]() { return bProduced.load() && clViewer.m_llMeasurements.load() >= kRecords; }, kWaitMs);
    clProducer.join();
    dWall += std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count();
    const double dProcessCpu = ProcessCpuSeconds() - dCpuStart;

    stState.PauseTiming();
    clViewer.quit();
    clViewer.wait();
    clServer.Close_Write();
    // The viewer thread's CPU time covers its whole life; connecting is a
    // small part of it.
    dViewerCpu += clViewer.m_dCpuSeconds.load();
    dCpu += dProcessCpu - clViewer.m_dCpuSeconds.load();
    ullDropped += clSaver.Raw_Dropped_Count();
    if (!bDelivered)
      ullDropped += uint64_t(kRecords - std::min<int64_t>(kRecords, clViewer.m_llMeasurements.load()));
    iPeak = std::max(iPeak, clSaver.Raw_Pending_Peak());
    for (const QFileInfo &clInfo : QDir(clDir.path()).entryInfoList(QDir::Files))
      llBytes += clInfo.size();
    stState.ResumeTiming();
  }
  const double dIterations = double(stState.iterations());
  const double dRecords = double(kRecords) * dIterations;
  rusage stUsage{};
  getrusage(RUSAGE_SELF, &stUsage);
  stState.SetItemsProcessed(int64_t(stState.iterations()) * kRecords);
  stState.counters["records_per_second"] = dRecords / dWall;
  stState.counters["realtime_factor"] = double(kSeconds) * dIterations / dWall;
  stState.counters["cpu_us_per_record"] = dCpu * 1e6 / dRecords;
  stState.counters["viewer_cpu_us_per_record"] = dViewerCpu * 1e6 / dRecords;
  stState.counters["dropped"] = double(ullDropped);
  stState.counters["pending_peak"] = iPeak;
  stState.counters["max_rss_mb"] = double(stUsage.ru_maxrss) / 1024.0;
  stState.counters["bytes_per_record"] = double(llBytes) / dRecords;
}
BENCHMARK(BM_SaverAndLinkFullLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
} // namespace
