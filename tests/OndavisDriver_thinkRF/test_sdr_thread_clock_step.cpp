// The device thread's reply deadline and idle close under steps of the wall
// clock, against a scripted receiver on loopback: the process's wall clock
// (SystemClock's, the one the driver would read) steps a day with every
// reading, so any interval counted on it would end at once (ahead) or never
// (back). Both count on the monotonic clock: a receiver that stays silent is
// still given up after its deadline, an idle connection is still closed after
// its idle time, neither sooner.
#include "ScriptedHiSlipPeer.h"
#include "SdrThreadTestSupport.h"
#include "SteppedWallClock.h"

#include <gtest/gtest.h>

// This file's own names: test programs compile several test files as one unit.
namespace test_sdr_thread_clock_step_cpp
{

namespace
{
constexpr qint64 kDayMs = 86400000;

enum EnumInterval
{
  Interval_Reply,
  Interval_Idle,
};

struct StructClockCase
{
  const char *pszName;
  EnumInterval eInterval;
  qint64 llStepMs;
};

void PrintTo(const StructClockCase &stCase, std::ostream *pOut)
{
  *pOut << stCase.pszName;
}

class SdrThreadClockStep : public ::testing::TestWithParam<StructClockCase>
{
protected:
  void SetUp() override
  {
    ASSERT_EQ(clPeer.Start(), QString());
    clThread.sPlan = TestPlan();
  }
  void TearDown() override { clThread.Stop(false); }

  // Identifies the receiver and stores a descriptor, as the handling thread does.
  void Identify()
  {
    ASSERT_TRUE(clThread.Start(clPeer.Address()));
    const StructZynRecordCfg sRequest = IdentifyRequest();
    ASSERT_TRUE(clThread.Add_Job(&sRequest, 1));
    ASSERT_TRUE(WaitUntil([&] { return clThread.iSearchEnds > 0; }, 60000));
    StructSdrIdentity sIdentity;
    ASSERT_TRUE(clThread.Get_Identity(sIdentity));
    ASSERT_GT(sIdentity.tIdentified, 0);
    ASSERT_TRUE(clThread.Set_Device(TestDevice(sIdentity.llShiftMin != sIdentity.llShiftMax ? 1 : 10)));
    ASSERT_TRUE(WaitUntil([&] { return clPeer.OpenConnections() == 0; }, 60000));
  }

  // Declared first: the clock stays stepped until the thread has stopped.
  CSteppedWallClock clClock;
  CScriptedHiSlipPeer clPeer;
  CJobEvents clEvents;
  QTestSdrThread clThread;
};
} // namespace

TEST_P(SdrThreadClockStep, IntervalNeitherEndsAtOnceNorStaysOpen)
{
  ASSERT_NO_FATAL_FAILURE(Identify());
  CSteppedWallClock::Step_Each_Reading(GetParam().llStepMs);
  const StructZynRecordCfg sJob = TestJob(clEvents);
  if (GetParam().eInterval == Interval_Reply)
  {
    // The receiver never answers one command of the job's programming.
    clPeer.fnReply = [](const QString &clstrText) -> std::optional<QByteArray>
    {
      if (clstrText.startsWith(QLatin1String(":SENSe:DECimation")))
        return QByteArray();
      return std::nullopt;
    };
    const qint64 tAdded = SystemClock::Steady_Ms();
    ASSERT_TRUE(clThread.Add_Job(&sJob, 100));
    ASSERT_TRUE(WaitUntil([&] { return clEvents.Count() > 0; }, 60000)) << "the silent receiver was kept";
    EXPECT_GE(SystemClock::Steady_Ms() - tAdded, QSdrThread::kReplyMs) << "given up before its reply was due";
    const QList<StructSeenEvent> lstEvents = clEvents.Events();
    ASSERT_EQ(lstEvents.size(), 1);
    EXPECT_EQ(lstEvents[0].iCode, ZynDriver_NoResponse);
    EXPECT_EQ(lstEvents[0].clstrText, QStringLiteral("No response from device"));
    return;
  }
  clThread.bSteady = false;
  ASSERT_TRUE(clThread.Add_Job(&sJob, 100));
  ASSERT_TRUE(WaitUntil([&] { return clPeer.Streaming() && clThread.bSteady.load(); }, 60000));
  ASSERT_GT(clPeer.OpenConnections(), 0);
  const qint64 tStopped = SystemClock::Steady_Ms();
  clThread.Stop_Job(100);
  ASSERT_TRUE(WaitUntil([&] { return clPeer.OpenConnections() == 0; }, 60000)) << "the idle connection was kept";
  EXPECT_GE(SystemClock::Steady_Ms() - tStopped, QSdrThread::kIdleCloseMs) << "closed before its idle time";
  EXPECT_EQ(clPeer.Texts().last(), QStringLiteral(":SYSTem:ABORt;:SYSTem:FLUSh"));
  EXPECT_EQ(clEvents.Count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, SdrThreadClockStep,
                         ::testing::Values(StructClockCase{"ReplyAhead", Interval_Reply, kDayMs},
                                           StructClockCase{"ReplyBack", Interval_Reply, -kDayMs},
                                           StructClockCase{"IdleAhead", Interval_Idle, kDayMs},
                                           StructClockCase{"IdleBack", Interval_Idle, -kDayMs}),
                         [](const ::testing::TestParamInfo<StructClockCase> &stInfo)
                         { return std::string(stInfo.param.pszName); });

} // namespace test_sdr_thread_clock_step_cpp
