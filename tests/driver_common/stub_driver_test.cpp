// The stub driver's scripting, which the recorder's tests rely on.
#include "ZynDriver.h"

#include <QFile>
#include <QLibrary>
#include <QMutex>
#include <QMutexLocker>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

// This file's own names: test programs compile several test files as one unit.
namespace stub_driver_test_cpp
{

namespace
{
struct Calls
{
  QMutex clMutex;
  std::vector<StructZynSdrDevice> lstDevices;
  int iSearches = 0;
  std::vector<StructZynRecordResult> lstResults;
  std::vector<std::vector<int>> lstKinds;
  std::vector<int> lstEventCodes;
  std::vector<int32_t> lstEventHandles;
  std::vector<QByteArray> lstEventTexts;
};

void OnSearch(void *pUser, const StructZynSdrDevice *pFirst)
{
  auto *pCalls = static_cast<Calls *>(pUser);
  QMutexLocker clLock(&pCalls->clMutex);
  ++pCalls->iSearches;
  for (const StructZynSdrDevice *p = pFirst; p; p = p->pNext)
    pCalls->lstDevices.push_back(*p);
}

void OnResult(void *pUser, uint64_t, const StructZynRecordResult *pResult)
{
  auto *pCalls = static_cast<Calls *>(pUser);
  QMutexLocker clLock(&pCalls->clMutex);
  pCalls->lstResults.push_back(*pResult);
  std::vector<int> aKinds;
  for (int i = 0; i < pResult->ucBlockCount; ++i)
    aKinds.push_back(pResult->aBlock[i].iKind);
  pCalls->lstKinds.push_back(aKinds);
}

void OnEvent(void *pUser, uint64_t, const StructZynRecordEvent *pEvent)
{
  auto *pCalls = static_cast<Calls *>(pUser);
  QMutexLocker clLock(&pCalls->clMutex);
  pCalls->lstEventCodes.push_back(pEvent->iCode);
  pCalls->lstEventHandles.push_back(pEvent->iHandle);
  pCalls->lstEventTexts.push_back(pEvent->pszMessage ? QByteArray(pEvent->pszMessage) : QByteArray());
}

class StubDriver : public ::testing::Test
{
protected:
  void SetUp() override
  {
    m_clLibrary.setFileName(QStringLiteral(ONDAVIS_FIXTURE_DIR "/OndavisDriver_Stub.so"));
    ASSERT_TRUE(m_clLibrary.load()) << qPrintable(m_clLibrary.errorString());
    pInit = reinterpret_cast<PfnZynDriver_Init>(m_clLibrary.resolve("ZynDriver_Init"));
    pDeinit = reinterpret_cast<PfnZynDriver_Deinit>(m_clLibrary.resolve("ZynDriver_Deinit"));
    pSearch = reinterpret_cast<PfnZynDriver_Search>(m_clLibrary.resolve("ZynDriver_Search"));
    pStart = reinterpret_cast<PfnZynDriver_StartRecord>(m_clLibrary.resolve("ZynDriver_StartRecord"));
    pStop = reinterpret_cast<PfnZynDriver_StopRecord>(m_clLibrary.resolve("ZynDriver_StopRecord"));
    ASSERT_TRUE(pInit && pDeinit && pSearch && pStart && pStop);
    for (const char *pszName :
         {"ONDAVIS_STUB_INIT_RESULT", "ONDAVIS_STUB_DEVICES", "ONDAVIS_STUB_RESULTS", "ONDAVIS_STUB_INTERVAL_MS",
          "ONDAVIS_STUB_EVENT", "ONDAVIS_STUB_TEMPERATURE", "ONDAVIS_STUB_LOG"})
      qunsetenv(pszName);
  }

  void TearDown() override
  {
    if (pDeinit)
      pDeinit();
  }

  int32_t Init()
  {
    const StructZynDriverVersion stVersion{ZYN_DRIVER_STRUCT_VERSION, ZYN_DRIVER_API_LEVEL};
    StructZynDriverInfo stInfo{};
    stInfo.iVersion = ZYN_DRIVER_INFO_VERSION;
    return pInit(&stVersion, &stInfo);
  }

  StructZynRecordCfg Cfg(int32_t iDeviceId, int32_t iDetector)
  {
    StructZynRecordCfg stCfg{};
    stCfg.iVersion = ZYN_RECORD_CFG_VERSION;
    stCfg.iDeviceId = iDeviceId;
    stCfg.pUserData = &m_stCalls;
    stCfg.uiJobSeq = 42;
    stCfg.pfnResult = &OnResult;
    stCfg.pfnEvent = &OnEvent;
    stCfg.iRecordType = 2;
    stCfg.llCentreHz = 100000000;
    stCfg.ullSpanHz = 1000000;
    stCfg.usPoints = 512;
    stCfg.iDetector = iDetector;
    return stCfg;
  }

  bool WaitFor(std::function<bool(Calls &)> fnDone)
  {
    return QTest::qWaitFor(
        [&]
        {
          QMutexLocker clLock(&m_stCalls.clMutex);
          return fnDone(m_stCalls);
        },
        10000);
  }

