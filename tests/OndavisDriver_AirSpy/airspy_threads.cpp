// The Airspy handling and device threads in this process, against the
// libairspy stand-in (found by soname through LD_LIBRARY_PATH).
#include "AirspyApi.h"
#include "AirspyCallbackLog.h"
#include "AirspyStandinControl.h"
#include "DriverServices.h"
#include "QSdrHandling.h"
#include "SteppedWallClock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>
#include <numeric>
#include <thread>

// This file's own names: test programs compile several test files as one unit.
namespace airspy_threads_cpp
{

namespace
{
constexpr int WaitMs = 60000;
constexpr const char *Serial1 = "35ac63dc2d8c7a4f";
constexpr const char *Serial2 = "00000000000000a5";

std::atomic<int> g_iAlignmentOk{0};
std::atomic<int> g_iThreadWarnings{0};
QtMessageHandler g_pfnPrevious = nullptr;

void CountingHandler(QtMsgType eType, const QMessageLogContext &stContext, const QString &clstrText)
{
  if (clstrText == QLatin1String("Load alignment table (AirSpy): [OK]"))
    ++g_iAlignmentOk;
  if (clstrText.contains(QLatin1String("another thread")) || clstrText.contains(QLatin1String("different thread")))
    ++g_iThreadWarnings;
  if (g_pfnPrevious)
    g_pfnPrevious(eType, stContext, clstrText);
}

class AirspyThreads : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    AirspyStandin::ControlFile();
    ASSERT_EQ(Raw_LoadLibrary(), QString());
    g_pfnPrevious = qInstallMessageHandler(&CountingHandler);
  }
  static void TearDownTestSuite() { qInstallMessageHandler(g_pfnPrevious); }

  void SetUp() override
  {
    ASSERT_TRUE(AirspyStandin::Script({{"serials", Serial1}, {"tone_hz", "100250000"}}));
    ASSERT_TRUE(m_clHandling.Start());
  }
  void TearDown() override
  {
    m_clHandling.Stop();
    AirspyStandin::Script({});
  }

  // One search; the list it handed back.
  std::vector<StructZynSdrDevice> Search()
  {
    const size_t uiBefore = m_clLog.Searches().size();
    StructZynSearchRequest stRequest{};
    stRequest.iVersion = 1;
    stRequest.pUserData = &m_clLog;
    stRequest.pfnCallback = &CAirspyCallbackLog::SearchCallback;
    m_clHandling.Queue_Search(stRequest);
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_clLog.Searches().size() > uiBefore; }, WaitMs));
    const auto clSearches = m_clLog.Searches();
    return clSearches.empty() ? std::vector<StructZynSdrDevice>{} : clSearches.back();
  }

  // Centre 100 MHz, span 1 MHz, column 5 of the 10 MS/s row, average.
  StructZynRecordCfg Job(const StructZynSdrDevice &stDevice, quint64 uiJobSeq, quint64 ullDurationMs)
  {
    StructZynRecordCfg stCfg{};
    stCfg.iVersion = ZYN_RECORD_CFG_VERSION;
    stCfg.iDeviceId = stDevice.iDeviceId;
    std::memcpy(stCfg.szDevice, stDevice.szAddress, sizeof stDevice.szAddress);
    stCfg.pUserData = &m_clLog;
    stCfg.uiJobSeq = uiJobSeq;
    stCfg.pfnResult = &CAirspyCallbackLog::ResultCallback;
    stCfg.pfnEvent = &CAirspyCallbackLog::EventCallback;
    stCfg.sGain = ZYN_VALUE_NONE;
    stCfg.sAttenuator = ZYN_VALUE_NONE;
    stCfg.iRecordType = 2;
    stCfg.llCentreHz = 100000000;
    stCfg.ullSpanHz = 1000000;
    stCfg.usResolution = 0x05;
    stCfg.ullDurationMs = ullDurationMs;
    stCfg.iDetector = 2;
    stCfg.uiMeasureTimeMs = 100;
    return stCfg;
  }

  qint32 Start(const StructZynRecordCfg &stCfg)
  {
    const qint32 lHandle = ++m_lHandle;
    EXPECT_TRUE(m_clHandling.Queue_StartRecord(stCfg, lHandle));
    return lHandle;
  }

  bool WaitEvents(size_t uiCount)
  {
    return QTest::qWaitFor([&] { return m_clLog.Events().size() >= uiCount; }, WaitMs);
  }
  bool WaitResults(quint64 uiJobSeq, size_t uiCount)
  {
    return QTest::qWaitFor([&] { return m_clLog.ResultCount(uiJobSeq) >= uiCount; }, WaitMs);
  }
  // A receiver's device thread runs its jobs one after the other: once a job
  // queued later has delivered, the earlier one has ended, and whatever it
  // sent came before. True when no result of uiEarlier follows one of uiLater.
  bool NoResultAfter(quint64 uiEarlier, quint64 uiLater)
  {
    bool bLaterSeen = false;
    for (const auto &stResult : m_clLog.Results())
    {
      bLaterSeen = bLaterSeen || stResult.uiJobSeq == uiLater;
      if (bLaterSeen && stResult.uiJobSeq == uiEarlier)
        return false;
    }
    return bLaterSeen;
  }

  QSdrHandling m_clHandling;
  CAirspyCallbackLog m_clLog;
  qint32 m_lHandle = 0;
};

