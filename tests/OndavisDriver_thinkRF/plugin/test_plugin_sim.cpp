// The ThinkRF plug-in loaded like the recorder loads it, against simulated
// receivers: registration, search, job refusals, stop requests, receivers
// that vanish and come back, tones measured on the job's grid (one capture
// and sweeps of several steps) and jobs that end by their duration.
#include "LossLines.h"
#include "SpectrumStatistics.h"
#include "ThinkRfSimulator.h"
#include "VrtTestSource.h"
#include "ZynDriver.h"
#include "ondavis_version.h"

#include <QDeadlineTimer>
#include <QLibrary>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSemaphore>
#include <QTest>
#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// This file's own names: test programs compile several test files as one unit.
namespace test_plugin_sim_cpp
{

namespace
{
// What a result callback saw, copied out of the driver's memory.
struct StructSeenResult
{
  int32_t iHandle = 0;
  uint8_t ucLast = 0;
  int64_t tStart = 0;
  uint32_t uiDurationMs = 0;
  uint64_t ullStartHz = 0;
  uint64_t ullStopHz = 0;
  uint32_t uiPoints = 0;
  std::vector<float> vecValues; // block 0
};

struct CLog
{
  QMutex clMutex;
  int iSearches = 0;
  std::vector<StructZynSdrDevice> lstDevices; // of the last search
  std::vector<StructZynRecordEvent> lstEvents;
  std::vector<std::string> lstMessages;
  int iResults = 0;
  std::vector<StructSeenResult> lstResults;
};

void OnSearch(void *pUserData, const StructZynSdrDevice *pFirst)
{
  CLog *pLog = static_cast<CLog *>(pUserData);
  QMutexLocker clLock(&pLog->clMutex);
  ++pLog->iSearches;
  pLog->lstDevices.clear();
  for (const StructZynSdrDevice *p = pFirst; p; p = p->pNext)
    pLog->lstDevices.push_back(*p);
}

void OnEvent(void *pUserData, uint64_t, const StructZynRecordEvent *pEvent)
{
  CLog *pLog = static_cast<CLog *>(pUserData);
  QMutexLocker clLock(&pLog->clMutex);
  pLog->lstEvents.push_back(*pEvent);
  pLog->lstMessages.push_back(pEvent->pszMessage ? pEvent->pszMessage : "");
}

// Holds the plug-in's handling thread inside an event callback until the
// test lets it go: the jobs queued meanwhile wait for certain.
struct StructHeldCallback
{
  QSemaphore clEntered;
  QSemaphore clRelease;
  // Whatever the test's outcome, the thread is let go before the plug-in ends.
  ~StructHeldCallback() { clRelease.release(); }
};

void OnHeldEvent(void *pUserData, uint64_t, const StructZynRecordEvent *)
{
  auto *pHold = static_cast<StructHeldCallback *>(pUserData);
  pHold->clEntered.release();
  pHold->clRelease.acquire();
}

void OnResult(void *pUserData, uint64_t, const StructZynRecordResult *pResult)
{
  CLog *pLog = static_cast<CLog *>(pUserData);
  StructSeenResult sSeen;
  sSeen.iHandle = pResult->iHandle;
  sSeen.ucLast = pResult->ucLast;
  sSeen.tStart = pResult->tStart;
  sSeen.uiDurationMs = pResult->uiDurationMs;
  sSeen.ullStartHz = pResult->ullStartHz;
  sSeen.ullStopHz = pResult->ullStopHz;
  sSeen.uiPoints = pResult->uiPoints;
  const StructZynValueBlock &sBlock = pResult->aBlock[0];
  if (pResult->ucBlockCount > 0 && sBlock.pfValues)
    sSeen.vecValues.assign(sBlock.pfValues, sBlock.pfValues + sBlock.uiCount);
  QMutexLocker clLock(&pLog->clMutex);
  ++pLog->iResults;
  pLog->lstResults.push_back(std::move(sSeen));
}

template <typename T> T Bind(QLibrary &clLibrary, const char *pszName)
{
  return reinterpret_cast<T>(clLibrary.resolve(pszName));
}

// A job of at most 1 MHz at 1 GHz with the receiver's coarsest resolution of its first
// usable row; runs until stopped.
StructZynRecordCfg MeasuringJob(const StructZynSdrDevice &sDevice, StructZynRecordCfg sCfg)
{
  for (int i = 0; i < sDevice.iFftRowCount && i < 16; ++i)
  {
    const StructZynFftRow &sRow = sDevice.aFftRow[i];
    if (!(sRow.sFlags & 0x100))
      continue;
    int iColumn = -1;
    for (int c = 0; c < 16; ++c)
      if (sRow.afResolutionHz[c] > 0 && (iColumn < 0 || sRow.afResolutionHz[c] > sRow.afResolutionHz[iColumn]))
        iColumn = c;
    if (iColumn < 0)
      continue;
    sCfg.usResolution = uint16_t((i << 4) | iColumn);
    if (sRow.fMaxSpanHz > 0)
      sCfg.ullSpanHz = std::min<uint64_t>(1000000, uint64_t(sRow.fMaxSpanHz) / 1000 * 1000);
    break;
  }
  std::memcpy(sCfg.szDevice, sDevice.szAddress, sizeof sDevice.szAddress);
  sCfg.sGain = ZYN_VALUE_NONE;
  sCfg.sAttenuator = ZYN_VALUE_NONE;
  sCfg.llCentreHz = 1000000000;
  if (sCfg.ullSpanHz == 0)
    sCfg.ullSpanHz = 1000000;
  sCfg.ullDurationMs = 0;
  sCfg.iDetector = 2;
  sCfg.uiMeasureTimeMs = 100;
  return sCfg;
}

// The simulator's view of a failed job: every SCPI message and the last
// HiSLIP messages it received (session, channel, type).
std::string SimTrace(const CThinkRfSimulator &clSim)
{
  std::string strOut = clSim.ScpiTexts().join(QLatin1Char('|')).toStdString();
  const QList<StructSimHiSlipRecord> lstHiSlip = clSim.HiSlipLog();
  for (qsizetype i = std::max<qsizetype>(0, lstHiSlip.size() - 12); i < lstHiSlip.size(); ++i)
    strOut += " [" + std::to_string(lstHiSlip[i].usSession) + lstHiSlip[i].cChannel +
              std::to_string(lstHiSlip[i].ucType) + "]";
  const StructSimSnapshot sSnapshot = clSim.Snapshot();
  strOut +=
      " sessions " + std::to_string(sSnapshot.uiSessionsOpen) + " streaming " + std::to_string(sSnapshot.bStreaming);
  const std::string strThreads = clSim.ThreadTrace();
  return strThreads.empty() ? strOut : strOut + "\n" + strThreads;
}

// Why a running job gave fewer results than waited for: how many came, the
// last ones' start and length, what ended the job, and the stream as the
// simulator sent it.
std::string JobTrace(const CThinkRfSimulator &clSim, const std::vector<StructSeenResult> &vecResults, size_t ulFrom,
                     size_t ulWanted, const std::vector<std::string> &lstMessages)
{
  std::string strOut = std::to_string(vecResults.size() - std::min(ulFrom, vecResults.size())) + " of " +
                       std::to_string(ulWanted) + " results;";
  for (size_t i = vecResults.size() > 5 ? vecResults.size() - 5 : 0; i < vecResults.size(); ++i)
    strOut += " [" + std::to_string(vecResults[i].tStart) + " +" + std::to_string(vecResults[i].uiDurationMs) + " ms" +
              (vecResults[i].ucLast ? " last" : "") + "]";
  strOut += lstMessages.empty() ? std::string(" no event") : " event: " + lstMessages[0];
  const std::string strSim = SimTrace(clSim); // after the simulator's next turn
  const StructSimSnapshot sSnapshot = clSim.Snapshot();
  strOut += "; sim: " + std::to_string(sSnapshot.ullIfPacketsSent) + " data packets sent, " +
            std::to_string(sSnapshot.ullSamplesLost) + " samples lost (behind " +
            std::to_string(sSnapshot.ullSamplesBehind) + ", unread " + std::to_string(sSnapshot.ullSamplesUnread) +
            ", loopback " + std::to_string(sSnapshot.ullSamplesLoopback) + ", unconnected " +
            std::to_string(sSnapshot.ullSamplesUnconnected) + "), its longest own gap " +
            std::to_string(std::lround(sSnapshot.dLongestStreamGapMs)) + " ms, " +
            std::to_string(sSnapshot.uiStreamStalls) + " stalls, its longest turn " +
            std::to_string(std::lround(sSnapshot.dLongestTurnCpuMs)) + " ms of processor for " +
            std::to_string(sSnapshot.ullLongestTurnPackets) + " packets, its bytes waited unacknowledged up to " +
            std::to_string(std::lround(sSnapshot.dLongestUndeliveredMs)) + " ms (then " +
            std::to_string(sSnapshot.llUndeliveredKernelBytes) + " bytes in the kernel's send queue, " +
            std::to_string(sSnapshot.llUndeliveredOwnBytes) + " in its own buffer), its client got nothing for up to " +
            std::to_string(std::lround(sSnapshot.dLongestQuietMs)) + " ms, counts written " +
            std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now().time_since_epoch())
                               .count() -
                           sSnapshot.llWrittenMs) +
            " ms ago; " + strSim;
  return strOut;
}

