// The ThinkRF driver end to end at the receiver's full 16-bit rate: the
// simulated receiver runs as a separate process (build/fixtures/
// ThinkRfSimulator, real-time pacing) and streams 15.625 MS/s (decimation 8)
// over loopback while the device thread, as the plug-in runs it (sockets,
// HiSLIP, SCPI programming, packet ring, spectra, grids, result callback),
// measures a 10 MHz job on it for ten seconds. Counters, over those ten
// seconds after the first result:
//   cpu_ms_per_data_s  CPU time of this process (every driver thread) per
//                      second of data; 1000 = one core busy
//   results            results delivered (one per 100 ms block)
//   blocks_received    blocks of samples (1562624, whole 1024-point FFTs)
//                      that reached the ring: results should match them
//   stored_MSps        samples that reached the packet ring, per second
//   missed_packets     gaps in the IF packets' 4-bit count
//   loss_packets       packets whose trailer reports samples the receiver lost
//                      (the simulator drops what a slow reader lets pile up)
//   overwritten        samples overwritten in the ring before they were taken
//   events             failure events of the job (0 when all went well)
// Not a test: about 15 s, run by hand (bench-bin/bench_thinkrf_loopback).

#include "BenchSimulator.h"
#include "QSdrMeasThread.h"
#include "SdrCapabilities.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstring>
#include <functional>
#include <memory>
#include <sys/resource.h>

