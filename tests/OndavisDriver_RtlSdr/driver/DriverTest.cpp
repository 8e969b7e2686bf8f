// The RTL-SDR driver in-process against the librtlsdr stand-in: searches,
// record starts and stops, results and events, lost receivers and the
// alignment reload. Built once per stand-in variant.
#include "CAlignmentFile.h"
#include "DriverServices.h"
#include "QSampleThread.h"
#include "QSdrThread.h"
#include "RtlSdrAlignmentTable.h"
#include "RtlSdrDriver.h"
#include "RtlSdrLibrary.h"
#include "SpectrumStatistics.h"
#include "StandInControl.h"
#include "SteppedWallClock.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <gtest/gtest.h>
#include <numeric>
#include <vector>

// This file's own names: test programs compile several test files as one unit.
namespace DriverTest_cpp
{

namespace
{
constexpr int kWaitMs = 30000;

struct StructLog
{
  QMutex mtx;
  int lSearches = 0;
  void *pSearchUser = nullptr;
  std::vector<StructZynSdrDevice> aDevices;
  struct StructResult
  {
    StructZynRecordResult stResult;
    std::vector<float> aValues;
  };
  std::vector<StructResult> aResults;
  std::vector<StructZynRecordEvent> aEvents;
  std::vector<std::string> aMessages;

  static void Search(void *pUser, const StructZynSdrDevice *pFirst)
  {
    auto *p = static_cast<StructLog *>(pUser);
    QMutexLocker clLock(&p->mtx);
    ++p->lSearches;
    p->pSearchUser = pUser;
    p->aDevices.clear();
    for (; pFirst; pFirst = pFirst->pNext)
      p->aDevices.push_back(*pFirst);
  }
  static void Result(void *pUser, uint64_t, const StructZynRecordResult *pResult)
  {
    auto *p = static_cast<StructLog *>(pUser);
    QMutexLocker clLock(&p->mtx);
    StructResult stCopy{*pResult, {}};
    if (pResult->ucBlockCount > 0 && pResult->aBlock[0].pfValues)
      stCopy.aValues.assign(pResult->aBlock[0].pfValues, pResult->aBlock[0].pfValues + pResult->aBlock[0].uiCount);
    p->aResults.push_back(stCopy);
  }
  static void Event(void *pUser, uint64_t, const StructZynRecordEvent *pEvent)
  {
    auto *p = static_cast<StructLog *>(pUser);
    QMutexLocker clLock(&p->mtx);
    p->aEvents.push_back(*pEvent);
    p->aMessages.push_back(pEvent->pszMessage ? pEvent->pszMessage : "");
  }
  int Searches()
  {
    QMutexLocker clLock(&mtx);
    return lSearches;
  }
  size_t Results()
  {
    QMutexLocker clLock(&mtx);
    return aResults.size();
  }
  size_t Events()
  {
    QMutexLocker clLock(&mtx);
    return aEvents.size();
  }
  void Clear()
  {
    QMutexLocker clLock(&mtx);
    aResults.clear();
    aEvents.clear();
    aMessages.clear();
  }
};

const QString kOne = QStringLiteral("DEVICES=R820T,00000001");

class RtlSdrDriverTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(RtlSdr_Bind().isEmpty()); }

  void SetUp() override
  {
    m_clControl.Write({kOne, QStringLiteral("TONE_HZ=100200000")});
    m_pDriver = std::make_unique<CRtlSdrDriver>();
    StructZynDriverVersion stVersion{1, 3};
    StructZynDriverInfo stInfo{};
    stInfo.iVersion = 1;
    ASSERT_EQ(m_pDriver->Init(&stVersion, &stInfo), 0);
    EXPECT_STREQ(stInfo.szName, "RtlSdr");
    EXPECT_STREQ(stInfo.szVersion, "V25.12.1.14");
    EXPECT_EQ(stInfo.aiProperty[3], 1);
  }
  void TearDown() override
  {
    if (m_pDriver)
      m_pDriver->Deinit();
    m_pDriver.reset();
  }