int Peak(const std::vector<float> &clValues)
{
  return int(std::max_element(clValues.begin(), clValues.end()) - clValues.begin());
}

double Mean(const std::vector<float> &clValues)
{
  return std::accumulate(clValues.begin(), clValues.end(), 0.0) / double(clValues.size());
}

TEST_F(AirspyThreads, TwoReceiversAreListedInSlotOrder)
{
  ASSERT_TRUE(AirspyStandin::Script({{"serials", std::string(Serial1) + "," + Serial2}}));
  const auto clList = Search();
  ASSERT_EQ(clList.size(), 2u);
  EXPECT_EQ(clList[0].iDeviceId, 1);
  EXPECT_EQ(clList[1].iDeviceId, 2);
  EXPECT_STREQ(clList[0].szSerial, "0x35ac63dc2d8c7a4f");
  EXPECT_STREQ(clList[1].szSerial, "0x00000000000000a5");
  for (const StructZynSdrDevice &stDevice : clList)
  {
    EXPECT_EQ(std::strlen(stDevice.szSerial), 18u);
    EXPECT_STREQ(stDevice.szManufacturer, "AirSpy");
    ASSERT_EQ(stDevice.iRangeCount, 1);
    EXPECT_EQ(stDevice.aRange[0].ullMinHz, 24000000u);
    EXPECT_EQ(stDevice.aRange[0].ullMaxHz, 1750000000u);
    ASSERT_EQ(stDevice.iSampleRateCount, 2);
    EXPECT_EQ(stDevice.aSampleRate[0].ullBandwidthHz, 625000u);
    EXPECT_EQ(stDevice.aSampleRate[1].ullBandwidthHz, 546875u);
    EXPECT_EQ(stDevice.aFftRow[0].fMaxSpanHz, 8750000.0f);
    EXPECT_EQ(stDevice.aFftRow[1].fMaxSpanHz, 1406250.0f);
  }

  // Unplugged: the next list lacks it and keeps the other's id.
  ASSERT_TRUE(AirspyStandin::Script({{"serials", std::string(Serial1) + "," + Serial2}, {"unplug", Serial1}}));
  const auto clAfter = Search();
  ASSERT_EQ(clAfter.size(), 1u);
  EXPECT_EQ(clAfter[0].iDeviceId, 2);
}

TEST_F(AirspyThreads, ToneLandsOnItsBinAndResultsCarryTheJob)
{
  const auto clList = Search();
  ASSERT_EQ(clList.size(), 1u);
  StructZynRecordCfg stCfg = Job(clList[0], 11, 1);
  stCfg.fLevelOffset = 150.0f;
  stCfg.uiMeasureTimeMs = 250;
  const qint32 lHandle = Start(stCfg);
  ASSERT_TRUE(WaitResults(11, 1));
  const auto stResult = m_clLog.Results().front();
  const StructZynRecordResult &r = stResult.stResult;
  EXPECT_EQ(r.iVersion, 5);
  EXPECT_EQ(r.iHandle, lHandle);
  EXPECT_EQ(r.ucLast, 1) << "a 1 ms limit ends with the first result";
  EXPECT_EQ(r.ucValid, 1);
  EXPECT_EQ(r.ullStartHz, 99500000u);
  EXPECT_EQ(r.ullStopHz, 99500000u + 1000977u); // the grid's band: 410 bins of 10 MHz / 4096
  EXPECT_EQ(r.uiPoints, 410u);
  EXPECT_EQ(r.ucBlockCount, 1);
  EXPECT_EQ(r.aBlock[0].iKind, 2);
  EXPECT_EQ(r.uiMeasureTimeMs, 250u);
  EXPECT_EQ(r.uiPlannedMs, 300u);
  EXPECT_FLOAT_EQ(r.fLevelOffsetDb, 1.5f);
  EXPECT_EQ(r.fExtraLevel, FLT_MIN);
  EXPECT_EQ(r.sTemperature, ZYN_TEMPERATURE_NONE);
  EXPECT_EQ(r.aiExtra[0], ZYN_EXTRA_NONE);
  EXPECT_FLOAT_EQ(r.fResolutionHz, 2441.40625f);
  EXPECT_GT(r.uiDurationMs, 50u);
  ASSERT_EQ(stResult.aclValues[0].size(), 410u);
  // 100.25 MHz is 750 kHz above the grid's start: bin 307.2.
  EXPECT_NEAR(Peak(stResult.aclValues[0]), 307, 1);
  // An event ending the job would come before the next job's result.
  Start(Job(clList[0], 12, 1));
  ASSERT_TRUE(WaitResults(12, 1));
  EXPECT_TRUE(m_clLog.Events().empty()) << "the last result ends the job without an event";
}