class ThinkRfPlugin : public testing::Test
{
protected:
  void SetUp() override
  {
    m_clLibrary.setFileName(QStringLiteral(ONDAVIS_THINKRF_PLUGIN));
    ASSERT_TRUE(m_clLibrary.load()) << qPrintable(m_clLibrary.errorString());
    pInit = Bind<PfnZynDriver_Init>(m_clLibrary, "ZynDriver_Init");
    pDeinit = Bind<PfnZynDriver_Deinit>(m_clLibrary, "ZynDriver_Deinit");
    pSearch = Bind<PfnZynDriver_Search>(m_clLibrary, "ZynDriver_Search");
    pAdd = Bind<PfnZynDriver_AddNewDevice>(m_clLibrary, "ZynDriver_AddNewDevice");
    pDelete = Bind<PfnZynDriver_DeleteDevice>(m_clLibrary, "ZynDriver_DeleteDevice");
    pList = Bind<PfnZynDriver_GetDeviceList>(m_clLibrary, "ZynDriver_GetDeviceList");
    pStart = Bind<PfnZynDriver_StartRecord>(m_clLibrary, "ZynDriver_StartRecord");
    pStop = Bind<PfnZynDriver_StopRecord>(m_clLibrary, "ZynDriver_StopRecord");
    ASSERT_TRUE(pInit && pDeinit && pSearch && pAdd && pDelete && pList && pStart && pStop);
    const StructZynDriverVersion sVersion{1, 3};
    StructZynDriverInfo sInfo{};
    sInfo.iVersion = 1;
    ASSERT_EQ(pInit(&sVersion, &sInfo), ZynDriver_Ok);
    EXPECT_STREQ(sInfo.szName, "thinkRF");
    // The library reports the release the build made it for.
    EXPECT_EQ(sInfo.uiFileVersion, ONDAVIS_VERSION_PACKED);
  }

  void TearDown() override
  {
    if (pDeinit)
    {
      EXPECT_EQ(pDeinit(), ZynDriver_Ok);
    }
  }

  // One search run; false when its callback did not come.
  bool SearchOnce()
  {
    StructZynSearchRequest sRequest{};
    sRequest.iVersion = 1;
    sRequest.pUserData = &m_clLog;
    sRequest.pfnCallback = &OnSearch;
    int iBefore = 0;
    {
      QMutexLocker clLock(&m_clLog.clMutex);
      iBefore = m_clLog.iSearches;
    }
    if (pSearch(&sRequest) != ZynDriver_Ok)
      return false;
    return QTest::qWaitFor(
        [&]
        {
          QMutexLocker clLock(&m_clLog.clMutex);
          return m_clLog.iSearches > iBefore;
        },
        40000);
  }

  std::vector<StructZynSdrDevice> Devices()
  {
    QMutexLocker clLock(&m_clLog.clMutex);
    return m_clLog.lstDevices;
  }

  StructZynRecordCfg JobFor(int32_t iDeviceId)
  {
    StructZynRecordCfg sCfg{};
    sCfg.iVersion = ZYN_RECORD_CFG_VERSION;
    sCfg.iRecordType = 2;
    sCfg.iDeviceId = iDeviceId;
    sCfg.pUserData = &m_clLog;
    sCfg.pfnResult = &OnResult;
    sCfg.pfnEvent = &OnEvent;
    return sCfg;
  }

  // Registers the simulated receiver and searches; its descriptor when it
  // was identified.
  bool AddReceiver(const CThinkRfSimulator &clSim, StructZynSdrDevice &sDevice)
  {
    const QByteArray clAddress = QStringLiteral("127.0.0.1:%1").arg(clSim.HislipPort()).toUtf8();
    if (pAdd(2, clAddress.constData(), 0) != ZynDriver_Ok || !SearchOnce() || Devices().size() != 1)
      return false;
    sDevice = Devices()[0];
    return sDevice.ucValid != 0;
  }

  std::vector<StructSeenResult> Results()
  {
    QMutexLocker clLock(&m_clLog.clMutex);
    return m_clLog.lstResults;
  }

  std::vector<std::string> Messages()
  {
    QMutexLocker clLock(&m_clLog.clMutex);
    return m_clLog.lstMessages;
  }

  bool WaitResults(size_t ulCount, int iMs)
  {
    return QTest::qWaitFor(
        [&]
        {
          QMutexLocker clLock(&m_clLog.clMutex);
          return m_clLog.lstResults.size() >= ulCount;
        },
        iMs);
  }

  bool WaitEvents(size_t ulCount, int iMs = 20000)
  {
    return QTest::qWaitFor(
        [&]
        {
          QMutexLocker clLock(&m_clLog.clMutex);
          return m_clLog.lstEvents.size() >= ulCount;
        },
        iMs);
  }

  QLibrary m_clLibrary;
  CLog m_clLog;
  PfnZynDriver_Init pInit = nullptr;
  PfnZynDriver_Deinit pDeinit = nullptr;
  PfnZynDriver_Search pSearch = nullptr;
  PfnZynDriver_AddNewDevice pAdd = nullptr;
  PfnZynDriver_DeleteDevice pDelete = nullptr;
  PfnZynDriver_GetDeviceList pList = nullptr;
  PfnZynDriver_StartRecord pStart = nullptr;
  PfnZynDriver_StopRecord pStop = nullptr;
};

TEST_F(ThinkRfPlugin, AddedReceiversAreIdentifiedBySearchWithTheirModelAndSerial)
{
  CThinkRfSimulator clSim;
  ASSERT_EQ(clSim.Start(), QString());
  const QByteArray clAddress = QStringLiteral("127.0.0.1:%1").arg(clSim.HislipPort()).toUtf8();
  EXPECT_EQ(pAdd(1, clAddress.constData(), 0), ZynDriver_InvalidArgument);
  EXPECT_EQ(pAdd(2, "", 0), ZynDriver_InvalidArgument);
  EXPECT_EQ(pAdd(2, "tcp:no port", 0), ZynDriver_InvalidArgument);
  ASSERT_EQ(pAdd(2, clAddress.constData(), 0), ZynDriver_Ok);
  ASSERT_TRUE(SearchOnce());
  const std::vector<StructZynSdrDevice> lstDevices = Devices();
  ASSERT_EQ(lstDevices.size(), 1u);
  EXPECT_TRUE(lstDevices[0].ucValid);
  EXPECT_EQ(lstDevices[0].iDeviceId, 1);
  EXPECT_STREQ(lstDevices[0].szAddress, "R55x0-408: SIM0001");
}

// Seventeen receivers for sixteen device threads: the one beyond them, in the
// order they were added, is refused with the reason; every receiver added
// before keeps its slot, the first one too, and is asked in the search. A
// slot given back takes the refused one after all.
TEST_F(ThinkRfPlugin, AReceiverBeyondTheDeviceThreadsIsRefusedAndTheOthersKeepTheirs)
{
  CThinkRfSimulator clSim;
  ASSERT_EQ(clSim.Start(), QString());
  const QByteArray clFirst = QStringLiteral("127.0.0.1:%1").arg(clSim.HislipPort()).toUtf8();
  // TCP ports bound but never listened on: a connection is refused at once,
  // and no other program gets them meanwhile.
  struct CBoundPorts
  {
    std::vector<int> aiSockets;
    ~CBoundPorts()
    {
      for (const int iSocket : aiSockets)
        ::close(iSocket);
    }
  } clHeld;
  std::vector<QByteArray> clOthers;
  for (int i = 0; i < 16; ++i)
  {
    const int iSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(iSocket, 0);
    clHeld.aiSockets.push_back(iSocket);
    sockaddr_in stAddress{};
    stAddress.sin_family = AF_INET;
    stAddress.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t uiLength = sizeof(stAddress);
    ASSERT_EQ(::bind(iSocket, reinterpret_cast<sockaddr *>(&stAddress), sizeof(stAddress)), 0);
    ASSERT_EQ(::getsockname(iSocket, reinterpret_cast<sockaddr *>(&stAddress), &uiLength), 0);
    clOthers.push_back(QStringLiteral("127.0.0.1:%1").arg(ntohs(stAddress.sin_port)).toUtf8());
  }
  ASSERT_EQ(pAdd(2, clFirst.constData(), 0), ZynDriver_Ok);
  for (int i = 0; i < 15; ++i)
    ASSERT_EQ(pAdd(2, clOthers[size_t(i)].constData(), 0), ZynDriver_Ok) << i;
  EXPECT_EQ(pAdd(2, clOthers[15].constData(), 0), ZynDriver_NoThread);

  ASSERT_TRUE(SearchOnce());
  std::vector<StructZynSdrDevice> lstDevices = Devices();
  EXPECT_EQ(lstDevices.size(), 16u);
  const auto fnFound = [&](const char *pszAddress)
  {
    return std::any_of(lstDevices.begin(), lstDevices.end(),
                       [&](const StructZynSdrDevice &sDevice)
                       { return sDevice.ucValid && std::strcmp(sDevice.szAddress, pszAddress) == 0; });
  };
  EXPECT_TRUE(fnFound("R55x0-408: SIM0001")) << "the first receiver was asked and answered";
  for (const StructZynSdrDevice &sDevice : lstDevices)
    EXPECT_FALSE(QByteArray(sDevice.szAddress).contains(clOthers[15])) << sDevice.szAddress;
  EXPECT_EQ(pAdd(2, clFirst.constData(), 0), ZynDriver_Ok) << "one that holds a slot is no new receiver";

  ASSERT_EQ(pDelete(clOthers[0].constData()), ZynDriver_Ok);
  EXPECT_EQ(pAdd(2, clOthers[15].constData(), 0), ZynDriver_Ok);
  std::vector<std::string> lstListed;
  ASSERT_TRUE(QTest::qWaitFor(
      [&]
      {
        const StructZynSdrDevice *pFirst = nullptr;
        if (pList(&pFirst) != ZynDriver_Ok)
          return false;
        lstListed.clear();
        for (const StructZynSdrDevice *p = pFirst; p; p = p->pNext)
          lstListed.push_back(p->szAddress);
        return std::find(lstListed.begin(), lstListed.end(), "ThinkRF: TCP:" + clOthers[15].toStdString()) !=
               lstListed.end();
      },
      20000));
  EXPECT_EQ(lstListed.size(), 16u);
  EXPECT_NE(std::find(lstListed.begin(), lstListed.end(), "R55x0-408: SIM0001"), lstListed.end());
}