  std::vector<StructZynSdrDevice> Search()
  {
    const int lBefore = m_clLog.Searches();
    StructZynSearchRequest stRequest{};
    stRequest.iVersion = 1;
    stRequest.pUserData = &m_clLog;
    stRequest.pfnCallback = &StructLog::Search;
    EXPECT_EQ(m_pDriver->Search(&stRequest), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_clLog.Searches() > lBefore; }, kWaitMs));
    QMutexLocker clLock(&m_clLog.mtx);
    return m_clLog.aDevices;
  }

  StructZynRecordCfg Cfg(int32_t lId, uint64_t ullLimitMs = 0, int16_t sGain = 0, float fOffset = 0.0f)
  {
    StructZynRecordCfg stCfg{};
    stCfg.iVersion = 3;
    stCfg.iDeviceId = lId;
    stCfg.pUserData = &m_clLog;
    stCfg.uiJobSeq = 42;
    stCfg.pfnResult = &StructLog::Result;
    stCfg.pfnEvent = &StructLog::Event;
    stCfg.ucGainSet = 1;
    stCfg.sGain = sGain;
    stCfg.sAttenuator = ZYN_VALUE_NONE;
    stCfg.fLevelOffset = fOffset;
    stCfg.iRecordType = 2;
    stCfg.llCentreHz = 100000000;
    stCfg.ullSpanHz = 1000000;
    stCfg.usResolution = (2 << 4) | 3; // 2048 kS/s at 2000 Hz
    stCfg.ullDurationMs = ullLimitMs;
    stCfg.iDetector = 2;
    stCfg.uiMeasureTimeMs = 100;
    return stCfg;
  }

  StructRtlSdrContext *Context(int32_t lId)
  {
    QMutexLocker clLock(&m_pDriver->Handling().ListLock());
    return m_pDriver->Handling().FindById(lId);
  }

  QTemporaryDir m_clDir;
  CRtlSdrControl m_clControl{m_clDir.path()};
  StructLog m_clLog;
  std::unique_ptr<CRtlSdrDriver> m_pDriver;
};

TEST_F(RtlSdrDriverTest, SearchListsNewestFirstKeepsIdsAndLosesUnpluggedReceivers)
{
  std::vector<StructZynSdrDevice> aList = Search();
  ASSERT_EQ(aList.size(), 1u);
  EXPECT_EQ(aList[0].iDeviceId, 1);
  EXPECT_STREQ(aList[0].szAddress, "RTL2832U");
  EXPECT_EQ(aList[0].iFftRowCount, 5);
  EXPECT_EQ(uint16_t(aList[0].aFftRow[0].sFlags), 0x0130);

  m_clControl.Write({QStringLiteral("DEVICES=R820T,00000001;E4000,00000002")});
  aList = Search();
  ASSERT_EQ(aList.size(), 2u);
  EXPECT_EQ(aList[0].iDeviceId, 2) << "newest first";
  EXPECT_STREQ(aList[0].szAddress, "RTL2838UHIDIR");
  EXPECT_EQ(aList[0].aRange[0].ullMinHz, 65000000u);
  EXPECT_EQ(aList[0].aRange[0].ullExcludedLowHz, 1085000000u);
  EXPECT_EQ(aList[0].aGain[0].sMax, 13);
  EXPECT_EQ(aList[1].iDeviceId, 1) << "a receiver keeps its id";
  EXPECT_EQ(aList[1].aGain[0].sMax, 28);

  m_clControl.Write({QStringLiteral("DEVICES=R820T,00000001,,,unplugged;E4000,00000002")});
  aList = Search();
  ASSERT_EQ(aList.size(), 1u);
  EXPECT_EQ(aList[0].iDeviceId, 2);

  m_clControl.Write({QStringLiteral("DEVICES=R820T,00000001;E4000,00000002")});
  aList = Search();
  ASSERT_EQ(aList.size(), 2u);
  EXPECT_EQ(aList[0].iDeviceId, 3) << "plugged in again: a new id";
  EXPECT_EQ(aList[1].iDeviceId, 2);

  // A receiver that fails the probe gets no context, but uses up an id.
  m_clControl.Write({QStringLiteral("DEVICES=R820T,00000001;E4000,00000002;R820T,00000009,,,noopen")});
  EXPECT_EQ(Search().size(), 2u);
  m_clControl.Write({QStringLiteral("DEVICES=R820T,00000001;E4000,00000002;R820T,00000009")});
  aList = Search();
  ASSERT_EQ(aList.size(), 3u);
  EXPECT_EQ(aList[0].iDeviceId, 5);
}