  QLibrary m_clLibrary;
  PfnZynDriver_Init pInit = nullptr;
  PfnZynDriver_Deinit pDeinit = nullptr;
  PfnZynDriver_Search pSearch = nullptr;
  PfnZynDriver_StartRecord pStart = nullptr;
  PfnZynDriver_StopRecord pStop = nullptr;
  Calls m_stCalls;
};

TEST_F(StubDriver, FailingInitLeavesTheDriverStopped)
{
  qputenv("ONDAVIS_STUB_INIT_RESULT", "-6");
  EXPECT_EQ(Init(), ZynDriver_NoThread);
  const StructZynRecordCfg stCfg = Cfg(1, 2);
  int32_t iHandle = 0;
  EXPECT_EQ(pStart(&stCfg, &iHandle), ZynDriver_GeneralError);
}

TEST_F(StubDriver, ScriptedReceiversResultsAndTemperature)
{
  qputenv("ONDAVIS_STUB_DEVICES", "2");
  qputenv("ONDAVIS_STUB_RESULTS", "2");
  qputenv("ONDAVIS_STUB_TEMPERATURE", "215");
  ASSERT_EQ(Init(), ZynDriver_Ok);
  StructZynSearchRequest stRequest{};
  stRequest.iVersion = ZYN_SEARCH_REQUEST_VERSION;
  stRequest.pUserData = &m_stCalls;
  stRequest.pfnCallback = &OnSearch;
  ASSERT_EQ(pSearch(&stRequest), ZynDriver_Ok);
  ASSERT_TRUE(WaitFor([](Calls &c) { return c.iSearches == 1; }));
  {
    QMutexLocker clLock(&m_stCalls.clMutex);
    ASSERT_EQ(m_stCalls.lstDevices.size(), 2u);
    EXPECT_STRNE(m_stCalls.lstDevices[0].szSerial, m_stCalls.lstDevices[1].szSerial);
  }

  const StructZynRecordCfg stCfg = Cfg(2, 3);
  int32_t iHandle = 0;
  ASSERT_EQ(pStart(&stCfg, &iHandle), ZynDriver_Ok);
  ASSERT_TRUE(WaitFor([](Calls &c) { return !c.lstResults.empty() && c.lstResults.back().ucLast; }));
  // A job started now is due after anything the first one might still send,
  // and the one worker thread delivers in that order.
  int32_t iLater = 0;
  ASSERT_EQ(pStart(&stCfg, &iLater), ZynDriver_Ok);
  ASSERT_NE(iLater, iHandle);
  ASSERT_TRUE(WaitFor([&](Calls &c) { return !c.lstResults.empty() && c.lstResults.back().iHandle == iLater; }));
  QMutexLocker clLock(&m_stCalls.clMutex);
  // The first job's two results, then only the later job's.
  ASSERT_GE(m_stCalls.lstResults.size(), 3u);
  for (size_t i = 0; i < m_stCalls.lstResults.size(); ++i)
    EXPECT_EQ(m_stCalls.lstResults[i].iHandle, i < 2 ? iHandle : iLater) << "result " << i;
  EXPECT_EQ(m_stCalls.lstResults[0].ucLast, 0);
  EXPECT_EQ(m_stCalls.lstResults[1].sTemperature, 215);
  EXPECT_EQ(m_stCalls.lstResults[1].uiPoints, 512u);
  EXPECT_EQ(m_stCalls.lstKinds[1], (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(m_stCalls.lstEventCodes.empty());
}

TEST_F(StubDriver, ScriptedEventEndsEveryJob)
{
  qputenv("ONDAVIS_STUB_EVENT", "-5");
  ASSERT_EQ(Init(), ZynDriver_Ok);
  const StructZynRecordCfg stCfg = Cfg(1, 2);
  int32_t iHandle = 0;
  ASSERT_EQ(pStart(&stCfg, &iHandle), ZynDriver_Ok);
  ASSERT_TRUE(WaitFor([](Calls &c) { return !c.lstEventCodes.empty(); }));
  // A job started now is due after anything the first one might still send,
  // and the one worker thread delivers in that order.
  int32_t iLater = 0;
  ASSERT_EQ(pStart(&stCfg, &iLater), ZynDriver_Ok);
  ASSERT_NE(iLater, iHandle);
  ASSERT_TRUE(WaitFor([&](Calls &c) { return c.lstEventHandles.back() == iLater; }));
  QMutexLocker clLock(&m_stCalls.clMutex);
  EXPECT_EQ(m_stCalls.lstEventHandles, (std::vector<int32_t>{iHandle, iLater}));
  EXPECT_EQ(m_stCalls.lstEventCodes, (std::vector<int>{ZynDriver_UnknownDriverHandle, ZynDriver_UnknownDriverHandle}));
  EXPECT_FALSE(m_stCalls.lstEventTexts[0].isEmpty());
  EXPECT_TRUE(m_stCalls.lstResults.empty());
}

TEST_F(StubDriver, LogRecordsEveryCallOfTheCaller)
{
  QTemporaryDir clDir;
  ASSERT_TRUE(clDir.isValid());
  const QString clstrLog = clDir.filePath(QStringLiteral("calls.log"));
  qputenv("ONDAVIS_STUB_LOG", QFile::encodeName(clstrLog));
  qputenv("ONDAVIS_STUB_RESULTS", "0");
  ASSERT_EQ(Init(), ZynDriver_Ok);
  const StructZynRecordCfg stCfg = Cfg(1, 2);
  int32_t iHandle = 0;
  ASSERT_EQ(pStart(&stCfg, &iHandle), ZynDriver_Ok);
  ASSERT_TRUE(WaitFor([](Calls &c) { return c.lstResults.size() >= 2; }));
  EXPECT_EQ(pStop(iHandle, 1), ZynDriver_Ok);
  EXPECT_EQ(pDeinit(), ZynDriver_Ok);
  QFile clFile(clstrLog);
  ASSERT_TRUE(clFile.open(QIODevice::ReadOnly));
  EXPECT_EQ(clFile.readAll(), QByteArray("Init\nStartRecord 1 42\nStopRecord 1 1\nDeinit\n"));
}
} // namespace
} // namespace stub_driver_test_cpp