TEST_F(ThinkRfPlugin, JobsForNoOrAnUnknownReceiverAreRefusedWithTheirEvent)
{
  // Ids start at 1: 0 and negative ids name no slot at all.
  for (const int32_t iId : {0, -15, 1, 17})
  {
    SCOPED_TRACE(iId);
    const size_t ulBefore = m_clLog.lstEvents.size();
    StructZynRecordCfg sCfg = JobFor(iId);
    int32_t iHandle = 0;
    ASSERT_EQ(pStart(&sCfg, &iHandle), ZynDriver_Ok);
    ASSERT_TRUE(WaitEvents(ulBefore + 1));
    QMutexLocker clLock(&m_clLog.clMutex);
    EXPECT_EQ(m_clLog.lstEvents.back().iHandle, iHandle);
    EXPECT_EQ(m_clLog.lstEvents.back().iCode, ZynDriver_UnknownDriverHandle);
    EXPECT_EQ(m_clLog.lstMessages.back(), "Reject job, not present SDR");
  }
}

TEST_F(ThinkRfPlugin, DeleteMatchesTheNormalisedAddressExactly)
{
  ASSERT_EQ(pAdd(2, "127.0.0.1:4000", 0), ZynDriver_Ok);
  ASSERT_EQ(pAdd(2, "127.0.0.1:40001", 0), ZynDriver_Ok);
  ASSERT_EQ(pAdd(2, "127.0.0.1:5000", 0), ZynDriver_Ok);
  // Its text contains the first receiver's address, but it names the second.
  ASSERT_EQ(pDelete("127.0.0.1:40001"), ZynDriver_Ok);
  // The third by its "ThinkRF: " form, in any letter case.
  ASSERT_EQ(pDelete("thinkrf: tcp:127.0.0.1:5000"), ZynDriver_Ok);
  EXPECT_EQ(pDelete(""), ZynDriver_InvalidArgument);
  EXPECT_EQ(pDelete(nullptr), ZynDriver_InvalidArgument);
  std::vector<std::string> lstLeft;
  ASSERT_TRUE(QTest::qWaitFor(
      [&]
      {
        const StructZynSdrDevice *pFirst = nullptr;
        if (pList(&pFirst) != ZynDriver_Ok)
          return false;
        lstLeft.clear();
        for (const StructZynSdrDevice *p = pFirst; p; p = p->pNext)
          lstLeft.push_back(p->szAddress);
        return lstLeft.size() == 1;
      },
      5000));
  EXPECT_EQ(lstLeft[0], "ThinkRF: TCP:127.0.0.1:4000");
}

// The list a caller walks is not the handling thread's working copy: receivers
// registered and deleted meanwhile never show as half-written entries.
TEST_F(ThinkRfPlugin, DeviceListIsNeverSeenHalfWritten)
{
  for (int iRound = 0; iRound < 40; ++iRound)
  {
    // One receiver comes, the one before it goes; the list is read all along.
    const std::string strAddress = "ThinkRF: TCP:127.0.0.1:" + std::to_string(4000 + iRound);
    ASSERT_EQ(pAdd(2, strAddress.c_str() + 13, 0), ZynDriver_Ok);
    if (iRound > 0)
    {
      const std::string strBefore = "127.0.0.1:" + std::to_string(4000 + iRound - 1);
      ASSERT_EQ(pDelete(strBefore.c_str()), ZynDriver_Ok);
    }
    bool bSeen = false;
    const QDeadlineTimer clDeadline(10000);
    while (!bSeen && !clDeadline.hasExpired())
    {
      const StructZynSdrDevice *pFirst = nullptr;
      ASSERT_EQ(pList(&pFirst), ZynDriver_Ok);
      for (const StructZynSdrDevice *p = pFirst; p; p = p->pNext)
      {
        ASSERT_EQ(std::string(p->szAddress).rfind("ThinkRF: TCP:127.0.0.1:40", 0), 0u)
            << "round " << iRound << ": \"" << p->szAddress << '"';
        ASSERT_EQ(p->iDeviceKind, 6);
        bSeen = bSeen || strAddress == p->szAddress;
      }
    }
    ASSERT_TRUE(bSeen) << strAddress;
  }
}

TEST_F(ThinkRfPlugin, QueuedJobStoppedBeforeItStartsGetsNoEvent)
{
  // A first job's refusal holds the handling thread in its callback while the
  // next two are queued and one of them is stopped.
  StructHeldCallback stHold;
  StructZynRecordCfg sBlocker = JobFor(5);
  sBlocker.pUserData = &stHold;
  sBlocker.pfnEvent = &OnHeldEvent;
  int32_t iBlocker = 0;
  ASSERT_EQ(pStart(&sBlocker, &iBlocker), ZynDriver_Ok);
  ASSERT_TRUE(stHold.clEntered.tryAcquire(1, 20000));
  StructZynRecordCfg sCfg = JobFor(5);
  int32_t iStopped = 0;
  int32_t iKept = 0;
  ASSERT_EQ(pStart(&sCfg, &iStopped), ZynDriver_Ok);
  ASSERT_EQ(pStart(&sCfg, &iKept), ZynDriver_Ok);
  EXPECT_EQ(iKept, iStopped + 1);
  EXPECT_EQ(pStop(iStopped, 1), ZynDriver_Ok);
  stHold.clRelease.release();
  // The jobs are taken in the order they came: an event of the stopped one
  // would have come before the kept one's.
  ASSERT_TRUE(QTest::qWaitFor(
      [&]
      {
        QMutexLocker clLock(&m_clLog.clMutex);
        for (const StructZynRecordEvent &sEvent : m_clLog.lstEvents)
          if (sEvent.iHandle == iKept)
            return true;
        return false;
      },
      20000));
  QMutexLocker clLock(&m_clLog.clMutex);
  for (const StructZynRecordEvent &sEvent : m_clLog.lstEvents)
    EXPECT_NE(sEvent.iHandle, iStopped);
}

TEST_F(ThinkRfPlugin, ReceiverThatFailedIdentificationIsFoundAgainOnceItIsBack)
{
  auto pSim = std::make_unique<CThinkRfSimulator>();
  ASSERT_EQ(pSim->Start(), QString());
  const uint16_t usPort = pSim->HislipPort();
  pSim.reset(); // nobody answers at the address now
  const QByteArray clAddress = QStringLiteral("127.0.0.1:%1").arg(usPort).toUtf8();
  ASSERT_EQ(pAdd(2, clAddress.constData(), 0), ZynDriver_Ok);
  ASSERT_TRUE(SearchOnce());
  ASSERT_EQ(Devices().size(), 1u);
  EXPECT_FALSE(Devices()[0].ucValid);

  StructThinkRfSimOptions sOptions;
  sOptions.usPort = usPort;
  CThinkRfSimulator clSim(sOptions);
  const QString clstrError = clSim.Start();
  if (!clstrError.isEmpty())
    GTEST_SKIP() << "port taken meanwhile: " << qPrintable(clstrError);
  ASSERT_TRUE(SearchOnce());
  ASSERT_EQ(Devices().size(), 1u);
  EXPECT_TRUE(Devices()[0].ucValid);

  // A job for it now reaches its device thread instead of being refused as
  // one for a missing receiver.
  StructZynRecordCfg sCfg = JobFor(Devices()[0].iDeviceId);
  sCfg.iRecordType = 99;
  int32_t iHandle = 0;
  ASSERT_EQ(pStart(&sCfg, &iHandle), ZynDriver_Ok);
  ASSERT_TRUE(WaitEvents(1));
  QMutexLocker clLock(&m_clLog.clMutex);
  EXPECT_EQ(m_clLog.lstEvents[0].iHandle, iHandle);
  EXPECT_NE(m_clLog.lstEvents[0].iCode, ZynDriver_UnknownDriverHandle);
}

// How a test takes the receiver away from a running job, and the event the
// job must end with.
enum EnumLoss
{
  Loss_StreamStops,  // the stream stops, the connections stay
  Loss_ReceiverGone, // the receiver closes everything and stops listening
};

struct StructLossCase
{
  const char *pszName;
  EnumLoss eLoss;
  int32_t iCode;
  const char *pszText;
};