TEST_F(RtlSdrDriverTest, SearchRequestsThatCannotBeAnsweredAndSearchesDuringASearchChangeNothing)
{
  StructZynSearchRequest stRequest{};
  stRequest.iVersion = 2;
  stRequest.pUserData = &m_clLog;
  stRequest.pfnCallback = &StructLog::Search;
  EXPECT_EQ(m_pDriver->Search(nullptr), 0);
  EXPECT_EQ(m_pDriver->Search(&stRequest), 0);
  stRequest.iVersion = 1;
  stRequest.pfnCallback = nullptr;
  EXPECT_EQ(m_pDriver->Search(&stRequest), 0);
  // None of them started a search: the next one that can be answered is, and
  // alone. A search started above would have been answered first, or still
  // running it would make this one be dropped.
  QSdrHandling &clHandling = m_pDriver->Handling();
  StructLog clMarker;
  StructZynSearchRequest stMarker{};
  stMarker.iVersion = 1;
  stMarker.pUserData = &clMarker;
  stMarker.pfnCallback = &StructLog::Search;
  const auto fnMarkerAnswered = [&](int iCount)
  {
    EXPECT_EQ(m_pDriver->Search(&stMarker), 0);
    return QTest::qWaitFor([&] { return clMarker.Searches() == iCount && !clHandling.IsSearching(); }, kWaitMs);
  };
  ASSERT_TRUE(fnMarkerAnswered(1));
  EXPECT_EQ(m_clLog.Searches(), 0);

  // A slow bus scan: the second request is dropped, the first answered once.
  m_clControl.Write({kOne, QStringLiteral("COUNT_DELAY_MS=500")});
  StructLog clOther;
  stRequest.pfnCallback = &StructLog::Search;
  EXPECT_EQ(m_pDriver->Search(&stRequest), 0);
  StructZynSearchRequest stSecond = stRequest;
  stSecond.pUserData = &clOther;
  EXPECT_EQ(m_pDriver->Search(&stSecond), 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return m_clLog.Searches() == 1 && !clHandling.IsSearching(); }, kWaitMs));
  // Had the second request been kept, it would run before the next one or
  // make it be dropped.
  ASSERT_TRUE(fnMarkerAnswered(2));
  EXPECT_EQ(m_clLog.Searches(), 1);
  EXPECT_EQ(clOther.Searches(), 0);

  // Stopped while it runs: no callback. The search gives its token back only
  // after the callback it would make.
  EXPECT_EQ(m_pDriver->Search(&stRequest), 0);
  ASSERT_TRUE(clHandling.IsSearching());
  EXPECT_EQ(m_pDriver->SearchStop(), 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !clHandling.IsSearching(); }, kWaitMs));
  EXPECT_EQ(m_clLog.Searches(), 1);
}

TEST_F(RtlSdrDriverTest, UnknownIdsHandlesAndNullArguments)
{
  Search();
  int32_t lHandle = 0;
  StructZynRecordCfg stCfg = Cfg(99);
  EXPECT_EQ(m_pDriver->StartRecord(&stCfg, &lHandle), ZynDriver_UnknownDriverHandle);
  EXPECT_EQ(m_pDriver->StartRecord(nullptr, &lHandle), ZynDriver_GeneralError);
  EXPECT_EQ(m_pDriver->StartRecord(&stCfg, nullptr), ZynDriver_GeneralError);
  EXPECT_EQ(m_pDriver->StopRecord(12345, 1), ZynDriver_UnknownRecordHandle);
  EXPECT_EQ(m_pDriver->StopRecord(12345, 0), ZynDriver_UnknownRecordHandle);

  // A job its receiver cannot plan is refused at the start, without an event.
  stCfg = Cfg(1);
  stCfg.usResolution = uint16_t(9 << 4);
  EXPECT_EQ(m_pDriver->StartRecord(&stCfg, &lHandle), ZynDriver_RecordFailed);
  EXPECT_EQ(m_clLog.Events(), 0u);
  // The receiver is free again for a job it can measure.
  stCfg = Cfg(1, 1);
  ASSERT_EQ(m_pDriver->StartRecord(&stCfg, &lHandle), 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return m_clLog.Results() >= 1; }, kWaitMs));
}

TEST_F(RtlSdrDriverTest, ATimeLimitGivesOneLastResultThenSamplingStops)
{
  ASSERT_EQ(Search().size(), 1u);
  StructZynRecordCfg stCfg = Cfg(1, 1);
  int32_t lHandle = 0;
  ASSERT_EQ(m_pDriver->StartRecord(&stCfg, &lHandle), 0);
  EXPECT_EQ(lHandle, 1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return m_clLog.Results() >= 1; }, kWaitMs));
  StructRtlSdrContext *pContext = Context(1);
  ASSERT_NE(pContext, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !pContext->pSampleThread->IsCapturing(); }, kWaitMs))
      << "sampling stops once the idle receiver timed out";
  EXPECT_EQ(m_clLog.Results(), 1u);
  EXPECT_EQ(m_clLog.Events(), 0u);
  QMutexLocker clLock(&m_clLog.mtx);
  const StructZynRecordResult &stResult = m_clLog.aResults[0].stResult;
  EXPECT_EQ(stResult.ucLast, 1);
  EXPECT_EQ(stResult.iHandle, lHandle);
  EXPECT_EQ(stResult.uiPoints, 500u);
  EXPECT_EQ(stResult.ullStartHz, 99500000u);
  EXPECT_EQ(stResult.ullStopHz, 100500000u);
  EXPECT_EQ(stResult.aiExtra[0], ZYN_EXTRA_NONE);
  // The tone at 100.2 MHz sits in bin 350 of 500 (2000 Hz each from 99.5 MHz).
  const std::vector<float> &aValues = m_clLog.aResults[0].aValues;
  ASSERT_EQ(aValues.size(), 500u);
  const long lPeak = long(std::max_element(aValues.begin(), aValues.end()) - aValues.begin());
  EXPECT_NEAR(lPeak, 350, 1);
}

