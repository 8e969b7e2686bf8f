// The sample path of the device thread as the plug-in runs it, against the
// receiver simulator: the data channel is read apart from the measurement,
// so a measurement thread stalled in a result callback loses nothing while
// the packet ring has room, and results resume afterwards in order without a
// gap; a stall longer than the ring drops packets, which is counted and
// reported in the log, never silent.
#include "LossLines.h"
#include "OndavisPlatform.h"
#include "QSdrMeasThread.h"
#include "SdrCapabilities.h"
#include "SteppedWallClock.h"
#include "ThinkRfSimulator.h"
#include "WaitUntil.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QWaitCondition>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sched.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

// This file's own names: test programs compile several test files as one unit.
namespace test_sample_path_sim_cpp
{

namespace
{
// The job's callbacks: results are noted, and while the gate is closed the
// result callback holds the device thread, as a measurement thread that gets
// no processor time.
class CGate
{
public:
  struct StructSeen
  {
    int64_t tStart;
    uint32_t uiDurationMs;
    uint32_t uiFlags;
    bool bLast;
  };

  static void OnResult(void *pUser, uint64_t, const StructZynRecordResult *pResult)
  {
    auto *pThis = static_cast<CGate *>(pUser);
    QMutexLocker clLock(&pThis->m_clMutex);
    pThis->m_lstResults.push_back({pResult->tStart, pResult->uiDurationMs, pResult->uiFlags, pResult->ucLast != 0});
    while (pThis->m_bClosed)
    {
      pThis->m_bHeld = true;
      pThis->m_clOpened.wait(&pThis->m_clMutex);
    }
    pThis->m_bHeld = false;
  }
  // The first event is kept to say what ended a job.
  static void OnEvent(void *pUser, uint64_t, const StructZynRecordEvent *pEvent)
  {
    auto *pThis = static_cast<CGate *>(pUser);
    {
      QMutexLocker clLock(&pThis->m_clMutex);
      if (pThis->m_strFirstEvent.empty())
        pThis->m_strFirstEvent = std::to_string(pEvent->iCode) +
                                 (pEvent->pszMessage ? std::string(" ") + pEvent->pszMessage : std::string());
    }
    ++pThis->m_iEvents;
  }