// A receiver that loses samples (its client read too slowly) flags the next
// packet; the results still come, each within the job's pace, so only the
// log can tell. Nothing is reported while nothing is lost.
TEST_F(ThinkRfPlugin, SamplesTheReceiverLostAreReportedInTheLog)
{
  const CLossLines clLoss;
  CThinkRfSimulator clSim;
  ASSERT_EQ(clSim.Start(), QString());
  StructZynSdrDevice sDevice{};
  ASSERT_TRUE(AddReceiver(clSim, sDevice));
  StructZynRecordCfg sCfg = MeasuringJob(sDevice, JobFor(sDevice.iDeviceId));
  int32_t iHandle = 0;
  ASSERT_EQ(pStart(&sCfg, &iHandle), ZynDriver_Ok);
  // Results over more than two of the driver's one-second checks.
  ASSERT_TRUE(WaitResults(30, 60000)) << JobTrace(clSim, Results(), 0, 30, Messages());
  // (A machine busy enough to stall the simulator may really lose some.)
  const QStringList clstrlBefore = clLoss.Lines();
  EXPECT_TRUE(clstrlBefore.isEmpty() || clSim.Snapshot().ullSamplesLost > 0)
      << qPrintable(clstrlBefore.join(QLatin1Char('\n')));

  clSim.SetFaults(SimFault_LoseSamples);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !clLoss.Lines().isEmpty(); }, 30000))
      << "no loss reported; " << JobTrace(clSim, Results(), 0, 0, Messages());
  const QString clstrLine = clLoss.Lines().constFirst();
  // The receiver by its network address.
  EXPECT_TRUE(clstrLine.contains(QStringLiteral("127.0.0.1:%1:").arg(clSim.HislipPort()))) << qPrintable(clstrLine);
  // Each lost packet flags the one after it; none goes missing by count.
  static const QRegularExpression s_clFlagged(QStringLiteral("(\\d+) data packets flagged after lost samples, 0 "
                                                             "packets missing"));
  const QRegularExpressionMatch clMatch = s_clFlagged.match(clstrLine);
  ASSERT_TRUE(clMatch.hasMatch()) << qPrintable(clstrLine);
  EXPECT_GT(clMatch.captured(1).toULongLong(), 0u);
  // One line sums a minute: the next tick adds none.
  const size_t ulResults = Results().size();
  const uint64_t ullSentBefore = clSim.Snapshot().ullIfPacketsSent;
  ASSERT_TRUE(WaitResults(ulResults + 20, 60000))
      << JobTrace(clSim, Results(), ulResults, 20, Messages()) << "; during the wait the simulator sent "
      << clSim.Snapshot().ullIfPacketsSent - ullSentBefore << " data packets\n"
      << qPrintable(clLoss.Lines().join(QLatin1Char('\n')));
  EXPECT_EQ(clLoss.Lines().size(), 1);
  EXPECT_EQ(Messages().size(), 0u);

  // The losses since that line are told when the connection closes (here
  // when the receiver has stood idle after the job), not lost with it: one
  // more line, which counts packets flagged after the first.
  EXPECT_EQ(pStop(iHandle, 1), ZynDriver_Ok);
  ASSERT_TRUE(QTest::qWaitFor([&] { return clSim.Snapshot().uiSessionsOpen == 0; }, 60000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return clLoss.Lines().size() >= 2; }, 30000))
      << "losses since the first line not told at the close; " << qPrintable(clLoss.Lines().join(QLatin1Char('\n')));
  const QStringList clstrlLines = clLoss.Lines();
  ASSERT_EQ(clstrlLines.size(), 2) << qPrintable(clstrlLines.join(QLatin1Char('\n')));
  const QRegularExpressionMatch clLast = s_clFlagged.match(clstrlLines[1]);
  ASSERT_TRUE(clLast.hasMatch()) << qPrintable(clstrlLines[1]);
  EXPECT_GT(clLast.captured(1).toULongLong(), 0u);
}

class ThinkRfPluginLoss : public ThinkRfPlugin, public testing::WithParamInterface<StructLossCase>
{
};

TEST_P(ThinkRfPluginLoss, RunningJobEndsWithItsEventAndANewJobRunsOnceTheReceiverIsBack)
{
  const StructLossCase &sCase = GetParam();
  auto pSim = std::make_unique<CThinkRfSimulator>();
  ASSERT_EQ(pSim->Start(), QString());
  const uint16_t usPort = pSim->HislipPort();
  StructZynSdrDevice sDevice{};
  ASSERT_TRUE(AddReceiver(*pSim, sDevice));

  StructZynRecordCfg sCfg = MeasuringJob(sDevice, JobFor(sDevice.iDeviceId));
  int32_t iHandle = 0;
  ASSERT_EQ(pStart(&sCfg, &iHandle), ZynDriver_Ok);
  ASSERT_TRUE(QTest::qWaitFor(
      [&]
      {
        QMutexLocker clLock(&m_clLog.clMutex);
        return m_clLog.iResults > 0 || !m_clLog.lstEvents.empty();
      },
      30000));
  ASSERT_TRUE(Messages().empty()) << Messages()[0];

  if (sCase.eLoss == Loss_StreamStops)
    pSim->SetFaults(SimFault_DropData);
  else
    pSim.reset();
  ASSERT_TRUE(WaitEvents(1, 30000));
  {
    QMutexLocker clLock(&m_clLog.clMutex);
    EXPECT_EQ(m_clLog.lstEvents[0].iHandle, iHandle);
    EXPECT_EQ(m_clLog.lstEvents[0].iCode, sCase.iCode);
    EXPECT_EQ(m_clLog.lstMessages[0], sCase.pszText);
  }

  if (sCase.eLoss == Loss_StreamStops)
  {
    // The driver gives the silent receiver up: its session is closed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return pSim->Snapshot().uiSessionsOpen == 0; }, 20000));
    pSim->SetFaults(SimFault_None);
  }
  else
  {
    StructThinkRfSimOptions sOptions;
    sOptions.usPort = usPort;
    pSim = std::make_unique<CThinkRfSimulator>(sOptions);
    const QString clstrError = pSim->Start();
    if (!clstrError.isEmpty())
      GTEST_SKIP() << "port taken meanwhile: " << qPrintable(clstrError);
  }
  ASSERT_TRUE(SearchOnce());
  ASSERT_EQ(Devices().size(), 1u);
  ASSERT_TRUE(Devices()[0].ucValid);
  int iResultsBefore = 0;
  {
    QMutexLocker clLock(&m_clLog.clMutex);
    iResultsBefore = m_clLog.iResults;
  }
  sCfg = MeasuringJob(Devices()[0], JobFor(Devices()[0].iDeviceId));
  ASSERT_EQ(pStart(&sCfg, &iHandle), ZynDriver_Ok);
  EXPECT_TRUE(QTest::qWaitFor(
      [&]
      {
        QMutexLocker clLock(&m_clLog.clMutex);
        return m_clLog.iResults > iResultsBefore;
      },
      30000));
  EXPECT_EQ(pStop(iHandle, 1), ZynDriver_Ok);
  QMutexLocker clLock(&m_clLog.clMutex);
  EXPECT_EQ(m_clLog.lstEvents.size(), 1u) << m_clLog.lstMessages.back();
}

INSTANTIATE_TEST_SUITE_P(
    Losses, ThinkRfPluginLoss,
    testing::Values(StructLossCase{"StreamStops", Loss_StreamStops, ZynDriver_UnknownDriverHandle, "thinkRF: SDR lost"},
                    StructLossCase{"ReceiverGone", Loss_ReceiverGone, ZynDriver_NoResponse, "Lost TCP connection"}),
    [](const auto &sInfo) { return std::string(sInfo.param.pszName); });

// Jobs at 1.953125 MS/s (decimation 64) with 256-point FFTs (7629.39 Hz):
// a band up to the row's usable width (1556397 Hz) is one capture, a wider
// one a sweep of several steps.
constexpr double kRateHz = 1953125.0;
constexpr float kFftPoints = 256.0f;
constexpr int64_t kCentreHz = 1000000000;

struct StructJobRow
{
  uint16_t usResolution = 0;
  float fResolutionHz = 0.0f;
  float fMaxSpanHz = 0.0f;
};

bool FindRow(const StructZynSdrDevice &sDevice, StructJobRow &sRow)
{
  for (int i = 0; i < sDevice.iFftRowCount && i < 16; ++i)
  {
    const StructZynFftRow &sFft = sDevice.aFftRow[i];
    if (!(sFft.sFlags & 0x100) || sFft.fSampleRateHz != float(kRateHz))
      continue;
    for (int c = 0; c < 16; ++c)
      if (sFft.afResolutionHz[c] == float(kRateHz) / kFftPoints)
      {
        sRow.usResolution = uint16_t(i << 4 | c);
        sRow.fResolutionHz = sFft.afResolutionHz[c];
        sRow.fMaxSpanHz = sFft.fMaxSpanHz;
        return true;
      }
  }
  return false;
}

// Points of a band: whole resolutions, one more for a remainder while the
// band fits one capture.
uint32_t ExpectedPoints(uint64_t ullSpanHz, const StructJobRow &sRow)
{
  const double dRes = sRow.fResolutionHz;
  const double dWhole = std::floor(double(ullSpanHz) / dRes);
  const bool bRemainder = double(ullSpanHz) - dWhole * dRes > 0.5;
  return uint32_t(dWhole) + (bRemainder && (dWhole + 1.0) * dRes <= sRow.fMaxSpanHz ? 1 : 0);
}