// A step of the wall clock by a day either way while a job with a 1 s limit
// runs. The results keep the time of day (stepped) and their lengths, and the
// job ends at the first result whose samples reach the limit, counted without
// the step.
TEST_F(RtlSdrDriverTest, AWallClockStepNeitherEndsNorProlongsATimeLimit)
{
  // The wall clock the driver stamps blocks with, stepped while a job runs.
  CSteppedWallClock clClock;
  ASSERT_EQ(Search().size(), 1u);
  constexpr int64_t kDayMs = 86400000;
  constexpr int64_t kLimitMs = 1000;
  struct StructStep
  {
    const char *pszOffset;
    int64_t llStepMs;
  };
  for (const StructStep &stStep : {StructStep{"+1d", kDayMs}, StructStep{"-1d", -kDayMs}})
  {
    CSteppedWallClock::Set_Step(0);
    m_clLog.Clear();
    StructZynRecordCfg stCfg = Cfg(1, kLimitMs);
    int32_t lHandle = 0;
    ASSERT_EQ(m_pDriver->StartRecord(&stCfg, &lHandle), 0) << stStep.pszOffset;
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_clLog.Results() >= 1; }, kWaitMs)) << stStep.pszOffset;
    CSteppedWallClock::Set_Step(stStep.llStepMs);
    const auto fnEnded = [&]
    {
      QMutexLocker clLock(&m_clLog.mtx);
      return !m_clLog.aEvents.empty() || (!m_clLog.aResults.empty() && m_clLog.aResults.back().stResult.ucLast);
    };
    ASSERT_TRUE(QTest::qWaitFor(fnEnded, kWaitMs)) << stStep.pszOffset << ": the job never ended";
    EXPECT_EQ(m_clLog.Events(), 0u) << stStep.pszOffset;
    std::vector<StructZynRecordResult> aJob;
    {
      QMutexLocker clLock(&m_clLog.mtx);
      for (const auto &stResult : m_clLog.aResults)
        aJob.push_back(stResult.stResult);
    }
    ASSERT_GE(aJob.size(), 2u) << stStep.pszOffset;
    const int64_t tFirst = aJob.front().tStart;
    QString clstrJob = QString::fromLatin1(stStep.pszOffset) + QLatin1Char(':');
    for (const auto &stResult : aJob)
      clstrJob += QStringLiteral(" %1+%2").arg(stResult.tStart).arg(stResult.uiDurationMs);
    // The step a result's stamp carries: none or all of it.
    const auto fnShift = [&](const StructZynRecordResult &stResult)
    { return std::abs(stResult.tStart - tFirst) > kDayMs / 2 ? stStep.llStepMs : 0; };
    EXPECT_EQ(fnShift(aJob.back()), stStep.llStepMs) << "results keep the time of day " << qPrintable(clstrJob);
    // Where each result's samples end, from the job's first sample.
    const auto fnReach = [&](const StructZynRecordResult &stResult)
    { return stResult.tStart - fnShift(stResult) + int64_t(stResult.uiDurationMs) - tFirst; };
    ASSERT_TRUE(QTest::qWaitFor([&] { return Context(1) && !Context(1)->pSampleThread->IsCapturing(); }, kWaitMs));
    // The limit counts with the driver's margin of three quarters of a cycle
    // (at most a second): the last result is the first that comes within
    // it. Stamps and the driver's clock may round apart by a millisecond.
    const uint32_t ulCycleMs = Context(1)->stPlan.ulCycleMs;
    const int64_t llMargin = std::min<int64_t>(int64_t(ulCycleMs) - int64_t(ulCycleMs / 4), 1000);
    for (size_t i = 0; i < aJob.size(); ++i)
    {
      EXPECT_LT(aJob[i].uiDurationMs, uint32_t(kLimitMs)) << "result " << i << qPrintable(clstrJob);
      EXPECT_EQ(aJob[i].ucLast, i + 1 == aJob.size() ? 1 : 0) << "result " << i << qPrintable(clstrJob);
      if (i + 1 < aJob.size())
      {
        EXPECT_LE(fnReach(aJob[i]) + llMargin, kLimitMs + 2) << "result " << i << qPrintable(clstrJob);
      }
    }
    EXPECT_GT(fnReach(aJob.back()) + llMargin + 2, kLimitMs) << qPrintable(clstrJob);
  }
}

TEST_F(RtlSdrDriverTest, GainIndexTwentyLowersEveryBinByTheR820tModel)
{
  ASSERT_EQ(Search().size(), 1u);
  m_clControl.Write({kOne, QStringLiteral("TONE_HZ=0")});
  auto MeanOfJob = [this](int16_t sGain, float fOffset)
  {
    m_clLog.Clear();
    StructZynRecordCfg stCfg = Cfg(1, 1, sGain, fOffset);
    int32_t lHandle = 0;
    EXPECT_EQ(m_pDriver->StartRecord(&stCfg, &lHandle), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_clLog.Results() >= 1; }, kWaitMs));
    QMutexLocker clLock(&m_clLog.mtx);
    const std::vector<float> &aValues = m_clLog.aResults.at(0).aValues;
    return std::accumulate(aValues.begin(), aValues.end(), 0.0) / double(aValues.size());
  };
  const double dGain0 = MeanOfJob(0, 0.0f);
  const double dGain20 = MeanOfJob(20, 150.0f);
  EXPECT_NEAR(dGain20 - dGain0, -9.0 + 1.5, 0.5);
}