TEST_F(AirspyThreads, TimeLimitsEndTheJobAtTheRightResult)
{
  const auto clList = Search();
  ASSERT_EQ(clList.size(), 1u);

  // No limit: results flow until the job is stopped.
  const qint32 lEndless = Start(Job(clList[0], 21, 0));
  ASSERT_TRUE(WaitResults(21, 4));
  m_clHandling.Queue_StopRecord(lEndless);

  // 1000 ms of 100 ms sweeps: the result ending about 1 s after the first
  // sample is the last.
  Start(Job(clList[0], 22, 1000));
  ASSERT_TRUE(QTest::qWaitFor(
      [&]
      {
        for (const auto &stResult : m_clLog.Results())
          if (stResult.uiJobSeq == 22 && stResult.stResult.ucLast)
            return true;
        return false;
      },
      WaitMs));
  // The stopped job ended before this one ran, without a last result.
  EXPECT_TRUE(NoResultAfter(21, 22)) << "results after the stop";
  for (const auto &stResult : m_clLog.Results())
  {
    if (stResult.uiJobSeq == 21)
    {
      EXPECT_EQ(stResult.stResult.ucLast, 0);
    }
  }
  // Nothing follows the last result: the next job's result comes after all of it.
  Start(Job(clList[0], 23, 1));
  ASSERT_TRUE(WaitResults(23, 1));
  EXPECT_TRUE(NoResultAfter(22, 23));
  std::vector<CAirspyCallbackLog::StructResult> clJob;
  for (const auto &stResult : m_clLog.Results())
    if (stResult.uiJobSeq == 22)
      clJob.push_back(stResult);
  // Each result's start and length, for a message.
  QString clstrJob;
  for (const auto &stResult : clJob)
    clstrJob += QStringLiteral(" %1+%2").arg(stResult.stResult.tStart).arg(stResult.stResult.uiDurationMs);
  // The limit is time since the first sample, stamped as the samples
  // arrive: on a busy machine transfers are lost and fewer sweeps fill the
  // second, so how many results there are depends on the pace. Every sweep
  // before the last must have ended short of the limit, and the first one
  // (100 ms of samples) always does.
  ASSERT_GE(clJob.size(), 2u) << qPrintable(clstrJob);
  EXPECT_LE(clJob.size(), 12u) << qPrintable(clstrJob);
  EXPECT_EQ(clJob.back().stResult.ucLast, 1);
  // The last is the first result that reaches the limit: none before it did
  // (counted as the driver counts, with an eighth of a sweep).
  const auto fnReach = [&](const CAirspyCallbackLog::StructResult &stResult)
  {
    return stResult.stResult.tStart + stResult.stResult.uiDurationMs + stResult.stResult.uiDurationMs / 8 -
           clJob.front().stResult.tStart;
  };
  EXPECT_GE(fnReach(clJob.back()), 1000) << qPrintable(clstrJob);
  for (size_t i = 0; i + 1 < clJob.size(); ++i)
  {
    EXPECT_EQ(clJob[i].stResult.ucLast, 0) << "result " << i << qPrintable(clstrJob);
    EXPECT_LT(fnReach(clJob[i]), 1000) << "result " << i << qPrintable(clstrJob);
  }
  EXPECT_TRUE(m_clLog.Events().empty());
}