  void Close()
  {
    QMutexLocker clLock(&m_clMutex);
    m_bClosed = true;
  }
  void Open()
  {
    QMutexLocker clLock(&m_clMutex);
    m_bClosed = false;
    m_clOpened.wakeAll();
  }
  bool Held()
  {
    QMutexLocker clLock(&m_clMutex);
    return m_bHeld;
  }
  std::vector<StructSeen> Results()
  {
    QMutexLocker clLock(&m_clMutex);
    return m_lstResults;
  }
  int Events() const { return m_iEvents; }
  std::string First_Event()
  {
    QMutexLocker clLock(&m_clMutex);
    return m_strFirstEvent;
  }

private:
  QMutex m_clMutex;
  QWaitCondition m_clOpened;
  bool m_bClosed = false;
  bool m_bHeld = false;
  std::vector<StructSeen> m_lstResults;
  std::atomic<int> m_iEvents{0};
  std::string m_strFirstEvent;
};

// The device thread as the plug-in runs it, whose socket thread can be held
// in its next packet (as a reading thread that gets no processor time), and
// whose watchdog's checks of a running job are counted.
class QHeldReaderThread : public QSdrMeasThread
{
public:
  // The overrides below are called until the threads have ended.
  ~QHeldReaderThread() override
  {
    Release_Reader();
    Stop(false);
  }
  void Hold_Reader()
  {
    QMutexLocker clLock(&m_clMutex);
    m_bHold = true;
  }
  void Release_Reader()
  {
    QMutexLocker clLock(&m_clMutex);
    m_bHold = false;
    m_clReleased.wakeAll();
  }
  bool Reader_Held()
  {
    QMutexLocker clLock(&m_clMutex);
    return m_bHeld;
  }
  int Checks() const { return m_iChecks; }
  // The time of the latest such check.
  qint64 Last_Check() const { return m_tLastCheck; }

protected:
  CSdrPacketPump::EnumStop Raw_Take_Packet(const char *pPacket, uint32_t uiLength, uint32_t uiStreamId) override
  {
    {
      QMutexLocker clLock(&m_clMutex);
      while (m_bHold)
      {
        m_bHeld = true;
        m_clReleased.wait(&m_clMutex);
      }
      m_bHeld = false;
    }
    return QSdrMeasThread::Raw_Take_Packet(pPacket, uiLength, uiStreamId);
  }
  // Paced: a running job's watchdog tick (unpaced: the connection closing).
  void Raw_Report_Losses(qint64 tNow, bool bPaced) override
  {
    if (bPaced)
    {
      m_tLastCheck = tNow;
      ++m_iChecks;
    }
    QSdrMeasThread::Raw_Report_Losses(tNow, bPaced);
  }

private:
  QMutex m_clMutex;
  QWaitCondition m_clReleased;
  bool m_bHold = false;
  bool m_bHeld = false;
  std::atomic<int> m_iChecks{0};
  std::atomic<qint64> m_tLastCheck{0};
};

constexpr qint64 kDayMs = 86400000;

// The simulated receiver's time of day: the system's, stepped by a test.
std::atomic<qint64> g_llWallStepMs{0};
qint64 SteppedWallMs()
{
  return QDateTime::currentMSecsSinceEpoch() + g_llWallStepMs.load();
}

StructThinkRfSimOptions SimOptions()
{
  StructThinkRfSimOptions sOptions;
  sOptions.pfnWallMs = &SteppedWallMs;
  sOptions.eModel = SimModel_408;
  sOptions.uiSamplesPerPacket = 8192;
  sOptions.uiMaxSamplesPerSecond = 4000000; // a busy stream, still easy on a loaded machine
  return sOptions;
}

class SamplePathSimTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_EQ(clSim.Start(), QString());
    QObject::connect(&clThread, &QSdrThread::Signal_SearchEnd, [this](const QString &) { ++iSearchEnds; });
    ASSERT_TRUE(clThread.Start(clSim.DeviceAddress()));
    StructZynRecordCfg sIdentify;
    std::memset(&sIdentify, 0, sizeof sIdentify);
    ASSERT_TRUE(clThread.Add_Job(&sIdentify, 1));
    ASSERT_TRUE(WaitUntil([&] { return iSearchEnds > 0; }, 60000));
    StructSdrIdentity sIdentity;
    ASSERT_TRUE(clThread.Get_Identity(sIdentity));
    ASSERT_GT(sIdentity.tIdentified, 0);
    std::memset(&sDevice, 0, sizeof sDevice);
    ASSERT_TRUE(CSdrCapabilities::Raw_Update_Descriptor(&sIdentity, false, sDevice));
    ASSERT_TRUE(clThread.Set_Device(sDevice));
  }
  // The stream as the simulator last told it, and how long ago it told it.
  std::string SimState() const
  {
    const std::string strThreads = clSim.ThreadTrace(); // after the simulator's next turn
    const StructSimSnapshot s = clSim.Snapshot();
    const qint64 tNow = SystemClock::Steady_Ms();
    return "sim: streaming " + std::to_string(s.bStreaming) + ", " + std::to_string(s.ullIfPacketsSent) +
           " data packets sent, its longest own gap " + std::to_string(std::lround(s.dLongestStreamGapMs)) +
           " ms, its longest turn " + std::to_string(std::lround(s.dLongestTurnCpuMs)) + " ms of processor for " +
           std::to_string(s.ullLongestTurnPackets) + " packets, its client got nothing for up to " +
           std::to_string(std::lround(s.dLongestQuietMs)) + " ms, counts written " +
           std::to_string(tNow - s.llWrittenMs) + " ms ago; " +
           clSim.ScpiTexts().join(QLatin1Char('|')).right(400).toStdString() + "\n" + strThreads;
  }
  void TearDown() override
  {
    clGate.Open(); // never leave the device thread held
    clThread.Release_Reader();
    clThread.Stop(false);
  }