namespace
{
constexpr float kRateHz = 15625000.0f;
constexpr uint32_t kSamplesPerPacket = 8192; // one packet per ring slot
constexpr int kMeasureMs = 10000;
constexpr int kBlockMs = 100;
constexpr uint64_t kBlockSamples = 1562624; // 100 ms raised to whole 1024-point FFTs

double ProcessCpuSeconds()
{
  rusage sUsage{};
  getrusage(RUSAGE_SELF, &sUsage);
  return double(sUsage.ru_utime.tv_sec + sUsage.ru_stime.tv_sec) +
         double(sUsage.ru_utime.tv_usec + sUsage.ru_stime.tv_usec) * 1e-6;
}

// Spins this thread's event loop (the device thread's watchdog timer lives
// here) until fnDone holds or iMs passed.
bool Spin(const std::function<bool()> &fnDone, int iMs)
{
  QElapsedTimer clTimer;
  clTimer.start();
  while (!fnDone())
  {
    if (clTimer.elapsed() >= iMs)
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(5);
  }
  return true;
}

struct ResultCount
{
  std::atomic<int> iResults{0};
  std::atomic<int> iEvents{0};
  static void OnResult(void *pUser, uint64_t, const StructZynRecordResult *)
  {
    ++static_cast<ResultCount *>(pUser)->iResults;
  }
  static void OnEvent(void *pUser, uint64_t, const StructZynRecordEvent *)
  {
    ++static_cast<ResultCount *>(pUser)->iEvents;
  }
};

// The simulator program with a free port pair; its HiSLIP port, 0 on failure.
uint16_t StartSimulator(QProcess &clSim)
{
  return StartThinkRfSimulator(clSim, {QStringLiteral("--spp"), QString::number(kSamplesPerPacket)});
}

void BM_ThinkRfLoopback(benchmark::State &state)
{
  static int iArgc = 1;
  static char szName[] = "bench_thinkrf_loopback";
  static char *apArgv[] = {szName, nullptr};
  std::unique_ptr<QCoreApplication> pApp;
  if (!QCoreApplication::instance())
    pApp = std::make_unique<QCoreApplication>(iArgc, apArgv);

  QProcess clSim;
  const uint16_t usPort = StartSimulator(clSim);
  if (usPort == 0)
  {
    state.SkipWithError("the simulator program did not start");
    return;
  }
  auto fnEndSim = [&]
  {
    clSim.terminate();
    if (!clSim.waitForFinished(5000))
      clSim.kill();
  };

  // Identification and descriptor, as the handling thread does them.
  QSdrMeasThread clThread;
  std::atomic<int> iSearchEnds{0};
  QObject::connect(&clThread, &QSdrThread::Signal_SearchEnd, [&](const QString &) { ++iSearchEnds; });
  StructZynRecordCfg sIdentify;
  std::memset(&sIdentify, 0, sizeof(sIdentify));
  StructSdrIdentity sIdentity;
  StructZynSdrDevice sDevice;
  std::memset(&sDevice, 0, sizeof(sDevice));
  if (!clThread.Start(QStringLiteral("TCP:127.0.0.1:%1").arg(usPort)) || !clThread.Add_Job(&sIdentify, 1) ||
      !Spin([&] { return iSearchEnds > 0; }, 10000) || !clThread.Get_Identity(sIdentity) ||
      !CSdrCapabilities::Raw_Update_Descriptor(&sIdentity, false, sDevice) || !clThread.Set_Device(sDevice))
  {
    fnEndSim();
    state.SkipWithError("the receiver was not identified");
    return;
  }
  int iRow = -1;
  for (int i = 0; i < sDevice.iFftRowCount && i < 16; ++i)
    if (sDevice.aFftRow[i].fSampleRateHz == kRateHz)
      iRow = i;
  if (iRow < 0)
  {
    fnEndSim();
    state.SkipWithError("no 15.625 MS/s row");
    return;
  }

  for (auto _ : state)
  {
    // 10 MHz with 1024-point FFTs (15.26 kHz), all three grids: the most
    // work per spectrum, as in bench_thinkrf.
    ResultCount sCount;
    StructZynRecordCfg sCfg;
    std::memset(&sCfg, 0, sizeof(sCfg));
    sCfg.iVersion = ZYN_RECORD_CFG_VERSION;
    sCfg.iRecordType = 2;
    sCfg.uiJobSeq = 1;
    sCfg.llCentreHz = 2400000000;
    sCfg.ullSpanHz = 10000000;
    sCfg.usResolution = uint16_t(iRow << 4 | 2);
    sCfg.iDetector = 3;
    sCfg.sGain = sCfg.sAttenuator = ZYN_VALUE_NONE;
    sCfg.uiMeasureTimeMs = kBlockMs;
    sCfg.pUserData = &sCount;
    sCfg.pfnResult = &ResultCount::OnResult;
    sCfg.pfnEvent = &ResultCount::OnEvent;
    if (!clThread.Add_Job(&sCfg, 100) || !Spin([&] { return sCount.iResults > 0 || sCount.iEvents > 0; }, 15000) ||
        sCount.iEvents > 0)
    {
      state.SkipWithError("the job gave no result");
      break;
    }

    const StructSdrStreamCounters sBefore = clThread.Stream_Counters();
    const int iResultsBefore = sCount.iResults;
    const double dCpuBefore = ProcessCpuSeconds();
    QElapsedTimer clWall;
    clWall.start();
    Spin([] { return false; }, kMeasureMs);
    const double dSeconds = double(clWall.nsecsElapsed()) * 1e-9;
    const double dCpu = ProcessCpuSeconds() - dCpuBefore;
    const int iResults = sCount.iResults - iResultsBefore;
    const StructSdrStreamCounters sAfter = clThread.Stream_Counters();
    clThread.Stop_Job(100);

    state.counters["cpu_ms_per_data_s"] = dCpu * 1000.0 / dSeconds;
    state.counters["results"] = iResults;
    state.counters["blocks_received"] = double(sAfter.ullSamples - sBefore.ullSamples) / double(kBlockSamples);
    state.counters["stored_MSps"] = double(sAfter.ullSamples - sBefore.ullSamples) / dSeconds * 1e-6;
    state.counters["missed_packets"] = double(sAfter.ullMissedPackets - sBefore.ullMissedPackets);
    state.counters["loss_packets"] = double(sAfter.ullLossPackets - sBefore.ullLossPackets);
    state.counters["overwritten"] = double(sAfter.ullOverwritten - sBefore.ullOverwritten);
    state.counters["events"] = sCount.iEvents.load();
  }
  clThread.Stop(false);
  fnEndSim();
}
BENCHMARK(BM_ThinkRfLoopback)->Unit(benchmark::kMillisecond)->Iterations(1);
} // namespace