// A step of the wall clock by a day either way while a job with a 1 s limit
// runs: the results keep the time of day (stepped), the limit still counts
// the time the samples took, so the job ends at the same result as without
// the step, and the stall watchdog calls no receiver lost.
TEST_F(AirspyThreads, WallClockStepNeitherEndsNorProlongsATimeLimit)
{
  const auto clList = Search();
  ASSERT_EQ(clList.size(), 1u);
  // The wall clock the driver stamps results with, stepped while a job runs.
  CSteppedWallClock clClock;
  constexpr qint64 DayMs = 86400000;
  quint64 uiJobSeq = 70;
  for (const qint64 llStep : {DayMs, -DayMs})
  {
    const QString clstrStep = QStringLiteral("step %1 ms").arg(llStep);
    CSteppedWallClock::Set_Step(0);
    m_clLog.Clear();
    ++uiJobSeq;
    Start(Job(clList[0], uiJobSeq, 1000));
    ASSERT_TRUE(WaitResults(uiJobSeq, 1)) << qPrintable(clstrStep);
    CSteppedWallClock::Set_Step(llStep);
    ASSERT_TRUE(QTest::qWaitFor(
        [&]
        {
          for (const auto &stResult : m_clLog.Results())
            if (stResult.uiJobSeq == uiJobSeq && stResult.stResult.ucLast)
              return true;
          return !m_clLog.Events().empty();
        },
        WaitMs))
        << qPrintable(clstrStep);
    EXPECT_TRUE(m_clLog.Events().empty()) << "receiver called lost, " << qPrintable(clstrStep);
    std::vector<CAirspyCallbackLog::StructResult> clJob;
    for (const auto &stResult : m_clLog.Results())
      if (stResult.uiJobSeq == uiJobSeq)
        clJob.push_back(stResult);
    ASSERT_GE(clJob.size(), 2u) << qPrintable(clstrStep);
    QString clstrJob = clstrStep + QLatin1Char(':');
    for (const auto &stResult : clJob)
      clstrJob += QStringLiteral(" %1+%2").arg(stResult.stResult.tStart).arg(stResult.stResult.uiDurationMs);
    const qint64 llFirst = clJob.front().stResult.tStart;
    // The step a result's stamp carries: none or all of it.
    const auto fnShift = [&](const CAirspyCallbackLog::StructResult &stResult)
    { return std::abs(stResult.stResult.tStart - llFirst) > DayMs / 2 ? llStep : 0; };
    EXPECT_EQ(fnShift(clJob.back()), llStep) << "results keep the time of day " << qPrintable(clstrJob);
    // Counted as the driver counts (an eighth of a sweep), the step taken out.
    const auto fnReach = [&](const CAirspyCallbackLog::StructResult &stResult)
    {
      return stResult.stResult.tStart - fnShift(stResult) + stResult.stResult.uiDurationMs +
             stResult.stResult.uiDurationMs / 8 - llFirst;
    };
    EXPECT_EQ(clJob.back().stResult.ucLast, 1) << qPrintable(clstrJob);
    EXPECT_GE(fnReach(clJob.back()), 1000) << qPrintable(clstrJob);
    for (size_t i = 0; i + 1 < clJob.size(); ++i)
    {
      EXPECT_EQ(clJob[i].stResult.ucLast, 0) << "result " << i << qPrintable(clstrJob);
      EXPECT_LT(fnReach(clJob[i]), 1000) << "result " << i << qPrintable(clstrJob);
    }
  }
}

// Samples stored before a retune is noted (USB transfers in flight) belong to
// no step: the stand-in delivers one transfer of the new frequency during
// every retune of a two-step sweep, stored under the old tuning. Taken at the
// old tuning's next visit, the first step's tone shows a step higher too.
TEST_F(AirspyThreads, TransfersOfAnEarlierTuningNeverReachAResult)
{
  ASSERT_TRUE(AirspyStandin::Script({{"serials", Serial1}, {"tone_hz", "99500000"}, {"retune_transfer", "1"}}));
  const auto clList = Search();
  ASSERT_EQ(clList.size(), 1u);
  StructZynRecordCfg stCfg = Job(clList[0], 31, 0);
  stCfg.usResolution = 0x10; // column 0 of the 2.5 MS/s row: steps of about 1 MHz
  stCfg.ullSpanHz = 2000000;
  const qint32 lHandle = Start(stCfg);
  ASSERT_TRUE(WaitResults(31, 4));
  m_clHandling.Queue_StopRecord(lHandle);
  const auto clResults = m_clLog.Results();
  for (size_t i = 0; i < 4; ++i)
  {
    SCOPED_TRACE(testing::Message() << "result " << i);
    const StructZynRecordResult &r = clResults[i].stResult;
    const std::vector<float> &clValues = clResults[i].aclValues[0];
    ASSERT_EQ(clValues.size(), size_t(r.uiPoints));
    const double dBin = double(r.ullStopHz - r.ullStartHz) / r.uiPoints;
    const long lTone = std::lround((99500000.0 - double(r.ullStartHz)) / dBin);
    EXPECT_NEAR(Peak(clValues), lTone, 1);
    std::vector<float> clSorted = clValues;
    std::nth_element(clSorted.begin(), clSorted.begin() + long(clSorted.size() / 2), clSorted.end());
    const float fFloor = clSorted[clSorted.size() / 2];
    for (long k = 0; k < long(clValues.size()); ++k)
    {
      if (std::labs(k - lTone) > 5) // the tone's own skirt: 200 kHz
      {
        ASSERT_LT(clValues[size_t(k)], fFloor + 10.0f) << "a carrier at " << r.ullStartHz + k * dBin << " Hz";
      }
    }
  }
}