  // A looping 100 ms average job of 1 MHz at the fastest row's coarsest
  // resolution; bSlowest: at the slowest row that takes the span in one tuning;
  // bSweep: of three of the row's spans, a sweep that tunes step by step.
  void StartJob(bool bSlowest = false, bool bSweep = false)
  {
    uint64_t ullSpanHz = 1000000;
    int iRow = -1;
    for (int i = 0; i < sDevice.iFftRowCount && i < 16; ++i)
    {
      const StructZynFftRow &sCandidate = sDevice.aFftRow[i];
      if (!(sCandidate.sFlags & 0x100) || (bSlowest && sCandidate.fMaxSpanHz < float(ullSpanHz)))
        continue;
      if (iRow < 0 || (sCandidate.fSampleRateHz > sDevice.aFftRow[iRow].fSampleRateHz) != bSlowest)
        iRow = i;
    }
    ASSERT_GE(iRow, 0);
    const StructZynFftRow &sRow = sDevice.aFftRow[iRow];
    int iColumn = -1;
    for (int c = 0; c < 16; ++c)
      if (sRow.afResolutionHz[c] > 0 && (iColumn < 0 || sRow.afResolutionHz[c] > sRow.afResolutionHz[iColumn]))
        iColumn = c;
    ASSERT_GE(iColumn, 0);
    if (bSweep)
      ullSpanHz = uint64_t(sRow.fMaxSpanHz) / 1000 * 3000;
    StructZynRecordCfg sCfg;
    std::memset(&sCfg, 0, sizeof sCfg);
    sCfg.iVersion = ZYN_RECORD_CFG_VERSION;
    sCfg.iRecordType = 2;
    sCfg.uiJobSeq = 1;
    sCfg.llCentreHz = 1000000000;
    sCfg.ullSpanHz = ullSpanHz;
    sCfg.usResolution = uint16_t(iRow << 4 | iColumn);
    sCfg.iDetector = 2;
    sCfg.sGain = sCfg.sAttenuator = ZYN_VALUE_NONE;
    sCfg.uiMeasureTimeMs = 100;
    sCfg.ullDurationMs = ullLimitMs;
    sCfg.pUserData = &clGate;
    sCfg.pfnResult = &CGate::OnResult;
    sCfg.pfnEvent = &CGate::OnEvent;
    ASSERT_TRUE(clThread.Add_Job(&sCfg, 100));
    ASSERT_TRUE(WaitResults(3)) << "events: " << clGate.Events() << " (" << clGate.First_Event() << "); " << SimState();
    dSampleRateHz = sRow.fSampleRateHz;
  }

  bool WaitResults(size_t ulCount)
  {
    return WaitUntil([&] { return clGate.Results().size() >= ulCount || clGate.Events() > 0; }, 60000) &&
           clGate.Events() == 0;
  }

  // Holds the device thread in its next result callback.
  void Stall()
  {
    clGate.Close();
    ASSERT_TRUE(WaitUntil([&] { return clGate.Held(); }, 60000));
  }

  CThinkRfSimulator clSim{SimOptions()};
  CGate clGate;
  QHeldReaderThread clThread;
  StructZynSdrDevice sDevice{};
  std::atomic<int> iSearchEnds{0};
  double dSampleRateHz = 0.0; // of the started job's row
  uint64_t ullLimitMs = 0;    // of the next job; 0: until stopped
};

// Samples the simulator dropped because its client read too slowly (not
// because the simulator itself fell behind on a busy machine).
uint64_t ReadTooSlowly(const StructSimSnapshot &sSnapshot)
{
  return sSnapshot.ullSamplesLost - sSnapshot.ullSamplesBehind;
}
} // namespace

TEST_F(SamplePathSimTest, StalledMeasurementLosesNothingWhileTheRingHasRoom)
{
  ASSERT_NO_FATAL_FAILURE(StartJob());
  ASSERT_NO_FATAL_FAILURE(Stall());
  const StructSdrStreamCounters sStalled = clThread.Stream_Counters();
  // Samples keep reaching the ring while the measurement is held: well over
  // what the sockets' buffers could have held for it, well under the ring.
  constexpr uint64_t kWhileHeld = 5000000;
  ASSERT_LT(kWhileHeld, uint64_t(7815168) - 8192);
  ASSERT_TRUE(
      WaitUntil([&] { return clThread.Stream_Counters().ullSamples >= sStalled.ullSamples + kWhileHeld; }, 60000))
      << "the stream was not read while the measurement was held: "
      << clThread.Stream_Counters().ullSamples - sStalled.ullSamples << " samples";
  EXPECT_TRUE(clGate.Held());
  const size_t ulBefore = clGate.Results().size();
  clGate.Open();
  // The held samples make results, then the stream goes on.
  ASSERT_TRUE(WaitResults(ulBefore + 20));

  const StructSdrStreamCounters sCounters = clThread.Stream_Counters();
  const StructSimSnapshot sSnapshot = clSim.Snapshot();
  EXPECT_EQ(sCounters.ullRingFull, 0u);
  EXPECT_EQ(sCounters.ullOverwritten, 0u);
  EXPECT_EQ(ReadTooSlowly(sSnapshot), 0u);
  // In order and without a gap, the stall included: each result starts where
  // the one before ended (unless the simulator itself fell behind).
  if (sSnapshot.ullSamplesBehind == 0)
  {
    const std::vector<CGate::StructSeen> lstResults = clGate.Results();
    for (size_t i = 1; i < lstResults.size(); ++i)
      ASSERT_NEAR(double(lstResults[i].tStart), double(lstResults[i - 1].tStart + lstResults[i - 1].uiDurationMs), 1.0)
          << "result " << i << " of " << lstResults.size() << ", held after " << ulBefore;
  }
}

