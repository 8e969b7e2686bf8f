// Conformance of one driver plug-in at the driver-interface boundary: what the
// recorder relies on of every OndavisDriver_*.so. The plug-in is loaded at run
// time like the recorder does it (QLibrary, the ten exports by name, the
// optional ones when present).
//
// Settings (environment, or --plugin <path> on the command line):
//   ONDAVIS_DRIVER_PLUGIN                  path of the plug-in under test
//   ONDAVIS_CONFORMANCE_REQUIRE_DEVICE     1: fail (not skip) when no receiver is found
//   ONDAVIS_CONFORMANCE_ADD_DEVICES        addresses (';'-separated) given to
//                                          ZynDriver_AddNewDevice (kind 2) before searching
//   ONDAVIS_CONFORMANCE_SEARCH_TIMEOUT_MS  how long to search for a receiver (30000)
//   ONDAVIS_CONFORMANCE_RESULT_TIMEOUT_MS  how long a job may take to end (60000)
//   ONDAVIS_CONFORMANCE_DURATION_MS        duration of the record job (1000)
// A test program may add its own sources (a simulator started from a global
// test environment that sets these variables) through
// ondavis_add_driver_conformance_test(... SOURCES ...).
#include "ZynDriver.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QLibrary>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QTest>
#include <QThread>
#include <atomic>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace
{
constexpr int kMaxListedDevices = 64; // the recorder reads at most this many

QString PluginPath()
{
  const QStringList clArgs = QCoreApplication::arguments();
  for (qsizetype i = 1; i < clArgs.size(); ++i)
  {
    if (clArgs[i] == QLatin1String("--plugin") && i + 1 < clArgs.size())
      return clArgs[i + 1];
    if (clArgs[i].startsWith(QLatin1String("--plugin=")))
      return clArgs[i].mid(9);
  }
  return qEnvironmentVariable("ONDAVIS_DRIVER_PLUGIN");
}

int EnvMs(const char *pszName, int iDefault)
{
  bool bOk = false;
  const int iValue = qEnvironmentVariableIntValue(pszName, &bOk);
  return (bOk && iValue > 0) ? iValue : iDefault;
}

bool RequireDevice()
{
  return qEnvironmentVariableIntValue("ONDAVIS_CONFORMANCE_REQUIRE_DEVICE") == 1;
}

QSet<QString> ThreadsOfProcess()
{
  const QStringList clTasks = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  return QSet<QString>(clTasks.begin(), clTasks.end());
}

bool Terminated(const char *pszText, size_t uiSize)
{
  return std::memchr(pszText, '\0', uiSize) != nullptr;
}

// The plug-in, bound like the recorder binds it.
struct CDriver
{
  QLibrary clLibrary;
  QStringList clMissing;
#define ZYN_MEMBER(name) Pfn##name p##name = nullptr;
  ZYN_DRIVER_FOR_EACH_EXPORT(ZYN_MEMBER)
  ZYN_DRIVER_FOR_EACH_OPTIONAL_EXPORT(ZYN_MEMBER) // null when the plug-in has none
#undef ZYN_MEMBER

  QString Load(const QString &clstrPath)
  {
    clLibrary.setFileName(clstrPath);
    if (!clLibrary.load())
      return clLibrary.errorString();
#define ZYN_BIND(name)                                                                                                 \
  p##name = reinterpret_cast<Pfn##name>(clLibrary.resolve(#name));                                                     \
  if (!p##name)                                                                                                        \
    clMissing << QStringLiteral(#name);
    ZYN_DRIVER_FOR_EACH_EXPORT(ZYN_BIND)
#undef ZYN_BIND
#define ZYN_BIND_OPTIONAL(name) p##name = reinterpret_cast<Pfn##name>(clLibrary.resolve(#name));
    ZYN_DRIVER_FOR_EACH_OPTIONAL_EXPORT(ZYN_BIND_OPTIONAL)
#undef ZYN_BIND_OPTIONAL
    return QString();
  }
};

CDriver *Driver()
{
  static CDriver *s_pDriver = new CDriver; // outlives every test; unloaded by the last suite
  return s_pDriver;
}

QSet<QString> &ThreadsBeforeLoad()
{
  static QSet<QString> s_clThreads;
  return s_clThreads;
}

struct ResultCopy
{
  uint64_t uiJobSeq = 0;
  void *pUserData = nullptr;
  StructZynRecordResult stResult{};
  std::vector<float> aValues[3];
  bool bValuesFinite = true;
};

struct EventCopy
{
  uint64_t uiJobSeq = 0;
  StructZynRecordEvent stEvent{};
  QByteArray clMessage;
};

// The driver may call back from Init until Deinit returns. Every callback is
// counted while it runs; one that comes once Deinit has returned is counted
// as late and leaves the test's log alone (it may be gone by then).
struct StructDriverLife
{
  std::atomic<bool> bOpen{false};
  std::atomic<int> iRunning{0};
  std::atomic<int> iLate{0};
};

StructDriverLife &DriverLife()
{
  static StructDriverLife s_stLife;
  return s_stLife;
}

class CCallbackEntry
{
public:
  CCallbackEntry()
  {
    ++DriverLife().iRunning;
    m_bOpen = DriverLife().bOpen;
    if (!m_bOpen)
      ++DriverLife().iLate;
  }
  ~CCallbackEntry() { --DriverLife().iRunning; }
  CCallbackEntry(const CCallbackEntry &) = delete;
  CCallbackEntry &operator=(const CCallbackEntry &) = delete;
  bool Open() const { return m_bOpen; }

private:
  bool m_bOpen = false;
};

// Everything the driver hands back, copied inside the callbacks (driver memory
// is only lent) and read by the test thread under the mutex.
struct CCallbackLog
{
  QMutex clMutex;
  int iSearchCalls = 0;
  void *pSearchUserData = nullptr;
  bool bListTooLong = false;
  std::vector<StructZynSdrDevice> lstDevices;
  std::vector<ResultCopy> lstResults;
  std::vector<EventCopy> lstEvents;

  int Calls()
  {
    QMutexLocker clLock(&clMutex);
    return iSearchCalls + int(lstResults.size()) + int(lstEvents.size());
  }

  // What only a job may call back.
  int JobCalls()
  {
    QMutexLocker clLock(&clMutex);
    return int(lstResults.size()) + int(lstEvents.size());
  }

  static void SearchCallback(void *pUserData, const StructZynSdrDevice *pFirst)
  {
    const CCallbackEntry clEntry;
    if (!clEntry.Open())
      return;
    auto *pLog = static_cast<CCallbackLog *>(pUserData);
    QMutexLocker clLock(&pLog->clMutex);
    ++pLog->iSearchCalls;
    pLog->pSearchUserData = pUserData;
    pLog->lstDevices.clear();
    int iCount = 0;
    for (const StructZynSdrDevice *p = pFirst; p; p = p->pNext)
    {
      if (++iCount > kMaxListedDevices)
      {
        pLog->bListTooLong = true; // also catches a list that loops
        break;
      }
      pLog->lstDevices.push_back(*p);
    }
  }

  static void ResultCallback(void *pUserData, uint64_t uiJobSeq, const StructZynRecordResult *pResult)
  {
    const CCallbackEntry clEntry;
    if (!clEntry.Open())
      return;
    auto *pLog = static_cast<CCallbackLog *>(pUserData);
    ResultCopy stCopy;
    stCopy.uiJobSeq = uiJobSeq;
    stCopy.pUserData = pUserData;
    if (pResult)
    {
      stCopy.stResult = *pResult;
      for (int i = 0; i < 3 && i < pResult->ucBlockCount; ++i)
      {
        const StructZynValueBlock &stBlock = pResult->aBlock[i];
        if (!stBlock.pfValues || stBlock.uiCount > stBlock.uiCapacity)
          continue; // reported by the test from the copied record
        stCopy.aValues[i].assign(stBlock.pfValues, stBlock.pfValues + stBlock.uiCount);
        for (float fValue : stCopy.aValues[i])
          stCopy.bValuesFinite = stCopy.bValuesFinite && std::isfinite(fValue);
      }
    }
    QMutexLocker clLock(&pLog->clMutex);
    pLog->lstResults.push_back(std::move(stCopy));
  }

  static void EventCallback(void *pUserData, uint64_t uiJobSeq, const StructZynRecordEvent *pEvent)
  {
    const CCallbackEntry clEntry;
    if (!clEntry.Open())
      return;
    auto *pLog = static_cast<CCallbackLog *>(pUserData);
    EventCopy stCopy;
    stCopy.uiJobSeq = uiJobSeq;
    if (pEvent)
    {
      stCopy.stEvent = *pEvent;
      if (pEvent->pszMessage)
        stCopy.clMessage = QByteArray(pEvent->pszMessage);
    }
    QMutexLocker clLock(&pLog->clMutex);
    pLog->lstEvents.push_back(std::move(stCopy));
  }
};

StructZynSearchRequest SearchRequest(CCallbackLog *pLog)
{
  StructZynSearchRequest stRequest{};
  stRequest.iVersion = ZYN_SEARCH_REQUEST_VERSION;
  stRequest.pUserData = pLog;
  stRequest.pfnCallback = &CCallbackLog::SearchCallback;
  return stRequest;
}

// A job the receiver can measure: a normal-detector range, row and the
// coarsest column, a span the row can take in one step.
std::optional<StructZynRecordCfg> RecordCfgFor(const StructZynSdrDevice &stDevice, CCallbackLog *pLog)
{
  const StructZynFreqRange *pRange = nullptr;
  for (int i = 0; i < stDevice.iRangeCount && i < 4; ++i)
    if (!pRange || (stDevice.aRange[i].iFlags & 0x08))
      pRange = &stDevice.aRange[i];
  int iRow = -1, iColumn = -1;
  for (int i = 0; i < stDevice.iFftRowCount && i < 16 && iColumn < 0; ++i)
  {
    const StructZynFftRow &stRow = stDevice.aFftRow[i];
    if (stRow.sFlags == 0 || !(stRow.sFlags & 0x100))
      continue;
    for (int c = 0; c < 16; ++c)
      if (stRow.afResolutionHz[c] > 0 && (iColumn < 0 || stRow.afResolutionHz[c] > stRow.afResolutionHz[iColumn]))
        iColumn = c;
    iRow = iColumn >= 0 ? i : -1;
  }
  if (!pRange || iRow < 0 || pRange->ullMaxHz <= pRange->ullMinHz)
    return std::nullopt;

  const StructZynFftRow &stRow = stDevice.aFftRow[iRow];
  uint64_t ullSpan = std::min<uint64_t>(pRange->ullMaxHz - pRange->ullMinHz, 1000000);
  if (stRow.fMaxSpanHz > 0)
    ullSpan = std::min<uint64_t>(ullSpan, uint64_t(stRow.fMaxSpanHz));
  ullSpan -= ullSpan % 1000;
  if (ullSpan == 0)
    return std::nullopt;
  // On a round kHz near the low end of the range, above an excluded band that
  // starts there.
  uint64_t ullLow = pRange->ullMinHz;
  if ((pRange->iFlags & 0x02) && pRange->ullExcludedLowHz <= ullLow + ullSpan)
    ullLow = pRange->ullExcludedHighHz;
  const uint64_t ullCentre = ((ullLow + ullSpan / 2 + 999) / 1000) * 1000;
  if (ullCentre + ullSpan / 2 > pRange->ullMaxHz)
    return std::nullopt;

  StructZynRecordCfg stCfg{};
  stCfg.iVersion = ZYN_RECORD_CFG_VERSION;
  stCfg.iDeviceId = stDevice.iDeviceId;
  std::memcpy(stCfg.szDevice, stDevice.szAddress, sizeof stDevice.szAddress);
  stCfg.pUserData = pLog;
  stCfg.uiJobSeq = 0x0123456789ABCDEFull;
  stCfg.pfnResult = &CCallbackLog::ResultCallback;
  stCfg.pfnEvent = &CCallbackLog::EventCallback;
  stCfg.sGain = ZYN_VALUE_NONE;
  stCfg.sAttenuator = ZYN_VALUE_NONE;
  stCfg.fLevelOffset = 150.0f; // 1.5 dB
  stCfg.iRecordType = 2;
  stCfg.llCentreHz = int64_t(ullCentre);
  stCfg.ullSpanHz = ullSpan;
  stCfg.usResolution = uint16_t((iRow << 4) | iColumn);
  stCfg.ullDurationMs = uint64_t(EnvMs("ONDAVIS_CONFORMANCE_DURATION_MS", 1000));
  stCfg.iDetector = 2;
  stCfg.uiMeasureTimeMs = 100;
  return stCfg;
}

class DriverConformance : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    CDriver *pDriver = Driver();
    if (pDriver->clLibrary.isLoaded())
      return;
    ThreadsBeforeLoad() = ThreadsOfProcess();
    const QString clstrPath = PluginPath();
    if (clstrPath.isEmpty())
      return;
    const QString clstrError = pDriver->Load(clstrPath);
    if (!clstrError.isEmpty())
      qWarning("Plug-in not loaded: %s", qPrintable(clstrError));
  }

  void SetUp() override
  {
    CDriver *pDriver = Driver();
    ASSERT_FALSE(PluginPath().isEmpty()) << "no plug-in given (ONDAVIS_DRIVER_PLUGIN or --plugin <path>)";
    ASSERT_TRUE(pDriver->clLibrary.isLoaded()) << qPrintable(pDriver->clLibrary.errorString());
    ASSERT_TRUE(pDriver->clMissing.isEmpty()) << "missing exports: " << qPrintable(pDriver->clMissing.join(", "));
    m_pDriver = pDriver;
  }

  void TearDown() override
  {
    if (m_pDriver)
      DeinitDriver();
  }

  void InitDriver()
  {
    DriverLife().bOpen = true;
    const StructZynDriverVersion stVersion{ZYN_DRIVER_STRUCT_VERSION, ZYN_DRIVER_API_LEVEL};
    StructZynDriverInfo stInfo{};
    stInfo.iVersion = ZYN_DRIVER_INFO_VERSION;
    const int32_t iResult = m_pDriver->pZynDriver_Init(&stVersion, &stInfo);
    ASSERT_EQ(iResult, ZynDriver_Ok) << ZynDriverErrorText(iResult);
  }

  // Searches until a receiver is identified or the time is up; the list of
  // the last search run stays in m_clLog.
  std::optional<StructZynSdrDevice> FindReceiver()
  {
    const QString clstrAdd = qEnvironmentVariable("ONDAVIS_CONFORMANCE_ADD_DEVICES");
    for (const QString &clstrAddress : clstrAdd.split(QLatin1Char(';'), Qt::SkipEmptyParts))
    {
      const int32_t iResult = m_pDriver->pZynDriver_AddNewDevice(2, clstrAddress.toUtf8().constData(), 0);
      EXPECT_EQ(iResult, ZynDriver_Ok) << qPrintable(clstrAddress);
    }
    QElapsedTimer clTimer;
    clTimer.start();
    const int iTimeOut = EnvMs("ONDAVIS_CONFORMANCE_SEARCH_TIMEOUT_MS", 30000);
    const StructZynSearchRequest stRequest = SearchRequest(&m_clLog);
    while (true)
    {
      const int iCallsBefore = SearchCalls();
      EXPECT_EQ(m_pDriver->pZynDriver_Search(&stRequest), ZynDriver_Ok);
      const bool bAnswered = QTest::qWaitFor([&] { return SearchCalls() > iCallsBefore; },
                                             int(std::max<qint64>(1, iTimeOut - clTimer.elapsed())));
      {
        QMutexLocker clLock(&m_clLog.clMutex);
        for (const StructZynSdrDevice &stDevice : m_clLog.lstDevices)
          if (stDevice.ucValid)
            return stDevice;
        // Searching again only helps a receiver that is still being identified.
        if (bAnswered && m_clLog.lstDevices.empty())
          return std::nullopt;
      }
      if (clTimer.elapsed() >= iTimeOut)
        return std::nullopt;
      EXPECT_EQ(m_pDriver->pZynDriver_SearchStop(), ZynDriver_Ok);
      QTest::qWait(500);
    }
  }

  int SearchCalls()
  {
    QMutexLocker clLock(&m_clLog.clMutex);
    return m_clLog.iSearchCalls;
  }

  // No callback runs once ZynDriver_Deinit has returned: what the log holds
  // then is all the driver will ever hand back of what it was asked before,
  // which is what a check that something was not called back needs.
  void DeinitDriver()
  {
    EXPECT_EQ(m_pDriver->pZynDriver_Deinit(), ZynDriver_Ok);
    DriverLife().bOpen = false;
    EXPECT_EQ(DriverLife().iRunning.load(), 0) << "a callback still ran when ZynDriver_Deinit returned";
    EXPECT_EQ(DriverLife().iLate.load(), 0) << "callbacks after ZynDriver_Deinit";
  }

  CDriver *m_pDriver = nullptr;
  CCallbackLog m_clLog;
};

TEST_F(DriverConformance, InitRefusesOtherVersionsAndNullPointersWithoutTouchingTheInfo)
{
  struct VersionCase
  {
    int32_t iStruct, iApi, iInfo;
  };
  const VersionCase aCases[] = {{1, 2, 1}, {2, 3, 1}, {0, 3, 1}, {1, 4, 1}, {-1, -1, 1}, {1, 3, 0}, {1, 3, 2}};
  for (const VersionCase &stCase : aCases)
  {
    SCOPED_TRACE(testing::Message() << "{" << stCase.iStruct << ", " << stCase.iApi << "}, info " << stCase.iInfo);
    const StructZynDriverVersion stVersion{stCase.iStruct, stCase.iApi};
    StructZynDriverInfo stInfo;
    std::memset(&stInfo, 0xA5, sizeof stInfo);
    stInfo.iVersion = stCase.iInfo;
    const StructZynDriverInfo stBefore = stInfo;
    EXPECT_EQ(m_pDriver->pZynDriver_Init(&stVersion, &stInfo), ZynDriver_VersionNotSupported);
    EXPECT_EQ(std::memcmp(&stInfo, &stBefore, sizeof stInfo), 0);
  }

  const StructZynDriverVersion stVersion{ZYN_DRIVER_STRUCT_VERSION, ZYN_DRIVER_API_LEVEL};
  StructZynDriverInfo stInfo;
  std::memset(&stInfo, 0xA5, sizeof stInfo);
  stInfo.iVersion = ZYN_DRIVER_INFO_VERSION;
  const StructZynDriverInfo stBefore = stInfo;
  EXPECT_EQ(m_pDriver->pZynDriver_Init(nullptr, &stInfo), ZynDriver_GeneralError);
  EXPECT_EQ(m_pDriver->pZynDriver_Init(&stVersion, nullptr), ZynDriver_GeneralError);
  EXPECT_EQ(m_pDriver->pZynDriver_Init(nullptr, nullptr), ZynDriver_GeneralError);
  EXPECT_EQ(std::memcmp(&stInfo, &stBefore, sizeof stInfo), 0);
}

TEST_F(DriverConformance, InitFillsTheInfoAndRestartsAfterDeinit)
{
  for (int iRound = 0; iRound < 2; ++iRound)
  {
    SCOPED_TRACE(iRound == 0 ? "first Init" : "Init after Deinit");
    const StructZynDriverVersion stVersion{ZYN_DRIVER_STRUCT_VERSION, ZYN_DRIVER_API_LEVEL};
    StructZynDriverInfo stInfo;
    std::memset(&stInfo, 0xA5, sizeof stInfo);
    stInfo.iVersion = ZYN_DRIVER_INFO_VERSION;
    ASSERT_EQ(m_pDriver->pZynDriver_Init(&stVersion, &stInfo), ZynDriver_Ok);
    EXPECT_EQ(stInfo.iVersion, ZYN_DRIVER_INFO_VERSION);
    EXPECT_EQ(stInfo.uiReserved, 0u);
    ASSERT_TRUE(Terminated(stInfo.szName, sizeof stInfo.szName));
    EXPECT_GT(std::strlen(stInfo.szName), 0u);
    ASSERT_TRUE(Terminated(stInfo.szVersion, sizeof stInfo.szVersion));
    const uint32_t v = stInfo.uiFileVersion;
    const QString clstrExpected =
        QString::asprintf("V%u.%u.%u.%u", v >> 24, (v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    EXPECT_EQ(QString::fromLatin1(stInfo.szVersion), clstrExpected);
    EXPECT_EQ(m_pDriver->pZynDriver_Deinit(), ZynDriver_Ok);
  }
}

TEST_F(DriverConformance, GetTokenIsUnsupportedAndRefusesNullPointers)
{
  InitDriver();
  uint64_t ullToken = ~0ull;
  int32_t iCount = -7;
  EXPECT_EQ(m_pDriver->pZynDriver_GetToken(nullptr, nullptr), ZynDriver_GeneralError);
  EXPECT_EQ(m_pDriver->pZynDriver_GetToken(&ullToken, nullptr), ZynDriver_GeneralError);
  EXPECT_EQ(m_pDriver->pZynDriver_GetToken(nullptr, &iCount), ZynDriver_GeneralError);
  EXPECT_EQ(ullToken, ~0ull);
  EXPECT_EQ(iCount, -7);
  EXPECT_EQ(m_pDriver->pZynDriver_GetToken(&ullToken, &iCount), ZynDriver_NotSupported);
  EXPECT_EQ(ullToken, 0u);
  EXPECT_EQ(iCount, 0);
}

TEST_F(DriverConformance, NullPointersAndMalformedRequestsAreRefusedWithoutCallbacks)
{
  InitDriver();
  StructZynRecordCfg stCfg{};
  stCfg.iVersion = ZYN_RECORD_CFG_VERSION;
  stCfg.iRecordType = 2;
  stCfg.pUserData = &m_clLog;
  stCfg.uiJobSeq = 1;
  stCfg.pfnResult = &CCallbackLog::ResultCallback;
  stCfg.pfnEvent = &CCallbackLog::EventCallback;
  int32_t iHandle = 0;
  EXPECT_LT(m_pDriver->pZynDriver_StartRecord(nullptr, &iHandle), 0);
  EXPECT_LT(m_pDriver->pZynDriver_StartRecord(&stCfg, nullptr), 0);
  EXPECT_LT(m_pDriver->pZynDriver_StartRecord(nullptr, nullptr), 0);
  EXPECT_LT(m_pDriver->pZynDriver_GetDeviceList(nullptr), 0);
  EXPECT_LT(m_pDriver->pZynDriver_AddNewDevice(2, nullptr, 0), 0);
  EXPECT_LT(m_pDriver->pZynDriver_AddNewDevice(2, "", 0), 0);
  EXPECT_LT(m_pDriver->pZynDriver_DeleteDevice(nullptr), 0);
  EXPECT_LT(m_pDriver->pZynDriver_DeleteDevice(""), 0);

  // Search requests that cannot be answered are ignored: no run, no callback.
  EXPECT_LE(m_pDriver->pZynDriver_Search(nullptr), 0);
  StructZynSearchRequest stRequest = SearchRequest(&m_clLog);
  stRequest.iVersion = 0;
  EXPECT_LE(m_pDriver->pZynDriver_Search(&stRequest), 0);
  stRequest.iVersion = 2;
  EXPECT_LE(m_pDriver->pZynDriver_Search(&stRequest), 0);
  stRequest = SearchRequest(&m_clLog);
  stRequest.pfnCallback = nullptr;
  EXPECT_LE(m_pDriver->pZynDriver_Search(&stRequest), 0);

  // A handle the driver never gave is harmless.
  const int32_t iStop = m_pDriver->pZynDriver_StopRecord(987654, 1);
  EXPECT_TRUE(iStop == ZynDriver_Ok || iStop == ZynDriver_UnknownRecordHandle) << iStop;
  DeinitDriver();
  EXPECT_EQ(m_clLog.Calls(), 0) << "a request that cannot be answered is called back";
}

TEST_F(DriverConformance, SearchHandsBackTheUserDataAndASaneDeviceList)
{
  InitDriver();
  const std::optional<StructZynSdrDevice> stReceiver = FindReceiver();
  QMutexLocker clLock(&m_clLog.clMutex);
  ASSERT_GT(m_clLog.iSearchCalls, 0) << "no search callback";
  EXPECT_EQ(m_clLog.pSearchUserData, &m_clLog);
  EXPECT_FALSE(m_clLog.bListTooLong) << "device list longer than " << kMaxListedDevices << " or looping";
  for (const StructZynSdrDevice &stDevice : m_clLog.lstDevices)
  {
    SCOPED_TRACE(testing::Message() << "device id " << stDevice.iDeviceId);
    ASSERT_TRUE(Terminated(stDevice.szAddress, sizeof stDevice.szAddress));
    ASSERT_TRUE(Terminated(stDevice.szVersion, sizeof stDevice.szVersion));
    ASSERT_TRUE(Terminated(stDevice.szSerial, sizeof stDevice.szSerial));
    ASSERT_TRUE(Terminated(stDevice.szManufacturer, sizeof stDevice.szManufacturer));
    // The recorder keys its table by the identifying text.
    const char *pszKey = stDevice.ucAddressKey == 1 ? stDevice.szAddress : stDevice.szSerial;
    if (stDevice.ucValid)
    {
      EXPECT_GT(std::strlen(pszKey), 0u);
    }
    EXPECT_GE(stDevice.iRangeCount, 0);
    EXPECT_LE(stDevice.iRangeCount, 4);
    EXPECT_GE(stDevice.iGainCount, 0);
    EXPECT_LE(stDevice.iGainCount, 4);
    EXPECT_GE(stDevice.iAttenuatorCount, 0);
    EXPECT_LE(stDevice.iAttenuatorCount, 8);
    EXPECT_GE(stDevice.iSampleRateCount, 0);
    EXPECT_LE(stDevice.iSampleRateCount, 32);
    EXPECT_GE(stDevice.iFftRowCount, 0);
    EXPECT_LE(stDevice.iFftRowCount, 16);
    for (int i = 0; i < stDevice.iRangeCount && i < 4; ++i)
    {
      EXPECT_LT(stDevice.aRange[i].ullMinHz, stDevice.aRange[i].ullMaxHz) << "range " << i;
    }
    for (int i = 0; i < stDevice.iFftRowCount && i < 16; ++i)
    {
      if (stDevice.aFftRow[i].sFlags != 0)
      {
        EXPECT_GT(stDevice.aFftRow[i].fSampleRateHz, 0.0f) << "row " << i;
      }
    }
  }
  clLock.unlock();

  // The list without a search, where the driver offers it, is the same list.
  const StructZynSdrDevice *pFirst = reinterpret_cast<const StructZynSdrDevice *>(&m_clLog);
  const int32_t iList = m_pDriver->pZynDriver_GetDeviceList(&pFirst);
  if (iList == ZynDriver_NotSupported)
  {
    EXPECT_TRUE(pFirst == nullptr || pFirst == reinterpret_cast<const StructZynSdrDevice *>(&m_clLog));
  }
  else
  {
    ASSERT_EQ(iList, ZynDriver_Ok);
    int iCount = 0;
    for (const StructZynSdrDevice *p = pFirst; p && iCount <= kMaxListedDevices; p = p->pNext)
      ++iCount;
    EXPECT_LE(iCount, kMaxListedDevices);
  }

  if (!stReceiver && RequireDevice())
    FAIL() << "no receiver identified";
}

TEST_F(DriverConformance, RecordJobDeliversResultsUntilTheLastOne)
{
  InitDriver();
  const std::optional<StructZynSdrDevice> stReceiver = FindReceiver();
  if (!stReceiver)
  {
    if (RequireDevice())
      FAIL() << "no receiver identified";
    GTEST_SKIP() << "no receiver present";
  }
  const std::optional<StructZynRecordCfg> stCfg = RecordCfgFor(*stReceiver, &m_clLog);
  ASSERT_TRUE(stCfg.has_value()) << "the receiver offers no usable range and resolution";

  int32_t iHandle = 0;
  ASSERT_EQ(m_pDriver->pZynDriver_StartRecord(&*stCfg, &iHandle), ZynDriver_Ok);
  EXPECT_NE(iHandle, 0); // 0 stops every job

  auto Ended = [&]
  {
    QMutexLocker clLock(&m_clLog.clMutex);
    return !m_clLog.lstEvents.empty() || (!m_clLog.lstResults.empty() && m_clLog.lstResults.back().stResult.ucLast);
  };
  ASSERT_TRUE(QTest::qWaitFor(Ended, EnvMs("ONDAVIS_CONFORMANCE_RESULT_TIMEOUT_MS", 60000))) << "the job did not end";
  // A stop of the ended job is harmless; whatever came after the last result
  // has come once Deinit returned.
  const int32_t iStop = m_pDriver->pZynDriver_StopRecord(iHandle, 1);
  EXPECT_TRUE(iStop == ZynDriver_Ok || iStop == ZynDriver_UnknownRecordHandle) << iStop;
  DeinitDriver();

  QMutexLocker clLock(&m_clLog.clMutex);
  for (const EventCopy &stEvent : m_clLog.lstEvents)
    ADD_FAILURE() << "event " << stEvent.stEvent.iCode << ": " << stEvent.clMessage.constData();
  ASSERT_FALSE(m_clLog.lstResults.empty());
  const qint64 tNow = QDateTime::currentMSecsSinceEpoch();
  bool bAnyValid = false;
  for (size_t i = 0; i < m_clLog.lstResults.size(); ++i)
  {
    SCOPED_TRACE(testing::Message() << "result " << i);
    const ResultCopy &stCopy = m_clLog.lstResults[i];
    const StructZynRecordResult &stResult = stCopy.stResult;
    EXPECT_EQ(stCopy.pUserData, &m_clLog);
    EXPECT_EQ(stCopy.uiJobSeq, stCfg->uiJobSeq);
    EXPECT_EQ(stResult.iVersion, ZYN_RECORD_RESULT_VERSION);
    EXPECT_EQ(stResult.iHandle, iHandle);
    EXPECT_EQ(stResult.iReceiver, 0);
    EXPECT_EQ(stResult.iStream, 0);
    EXPECT_EQ(stResult.ucLast != 0, i + 1 == m_clLog.lstResults.size()) << "only the final result is the last";
    EXPECT_EQ(stResult.usResolution, stCfg->usResolution);
    EXPECT_FLOAT_EQ(stResult.fLevelOffsetDb, 1.5f);
    EXPECT_EQ(stResult.ucGainSet, 0);
    EXPECT_EQ(stResult.ucAttenuatorSet, 0);
    EXPECT_NEAR(double(stResult.tStart), double(tNow), 24.0 * 3600 * 1000) << "ms since the epoch";
    const bool bNoTemperature =
        stResult.sTemperature == ZYN_TEMPERATURE_NONE || stResult.sTemperature == ZYN_TEMPERATURE_NONE_ALT;
    EXPECT_TRUE(bNoTemperature || (stResult.sTemperature > -1000 && stResult.sTemperature < 2000))
        << "temperature " << stResult.sTemperature;
    if (!stResult.ucValid)
      continue;
    bAnyValid = true;
    EXPECT_LT(stResult.ullStartHz, stResult.ullStopHz);
    EXPECT_LE(stResult.ullStartHz, uint64_t(stCfg->llCentreHz));
    EXPECT_GE(stResult.ullStopHz, uint64_t(stCfg->llCentreHz));
    ASSERT_GE(stResult.ucBlockCount, 1);
    ASSERT_LE(stResult.ucBlockCount, 3);
    bool bAverage = false;
    for (int b = 0; b < stResult.ucBlockCount; ++b)
    {
      const StructZynValueBlock &stBlock = stResult.aBlock[b];
      SCOPED_TRACE(testing::Message() << "block " << b);
      bAverage = bAverage || stBlock.iKind == 2;
      EXPECT_LE(stBlock.uiCount, stBlock.uiCapacity);
      EXPECT_EQ(stBlock.uiCount, stResult.uiPoints);
      EXPECT_TRUE(stBlock.uiCount == 0 || stBlock.pfValues != nullptr);
      EXPECT_EQ(stCopy.aValues[b].size(), size_t(stBlock.uiCount));
    }
    EXPECT_TRUE(bAverage) << "detector 2 asks for the average";
    EXPECT_TRUE(stCopy.bValuesFinite);
  }
  EXPECT_TRUE(bAnyValid) << "no result held values";
}

// The optional check of a record configuration: refuses null pointers, passes
// the job that runs, refuses a resolution the receiver does not have with a
// reason, and calls nothing back.
TEST_F(DriverConformance, OwnCheckPassesTheJobThatRunsAndRefusesWithAReason)
{
  if (!m_pDriver->pZynDriver_CheckRecord)
    GTEST_SKIP() << "the plug-in has no check of its own";
  InitDriver();
  const char *pszMessage = nullptr;
  StructZynSdrDevice stBlank{};
  StructZynRecordCfg stBlankCfg{};
  EXPECT_EQ(m_pDriver->pZynDriver_CheckRecord(nullptr, &stBlank, &pszMessage), ZynDriver_GeneralError);
  EXPECT_EQ(m_pDriver->pZynDriver_CheckRecord(&stBlankCfg, nullptr, &pszMessage), ZynDriver_GeneralError);
  const std::optional<StructZynSdrDevice> stReceiver = FindReceiver();
  if (!stReceiver)
  {
    if (RequireDevice())
      FAIL() << "no receiver identified";
    GTEST_SKIP() << "no receiver present";
  }
  std::optional<StructZynRecordCfg> stCfg = RecordCfgFor(*stReceiver, &m_clLog);
  ASSERT_TRUE(stCfg.has_value()) << "the receiver offers no usable range and resolution";
  pszMessage = nullptr;
  EXPECT_EQ(m_pDriver->pZynDriver_CheckRecord(&*stCfg, &*stReceiver, &pszMessage), ZynDriver_Ok)
      << (pszMessage ? pszMessage : "");
  EXPECT_EQ(m_pDriver->pZynDriver_CheckRecord(&*stCfg, &*stReceiver, nullptr), ZynDriver_Ok);
  // A column past the receiver's resolutions.
  stCfg->usResolution = quint16((stCfg->usResolution & 0xF0) | 15);
  if (stReceiver->aFftRow[stCfg->usResolution >> 4].afResolutionHz[15] > 0.0f)
    stCfg->usResolution = 0xFF;
  ASSERT_LE(stReceiver->aFftRow[stCfg->usResolution >> 4].afResolutionHz[15], 0.0f);
  pszMessage = nullptr;
  EXPECT_EQ(m_pDriver->pZynDriver_CheckRecord(&*stCfg, &*stReceiver, &pszMessage), ZynDriver_RecordFailed);
  ASSERT_NE(pszMessage, nullptr);
  EXPECT_GT(std::strlen(pszMessage), 0u);
  DeinitDriver();
  EXPECT_EQ(m_clLog.JobCalls(), 0) << "a check calls nothing back";
}

// The plan of a record configuration: refuses null pointers and a
// plan version it does not know (writing nothing), gives the job that runs a
// planned time per result, and calls nothing back.
TEST_F(DriverConformance, PlanGivesTheTimeOfOneResult)
{
  // Without its plan a recorder gives a slow sweep no more time than a fast
  // one and stops it as hung: every receiver plug-in has one.
  ASSERT_NE(m_pDriver->pZynDriver_PlanRecord, nullptr) << "the plug-in has no plan export";
  InitDriver();
  StructZynSdrDevice stBlank{};
  StructZynRecordCfg stBlankCfg{};
  StructZynRecordPlan stPlan{};
  stPlan.iVersion = ZYN_RECORD_PLAN_VERSION;
  EXPECT_EQ(m_pDriver->pZynDriver_PlanRecord(nullptr, &stBlank, &stPlan), ZynDriver_GeneralError);
  EXPECT_EQ(m_pDriver->pZynDriver_PlanRecord(&stBlankCfg, nullptr, &stPlan), ZynDriver_GeneralError);
  EXPECT_EQ(m_pDriver->pZynDriver_PlanRecord(&stBlankCfg, &stBlank, nullptr), ZynDriver_GeneralError);
  const std::optional<StructZynSdrDevice> stReceiver = FindReceiver();
  if (!stReceiver)
  {
    if (RequireDevice())
      FAIL() << "no receiver identified";
    GTEST_SKIP() << "no receiver present";
  }
  const std::optional<StructZynRecordCfg> stCfg = RecordCfgFor(*stReceiver, &m_clLog);
  ASSERT_TRUE(stCfg.has_value()) << "the receiver offers no usable range and resolution";
  StructZynRecordPlan stLater{};
  stLater.iVersion = ZYN_RECORD_PLAN_VERSION + 1;
  stLater.uiResultMs = 0xA5A5A5A5u;
  EXPECT_EQ(m_pDriver->pZynDriver_PlanRecord(&*stCfg, &*stReceiver, &stLater), ZynDriver_VersionNotSupported);
  EXPECT_EQ(stLater.uiResultMs, 0xA5A5A5A5u);
  stPlan = StructZynRecordPlan{};
  stPlan.iVersion = ZYN_RECORD_PLAN_VERSION;
  EXPECT_EQ(m_pDriver->pZynDriver_PlanRecord(&*stCfg, &*stReceiver, &stPlan), ZynDriver_Ok);
  EXPECT_GT(stPlan.uiResultMs, 0u);
  DeinitDriver();
  EXPECT_EQ(m_clLog.JobCalls(), 0) << "a plan calls nothing back";
}

TEST_F(DriverConformance, StoppedJobAndDeinitLeaveNoCallbackBehind)
{
  InitDriver();
  const std::optional<StructZynSdrDevice> stReceiver = FindReceiver();
  if (!stReceiver)
  {
    if (RequireDevice())
      FAIL() << "no receiver identified";
    GTEST_SKIP() << "no receiver present";
  }
  std::optional<StructZynRecordCfg> stCfg = RecordCfgFor(*stReceiver, &m_clLog);
  ASSERT_TRUE(stCfg.has_value());
  stCfg->ullDurationMs = 0; // until stopped
  stCfg->uiJobSeq = 2;
  int32_t iHandle = 0;
  ASSERT_EQ(m_pDriver->pZynDriver_StartRecord(&*stCfg, &iHandle), ZynDriver_Ok);
  // A second job on the same receiver, stopped while the first one runs.
  stCfg->uiJobSeq = 3;
  int32_t iQueued = 0;
  ASSERT_EQ(m_pDriver->pZynDriver_StartRecord(&*stCfg, &iQueued), ZynDriver_Ok);
  EXPECT_NE(iQueued, iHandle);

  ASSERT_TRUE(QTest::qWaitFor(
      [&]
      {
        QMutexLocker clLock(&m_clLog.clMutex);
        return !m_clLog.lstResults.empty() || !m_clLog.lstEvents.empty();
      },
      EnvMs("ONDAVIS_CONFORMANCE_RESULT_TIMEOUT_MS", 60000)))
      << "the job delivered nothing";
  EXPECT_EQ(m_pDriver->pZynDriver_StopRecord(iQueued, 1), ZynDriver_Ok);
  const int32_t iStop = m_pDriver->pZynDriver_StopRecord(iHandle, 1);
  EXPECT_TRUE(iStop == ZynDriver_Ok || iStop == ZynDriver_UnknownRecordHandle) << iStop;

  // Callbacks after it are counted as late until the last suite has seen
  // every driver thread end.
  DeinitDriver();
}

// Runs after every other suite: unloading must leave no driver thread behind.
class DriverConformanceUnload : public DriverConformance
{
};

TEST_F(DriverConformanceUnload, DeinitAndUnloadLeaveNoThreadBehind)
{
  InitDriver();
  // With a receiver, a job is still running when the driver is de-initialised.
  if (const std::optional<StructZynSdrDevice> stReceiver = FindReceiver())
  {
    std::optional<StructZynRecordCfg> stCfg = RecordCfgFor(*stReceiver, &m_clLog);
    ASSERT_TRUE(stCfg.has_value());
    stCfg->ullDurationMs = 0;
    int32_t iHandle = 0;
    ASSERT_EQ(m_pDriver->pZynDriver_StartRecord(&*stCfg, &iHandle), ZynDriver_Ok);
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_clLog.Calls() > SearchCalls(); },
                                EnvMs("ONDAVIS_CONFORMANCE_RESULT_TIMEOUT_MS", 60000)));
  }
  DeinitDriver();
  m_pDriver = nullptr; // nothing left for TearDown
  CDriver *pDriver = Driver();
  pDriver->clLibrary.unload(); // the library may stay mapped; its threads must not stay
  const QSet<QString> &clBefore = ThreadsBeforeLoad();
  QSet<QString> clExtra;
  EXPECT_TRUE(QTest::qWaitFor(
      [&]
      {
        clExtra = ThreadsOfProcess() - clBefore;
        return clExtra.isEmpty();
      },
      5000))
      << "threads left: " << qPrintable(QStringList(clExtra.begin(), clExtra.end()).join(' '));
  // With no driver thread left nothing can call back any more: the late
  // callbacks of every test's Deinit are all counted.
  EXPECT_EQ(DriverLife().iLate.load(), 0) << "callbacks after ZynDriver_Deinit";
}
} // namespace