TEST_F(AirspyThreads, DetectorThreeDeliversThreeBlocksAndTheLevelModelHolds)
{
  const auto clList = Search();
  ASSERT_EQ(clList.size(), 1u);
  StructZynRecordCfg stCfg = Job(clList[0], 31, 1);
  stCfg.iDetector = 3;
  Start(stCfg);
  ASSERT_TRUE(WaitResults(31, 1));
  const auto stAll = m_clLog.Results().back();
  ASSERT_EQ(stAll.stResult.ucBlockCount, 3);
  for (int i = 0; i < 3; ++i)
  {
    EXPECT_EQ(stAll.stResult.aBlock[i].iKind, i);
    EXPECT_EQ(stAll.aclValues[i].size(), 410u);
    EXPECT_NEAR(Peak(stAll.aclValues[i]), 307, 1);
  }
  EXPECT_NE(stAll.stResult.aBlock[0].pfValues, stAll.stResult.aBlock[1].pfValues);
  EXPECT_LE(stAll.aclValues[0][10], stAll.aclValues[1][10]);

  // Levels without scaling (detector 5) against the default model: gain 15
  // and a 1.5 dB offset give raw - (7 + 54) + 1.5.
  stCfg = Job(clList[0], 32, 1);
  stCfg.iDetector = 5;
  stCfg.ucGainSet = 1;
  stCfg.sGain = 15;
  Start(stCfg);
  stCfg = Job(clList[0], 33, 1);
  stCfg.ucGainSet = 1;
  stCfg.sGain = 15;
  stCfg.fLevelOffset = 150.0f;
  Start(stCfg);
  ASSERT_TRUE(WaitResults(33, 1));
  ASSERT_EQ(m_clLog.ResultCount(32), 1u);
  std::vector<float> clRaw, clScaled;
  for (const auto &stResult : m_clLog.Results())
    (stResult.uiJobSeq == 32 ? clRaw : clScaled) = stResult.aclValues[0];
  EXPECT_NEAR(Mean(clScaled) - Mean(clRaw), -(7.0 + 54.0) + 1.5, 0.5);
}

TEST_F(AirspyThreads, RejectedJobsAreReportedOnTheHandlingThread)
{
  const auto clList = Search();
  ASSERT_EQ(clList.size(), 1u);
  const struct
  {
    qint32 lDeviceId;
    bool bAttenuator;
    qint32 lCode;
    const char *pszMessage;
  } astCases[] = {
      {0, false, -5, "Reject job, not present SDR"},
      {-47, false, -5, "Reject job, not present SDR"},
      {5, false, -5, "Reject job, not present SDR"},
      {49, false, -5, "Reject job, not present SDR"}, // slot 0, but not its id
      {1, true, -1, "AirSpy: Attenuater is unsupported"},
  };
  for (const auto &stCase : astCases)
  {
    m_clLog.Clear();
    StructZynRecordCfg stCfg = Job(clList[0], 41, 1);
    stCfg.iDeviceId = stCase.lDeviceId;
    stCfg.ucAttenuatorSet = stCase.bAttenuator ? 1 : 0;
    const qint32 lHandle = Start(stCfg);
    ASSERT_TRUE(WaitEvents(1)) << stCase.lDeviceId;
    const auto stEvent = m_clLog.Events().front();
    EXPECT_EQ(stEvent.lHandle, lHandle);
    EXPECT_EQ(stEvent.lCode, stCase.lCode);
    EXPECT_EQ(stEvent.clstrMessage, stCase.pszMessage);
    EXPECT_NE(stEvent.pThread, QThread::currentThreadId());
    EXPECT_TRUE(m_clLog.Results().empty());
  }
}