// A block of the old tuning that arrives after a retune (a transfer in flight)
// while the device thread lags must not reach a result. The stand-in delivers
// one during every retune of a two-step sweep; the test's result callback (on
// the device thread, after the retune to the first step) holds the device
// thread until sampling has settled on the new tuning, so the old tuning's
// block and the new tuning's blocks wait together when it goes on. Taken as
// the first step's, that block shows the second step's tone a step lower.
TEST_F(RtlSdrDriverTest, ABlockOfTheOldTuningNeverReachesAResultWhenTheDeviceThreadLags)
{
  ASSERT_EQ(Search().size(), 1u);
  constexpr double kToneHz = 100800000.0; // in the second step, its image a step lower in the band
  m_clControl.Write({kOne, QStringLiteral("TONE_HZ=100800000"), QStringLiteral("RETUNE_BLOCK=1")});
  static StructRtlSdrContext *s_pContext = nullptr;
  static std::atomic<size_t> s_uiLagged{SIZE_MAX};
  s_pContext = Context(1);
  s_uiLagged = SIZE_MAX;
  ASSERT_NE(s_pContext, nullptr);
  struct StructLagging
  {
    static void Result(void *pUser, uint64_t ullSeq, const StructZynRecordResult *pResult)
    {
      StructRtlSdrContext &stContext = *s_pContext;
      const StructRtlSdrBuffer *pBuffer = stContext.astBuffer;
      // The sweep's last block is being processed; the other buffer holds the
      // block delivered during the retune to the first step.
      const bool bInFlight = s_uiLagged == SIZE_MAX && pBuffer[0].ulCount.load() != 0 &&
                             pBuffer[1].ulCount.load() != 0 && pBuffer[0].ullStep + pBuffer[1].ullStep == 1;
      if (bInFlight)
      {
        QDeadlineTimer clDeadline(kWaitMs);
        while (stContext.ucState.load() != RtlState_Capturing && !clDeadline.hasExpired())
          QThread::msleep(1);
        s_uiLagged = static_cast<StructLog *>(pUser)->Results() + 1;
      }
      StructLog::Result(pUser, ullSeq, pResult);
    }
  };
  StructZynRecordCfg stCfg = Cfg(1);
  stCfg.ullSpanHz = 2000000; // two steps
  stCfg.pfnResult = &StructLagging::Result;
  int32_t lHandle = 0;
  ASSERT_EQ(m_pDriver->StartRecord(&stCfg, &lHandle), 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return s_uiLagged != SIZE_MAX && m_clLog.Results() >= s_uiLagged + 3; }, kWaitMs))
      << "a retune's block waited beside the new tuning's";
  EXPECT_EQ(m_pDriver->StopRecord(lHandle, 1), 0);
  EXPECT_EQ(s_pContext->stPlan.ullSteps, 2u);
  QMutexLocker clLock(&m_clLog.mtx);
  for (size_t i = s_uiLagged; i < s_uiLagged + 3; ++i)
  {
    SCOPED_TRACE(testing::Message() << "result " << i);
    const StructZynRecordResult &stResult = m_clLog.aResults[i].stResult;
    const std::vector<float> &aValues = m_clLog.aResults[i].aValues;
    ASSERT_EQ(aValues.size(), size_t(stResult.uiPoints));
    const double dBin = double(stResult.ullStopHz - stResult.ullStartHz) / stResult.uiPoints;
    const long lTone = std::lround((kToneHz - double(stResult.ullStartHz)) / dBin);
    const long lPeak = long(std::max_element(aValues.begin(), aValues.end()) - aValues.begin());
    EXPECT_NEAR(lPeak, lTone, 1);
    std::vector<float> aSorted = aValues;
    std::nth_element(aSorted.begin(), aSorted.begin() + long(aSorted.size() / 2), aSorted.end());
    const float fFloor = aSorted[aSorted.size() / 2];
    for (long k = 0; k < long(aValues.size()); ++k)
    {
      if (std::labs(k - lTone) > 10)
      {
        ASSERT_LT(aValues[size_t(k)], fFloor + 10.0f) << "a carrier at " << stResult.ullStartHz + k * dBin << " Hz";
      }
    }
  }
}

