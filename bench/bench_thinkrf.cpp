// The ThinkRF data path at the receiver's full 16-bit rate (15.625 MS/s): ten
// seconds of VITA-49 IF data (one second of packets held in memory, replayed
// with advancing time stamps) go through packet parsing, the sample ring, DC
// and I/Q correction, the spectrum engine, the grid and the result callback,
// as the device thread drives them. Counters:
//   cpu_ms_per_data_s  thread CPU time per second of data (1000 = real time)
//   x_realtime         how many times real time one core manages
//   lost_blocks        blocks of the ten seconds that gave no result
// The end-to-end run over a loopback connection needs the device thread and
// its sockets; this is the part of it that does the work per sample.

#include "../tests/OndavisDriver_thinkRF/VrtTestSource.h"
#include "SdrCapabilities.h"
#include "SdrDataPath.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <ctime>
#include <vector>

namespace
{
constexpr uint64_t kRate = 15625000;
constexpr uint32_t kPerPacket = 8190; // 8190 samples and a trailer: 32 KiB packets
constexpr int kSeconds = 10;
constexpr int64_t kStartMs = 1700000000000;

struct Packets
{
  std::vector<std::vector<char>> clPackets;
  std::vector<uint32_t> clSeconds; // integer time stamp of each packet in the first lap
};

// One second of a tone 1.2345 MHz above a 2.4 GHz centre over noise.
const Packets &OneSecond()
{
  static const Packets sPackets = []
  {
    Packets s;
    vrttest::CToneReceiver clReceiver(kRate, kPerPacket, kStartMs, 3);
    clReceiver.Tune(2400000000);
    clReceiver.Set_Tone(2401234500.0, 4000.0);
    clReceiver.Set_Noise(30.0);
    while (clReceiver.Samples_Sent() < kRate)
    {
      s.clPackets.push_back(clReceiver.Next_Packet());
      s.clSeconds.push_back(qFromBigEndian<quint32>(s.clPackets.back().data() + 8));
    }
    return s;
  }();
  return sPackets;
}

double ThreadCpuSeconds()
{
  timespec sTime{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &sTime);
  return double(sTime.tv_sec) + double(sTime.tv_nsec) * 1e-9;
}

struct ResultCount
{
  int iResults = 0;
  static void OnResult(void *pUser, uint64_t, const StructZynRecordResult *)
  {
    ++static_cast<ResultCount *>(pUser)->iResults;
  }
  static void OnEvent(void *, uint64_t, const StructZynRecordEvent *) {}
};

// Arguments: FFT size by the resolution column of the 15.625 MS/s row
// (column 2: 1024 bins of 15.26 kHz; column 4: 4096 bins of 3.81 kHz).
void BM_ThinkRfDataPath(benchmark::State &state)
{
  const uint16_t usColumn = uint16_t(state.range(0));
  StructSdrIdentity sId;
  sId.tIdentified = kStartMs;
  sId.iModel = SdrModel_R55x0_408;
  sId.uiFirmware = kSdrFirmware_1_7_1;
  sId.llCenterMin = 9000;
  sId.llCenterMax = 8000000000;
  sId.llShiftMin = -62500000;
  sId.llShiftMax = 62500000;
  sId.llDecimationMin = 4;
  sId.llDecimationMax = 1024;
  StructZynSdrDevice sDevice;
  std::memset(&sDevice, 0, sizeof(sDevice));
  CSdrCapabilities::Raw_Update_Descriptor(&sId, false, sDevice);

  Packets &sPackets = const_cast<Packets &>(OneSecond());
  CSdrDataPath clPath;
  if (!clPath.Is_Allocated())
  {
    state.SkipWithError("no memory for the sample buffer");
    return;
  }

  double dCpu = 0.0;
  int iLostBlocks = 0;
  int iTotalResults = 0;
  for (auto _ : state)
  {
    ResultCount sCount;
    StructSdrJob sJob;
    std::memset(&sJob, 0, sizeof(sJob));
    sJob.lHandle = 1;
    StructZynRecordCfg &sCfg = sJob.sCfg;
    sCfg.iVersion = ZYN_RECORD_CFG_VERSION;
    sCfg.iRecordType = 2;
    sCfg.llCentreHz = 2400000000;
    sCfg.ullSpanHz = 10000000;
    sCfg.usResolution = uint16_t(7 << 4 | usColumn);
    sCfg.iDetector = 3; // all three grids: the most work per spectrum
    sCfg.sGain = sCfg.sAttenuator = ZYN_VALUE_NONE;
    sCfg.uiMeasureTimeMs = 100;
    sCfg.pUserData = &sCount;
    sCfg.pfnResult = &ResultCount::OnResult;
    sCfg.pfnEvent = &ResultCount::OnEvent;

    const double dStart = ThreadCpuSeconds();
    clPath.Set_Current_Job(sJob);
    StructSdrStep sStep;
    if (clPath.Prepare_Measurement(sDevice, sId) || clPath.Plan_Next_Step(sDevice, sId, sStep))
    {
      state.SkipWithError("the job does not plan");
      return;
    }
    clPath.Restart_Stream();
    const std::vector<char> clExtension = vrttest::Extension(clPath.Stream_Start_Id(), false);
    const std::vector<char> clDigitizer = vrttest::Digitizer(-10.0f);
    clPath.Parse_Vrt(clExtension.data(), uint32_t(clExtension.size()), vrttest::kStreamExtension);
    clPath.Parse_Vrt(clDigitizer.data(), uint32_t(clDigitizer.size()), vrttest::kStreamDigitizer);
    for (int iLap = 0; iLap < kSeconds; ++iLap)
    {
      for (size_t i = 0; i < sPackets.clPackets.size(); ++i)
      {
        std::vector<char> &clPacket = sPackets.clPackets[i];
        qToBigEndian<quint32>(sPackets.clSeconds[i] + uint32_t(iLap), clPacket.data() + 8);
        bool bReady = false;
        clPath.Parse_Vrt(clPacket.data(), uint32_t(clPacket.size()), vrttest::kStreamIfData, &bReady);
        if (!bReady)
          continue;
        while (clPath.Event_Data() == Data_StepDone)
          clPath.Plan_Next_Step(sDevice, sId, sStep);
      }
    }
    while (clPath.Event_Data() == Data_StepDone) // the samples after the last data event
      clPath.Plan_Next_Step(sDevice, sId, sStep);
    clPath.End_Current_Job();
    dCpu += ThreadCpuSeconds() - dStart;
    const uint64_t ullFed = uint64_t(kSeconds) * sPackets.clPackets.size() * kPerPacket;
    iLostBlocks += int(ullFed / clPath.Plan().uiBlockSamples) - sCount.iResults;
    iTotalResults += sCount.iResults;
  }
  const double dDataSeconds = double(kSeconds) * double(state.iterations());
  state.SetItemsProcessed(int64_t(dDataSeconds * double(kRate)));
  state.counters["cpu_ms_per_data_s"] = dCpu * 1000.0 / dDataSeconds;
  state.counters["x_realtime"] = dDataSeconds / dCpu;
  state.counters["lost_blocks"] = iLostBlocks;
  // A path that made no spectrum measured only the packet parser.
  if (iTotalResults == 0)
    state.SkipWithError("the data path delivered no result");
}
BENCHMARK(BM_ThinkRfDataPath)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(1);
} // namespace