StructZynRecordCfg ToneJob(StructZynRecordCfg sCfg, const StructZynSdrDevice &sDevice, const StructJobRow &sRow,
                           uint64_t ullSpanHz)
{
  std::memcpy(sCfg.szDevice, sDevice.szAddress, sizeof sDevice.szAddress);
  sCfg.usResolution = sRow.usResolution;
  sCfg.llCentreHz = kCentreHz;
  sCfg.ullSpanHz = ullSpanHz;
  sCfg.iDetector = 2;
  sCfg.uiMeasureTimeMs = 100;
  sCfg.sGain = ZYN_VALUE_NONE;
  sCfg.ucAttenuatorSet = 1;
  sCfg.sAttenuator = 10;
  sCfg.fLevelOffset = 250.0f; // 2.5 dB
  return sCfg;
}

struct StructToneCase
{
  const char *pszName;
  uint64_t ullSpanHz;
  double dTonePlace; // where in the band, 0 = its start, 1 = its end
  bool bSweep;       // the tone lies beyond the first step
};

class ThinkRfPluginTone : public ThinkRfPlugin, public testing::WithParamInterface<StructToneCase>
{
};

// A tone of known power at a known frequency shows as the peak of the grid
// bin it falls in, at the density the level definition gives it: a level is a
// density per Hz, so a tone of L dBm on a bin centre reads L - 10 log10(ENBW x
// bin width) plus the job's level offset (ENBW of the Hamming window, in
// bins). The simulator reports the reference level the driver's calibration
// expects, so the expected value follows from L alone.
TEST_P(ThinkRfPluginTone, ToneLandsInItsGridBinAtItsLevel)
{
  const StructToneCase &sCase = GetParam();
  CThinkRfSimulator clSim;
  ASSERT_EQ(clSim.Start(), QString());
  StructZynSdrDevice sDevice{};
  ASSERT_TRUE(AddReceiver(clSim, sDevice));
  StructJobRow sRow;
  ASSERT_TRUE(FindRow(sDevice, sRow));
  StructZynRecordCfg sCfg = ToneJob(JobFor(sDevice.iDeviceId), sDevice, sRow, sCase.ullSpanHz);

  // The grid: t bins of one resolution, centred on the job's centre.
  const double dRes = sRow.fResolutionHz;
  const uint32_t uiPoints = ExpectedPoints(sCase.ullSpanHz, sRow);
  const double dGridStart = double(kCentreHz) - uiPoints * dRes / 2.0;
  const double dJobStart = double(kCentreHz) - double(sCase.ullSpanHz / 2);
  const int iBin = int(std::lround((dJobStart + sCase.dTonePlace * double(sCase.ullSpanHz) - dGridStart) / dRes));
  const double dToneHz = dGridStart + iBin * dRes; // on the bin's centre
  EXPECT_EQ(sCase.bSweep, dToneHz - dGridStart > sRow.fMaxSpanHz) << "the case does not test what it says";

  constexpr float kToneDbm = -25.0f;
  // ToneDensityDb of a unit tone: -10 log10(ENBW x bin width).
  const double dExpectedDbm =
      kToneDbm + vrttest::ToneDensityDb(1.0, uint32_t(kFftPoints), kRateHz) + sCfg.fLevelOffset / 100.0;

  clSim.SetTone(dToneHz, kToneDbm);

  int32_t iHandle = 0;
  ASSERT_EQ(pStart(&sCfg, &iHandle), ZynDriver_Ok);
  ASSERT_TRUE(WaitResults(3, 60000)) << JobTrace(clSim, Results(), 0, 3, Messages());
  EXPECT_EQ(pStop(iHandle, 1), ZynDriver_Ok);
  EXPECT_TRUE(Messages().empty());

  for (const StructSeenResult &sResult : Results())
  {
    SCOPED_TRACE(sResult.tStart);
    EXPECT_EQ(sResult.iHandle, iHandle);
    // The grid's band: t bins one resolution apart, centred on the job's centre.
    EXPECT_NEAR(double(sResult.ullStartHz), dGridStart, 1.0);
    EXPECT_NEAR(double(sResult.ullStopHz - sResult.ullStartHz) / uiPoints, dRes, 1.0 / uiPoints);
    ASSERT_EQ(sResult.uiPoints, uiPoints);
    ASSERT_EQ(sResult.vecValues.size(), size_t(uiPoints));
    const std::vector<float> &vecValues = sResult.vecValues;
    // Every bin was measured: the steps cover the band without a gap.
    EXPECT_EQ(std::count(vecValues.begin(), vecValues.end(), FLT_MIN), 0);
    const auto itPeak = std::max_element(vecValues.begin(), vecValues.end());
    EXPECT_EQ(itPeak - vecValues.begin(), iBin);
    EXPECT_NEAR(vecValues[size_t(iBin)], dExpectedDbm, 0.5);
    // Nowhere else: bins off the tone's main lobe lie far below it.
    for (uint32_t k = 0; k < uiPoints; ++k)
    {
      if (std::abs(int(k) - iBin) > 3)
      {
        ASSERT_LT(vecValues[k], dExpectedDbm - 40.0) << "bin " << k;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Bands, ThinkRfPluginTone,
                         testing::Values(StructToneCase{"OneCapture", 1500000, 0.7, false},
                                         StructToneCase{"SweepToneInSecondStep", 4000000, 0.55, true},
                                         StructToneCase{"SweepToneInLastStep", 4000000, 0.9, true}),
                         [](const auto &sInfo) { return std::string(sInfo.param.pszName); });

struct StructPowerCase
{
  double dRateHz;
  uint32_t uiFft;
  double dTonePlace; // where between two bin centres, 0 = on one
  float fNoiseDbmPerHz;
};

class ThinkRfPluginCarrierPower : public ThinkRfPlugin, public testing::WithParamInterface<StructPowerCase>
{
};

// The demo's tone (-65 dBm) read as a carrier: its power, the density
// integrated over its bins as the viewer's "Pwr" and the event analysis
// compute it, is the simulator's setting (plus the job's level offset) at
// every resolution, on a bin or between two, while its peak is not. At the
// demo's floor (-125 dBm/Hz) and 15 or 30 kHz the tone stands only 12-15 dB
// above the noise per bin, so the skirt of its main lobe lies under the
// threshold and must still be counted.
TEST_P(ThinkRfPluginCarrierPower, DemoToneReadsItsPowerAtEveryResolution)
{
  const StructPowerCase &sCase = GetParam();
  StructThinkRfSimOptions sOptions;
  sOptions.fNoiseDbmPerHz = sCase.fNoiseDbmPerHz;
  CThinkRfSimulator clSim(sOptions);
  ASSERT_EQ(clSim.Start(), QString());
  StructZynSdrDevice sDevice{};
  ASSERT_TRUE(AddReceiver(clSim, sDevice));
  StructJobRow sRow;
  bool bFound = false;
  for (int i = 0; i < sDevice.iFftRowCount && i < 16 && !bFound; ++i)
  {
    const StructZynFftRow &sFft = sDevice.aFftRow[i];
    if (!(sFft.sFlags & 0x100) || sFft.fSampleRateHz != float(sCase.dRateHz))
      continue;
    for (int c = 0; c < 16 && !bFound; ++c)
      if (sFft.afResolutionHz[c] == float(sCase.dRateHz / sCase.uiFft))
      {
        sRow.usResolution = uint16_t(i << 4 | c);
        sRow.fResolutionHz = sFft.afResolutionHz[c];
        sRow.fMaxSpanHz = sFft.fMaxSpanHz;
        bFound = true;
      }
  }
  ASSERT_TRUE(bFound) << sCase.uiFft << " points";
  constexpr uint64_t kSpanHz = 1000000;
  StructZynRecordCfg sCfg = ToneJob(JobFor(sDevice.iDeviceId), sDevice, sRow, kSpanHz);
  // Grid bin k is centred on grid start + k resolutions.
  const double dRes = sRow.fResolutionHz;
  const uint32_t uiPoints = ExpectedPoints(kSpanHz, sRow);
  const double dGridStart = double(kCentreHz) - uiPoints * dRes / 2.0;
  const double dToneHz = dGridStart + (std::floor(0.8 * uiPoints) + sCase.dTonePlace) * dRes;
  constexpr float kToneDbm = -65.0f;
  clSim.SetTone(dToneHz, kToneDbm);
  int32_t iHandle = 0;
  ASSERT_EQ(pStart(&sCfg, &iHandle), ZynDriver_Ok);
  ASSERT_TRUE(WaitResults(3, 60000)) << JobTrace(clSim, Results(), 0, 3, Messages());
  EXPECT_EQ(pStop(iHandle, 1), ZynDriver_Ok);
  const double dExpected = kToneDbm + sCfg.fLevelOffset / 100.0;
  for (const StructSeenResult &sResult : Results())
  {
    ASSERT_GT(sResult.uiPoints, 0u);
    const StructFloatArray stArray{sResult.vecValues.data(), uint32_t(sResult.vecValues.size()),
                                   double(sResult.ullStopHz - sResult.ullStartHz) / sResult.uiPoints};
    StructCarrier astCarriers[8];
    StructCarrierList stList{10.0f, 0, astCarriers, 0, 8};
    stArray.FindCarriers(sResult.ullStartHz, stArray.NoiseLevel(), stList);
    ASSERT_EQ(stList.ulFound, 1u);
    EXPECT_NEAR(astCarriers[0].fPower, dExpected, 0.2)
        << "peak " << astCarriers[0].fPeak << ", width " << astCarriers[0].ulWidth;
    EXPECT_NEAR(double(astCarriers[0].ullCenter), dToneHz, dRes);
    // The noise floor reads the simulator's density plus the offset.
    EXPECT_NEAR(stArray.NoiseLevel(), sCase.fNoiseDbmPerHz + sCfg.fLevelOffset / 100.0, 3.0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Resolutions, ThinkRfPluginCarrierPower,
    testing::Values(StructPowerCase{15625000.0, 512, 0.0, -125.0f}, StructPowerCase{15625000.0, 512, 0.5, -125.0f},
                    StructPowerCase{15625000.0, 1024, 0.0, -125.0f}, StructPowerCase{15625000.0, 1024, 0.5, -125.0f},
                    StructPowerCase{15625000.0, 2048, 0.0, -125.0f}, StructPowerCase{15625000.0, 4096, 0.5, -125.0f},
                    StructPowerCase{1953125.0, 256, 0.5, -140.0f}, StructPowerCase{1953125.0, 4096, 0.0, -140.0f}),
    [](const auto &sInfo)
    {
      return std::to_string(int(sInfo.param.dRateHz)) + "_Sps_" + std::to_string(sInfo.param.uiFft) + "_points_" +
             (sInfo.param.dTonePlace > 0.0 ? "between_bins" : "on_a_bin");
    });

class ThinkRfPluginDuration : public ThinkRfPlugin, public testing::WithParamInterface<uint64_t>
{
};

// A job with a duration ends by itself with the result during which the
// duration is reached (covered time from the first sample to the result's
// end, plus an eighth of the result's own length): that result carries the
// last-result flag, no event follows and the receiver stops streaming.
TEST_P(ThinkRfPluginDuration, JobEndsWithTheLastResultFlagWhenItsDurationIsReached)
{
  CThinkRfSimulator clSim;
  ASSERT_EQ(clSim.Start(), QString());
  StructZynSdrDevice sDevice{};
  ASSERT_TRUE(AddReceiver(clSim, sDevice));
  StructJobRow sRow;
  ASSERT_TRUE(FindRow(sDevice, sRow));
  StructZynRecordCfg sCfg = ToneJob(JobFor(sDevice.iDeviceId), sDevice, sRow, GetParam());
  constexpr int64_t kDurationMs = 1000;
  sCfg.ullDurationMs = kDurationMs;
  int32_t iHandle = 0;
  ASSERT_EQ(pStart(&sCfg, &iHandle), ZynDriver_Ok);
  ASSERT_TRUE(QTest::qWaitFor(
      [&]
      {
        const std::vector<StructSeenResult> lstResults = Results();
        return (!lstResults.empty() && lstResults.back().ucLast) || !Messages().empty();
      },
      60000))
      << "no last result";
  // The idle receiver is stopped (by the device thread's watchdog, whose
  // timer needs this thread's event loop).
  EXPECT_TRUE(QTest::qWaitFor([&] { return !clSim.Snapshot().bStreaming; }, 20000));
  // A stop for the ended job finds nothing to stop and reports nothing. The
  // device thread has been handed it when a job started after it gives its
  // first result; nothing is called back once Deinit has returned: the
  // results and messages then are all the first job and its stop ever gave.
  EXPECT_EQ(pStop(iHandle, 1), ZynDriver_Ok);
  int32_t iNext = 0;
  ASSERT_EQ(pStart(&sCfg, &iNext), ZynDriver_Ok);
  EXPECT_TRUE(QTest::qWaitFor(
      [&]
      {
        const std::vector<StructSeenResult> lstResults = Results();
        return std::any_of(lstResults.begin(), lstResults.end(),
                           [&](const StructSeenResult &s) { return s.iHandle == iNext; }) ||
               !Messages().empty();
      },
      60000))
      << "the next job gave no result";
  ASSERT_EQ(pDeinit(), ZynDriver_Ok);
  EXPECT_TRUE(Messages().empty()) << Messages()[0];

  std::vector<StructSeenResult> lstResults = Results();
  lstResults.erase(std::remove_if(lstResults.begin(), lstResults.end(),
                                  [&](const StructSeenResult &s) { return s.iHandle == iNext; }),
                   lstResults.end());
  ASSERT_GE(lstResults.size(), 2u);
  const int64_t tJobStart = lstResults.front().tStart;
  auto fnCovered = [&](const StructSeenResult &s)
  { return int64_t(s.uiDurationMs) / 8 + (s.tStart + int64_t(s.uiDurationMs) - tJobStart); };
  for (size_t i = 0; i + 1 < lstResults.size(); ++i)
  {
    SCOPED_TRACE(i);
    EXPECT_EQ(lstResults[i].iHandle, iHandle);
    EXPECT_EQ(lstResults[i].ucLast, 0);
    EXPECT_LT(fnCovered(lstResults[i]), kDurationMs);
  }
  EXPECT_EQ(lstResults.back().ucLast, 1);
  EXPECT_GE(fnCovered(lstResults.back()), kDurationMs);
}

INSTANTIATE_TEST_SUITE_P(Bands, ThinkRfPluginDuration, testing::Values(1500000u, 4000000u),
                         [](const auto &sInfo) { return sInfo.param == 1500000u ? "OneCapture" : "Sweep"; });
} // namespace

namespace
{
// A sweep of three steps at 1.953125 MS/s with 2048-point FFTs (954 Hz) on a
// receiver with a DC offset of its own (-40 dBm, at another angle at every
// tuning, 60 dB above the floor in the bins beside the tuned frequency).
constexpr uint64_t kSweepSpanHz = 3500000;
// A receiver with a fine shift (R55x0-418) keeps one tuned centre for a
// sweep and shifts to each step, within the range it reports. Jobs at
// 7.8125 MS/s in 256-point FFTs (30517.6 Hz): a band whose steps it can
// reach runs; one whose outer steps lie beyond its shift range is refused at
// planning with the reason, and the receiver is never asked for that shift.
struct StructShiftCase
{
  const char *pszName;
  uint64_t ullSpanHz;
  bool bRuns;
};

class ThinkRfPluginShift : public ThinkRfPlugin, public testing::WithParamInterface<StructShiftCase>
{
};

TEST_P(ThinkRfPluginShift, SweepRunsOnlyWhereTheReceiverCanShift)
{
  const StructShiftCase &sCase = GetParam();
  StructThinkRfSimOptions sOptions;
  sOptions.eModel = SimModel_418;
  CThinkRfSimulator clSim(sOptions);
  ASSERT_EQ(clSim.Start(), QString());
  StructZynSdrDevice sDevice{};
  ASSERT_TRUE(AddReceiver(clSim, sDevice));
  ASSERT_EQ(sDevice.aRange[0].ullStepHz, 1u) << "the receiver shifts";
  StructJobRow sRow;
  for (int i = 0; i < sDevice.iFftRowCount && i < 16 && sRow.usResolution == 0; ++i)
  {
    const StructZynFftRow &sFft = sDevice.aFftRow[i];
    for (int c = 0; c < 16 && (sFft.sFlags & 0x100) && sFft.fSampleRateHz == 7812500.0f; ++c)
      if (sFft.afResolutionHz[c] == 7812500.0f / 256.0f)
        sRow = {uint16_t(i << 4 | c), sFft.afResolutionHz[c], sFft.fMaxSpanHz};
  }
  ASSERT_NE(sRow.usResolution, 0);
  StructZynRecordCfg sCfg = ToneJob(JobFor(sDevice.iDeviceId), sDevice, sRow, sCase.ullSpanHz);
  sCfg.llCentreHz = 2000000000;

  int32_t iHandle = 0;
  ASSERT_EQ(pStart(&sCfg, &iHandle), ZynDriver_Ok);
  if (sCase.bRuns)
  {
    ASSERT_TRUE(WaitResults(1, 120000)) << (Messages().empty() ? std::string("no result") : Messages()[0]) << "\n"
                                        << SimTrace(clSim);
    EXPECT_EQ(pStop(iHandle, 1), ZynDriver_Ok);
    EXPECT_TRUE(Messages().empty()) << Messages()[0];
  }
  else
  {
    ASSERT_TRUE(WaitEvents(1, 60000)) << SimTrace(clSim);
    EXPECT_EQ(Messages()[0],
              "thinkRF: Record not started because a sweep step lies beyond the receiver's frequency shift range");
    EXPECT_TRUE(Results().empty());
  }
  // Every shift the receiver was asked for lies in the range it reports.
  const StructSimModelCaps sCaps = ThinkRfSim::ModelCaps(SimModel_418);
  static const QRegularExpression clShift(QStringLiteral("FREQuency:SHIFt (-?\\d+)"));
  for (const QString &clstrText : clSim.ScpiTexts())
  {
    const QRegularExpressionMatch clMatch = clShift.match(clstrText);
    if (clMatch.hasMatch())
    {
      EXPECT_GE(clMatch.captured(1).toLongLong(), sCaps.llShiftMinHz) << qPrintable(clstrText);
      EXPECT_LE(clMatch.captured(1).toLongLong(), sCaps.llShiftMaxHz) << qPrintable(clstrText);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Spans, ThinkRfPluginShift,
                         testing::Values(StructShiftCase{"OneCapture", 4000000, true},
                                         StructShiftCase{"SweepWithinTheRange", 20000000, true},
                                         StructShiftCase{"SweepAtTheRangesEdge", 121000000, true},
                                         StructShiftCase{"SweepOf4096PointsBeyondIt", 125000000, false}),
                         [](const auto &sInfo) { return std::string(sInfo.param.pszName); });

constexpr float kSweepNoiseDbmPerHz = -130.0f;

class ThinkRfPluginSweptDc : public ThinkRfPlugin
{
protected:
  void SetUp() override
  {
    ThinkRfPlugin::SetUp();
    StructThinkRfSimOptions sOptions;
    sOptions.fDcDbm = -40.0f;
    sOptions.fNoiseDbmPerHz = kSweepNoiseDbmPerHz;
    sOptions.dToneHz = 1100000000.0; // outside the band until a test places it
    // A carrier turns 0.4 of a turn from one visit of its step to the next,
    // whatever a sweep takes on this machine.
    sOptions.dToneTurnsPerVisit = 0.4;
    Adjust(sOptions);
    m_pSim = std::make_unique<CThinkRfSimulator>(sOptions);
    ASSERT_EQ(m_pSim->Start(), QString());
    ASSERT_TRUE(AddReceiver(*m_pSim, m_sDevice));
    bool bFound = false;
    for (int i = 0; i < m_sDevice.iFftRowCount && i < 16 && !bFound; ++i)
    {
      const StructZynFftRow &sFft = m_sDevice.aFftRow[i];
      for (int c = 0; c < 16 && !bFound && (sFft.sFlags & 0x100) && sFft.fSampleRateHz == float(kRateHz); ++c)
        if (sFft.afResolutionHz[c] == float(kRateHz) / 2048.0f)
        {
          m_sRow = {uint16_t(i << 4 | c), sFft.afResolutionHz[c], sFft.fMaxSpanHz};
          bFound = true;
        }
    }
    ASSERT_TRUE(bFound);
    m_sCfg = ToneJob(JobFor(m_sDevice.iDeviceId), m_sDevice, m_sRow, SpanHz());
    m_sCfg.fLevelOffset = 0.0f;
  }

  // What a test's simulator and job change from the sweep above.
  virtual void Adjust(StructThinkRfSimOptions &) {}
  virtual uint64_t SpanHz() const { return kSweepSpanHz; }

  void TearDown() override
  {
    ThinkRfPlugin::TearDown();
    m_pSim.reset();
  }

  // Runs the job until ulResults more results came; false when they did not.
  bool RunJob(size_t ulResults)
  {
    const size_t ulBefore = Results().size();
    int32_t iHandle = 0;
    if (pStart(&m_sCfg, &iHandle) != ZynDriver_Ok)
      return false;
    // An event ends the job: no more results come after it.
    (void)QTest::qWaitFor(
        [&]
        {
          QMutexLocker clLock(&m_clLog.clMutex);
          return m_clLog.lstResults.size() >= ulBefore + ulResults || !m_clLog.lstEvents.empty();
        },
        120000);
    const bool bDone = Results().size() >= ulBefore + ulResults;
    EXPECT_TRUE(bDone) << JobTrace(*m_pSim, Results(), ulBefore, ulResults, Messages());
    EXPECT_EQ(pStop(iHandle, 1), ZynDriver_Ok);
    // A fault of the stop would be told before the plug-in lets the idle
    // receiver stop streaming.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !m_pSim->Snapshot().bStreaming; }, 60000));
    return bDone && Messages().empty();
  }

  // Frequencies the receiver was tuned to (":SENSe:FREQuency:CENTer"; this
  // model has no shift), each once, in order.
  std::vector<double> TunedFrequencies() const
  {
    std::vector<double> vecHz;
    static const QRegularExpression clCentre(QStringLiteral("FREQuency:CENTer (\\d+)"));
    for (const QString &clstrText : m_pSim->ScpiTexts())
    {
      const QRegularExpressionMatch clMatch = clCentre.match(clstrText);
      if (clMatch.hasMatch())
        vecHz.push_back(clMatch.captured(1).toDouble());
    }
    std::sort(vecHz.begin(), vecHz.end());
    vecHz.erase(std::unique(vecHz.begin(), vecHz.end()), vecHz.end());
    return vecHz;
  }

  static size_t Bin(const StructSeenResult &sResult, double dHz)
  {
    const double dBin = double(sResult.ullStopHz - sResult.ullStartHz) / sResult.uiPoints;
    return size_t(
        std::clamp<long>(std::lround((dHz - double(sResult.ullStartHz)) / dBin - 0.5), 0, long(sResult.uiPoints) - 1));
  }

  // Median level of the bins 8 to 60 away from dHz: the floor around it.
  static float FloorAround(const StructSeenResult &sResult, double dHz)
  {
    const long lBin = long(Bin(sResult, dHz));
    std::vector<float> vecFloor;
    for (long k = lBin - 60; k <= lBin + 60; ++k)
      if (std::labs(k - lBin) >= 8 && k >= 0 && k < long(sResult.vecValues.size()))
        vecFloor.push_back(sResult.vecValues[size_t(k)]);
    std::nth_element(vecFloor.begin(), vecFloor.begin() + long(vecFloor.size() / 2), vecFloor.end());
    return vecFloor[vecFloor.size() / 2];
  }

  // A carrier near a tuned frequency and its neighbour, as read from results.
  struct StructNearReading
  {
    int iLate = 0;           // results read after the settling ones
    double dWorst = 0.0;     // the near carrier's power, worst off its setting (dB)
    double dImageDbc = 0.0;  // the neighbour's image, of the neighbour
    double dFloorDbc = 0.0;  // what the test can see of an image there, of the neighbour
    double dFloorRise = 0.0; // floor at dFloorHz above that at dOtherFloorHz (dB, on average; 0 Hz: not read)
  };

  // Reads every result from ulSettling on: the near carrier's power (as the
  // viewer's carrier search finds it), the power in the bins of the
  // neighbour's mirror at dMirrorHz above the floor beside it, and the floor
  // at dFloorHz against that at dOtherFloorHz, where the carriers' skirts lie
  // well under it.
  static StructNearReading ReadNear(const std::vector<StructSeenResult> &vecResults, size_t ulSettling, double dNearHz,
                                    float fNearDbm, double dAsideHz, double dMirrorHz, double dFloorHz = 0.0,
                                    double dOtherFloorHz = 0.0)
  {
    StructNearReading sRead;
    double dImage = 0.0, dAside = 0.0, dFloor = 0.0;
    for (size_t r = 0; r < vecResults.size(); ++r)
    {
      const StructSeenResult &sResult = vecResults[r];
      const double dBin = double(sResult.ullStopHz - sResult.ullStartHz) / sResult.uiPoints;
      const StructFloatArray stArray{sResult.vecValues.data(), uint32_t(sResult.vecValues.size()), dBin};
      StructCarrier astCarriers[16];
      StructCarrierList stList{30.0f, 0, astCarriers, 0, 16};
      stArray.FindCarriers(sResult.ullStartHz, stArray.NoiseLevel(), stList);
      float fNear = -1000.0f, fAside = -1000.0f;
      for (quint32 i = 0; i < stList.ulFound; ++i)
      {
        if (std::fabs(double(astCarriers[i].ullCenter) - dNearHz) < 3.0 * dBin)
          fNear = astCarriers[i].fPower;
        if (std::fabs(double(astCarriers[i].ullCenter) - dAsideHz) < 3.0 * dBin)
          fAside = astCarriers[i].fPower;
      }
      std::printf("result %2zu: near carrier %+.2f dB\n", r, fNear - fNearDbm);
      if (r < ulSettling)
        continue;
      ++sRead.iLate;
      sRead.dWorst = std::max(sRead.dWorst, std::fabs(double(fNear) - fNearDbm));
      // Mirror: the power of its bins above the floor beside it, against the
      // neighbour's.
      const float fFloor = FloorAround(sResult, dMirrorHz);
      const size_t uiMirror = Bin(sResult, dMirrorHz);
      for (size_t k = uiMirror - 2; k <= uiMirror + 2; ++k)
        dImage += (std::pow(10.0, sResult.vecValues[k] / 10.0) - std::pow(10.0, fFloor / 10.0)) * dBin;
      dAside += std::pow(10.0, fAside / 10.0);
      dFloor += std::pow(10.0, fFloor / 10.0) * dBin;
      if (dFloorHz != 0.0 && dOtherFloorHz != 0.0)
        sRead.dFloorRise += double(FloorAround(sResult, dFloorHz) - FloorAround(sResult, dOtherFloorHz));
    }
    sRead.dImageDbc = 10.0 * std::log10(std::max(dImage / dAside, 1e-30));
    sRead.dFloorDbc = 10.0 * std::log10(dFloor / dAside);
    sRead.dFloorRise /= std::max(sRead.iLate, 1);
    return sRead;
  }

  std::unique_ptr<CThinkRfSimulator> m_pSim;
  StructZynSdrDevice m_sDevice{};
  StructJobRow m_sRow;
  StructZynRecordCfg m_sCfg{};
};

// The receiver's own DC offset is taken out at every step of the sweep, from
// the first sweep on: nothing stands above the floor at the tuned frequencies.
// A step's DC comes from its earlier visits (its own samples cannot tell a
// carrier near the tuned frequency from it): the first sweep shows the
// receiver's own DC at every step, every later one none.
TEST_F(ThinkRfPluginSweptDc, DcOffsetIsRemovedAtEveryStep)
{
  ASSERT_TRUE(RunJob(12)) << SimTrace(*m_pSim);
  const std::vector<double> vecTuned = TunedFrequencies();
  ASSERT_EQ(vecTuned.size(), 3u) << SimTrace(*m_pSim);
  const std::vector<StructSeenResult> vecResults = Results();
  for (size_t r = 1; r < vecResults.size(); ++r)
    for (double dTuned : vecTuned)
    {
      const StructSeenResult &sResult = vecResults[r];
      const size_t uiBin = Bin(sResult, dTuned);
      const float fFloor = FloorAround(sResult, dTuned);
      for (size_t k = uiBin > 2 ? uiBin - 2 : 0; k <= std::min<size_t>(uiBin + 2, sResult.uiPoints - 1); ++k)
        EXPECT_LT(sResult.vecValues[k], fFloor + 6.0f) << "sweep " << r << ", tuned to " << dTuned << " Hz, bin " << k;
    }
}

// A carrier a few hertz off one step's tuned frequency: in one dwell it is
// taken for DC, but it turns on between two visits of its step while the DC
// offset stays, so the step's DC, kept over the sweeps, leaves it. After the
// first sweeps it reads its power, a neighbour 150 kHz away gets no image
// (where the near carrier's own skirt lies below the floor), and the floor of
// its step stays that of the others. The near carrier lies half a bin off the
// bins, where its skirt is widest, so it is kept 6 dB under its neighbour.
// It turns by 0.4 of a turn from one visit of its step to the next (the
// simulator's visit pattern): one that comes back at the same phase every
// sweep cannot be told from DC.
TEST_F(ThinkRfPluginSweptDc, CarrierNearATunedFrequencyKeepsItsPower)
{
  // A first job: where the steps are tuned.
  ASSERT_TRUE(RunJob(6)) << SimTrace(*m_pSim);
  const std::vector<double> vecTuned = TunedFrequencies();
  ASSERT_EQ(vecTuned.size(), 3u) << SimTrace(*m_pSim);
  constexpr double dOffsetHz = 3.0;

  constexpr float kNearDbm = -36.0f, kAsideDbm = -30.0f;
  const double dNearHz = vecTuned[1] + dOffsetHz, dAsideHz = dNearHz + 150000.0;
  const double dMirrorHz = 2.0 * vecTuned[1] - dAsideHz;
  m_pSim->SetTone(dNearHz, kNearDbm);
  m_pSim->SetTone2(dAsideHz, kAsideDbm);
  const size_t ulBefore = Results().size();
  constexpr size_t kSweeps = 40, kSettling = 15;
  ASSERT_TRUE(RunJob(kSweeps)) << SimTrace(*m_pSim);
  const std::vector<StructSeenResult> vecAll = Results();
  const std::vector<StructSeenResult> vecResults(vecAll.begin() + long(ulBefore), vecAll.end());

  // The floor of the carrier's step against that of the first step.
  const StructNearReading sRead = ReadNear(vecResults, kSettling, dNearHz, kNearDbm, dAsideHz, dMirrorHz,
                                           vecTuned[1] - 700000.0, vecTuned[0] - 700000.0);
  std::printf("carrier %.2f Hz off: worst %.2f dB after %zu sweeps, image %.1f dBc, floor +%.2f dB\n", dOffsetHz,
              sRead.dWorst, kSettling, sRead.dImageDbc, sRead.dFloorRise);
  ASSERT_GE(sRead.iLate, 20);
  EXPECT_LT(sRead.dFloorDbc, -65.0); // the test can see an image at -60 dBc
  EXPECT_LT(sRead.dWorst, 0.5);
  EXPECT_LT(sRead.dImageDbc, -60.0);
  EXPECT_LT(sRead.dFloorRise, 0.5);
}

// Packets lost inside a running job's stream, each told by the packet after
// it: a few in every dwell of a sweep's step (at the same places in every
// visit of the step, or elsewhere each time), or about one a second in a
// single tuning. The results around the gaps stay as true as without them: a
// carrier near the tuned frequency reads its power (the receiver's own DC,
// 4 dB under it in its bin, taken out), its neighbour 150 kHz away gets no
// image, and the log tells the loss with its count.
struct StructGapCase
{
  const char *pszName;
  uint64_t ullSpanHz;
  size_t ulTunings;     // frequencies the receiver is tuned to
  uint32_t uiLoseEvery; // one data packet in this many is lost
  bool bAcross;         // counted over the streams: elsewhere in every visit
  double dOffsetHz;     // of the near carrier from the middle tuned frequency
  size_t ulResults, ulSettling;
};

class ThinkRfPluginGaps : public ThinkRfPluginSweptDc, public testing::WithParamInterface<StructGapCase>
{
protected:
  void Adjust(StructThinkRfSimOptions &sOptions) override
  {
    sOptions.uiLoseEveryPackets = GetParam().uiLoseEvery;
    sOptions.bLoseAcrossStreams = GetParam().bAcross;
  }
  uint64_t SpanHz() const override { return GetParam().ullSpanHz; }
};

TEST_P(ThinkRfPluginGaps, ResultsAroundLostPacketsStayTrue)
{
  const StructGapCase &sCase = GetParam();
  const CLossLines clLoss;
  // A first job without loss: where the receiver is tuned.
  ASSERT_TRUE(RunJob(6)) << SimTrace(*m_pSim);
  const std::vector<double> vecTuned = TunedFrequencies();
  ASSERT_EQ(vecTuned.size(), sCase.ulTunings) << SimTrace(*m_pSim);
  const double dTunedHz = vecTuned[vecTuned.size() / 2];

  constexpr float kNearDbm = -36.0f, kAsideDbm = -30.0f;
  const double dNearHz = dTunedHz + sCase.dOffsetHz, dAsideHz = dNearHz + 150000.0;
  const double dMirrorHz = 2.0 * dTunedHz - dAsideHz;
  m_pSim->SetTone(dNearHz, kNearDbm);
  m_pSim->SetTone2(dAsideHz, kAsideDbm);
  const uint64_t ullLostBefore = m_pSim->Snapshot().ullSamplesLost;
  m_pSim->SetFaults(SimFault_LoseSamples);
  const size_t ulBefore = Results().size();
  ASSERT_TRUE(RunJob(sCase.ulResults)) << SimTrace(*m_pSim);
  const std::vector<StructSeenResult> vecAll = Results();
  const std::vector<StructSeenResult> vecResults(vecAll.begin() + long(ulBefore), vecAll.end());

  const StructNearReading sRead = ReadNear(vecResults, sCase.ulSettling, dNearHz, kNearDbm, dAsideHz, dMirrorHz);
  std::printf("%s: worst %.2f dB, image %.1f dBc\n", sCase.pszName, sRead.dWorst, sRead.dImageDbc);
  ASSERT_GE(sRead.iLate, 20);
  EXPECT_LT(sRead.dFloorDbc, -65.0); // the test can see an image at -60 dBc
  // The receiver's own DC in the carrier's bin would add 1.5 dB.
  EXPECT_LT(sRead.dWorst, 0.5);
  EXPECT_LT(sRead.dImageDbc, -60.0);

  // Every lost packet flags the one after it; the log's lines sum them.
  const StructSimSnapshot sSnapshot = m_pSim->Snapshot();
  const uint64_t ullLostPackets = (sSnapshot.ullSamplesLost - ullLostBefore) / 1024;
  ASSERT_GT(ullLostPackets, 0u);
  static const QRegularExpression s_clCounts(
      QStringLiteral("(\\d+) data packets flagged after lost samples, (\\d+) packets missing"));
  uint64_t ullFlagged = 0;
  const QStringList clstrlLines = clLoss.Lines();
  for (const QString &clstrLine : clstrlLines)
  {
    const QRegularExpressionMatch clMatch = s_clCounts.match(clstrLine);
    ASSERT_TRUE(clMatch.hasMatch()) << qPrintable(clstrLine);
    ullFlagged += clMatch.captured(1).toULongLong();
    EXPECT_EQ(clMatch.captured(2).toULongLong(), 0u) << qPrintable(clstrLine);
  }
  EXPECT_GT(ullFlagged, 0u) << "no loss reported";
  EXPECT_LE(ullFlagged, ullLostPackets);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, ThinkRfPluginGaps,
    testing::Values(StructGapCase{"SweepAtTheSamePlacesInEveryVisit", kSweepSpanHz, 3, 50, false, 3.0, 40, 15},
                    StructGapCase{"SweepElsewhereInEveryVisit", kSweepSpanHz, 3, 37, true, 3.0, 40, 15},
                    StructGapCase{"SingleTuningAboutOnceASecond", 1000000, 1, 1700, false, 40.0, 60, 20}),
    [](const auto &sInfo) { return std::string(sInfo.param.pszName); });
} // namespace
} // namespace test_plugin_sim_cpp