// The spectra are power densities: a carrier's power (the density summed
// over its bins, each times its bin width, as the viewer's "Pwr" and the event
// analysis take it) and the noise floor read the same at every resolution of
// the row, while the carrier's peak moves with the bin width.
TEST_F(RtlSdrDriverTest, ACarriersPowerAndTheNoiseFloorReadTheSameAtEveryResolution)
{
  ASSERT_EQ(Search().size(), 1u);
  // Off the bin grid of every resolution below.
  m_clControl.Write({kOne, QStringLiteral("TONE_HZ=100203300")});
  struct StructReading
  {
    float fResolutionHz;
    float fPower;
    float fPeak;
    float fNoise;
  };
  std::vector<StructReading> astReadings;
  for (const uint16_t usColumn : {1, 3, 5}) // 8000, 2000 and 500 Hz at 2048 kS/s
  {
    m_clLog.Clear();
    StructZynRecordCfg stCfg = Cfg(1, 1);
    stCfg.usResolution = uint16_t((2 << 4) | usColumn);
    int32_t lHandle = 0;
    ASSERT_EQ(m_pDriver->StartRecord(&stCfg, &lHandle), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_clLog.Results() >= 1; }, kWaitMs));
    QMutexLocker clLock(&m_clLog.mtx);
    const StructZynRecordResult &stResult = m_clLog.aResults[0].stResult;
    const std::vector<float> &aValues = m_clLog.aResults[0].aValues;
    ASSERT_EQ(aValues.size(), size_t(stResult.uiPoints));
    const double dBin = double(stResult.ullStopHz - stResult.ullStartHz) / stResult.uiPoints;
    const StructFloatArray stArray{aValues.data(), uint32_t(aValues.size()), dBin};
    StructCarrier astCarriers[8];
    StructCarrierList stList{10.0f, 0, astCarriers, 0, 8};
    const float fNoise = stArray.NoiseLevel();
    stArray.FindCarriers(stResult.ullStartHz, fNoise, stList);
    // The stand-in's tone carries faint sidebands (its sample blocks) that a
    // fine resolution shows as carriers of their own, far below it.
    ASSERT_GE(stList.ulFound, 1u) << dBin << " Hz bins";
    const StructCarrier &stTone =
        *std::max_element(astCarriers, astCarriers + std::min(stList.ulFound, 8u),
                          [](const StructCarrier &a, const StructCarrier &b) { return a.fPower < b.fPower; });
    EXPECT_NEAR(double(stTone.ullCenter), 100203300.0, 2.0 * dBin);
    astReadings.push_back({float(dBin), stTone.fPower, stTone.fPeak, fNoise});
  }
  for (const StructReading &st : astReadings)
  {
    SCOPED_TRACE(testing::Message() << st.fResolutionHz << " Hz bins");
    EXPECT_NEAR(st.fPower, astReadings[0].fPower, 1.0);
    EXPECT_NEAR(st.fNoise, astReadings[0].fNoise, 1.0);
  }
  // Sixteen times finer bins: the peak of a carrier narrower than a bin rises
  // by about 12 dB, its power stays.
  EXPECT_NEAR(astReadings[2].fPeak - astReadings[0].fPeak, 10.0 * std::log10(16.0), 3.0);
}

TEST_F(RtlSdrDriverTest, StartCodesOnABusyReceiverAndStoppingThePendingJob)
{
  // A cancelled read lasts until the script changes below: the pending job
  // cannot be taken over before it is dropped, however slow this thread is.
  m_clControl.Write({kOne, QStringLiteral("CANCEL_DELAY_MS=600000")});
  ASSERT_EQ(Search().size(), 1u);
  StructZynRecordCfg stCfg = Cfg(1);
  int32_t lFirst = 0, lSecond = 0, lThird = 0;
  ASSERT_EQ(m_pDriver->StartRecord(&stCfg, &lFirst), 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return m_clLog.Results() >= 1; }, kWaitMs));
  EXPECT_EQ(m_pDriver->StartRecord(&stCfg, &lSecond), 0);
  EXPECT_EQ(lSecond, lFirst + 1);
  EXPECT_EQ(m_pDriver->StartRecord(&stCfg, &lThird), ZynDriver_RecordRunning);
  // Dropping the pending job keeps the current one delivering.
  EXPECT_EQ(m_pDriver->StopRecord(lSecond, 1), 0);
  m_clControl.Write({kOne});
  const size_t uiBefore = m_clLog.Results();
  ASSERT_TRUE(QTest::qWaitFor([&] { return m_clLog.Results() >= uiBefore + 3; }, kWaitMs));
  {
    QMutexLocker clLock(&m_clLog.mtx);
    for (const auto &stResult : m_clLog.aResults)
      EXPECT_EQ(stResult.stResult.iHandle, lFirst);
    // Each result stamps its own sweep: it starts one block before its first
    // block arrived, after the one before took its last.
    const int64_t llBlockMs = int64_t(Context(1)->stPlan.ulIterationMs);
    for (size_t i = 1; i < m_clLog.aResults.size(); ++i)
    {
      const StructZynRecordResult &stBefore = m_clLog.aResults[i - 1].stResult;
      const StructZynRecordResult &stResult = m_clLog.aResults[i].stResult;
      EXPECT_GT(stResult.tStart, stBefore.tStart) << "result " << i;
      EXPECT_GE(stResult.tStart + llBlockMs, stBefore.tStart + int64_t(stBefore.uiDurationMs)) << "result " << i;
    }
  }
  EXPECT_EQ(m_pDriver->StopRecord(lFirst, 1), 0);
}