TEST_F(AirspyThreads, StalledOrBadStreamLosesTheReceiverAndItComesBack)
{
  const auto clList = Search();
  ASSERT_EQ(clList.size(), 1u);
  for (const char *pszFault : {"stall", "bad_transfers"})
  {
    m_clLog.Clear();
    const qint32 lHandle = Start(Job(clList[0], 51, 0));
    ASSERT_TRUE(WaitResults(51, 1)) << pszFault;
    const int iBad = AirspyStandin::Stats().iBadTransfers;
    const std::string clstrValue = std::string(pszFault) == "stall" ? "1" : std::to_string(iBad + 1);
    std::map<std::string, std::string> clScript{{"serials", Serial1}, {"bad_transfers", std::to_string(iBad)}};
    clScript[pszFault] = clstrValue;
    ASSERT_TRUE(AirspyStandin::Script(clScript));
    ASSERT_TRUE(WaitEvents(1)) << pszFault;
    const auto stEvent = m_clLog.Events().front();
    EXPECT_EQ(stEvent.lHandle, lHandle);
    EXPECT_EQ(stEvent.lCode, -5);
    EXPECT_EQ(stEvent.clstrMessage, "AirSpy: SDR lost");
    EXPECT_TRUE(QTest::qWaitFor([] { return AirspyStandin::Stats().iOpen == 0; }, WaitMs)) << "closed when lost";

    // Back to normal: the same receiver measures again.
    const std::string clstrDelivered = std::to_string(AirspyStandin::Stats().iBadTransfers);
    ASSERT_TRUE(AirspyStandin::Script({{"serials", Serial1}, {"bad_transfers", clstrDelivered}}));
    ASSERT_EQ(Search().size(), 1u);
    Start(Job(clList[0], 52, 1));
    ASSERT_TRUE(WaitResults(52, 1)) << pszFault;
  }
  EXPECT_EQ(AirspyStandin::Stats().iStopsInCallback, 0);
}

TEST_F(AirspyThreads, IdleReceiverIsClosedAndTheNextJobReopensIt)
{
  const auto clList = Search();
  ASSERT_EQ(clList.size(), 1u);
  Start(Job(clList[0], 61, 1));
  ASSERT_TRUE(WaitResults(61, 1));
  EXPECT_EQ(AirspyStandin::Stats().iOpen, 1);
  const StructAirspyStandinStats stBefore = AirspyStandin::Stats();
  ASSERT_TRUE(QTest::qWaitFor([] { return AirspyStandin::Stats().iOpen == 0; }, WaitMs));
  EXPECT_EQ(AirspyStandin::Stats().iCloses, stBefore.iCloses + 1);
  Start(Job(clList[0], 62, 1));
  ASSERT_TRUE(WaitResults(62, 1));
  EXPECT_EQ(AirspyStandin::Stats().iOpens, stBefore.iOpens + 1);
}

TEST_F(AirspyThreads, StopReachesAJobOnEitherReceiver)
{
  ASSERT_TRUE(AirspyStandin::Script({{"serials", std::string(Serial1) + "," + Serial2}}));
  const auto clList = Search();
  ASSERT_EQ(clList.size(), 2u);
  const qint32 lFirst = Start(Job(clList[0], 71, 0));
  Start(Job(clList[1], 72, 0)); // dispatched last
  ASSERT_TRUE(WaitResults(71, 2));
  ASSERT_TRUE(WaitResults(72, 2));
  m_clHandling.Queue_StopRecord(lFirst);
  // The first receiver runs its next job only once the stopped one has ended.
  Start(Job(clList[0], 73, 1));
  ASSERT_TRUE(WaitResults(73, 1)) << "the job on the first receiver still runs";
  EXPECT_TRUE(NoResultAfter(71, 73));
  // The other receiver's job goes on.
  const size_t uiOther = m_clLog.ResultCount(72);
  EXPECT_TRUE(WaitResults(72, uiOther + 1));
  EXPECT_TRUE(m_clLog.Events().empty());
}

TEST_F(AirspyThreads, StopWithEventsEndsEveryJobOnTheCallingThread)
{
  const auto clList = Search();
  ASSERT_EQ(clList.size(), 1u);
  QSdrThread clThread;
  ASSERT_TRUE(clThread.Start(0x00000000000000a5ull, &clList[0], StructAirspyAlignment{}, nullptr));
  ASSERT_TRUE(AirspyStandin::Script({{"serials", std::string(Serial1) + "," + Serial2}}));
  for (qint32 lHandle = 801; lHandle <= 803; ++lHandle)
  {
    StructAirspyJob stJob{Job(clList[0], quint64(lHandle), 0), lHandle, 0};
    ASSERT_TRUE(clThread.Queue_Job(stJob, clList[0], StructAirspyAlignment{}));
  }
  ASSERT_TRUE(WaitResults(801, 1));
  clThread.Stop(true);
  const auto clEvents = m_clLog.Events();
  ASSERT_EQ(clEvents.size(), 3u);
  for (const auto &stEvent : clEvents)
  {
    EXPECT_EQ(stEvent.lCode, -8);
    EXPECT_FALSE(stEvent.bMessage);
    EXPECT_EQ(stEvent.pThread, QThread::currentThreadId());
  }
  EXPECT_FALSE(clThread.Running());
}

