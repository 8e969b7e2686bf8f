// The ThinkRF plug-in loaded like the recorder loads it, against simulated
// receivers: registration, search, job refusals, stop requests and receivers
// that vanish and come back.
#include "ThinkRfSimulator.h"
#include "ZynDriver.h"

#include <QLibrary>
#include <QMutex>
#include <QMutexLocker>
#include <QTest>
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
struct CLog
{
  QMutex clMutex;
  int iSearches = 0;
  std::vector<StructZynSdrDevice> lstDevices; // of the last search
  std::vector<StructZynRecordEvent> lstEvents;
  std::vector<std::string> lstMessages;
  int iResults = 0;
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

void OnResult(void *pUserData, uint64_t, const StructZynRecordResult *)
{
  CLog *pLog = static_cast<CLog *>(pUserData);
  QMutexLocker clLock(&pLog->clMutex);
  ++pLog->iResults;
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
  }

  void TearDown() override
  {
    if (pDeinit)
      EXPECT_EQ(pDeinit(), ZynDriver_Ok);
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

TEST_F(ThinkRfPlugin, QueuedJobStoppedBeforeItStartsGetsNoEvent)
{
  // The search holds the handling thread's attention while the job waits.
  StructZynRecordCfg sCfg = JobFor(5);
  int32_t iStopped = 0;
  int32_t iKept = 0;
  ASSERT_EQ(pStart(&sCfg, &iStopped), ZynDriver_Ok);
  ASSERT_EQ(pStart(&sCfg, &iKept), ZynDriver_Ok);
  EXPECT_EQ(iKept, iStopped + 1);
  EXPECT_EQ(pStop(iStopped, 1), ZynDriver_Ok);
  ASSERT_TRUE(WaitEvents(1));
  QTest::qWait(300);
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

TEST_F(ThinkRfPlugin, JobOfAVanishedReceiverEndsWithItsEventAndANewJobRunsOnceItIsBack)
{
  auto pSim = std::make_unique<CThinkRfSimulator>();
  ASSERT_EQ(pSim->Start(), QString());
  const uint16_t usPort = pSim->HislipPort();
  const QByteArray clAddress = QStringLiteral("127.0.0.1:%1").arg(usPort).toUtf8();
  ASSERT_EQ(pAdd(2, clAddress.constData(), 0), ZynDriver_Ok);
  ASSERT_TRUE(SearchOnce());
  ASSERT_EQ(Devices().size(), 1u);
  ASSERT_TRUE(Devices()[0].ucValid);
  const StructZynSdrDevice sDevice = Devices()[0];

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
  {
    QMutexLocker clLock(&m_clLog.clMutex);
    ASSERT_TRUE(m_clLog.lstEvents.empty()) << m_clLog.lstMessages[0];
  }
  pSim.reset();
  ASSERT_TRUE(WaitEvents(1, 30000));
  {
    QMutexLocker clLock(&m_clLog.clMutex);
    EXPECT_EQ(m_clLog.lstEvents[0].iHandle, iHandle);
    // The device thread tells a closed connection (-11) from silence (-5).
    EXPECT_TRUE(m_clLog.lstEvents[0].iCode == ZynDriver_UnknownDriverHandle ||
                m_clLog.lstEvents[0].iCode == ZynDriver_NoResponse)
        << m_clLog.lstEvents[0].iCode << " " << m_clLog.lstMessages[0];
  }

  StructThinkRfSimOptions sOptions;
  sOptions.usPort = usPort;
  CThinkRfSimulator clSim(sOptions);
  const QString clstrError = clSim.Start();
  if (!clstrError.isEmpty())
    GTEST_SKIP() << "port taken meanwhile: " << qPrintable(clstrError);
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
} // namespace