TEST_F(RtlSdrDriverTest, AJobQueuedWhileTheFirstReadIsStillStartingTakesOver)
{
  // The first read runs only once the library has refused a cancel of it: the
  // second job stops sampling before the read has begun or while the library
  // still sets it up, never once it runs.
  m_clControl.Write({kOne, QStringLiteral("LATE_START=1")});
  ASSERT_EQ(Search().size(), 1u);
  StructZynRecordCfg stCfg = Cfg(1);
  int32_t lFirst = 0, lSecond = 0;
  ASSERT_EQ(m_pDriver->StartRecord(&stCfg, &lFirst), 0);
  ASSERT_EQ(m_pDriver->StartRecord(&stCfg, &lSecond), 0);
  ASSERT_NE(lSecond, lFirst);
  ASSERT_TRUE(QTest::qWaitFor([&] { return m_clLog.Results() >= 2 || m_clLog.Events() >= 1; }, kWaitMs))
      << "the queued job never stalls silently";
  {
    QMutexLocker clLock(&m_clLog.mtx);
    EXPECT_TRUE(m_clLog.aEvents.empty()) << (m_clLog.aMessages.empty() ? "" : m_clLog.aMessages[0]);
    for (const auto &stResult : m_clLog.aResults)
      EXPECT_EQ(stResult.stResult.iHandle, lSecond);
  }
  EXPECT_EQ(m_pDriver->StopRecord(lSecond, 1), 0);
}

TEST_F(RtlSdrDriverTest, StopRecordMinusOneStopsEveryReceiver)
{
  m_clControl.Write({QStringLiteral("DEVICES=R820T,00000001;R820T,00000002")});
  ASSERT_EQ(Search().size(), 2u);
  int32_t alHandles[2] = {0, 0};
  StructZynRecordCfg stCfg = Cfg(1);
  ASSERT_EQ(m_pDriver->StartRecord(&stCfg, &alHandles[0]), 0);
  stCfg = Cfg(2);
  ASSERT_EQ(m_pDriver->StartRecord(&stCfg, &alHandles[1]), 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return m_clLog.Results() >= 2; }, kWaitMs));
  EXPECT_EQ(m_pDriver->StopRecord(-1, 0), 0);
  EXPECT_EQ(Context(1)->pThread, nullptr);
  EXPECT_EQ(Context(2)->pThread, nullptr);

  // A new record on the first receiver: its results come, and no result of
  // the stopped ones comes among them.
  const size_t uiAfter = m_clLog.Results();
  int32_t lNew = 0;
  stCfg = Cfg(1);
  ASSERT_EQ(m_pDriver->StartRecord(&stCfg, &lNew), 0);
  ASSERT_NE(lNew, alHandles[0]);
  ASSERT_NE(lNew, alHandles[1]);
  ASSERT_TRUE(QTest::qWaitFor([&] { return m_clLog.Results() >= uiAfter + 2; }, kWaitMs));
  EXPECT_EQ(m_pDriver->StopRecord(-1, 0), 0);
  QMutexLocker clLock(&m_clLog.mtx);
  for (size_t i = uiAfter; i < m_clLog.aResults.size(); ++i)
    EXPECT_EQ(m_clLog.aResults[i].stResult.iHandle, lNew) << "result " << i;
}