// A table for the receiver: value 0 12.34 dB, value 1 5 dB everywhere.
bool WriteTable(const char *pszName)
{
  CAlignmentFile clWriter(SdrType_AirSpy);
  StructAlignTable *pstEntry = nullptr;
  if (clWriter.AppendDevice(clWriter.Primary(), pstEntry) != AlignError_Ok)
    return false;
  std::strncpy(pstEntry->acName, pszName, sizeof pstEntry->acName);
  pstEntry->ucPresent = 1;
  StructAlignDataset &stSet = pstEntry->pDatasets[0];
  stSet.aucPath[0] = 1;
  stSet.sGainMin = 0;
  stSet.sGainMax = 21;
  stSet.usFrequencies = 2;
  const quint64 aullFrequency[2] = {24000000, 1750000000};
  for (int f = 0; f < 2; ++f)
  {
    StructAlignFrequency &stPoint = stSet.astFrequencies[f];
    stPoint.ullFrequency = aullFrequency[f];
    stPoint.ucRates = 1;
    stPoint.astRates[0].ullSampleRate = 10000000;
    stPoint.astRates[0].ucPoints = 2;
    stPoint.astRates[0].astPoints[0] = StructAlignPoint{0, 0, 1234, 500};
    stPoint.astRates[0].astPoints[1] = StructAlignPoint{21, 0, 1234, 500};
  }
  const QString clstrPath = DriverServices::AlignmentFilePath(SdrType_AirSpy);
  QDir().mkpath(QFileInfo(clstrPath).absolutePath());
  return clWriter.raw_saveListToFile(QFile::encodeName(clstrPath).constData()) == AlignError_Ok;
}

TEST_F(AirspyThreads, SavesInQuickSuccessionReloadTheTableOnce)
{
  const auto clList = Search();
  ASSERT_EQ(clList.size(), 1u);
  // The watcher watches the folder from the start.
  m_clHandling.Stop();
  QDir().mkpath(QFileInfo(DriverServices::AlignmentFilePath(SdrType_AirSpy)).absolutePath());
  ASSERT_TRUE(m_clHandling.Start());
  const auto clFresh = Search();
  ASSERT_EQ(clFresh.size(), 1u);
  EXPECT_EQ(clFresh[0].ullFlags & 1, 0u);

  const int iBefore = g_iAlignmentOk;
  // The later saves come while the first one settles.
  ASSERT_TRUE(WriteTable(clFresh[0].szAddress));
  ASSERT_TRUE(QTest::qWaitFor([&] { return m_clHandling.AlignmentReloadPending(); }, WaitMs)) << "the save is noticed";
  for (int i = 0; i < 2; ++i)
    ASSERT_TRUE(WriteTable(clFresh[0].szAddress));
  // The table is read again with the next job once the saves have settled.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !m_clHandling.AlignmentReloadPending(); }, WaitMs));
  StructZynRecordCfg stCfg = Job(clFresh[0], 91, 1);
  stCfg.ucGainSet = 1;
  stCfg.sGain = 10;
  Start(stCfg);
  ASSERT_TRUE(WaitResults(91, 1));
  Start(Job(clFresh[0], 92, 1));
  ASSERT_TRUE(WaitResults(92, 1));
  EXPECT_EQ(g_iAlignmentOk - iBefore, 1);
  EXPECT_EQ(m_clHandling.AlignmentPath(), DriverServices::AlignmentFilePath(SdrType_AirSpy));

  // The table now corrects: value 0 is carried, value 1 and the offset added.
  const auto clResults = m_clLog.Results();
  EXPECT_NEAR(clResults.front().stResult.fExtraLevel, 12.34f, 1e-3f);
  stCfg = Job(clFresh[0], 93, 1);
  stCfg.iDetector = 5;
  stCfg.ucGainSet = 1;
  stCfg.sGain = 10;
  Start(stCfg);
  stCfg = Job(clFresh[0], 94, 1);
  stCfg.ucGainSet = 1;
  stCfg.sGain = 10;
  stCfg.fLevelOffset = -200.0f;
  Start(stCfg);
  ASSERT_TRUE(WaitResults(94, 1));
  std::vector<float> clRaw, clCorrected;
  for (const auto &stResult : m_clLog.Results())
  {
    if (stResult.uiJobSeq == 93)
      clRaw = stResult.aclValues[0];
    if (stResult.uiJobSeq == 94)
      clCorrected = stResult.aclValues[0];
  }
  ASSERT_FALSE(clRaw.empty());
  EXPECT_NEAR(Mean(clCorrected) - Mean(clRaw), 5.0 - 2.0, 0.5);
  const auto clAligned = Search();
  ASSERT_EQ(clAligned.size(), 1u);
  EXPECT_EQ(clAligned[0].ullFlags & 1, 1u) << "the descriptor says an alignment applies";
}
} // namespace