// A step of the wall clock by a day either way while a sweep streams: the
// receiver (which reads the time of day as each step's stream starts) sees
// the stepped clock, and the process's wall clock (SystemClock's, the one the
// driver would read) steps a day further that way at every reading, so a
// watchdog counted on it would call the receiver lost at its next check
// (ahead) or never (back). No receiver is called lost, results go on, and
// their times, the receiver's, follow the step. A receiver that falls silent
// just as the clock is set back is still called lost.
TEST_F(SamplePathSimTest, WallClockStepLosesNoReceiver)
{
  CSteppedWallClock clClock;
  struct StructStepGuard
  {
    ~StructStepGuard() { g_llWallStepMs = 0; }
  } stGuard;
  const auto fnStep = [](qint64 llStep)
  {
    g_llWallStepMs = llStep;
    CSteppedWallClock::Step_Each_Reading(llStep);
  };
  ASSERT_NO_FATAL_FAILURE(StartJob(false, true));
  // A result whose time carries the clock's present step.
  const auto fnStepped = [](const CGate::StructSeen &sSeen)
  { return std::abs(sSeen.tStart - SteppedWallMs()) < kDayMs / 2; };
  for (const qint64 llStep : {kDayMs, qint64(0), -kDayMs})
  {
    fnStep(llStep);
    const size_t ulBefore = clGate.Results().size();
    // Three of the watchdog's checks of the running job after the step, and
    // a result measured after it.
    const int iChecks = clThread.Checks();
    ASSERT_TRUE(WaitUntil(
        [&]
        {
          const std::vector<CGate::StructSeen> lstResults = clGate.Results();
          return (clThread.Checks() >= iChecks + 3 && lstResults.size() > ulBefore && fnStepped(lstResults.back())) ||
                 clGate.Events() > 0;
        },
        60000))
        << "step " << llStep << ": " << clThread.Checks() - iChecks << " checks, " << clGate.Results().size() - ulBefore
        << " results";
    EXPECT_EQ(clGate.Events(), 0) << "job ended after a step of " << llStep << " ms: " << clGate.First_Event();
    const size_t ulStepped = clGate.Results().size();
    ASSERT_TRUE(WaitResults(ulStepped + 3)) << "step " << llStep << ": " << clGate.First_Event();
    const std::vector<CGate::StructSeen> lstResults = clGate.Results();
    for (size_t i = ulStepped; i < lstResults.size(); ++i)
      EXPECT_TRUE(fnStepped(lstResults[i])) << "step " << llStep << ", result " << i << " at " << lstResults[i].tStart;
  }
  // Once the driver has taken every packet sent, the receiver falls silent
  // and the clock is set back.
  clSim.SetFaults(SimFault_DropData, 0, 0);
  uint64_t ullSent = UINT64_MAX;
  ASSERT_TRUE(WaitUntil(
      [&]
      {
        const uint64_t ullNow = clSim.Snapshot().ullIfPacketsSent;
        const bool bSame = ullNow == ullSent;
        ullSent = ullNow;
        return bSame && clThread.Stream_Counters().ullPackets >= ullNow;
      },
      60000));
  fnStep(-2 * kDayMs);
  EXPECT_TRUE(WaitUntil([&] { return clGate.Events() > 0; }, 60000)) << "a silent receiver was not called lost";
}

class SamplePathClockLimitTest : public SamplePathSimTest, public ::testing::WithParamInterface<qint64>
{
};