TEST_F(RtlSdrDriverTest, ReadErrorAndUnplugEndTheJobWithTheirEvents)
{
  ASSERT_EQ(Search().size(), 1u);
  StructZynRecordCfg stCfg = Cfg(1);
  int32_t lHandle = 0;
  ASSERT_EQ(m_pDriver->StartRecord(&stCfg, &lHandle), 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return m_clLog.Results() >= 1; }, kWaitMs));
  m_clControl.Write({kOne, QStringLiteral("READ_ERROR=-6")});
  ASSERT_TRUE(QTest::qWaitFor([&] { return m_clLog.Events() >= 1; }, kWaitMs));
  {
    QMutexLocker clLock(&m_clLog.mtx);
    EXPECT_EQ(m_clLog.aEvents[0].iCode, ZynDriver_RecordFailed);
    EXPECT_EQ(m_clLog.aEvents[0].iHandle, lHandle);
    EXPECT_EQ(m_clLog.aMessages[0], "Device bussy error");
  }

  m_clControl.Write({kOne});
  m_clLog.Clear();
  ASSERT_EQ(m_pDriver->StartRecord(&stCfg, &lHandle), 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return m_clLog.Results() >= 1; }, kWaitMs));
  m_clControl.Write({QStringLiteral("DEVICES=R820T,00000001,,,unplugged")});
  ASSERT_TRUE(QTest::qWaitFor([&] { return m_clLog.Events() >= 1; }, kWaitMs));
  {
    QMutexLocker clLock(&m_clLog.mtx);
    EXPECT_EQ(m_clLog.aEvents[0].iCode, ZynDriver_UnknownDriverHandle);
    EXPECT_EQ(m_clLog.aMessages[0], "RTL-SDR: Lost device");
  }
  EXPECT_EQ(m_pDriver->StartRecord(&stCfg, &lHandle), ZynDriver_UnknownDriverHandle);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Context(1) == nullptr; }, kWaitMs)) << "the lost receiver is removed";
  EXPECT_TRUE(Search().empty());

  m_clControl.Write({kOne});
  const std::vector<StructZynSdrDevice> aList = Search();
  ASSERT_EQ(aList.size(), 1u);
  EXPECT_EQ(aList[0].iDeviceId, 2);
  m_clLog.Clear();
  stCfg = Cfg(2);
  ASSERT_EQ(m_pDriver->StartRecord(&stCfg, &lHandle), 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return m_clLog.Results() >= 1; }, kWaitMs)) << "runs again after replugging";
}

TEST_F(RtlSdrDriverTest, AReadThatEndsByItselfEndsTheJobWithAnEvent)
{
  ASSERT_EQ(Search().size(), 1u);
  StructZynRecordCfg stCfg = Cfg(1);
  int32_t lHandle = 0;
  ASSERT_EQ(m_pDriver->StartRecord(&stCfg, &lHandle), 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return m_clLog.Results() >= 1; }, kWaitMs));
  m_clControl.Write({kOne, QStringLiteral("READ_STOP=1")});
  ASSERT_TRUE(QTest::qWaitFor([&] { return m_clLog.Events() >= 1; }, kWaitMs)) << "the job never stalls silently";
  QMutexLocker clLock(&m_clLog.mtx);
  EXPECT_EQ(m_clLog.aEvents[0].iCode, ZynDriver_RecordFailed);
  EXPECT_EQ(m_clLog.aEvents[0].iHandle, lHandle);
  EXPECT_EQ(m_clLog.aMessages[0], "RTL-SDR: Buffer error!");
}

TEST_F(RtlSdrDriverTest, TwoSavesOfTheAlignmentTableWithinThreeSecondsReloadItOnce)
{
  QSdrHandling &clHandling = m_pDriver->Handling();
  const QString clstrPath = clHandling.AlignmentPath();
  ASSERT_FALSE(clstrPath.isEmpty());
  QDir().mkpath(QFileInfo(clstrPath).absolutePath());
  m_pDriver.reset(); // again, now that the folder exists and can be watched
  m_pDriver = std::make_unique<CRtlSdrDriver>();
  StructZynDriverVersion stVersion{1, 3};
  StructZynDriverInfo stInfo{};
  stInfo.iVersion = 1;
  ASSERT_EQ(m_pDriver->Init(&stVersion, &stInfo), 0);
  ASSERT_EQ(Search().size(), 1u);
  EXPECT_EQ(m_clLog.aDevices[0].ullFlags & 1, 0u);
  const int lBefore = m_pDriver->Handling().ReloadCount();

  auto Save = [&clstrPath](qint16 sMax)
  {
    CAlignmentFile clTable(SdrType_RtlSdr);
    RtlSdr_AddAlignedReceiver(clTable, "00000001", 2, sMax);
    const QByteArray clPath = QFile::encodeName(clstrPath);
    return clTable.raw_saveListToFile(clPath.constData());
  };
  QSdrHandling &clNow = m_pDriver->Handling();
  ASSERT_EQ(Save(40), 0);
  // The second save comes while the first one settles.
  ASSERT_TRUE(QTest::qWaitFor([&] { return clNow.AlignmentReloadPending(); }, kWaitMs)) << "the save is noticed";
  ASSERT_EQ(Save(20), 0);
  // Once the reload is done and nothing waits to settle, no other can come.
  ASSERT_TRUE(QTest::qWaitFor([&] { return clNow.ReloadCount() > lBefore && !clNow.AlignmentReloadPending(); },
                              kWaitMs));
  EXPECT_EQ(clNow.ReloadCount(), lBefore + 1);
  const std::vector<StructZynSdrDevice> aList = Search();
  ASSERT_EQ(aList.size(), 1u);
  EXPECT_EQ(aList[0].ullFlags & 1, 1u);
  EXPECT_EQ(aList[0].aGain[0].sMin, 2);
  EXPECT_EQ(aList[0].aGain[0].sMax, 20);
}
} // namespace
} // namespace DriverTest_cpp