namespace
{
TEST_F(AirspyThreads, UnpluggedReceiverIsDroppedAndFoundAgain)
{
  const auto clList = Search();
  ASSERT_EQ(clList.size(), 1u);
  const qint32 lHandle = Start(Job(clList[0], 101, 0));
  ASSERT_TRUE(WaitResults(101, 1));
  ASSERT_TRUE(AirspyStandin::Script({{"serials", Serial1}, {"unplug", Serial1}}));
  ASSERT_TRUE(WaitEvents(1));
  EXPECT_EQ(m_clLog.Events().front().lHandle, lHandle);
  EXPECT_EQ(m_clLog.Events().front().lCode, -5);
  EXPECT_TRUE(Search().empty());
  // A job for it now is refused as not present.
  Start(Job(clList[0], 102, 1));
  ASSERT_TRUE(WaitEvents(2));
  EXPECT_EQ(m_clLog.Events().back().clstrMessage, "Reject job, not present SDR");

  ASSERT_TRUE(AirspyStandin::Script({{"serials", Serial1}}));
  const auto clBack = Search();
  ASSERT_EQ(clBack.size(), 1u);
  EXPECT_EQ(clBack[0].iDeviceId, clList[0].iDeviceId) << "the same serial keeps its id";
  Start(Job(clBack[0], 103, 1));
  ASSERT_TRUE(WaitResults(103, 1));
}
} // namespace

namespace
{
TEST_F(AirspyThreads, RestartOnAnotherThreadKeepsTheTimersHere)
{
  // A search that restarts a stopped driver runs on the recorder's scheduler
  // thread; the watchdogs must still run on this one.
  m_clHandling.Stop();
  const int iWarnings = g_iThreadWarnings;
  bool bStarted = false;
  std::thread clScheduler([&] { bStarted = m_clHandling.Start(); });
  clScheduler.join();
  ASSERT_TRUE(bStarted);
  std::vector<StructZynSdrDevice> clList;
  std::thread clSearch([&] { clList = Search(); });
  while (clList.empty() && !QTest::qWaitFor([&] { return !m_clLog.Searches().empty(); }, 100))
    ;
  clSearch.join();
  ASSERT_EQ(clList.size(), 1u);
  Start(Job(clList[0], 111, 0));
  ASSERT_TRUE(WaitResults(111, 1));
  ASSERT_TRUE(AirspyStandin::Script({{"serials", Serial1}, {"stall", "1"}}));
  ASSERT_TRUE(WaitEvents(1)) << "the watchdog did not run";
  EXPECT_EQ(m_clLog.Events().front().lCode, -5);
  EXPECT_EQ(g_iThreadWarnings, iWarnings) << "a timer was used from another thread";
}
} // namespace

namespace
{
TEST_F(AirspyThreads, EachQueuedSearchGetsItsOwnCallback)
{
  CAirspyCallbackLog aclLogs[3];
  for (CAirspyCallbackLog &clLog : aclLogs)
  {
    StructZynSearchRequest stRequest{};
    stRequest.iVersion = 1;
    stRequest.pUserData = &clLog;
    stRequest.pfnCallback = &CAirspyCallbackLog::SearchCallback;
    m_clHandling.Queue_Search(stRequest);
  }
  for (CAirspyCallbackLog &clLog : aclLogs)
  {
    ASSERT_TRUE(QTest::qWaitFor([&] { return !clLog.Searches().empty(); }, WaitMs));
    EXPECT_EQ(clLog.Searches().size(), 1u);
    EXPECT_EQ(clLog.Searches().front().size(), 1u);
  }
}
} // namespace
} // namespace airspy_threads_cpp