// A step of the receiver's clock by a day either way under a sweep with a
// time limit: the job still ends with the result that reaches its limit,
// counted without the step (within what a busy machine may shift the
// arrivals that the step is measured against).
TEST_P(SamplePathClockLimitTest, AReceiverClockStepNeitherEndsNorProlongsATimeLimit)
{
  const qint64 llStep = GetParam();
  constexpr int64_t kLimitMs = 15000;
  constexpr int64_t kSlackMs = 5000;
  struct StructStepGuard
  {
    ~StructStepGuard() { g_llWallStepMs = 0; }
  } stGuard;
  ullLimitMs = kLimitMs;
  ASSERT_NO_FATAL_FAILURE(StartJob(false, true));
  const int64_t tFirst = clGate.Results().front().tStart;
  g_llWallStepMs = llStep;
  ASSERT_TRUE(WaitUntil(
      [&]
      {
        const std::vector<CGate::StructSeen> lstResults = clGate.Results();
        return lstResults.back().bLast || clGate.Events() > 0;
      },
      int(kLimitMs) + 120000))
      << "the job did not end at its limit: " << clGate.Results().size() << " results, the last at "
      << clGate.Results().back().tStart - tFirst << " ms";
  EXPECT_EQ(clGate.Events(), 0) << clGate.First_Event();
  // As the driver counts (an eighth of a result on top), the step taken out.
  const std::vector<CGate::StructSeen> lstResults = clGate.Results();
  const auto fnReach = [&](const CGate::StructSeen &sSeen)
  {
    const int64_t llShift = std::abs(sSeen.tStart - tFirst) > kDayMs / 2 ? llStep : 0;
    return sSeen.tStart - llShift + sSeen.uiDurationMs + sSeen.uiDurationMs / 8 - tFirst;
  };
  EXPECT_GE(fnReach(lstResults.back()), kLimitMs - kSlackMs) << "ended early, result " << lstResults.size() - 1;
  for (size_t i = 0; i + 1 < lstResults.size(); ++i)
  {
    EXPECT_FALSE(lstResults[i].bLast) << "result " << i;
    EXPECT_LT(fnReach(lstResults[i]), kLimitMs + kSlackMs) << "went on past the limit, result " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(DayEitherWay, SamplePathClockLimitTest, ::testing::Values(kDayMs, -kDayMs),
                         [](const ::testing::TestParamInfo<qint64> &stInfo)
                         { return stInfo.param > 0 ? std::string("Ahead") : std::string("Back"); });

// A reading thread that gets no processor time leaves the stream's packets
// in the socket, past the time a receiver may go silent: they have arrived,
// so the job is not ended as one of a lost receiver, and its results go on
// once the reader runs again.
TEST_F(SamplePathSimTest, ReaderHeldBehindArrivedPacketsLosesNoReceiver)
{
  ASSERT_NO_FATAL_FAILURE(StartJob());
  clThread.Hold_Reader();
  ASSERT_TRUE(WaitUntil([&] { return clThread.Reader_Held(); }, 60000));
  // Three of the watchdog's checks, a second apart, with the reader held:
  // the last packet it took is older than a silent receiver is given.
  const int iChecks = clThread.Checks();
  ASSERT_TRUE(WaitUntil([&] { return clThread.Checks() >= iChecks + 3 || clGate.Events() > 0; }, 60000))
      << clThread.Checks() - iChecks << " checks";
  EXPECT_EQ(clGate.Events(), 0);
  EXPECT_TRUE(clThread.Reader_Held());
  EXPECT_TRUE(clSim.Snapshot().bStreaming) << "the receiver was sending all along";
  const size_t ulBefore = clGate.Results().size();
  clThread.Release_Reader();
  ASSERT_TRUE(WaitResults(ulBefore + 5));
  EXPECT_EQ(clGate.Events(), 0);
}

// The device thread and its socket threads run at the high priority they are
// started with (round-robin real-time where the process may, else a nice
// value, else normal: QThread's priority alone changes nothing on Linux).
TEST_F(SamplePathSimTest, ReceiverThreadsRunAtTheirPriority)
{
  ASSERT_NO_FATAL_FAILURE(StartJob());
  const OndavisPlatform::StructThreadPriority sProbe = [&]
  {
    OndavisPlatform::StructThreadPriority sResult;
    std::thread clProbe([&] { sResult = OndavisPlatform::ApplyThreadPriority(QThread::HighPriority); });
    clProbe.join();
    return sResult;
  }();
  const auto fnRealTimeOf = [](pid_t iTid)
  {
    const int iPolicy = ::sched_getscheduler(iTid) & ~SCHED_RESET_ON_FORK;
    sched_param sParam{};
    return iPolicy == SCHED_RR && ::sched_getparam(iTid, &sParam) == 0 ? sParam.sched_priority : 0;
  };
  // Thread names are the classes Qt knows them by: (real-time priority, nice).
  std::map<std::string, std::vector<std::pair<int, int>>> clSeen;
  for (const QString &clstrTid : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
  {
    QFile clComm(QStringLiteral("/proc/self/task/%1/comm").arg(clstrTid));
    if (!clComm.open(QIODevice::ReadOnly))
      continue;
    const std::string strName = clComm.readAll().trimmed().toStdString();
    errno = 0;
    const int iNice = ::getpriority(PRIO_PROCESS, id_t(clstrTid.toInt()));
    if (errno == 0)
      clSeen[strName].emplace_back(fnRealTimeOf(clstrTid.toInt()), iNice);
  }
  for (const char *pszName : {"QTcpSocketEx", "QSdrMeasThread"})
  {
    SCOPED_TRACE(pszName);
    std::string strSeen;
    for (const auto &[strName, lstSeen] : clSeen)
      strSeen += strName + " ";
    ASSERT_FALSE(clSeen[pszName].empty()) << "threads: " << strSeen;
    for (const auto &[iRealTime, iNice] : clSeen[pszName])
    {
      EXPECT_EQ(iRealTime, sProbe.iRealTime);
      EXPECT_EQ(iNice, sProbe.iNice);
    }
  }
  // The threads alone: the test's own keeps its scheduling.
  EXPECT_EQ(::getpriority(PRIO_PROCESS, id_t(::gettid())), 0);
  EXPECT_EQ(fnRealTimeOf(::gettid()), 0);
  std::printf("high priority threads at real-time priority %d, nice %d (%s)\n", sProbe.iRealTime, sProbe.iNice,
              sProbe.eResult == OndavisPlatform::ThreadPriority_Applied ? "applied" : "not all allowed here");
}

// A reading thread held up on a busy machine for longer than the system's own
// sizing of the data connection's receive buffer holds (the kernel grows it
// only as the reader reads, to a few MB on loopback): the stream waits in
// the buffer sized for it, and not a sample is lost once the reader runs.
TEST_F(SamplePathSimTest, ReaderHeldLongerThanTheSystemsBufferLosesNothing)
{
  {
    const int iProbe = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(iProbe, 0);
    const OndavisPlatform::StructReceiveBuffer sProbe =
        OndavisPlatform::TcpReceiveBuffer(iProbe, kDataReceiveBufferBytes);
    ::close(iProbe);
    if (sProbe.eResult == OndavisPlatform::ReceiveBuffer_System)
      GTEST_SKIP() << "net.core.rmem_max " << sProbe.llLimit << " and no CAP_NET_ADMIN: the buffer cannot be had here";
  }
  ASSERT_NO_FATAL_FAILURE(StartJob());
  clThread.Hold_Reader();
  ASSERT_TRUE(WaitUntil([&] { return clThread.Reader_Held(); }, 60000));
  // Samples the receiver made since the hold: sent into the connection, or
  // lost because it was full.
  const StructSimSnapshot sHeld = clSim.Snapshot();
  const uint64_t ullSpp = SimOptions().uiSamplesPerPacket;
  const auto fnMade = [&](const StructSimSnapshot &s)
  { return (s.ullIfPacketsSent - sHeld.ullIfPacketsSent) * ullSpp + (s.ullSamplesLost - sHeld.ullSamplesLost); };
  // 24 MB of samples: several times what the system's sizing held, within
  // the buffer sized for the reader's waits.
  constexpr uint64_t kWhileHeld = 6000000;
  ASSERT_LT(kWhileHeld * 4, uint64_t(kDataReceiveBufferBytes));
  ASSERT_TRUE(WaitUntil(
      [&]
      {
        const StructSimSnapshot s = clSim.Snapshot();
        return fnMade(s) >= kWhileHeld || ReadTooSlowly(s) > ReadTooSlowly(sHeld) || clGate.Events() > 0;
      },
      60000))
      << fnMade(clSim.Snapshot()) << " samples made while held";
  EXPECT_TRUE(clThread.Reader_Held());
  EXPECT_EQ(ReadTooSlowly(clSim.Snapshot()), 0u)
      << "after " << fnMade(clSim.Snapshot()) << " samples held; " << SimState();
  const size_t ulBefore = clGate.Results().size();
  clThread.Release_Reader();
  ASSERT_TRUE(WaitResults(ulBefore + 5)) << clGate.First_Event();
  EXPECT_EQ(clGate.Events(), 0) << clGate.First_Event();
  const StructSdrStreamCounters sCounters = clThread.Stream_Counters();
  const StructSimSnapshot sSnapshot = clSim.Snapshot(); // after the counters: it knows every loss they show
  EXPECT_EQ(ReadTooSlowly(sSnapshot), 0u);
  EXPECT_EQ(sCounters.ullRingFull, 0u);
  EXPECT_EQ(sCounters.ullMissedPackets, 0u);
  // A packet flagged after lost samples: the simulator's own lag on a busy
  // machine (counted apart), never the held reader's.
  if (sSnapshot.ullSamplesBehind == 0)
  {
    EXPECT_EQ(sCounters.ullLossPackets, 0u);
  }
}

// Between the steps of a sweep the receiver is told to stop its stream, is
// tuned, and is told to start it again; a receiver slow to answer any of
// these commands (a busy machine) leaves the stream silent past the time a
// receiver may go silent. That silence is the driver's own: the job is not
// ended as one of a lost receiver, and its results go on.
struct StructHeldCommand
{
  const char *pszName;
  const char *pszPrefix;
};

class SamplePathStepHoldTest : public SamplePathSimTest, public ::testing::WithParamInterface<StructHeldCommand>
{
};

TEST_P(SamplePathStepHoldTest, SilenceWhileAStepIsProgrammedLosesNoReceiver)
{
  ASSERT_NO_FATAL_FAILURE(StartJob(false, true));
  clSim.HoldCommands(QString::fromLatin1(GetParam().pszPrefix));
  ASSERT_TRUE(WaitUntil([&] { return clSim.Holding() || clGate.Events() > 0; }, 60000));
  ASSERT_EQ(clGate.Events(), 0) << clGate.First_Event() << "; " << SimState();
  // A watchdog check well after the last packet came (the hold keeps the
  // stream from going on), on the monotonic clock the watchdog reads.
  const qint64 tHeld = SystemClock::Steady_Ms();
  ASSERT_TRUE(
      WaitUntil([&] { return clThread.Last_Check() >= tHeld + kSdrDataLostMs + 100 || clGate.Events() > 0; }, 60000));
  EXPECT_EQ(clGate.Events(), 0) << clGate.First_Event() << "; " << SimState();
  EXPECT_TRUE(clSim.Holding());
  const size_t ulBefore = clGate.Results().size();
  clSim.ReleaseHold();
  ASSERT_TRUE(WaitResults(ulBefore + 3));
  EXPECT_EQ(clGate.Events(), 0) << clGate.First_Event();
}

// Every command of a step's programming, in the order the driver sends them.
INSTANTIATE_TEST_SUITE_P(StepCommands, SamplePathStepHoldTest,
                         ::testing::Values(StructHeldCommand{"Abort", ":SYSTem:ABORt"},
                                           StructHeldCommand{"Flush", ":SYSTem:FLUSh"},
                                           StructHeldCommand{"Centre", ":SENSe:FREQuency:CENTer"},
                                           StructHeldCommand{"Shift", ":SENSe:FREQuency:SHIFt"},
                                           StructHeldCommand{"ReferenceLock", ":SENSe:LOCK:REFerence?"},
                                           StructHeldCommand{"RfLock", ":SENSe:LOCK:RF?"},
                                           StructHeldCommand{"StreamStart", ":TRACe:STReam:STARt"},
                                           StructHeldCommand{"CaptureMode", ":SYSTem:CAPTure:MODE?"}),
                         [](const auto &sInfo) { return std::string(sInfo.param.pszName); });

TEST_F(SamplePathSimTest, FullRingIsCountedAndReportedAndTheJobGoesOn)
{
  const CLossLines clLoss;
  ASSERT_NO_FATAL_FAILURE(StartJob());
  ASSERT_NO_FATAL_FAILURE(Stall());
  ASSERT_TRUE(WaitUntil([&] { return clThread.Stream_Counters().ullRingFull > 0; }, 60000))
      << "the ring never filled while the measurement was held";
  const size_t ulBefore = clGate.Results().size();
  clGate.Open();
  ASSERT_TRUE(WaitResults(ulBefore + 10));

  // Nothing the job had yet to take was overwritten: packets were dropped.
  const StructSdrStreamCounters sCounters = clThread.Stream_Counters();
  EXPECT_EQ(sCounters.ullOverwritten, 0u);
  EXPECT_GT(sCounters.ullRingFull, 0u);
  static const QRegularExpression s_clDropped(
      QStringLiteral("(\\d+) samples dropped because the sample ring was full"));
  QString clstrLine;
  ASSERT_TRUE(WaitUntil(
      [&]
      {
        for (const QString &clstrText : clLoss.Lines())
          if (s_clDropped.match(clstrText).hasMatch())
            clstrLine = clstrText;
        return !clstrLine.isEmpty();
      },
      60000))
      << "the full ring was not reported";
  EXPECT_GT(s_clDropped.match(clstrLine).captured(1).toULongLong(), 0u) << qPrintable(clstrLine);
  EXPECT_TRUE(clstrLine.contains(clSim.DeviceAddress().mid(4))) << qPrintable(clstrLine);
  // Results after the drop still come in time order.
  const std::vector<CGate::StructSeen> lstResults = clGate.Results();
  for (size_t i = 1; i < lstResults.size(); ++i)
    ASSERT_GT(lstResults[i].tStart, lstResults[i - 1].tStart) << "result " << i;
}

// The over-range indication of a packet marks the result its samples go into:
// the packets waiting in the ring while the measurement is held belong to
// results measured later, never to the first one after the hold.
TEST_F(SamplePathSimTest, OverRangePacketsMarkTheResultsTheirSamplesGoInto)
{
  ASSERT_NO_FATAL_FAILURE(StartJob(true));
  const uint64_t ullPerResult = uint64_t(dSampleRateHz * clGate.Results().back().uiDurationMs / 1000.0) + 1;
  ASSERT_NO_FATAL_FAILURE(Stall());
  const size_t ulBefore = clGate.Results().size();
  // Two results' samples ahead of the over-range packet, two after it.
  const uint64_t ullStalled = clThread.Stream_Counters().ullSamples;
  ASSERT_TRUE(WaitUntil([&] { return clThread.Stream_Counters().ullSamples >= ullStalled + 2 * ullPerResult; }, 60000));
  clSim.SetOverRangePackets(1);
  ASSERT_TRUE(clSim.WaitForSnapshot([](const StructSimSnapshot &s) { return s.uiOverRangeRuns == 1; }, 60000));
  const uint64_t ullFlagged = clThread.Stream_Counters().ullSamples;
  ASSERT_TRUE(WaitUntil([&] { return clThread.Stream_Counters().ullSamples >= ullFlagged + 2 * ullPerResult; }, 60000));
  EXPECT_TRUE(clGate.Held());
  const StructSimSnapshot sSnapshot = clSim.Snapshot();
  clGate.Open();
  // Results past the flagged samples.
  ASSERT_TRUE(WaitUntil(
      [&]
      {
        const std::vector<CGate::StructSeen> lstResults = clGate.Results();
        return !lstResults.empty() && double(lstResults.back().tStart) > sSnapshot.dOverRangeToMs + 1.0;
      },
      60000));
  ASSERT_EQ(clThread.Stream_Counters().ullRingFull, 0u);
  const std::vector<CGate::StructSeen> lstResults = clGate.Results();
  int iFlagged = 0, iClearAfterHold = 0;
  for (size_t i = 0; i < lstResults.size(); ++i)
  {
    const CGate::StructSeen &s = lstResults[i];
    const bool bFlagged = (s.uiFlags & ZYN_RESULT_FLAG_OVERLOAD) != 0;
    const double dFrom = double(s.tStart), dTo = double(s.tStart) + s.uiDurationMs;
    // Times are whole milliseconds: a result within one of the flagged span
    // may hold its samples or not.
    if (dTo < sSnapshot.dOverRangeFromMs - 1.0 || dFrom > sSnapshot.dOverRangeToMs + 1.0)
    {
      EXPECT_FALSE(bFlagged) << "result " << i << " (" << s.tStart << " ms, " << s.uiDurationMs
                             << " ms) holds none of the samples over range (" << qint64(sSnapshot.dOverRangeFromMs)
                             << " ms), held after result " << ulBefore;
      iClearAfterHold += i >= ulBefore && dTo < sSnapshot.dOverRangeFromMs ? 1 : 0;
    }
    else if (dFrom < sSnapshot.dOverRangeFromMs - 1.0 && dTo > sSnapshot.dOverRangeToMs + 1.0)
    {
      EXPECT_TRUE(bFlagged) << "result " << i << " holds the samples over range";
    }
    iFlagged += bFlagged ? 1 : 0;
  }
  EXPECT_GE(iFlagged, 1);
  EXPECT_LE(iFlagged, 2) << "one packet's samples lie in one result or two";
  EXPECT_GE(iClearAfterHold, 1) << "a result between the hold and the samples over range";
}
} // namespace test_sample_path_sim_cpp
