#include "OndavisPlatform.h"

#include <QMutex>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <thread>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

// This file's own names: test programs compile several test files as one unit.
namespace test_thread_priority_cpp
{
using namespace OndavisPlatform;

int NiceOf(pid_t iTid)
{
  errno = 0;
  const int iNice = ::getpriority(PRIO_PROCESS, id_t(iTid));
  return errno == 0 ? iNice : 100;
}

// The calling thread loses CAP_SYS_NICE (capabilities belong to a thread):
// it now raises its priority only as far as RLIMIT_NICE lets it.
bool DropNiceCapability()
{
  __user_cap_header_struct sHeader{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct asData[2]{};
  if (::syscall(SYS_capget, &sHeader, asData) != 0)
    return false;
  asData[0].effective &= ~(1u << CAP_SYS_NICE);
  asData[0].permitted &= ~(1u << CAP_SYS_NICE);
  return ::syscall(SYS_capset, &sHeader, asData) == 0;
}

int RealTimeOf(pid_t iTid)
{
  const int iPolicy = ::sched_getscheduler(iTid) & ~SCHED_RESET_ON_FORK;
  if (iPolicy != SCHED_RR && iPolicy != SCHED_FIFO)
    return 0;
  sched_param sParam{};
  return ::sched_getparam(iTid, &sParam) == 0 ? sParam.sched_priority : -1;
}

bool HasNiceCapability()
{
  __user_cap_header_struct sHeader{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct asData[2]{};
  return ::syscall(SYS_capget, &sHeader, asData) == 0 && (asData[0].effective & (1u << CAP_SYS_NICE)) != 0;
}

// A thread started at a priority that runs fnBody(its priority) and then
// notes that it ran on to its end.
class CPriorityThread : public QThread
{
public:
  explicit CPriorityThread(std::function<void(QThread::Priority)> fnBody) : m_fnBody(std::move(fnBody)) {}
  std::atomic<bool> bRanOn{false};
  std::atomic<pid_t> iTid{0};

protected:
  void run() override
  {
    iTid = ::gettid();
    m_fnBody(priority());
    bRanOn = true;
  }

private:
  std::function<void(QThread::Priority)> m_fnBody;
};

// Sets a soft limit (RLIMIT_NICE, RLIMIT_RTPRIO) for one test and puts it back.
class CLimit
{
public:
  CLimit(int iResource, rlim_t ulSoft) : m_iResource(iResource)
  {
    m_bSaved = ::getrlimit(m_iResource, &m_sSaved) == 0;
    rlimit sNew = m_sSaved;
    sNew.rlim_cur = ulSoft;
    if (sNew.rlim_max != RLIM_INFINITY && sNew.rlim_max < ulSoft)
      sNew.rlim_max = ulSoft; // only with CAP_SYS_RESOURCE
    m_bSet = m_bSaved && ::setrlimit(m_iResource, &sNew) == 0;
  }
  ~CLimit()
  {
    if (m_bSaved)
      ::setrlimit(m_iResource, &m_sSaved);
  }
  bool Set() const { return m_bSet; }

private:
  int m_iResource;
  rlimit m_sSaved{};
  bool m_bSaved = false;
  bool m_bSet = false;
};

// Neither limit lets a thread without CAP_SYS_NICE raise itself.
struct StructNoRaiseLimits
{
  CLimit clNice{RLIMIT_NICE, 0};
  CLimit clRealTime{RLIMIT_RTPRIO, 0};
  bool Set() const { return clNice.Set() && clRealTime.Set(); }
};

// What a thread started at ePriority made of it: it first takes the nice
// value iStartNice (unless kKeepNice) and the round-robin priority
// iStartRealTime (unless 0) and, when asked, drops CAP_SYS_NICE. A thread it
// starts afterwards tells what it began with.
constexpr int kKeepNice = 100;
struct StructApplied
{
  bool bReady = false; // the start values set and the capability dropped as asked
  StructThreadPriority sResult;
  int iNiceSeen = 100;
  int iRealTimeSeen = -1;
  int iChildNice = 100;
  int iChildRealTime = -1;
  bool bRanOn = false;
};

StructApplied ApplyOnAThread(QThread::Priority ePriority, int iStartNice, bool bDropCapability,
                             int iStartRealTime = 0)
{
  StructApplied sOut;
  CPriorityThread clThread(
      [&](QThread::Priority eAt)
      {
        // The start values first, while the capability allows any.
        const pid_t iTid = ::gettid();
        sOut.bReady = iStartNice == kKeepNice || ::setpriority(PRIO_PROCESS, id_t(iTid), iStartNice) == 0;
        if (iStartRealTime > 0)
        {
          sched_param sParam{};
          sParam.sched_priority = iStartRealTime;
          sOut.bReady = ::sched_setscheduler(iTid, SCHED_RR, &sParam) == 0 && sOut.bReady;
        }
        if (bDropCapability)
          sOut.bReady = DropNiceCapability() && !HasNiceCapability() && sOut.bReady;
        sOut.sResult = ApplyThreadPriority(eAt);
        sOut.iNiceSeen = NiceOf(iTid);
        sOut.iRealTimeSeen = RealTimeOf(iTid);
        std::thread clChild(
            [&]
            {
              sOut.iChildNice = NiceOf(::gettid());
              sOut.iChildRealTime = RealTimeOf(::gettid());
            });
        clChild.join();
      });
  clThread.start(ePriority);
  EXPECT_TRUE(clThread.wait(60000));
  sOut.bRanOn = clThread.bRanOn;
  return sOut;
}

// Every priority on a thread of its own, with the privilege where it needs
// it: round-robin real-time above normal (the nice value left alone), a nice
// value at and below normal; the thread alone changes, and what it starts
// begins at normal scheduling.
TEST(ThreadPriority, EachPriorityGetsItsSchedulingOnTheCallingThreadOnly)
{
  struct StructCase
  {
    QThread::Priority ePriority;
    int iNice;
    int iRealTime;
  };
  const StructCase asCases[] = {
      {QThread::IdlePriority, 19, 0},         {QThread::LowestPriority, 10, 0},
      {QThread::LowPriority, 5, 0},           {QThread::NormalPriority, 0, 0},
      {QThread::HighPriority, -5, 1},         {QThread::HighestPriority, -10, 2},
      {QThread::TimeCriticalPriority, -15, 3},
  };
  const pid_t iMain = ::gettid();
  ASSERT_EQ(NiceOf(iMain), 0) << "the test expects to start at nice 0";
  ASSERT_EQ(RealTimeOf(iMain), 0) << "the test expects to start at normal scheduling";
  for (const StructCase &sCase : asCases)
  {
    SCOPED_TRACE(int(sCase.ePriority));
    EXPECT_EQ(NiceForPriority(sCase.ePriority), sCase.iNice);
    EXPECT_EQ(RealTimeForPriority(sCase.ePriority), sCase.iRealTime);
    EXPECT_LE(sCase.iRealTime, kHighestRealTimePriority);
    if (sCase.iRealTime > 0 && !HasNiceCapability())
    {
      std::printf("no CAP_SYS_NICE: real-time priority %d is left to the limit tests\n", sCase.iRealTime);
      continue;
    }
    const StructApplied sApplied = ApplyOnAThread(sCase.ePriority, kKeepNice, false);
    EXPECT_EQ(sApplied.sResult.eResult, ThreadPriority_Applied) << qPrintable(sApplied.sResult.clstrReason);
    EXPECT_EQ(sApplied.sResult.iRealTimeWanted, sCase.iRealTime);
    EXPECT_EQ(sApplied.sResult.iRealTime, sCase.iRealTime);
    EXPECT_EQ(sApplied.iRealTimeSeen, sCase.iRealTime);
    const int iNice = sCase.iRealTime > 0 ? 0 : sCase.iNice;
    EXPECT_EQ(sApplied.sResult.iNice, iNice);
    EXPECT_EQ(sApplied.iNiceSeen, iNice);
    EXPECT_EQ(sApplied.iChildRealTime, 0);
    EXPECT_EQ(sApplied.iChildNice, iNice);
    EXPECT_TRUE(sApplied.bRanOn);
    // The thread alone: the process's other threads keep theirs.
    EXPECT_EQ(NiceOf(iMain), 0);
    EXPECT_EQ(RealTimeOf(iMain), 0);
  }
}

TEST(ThreadPriority, InheritLeavesTheThreadAsItIs)
{
  struct StructInheritCase
  {
    int iStartNice;
    int iStartRealTime; // needs the privilege
  };
  for (const StructInheritCase &sCase : {StructInheritCase{3, 0}, StructInheritCase{kKeepNice, 2}})
  {
    SCOPED_TRACE(sCase.iStartRealTime);
    if (sCase.iStartRealTime > 0 && !HasNiceCapability())
      continue;
    const StructApplied sApplied = ApplyOnAThread(QThread::InheritPriority, sCase.iStartNice, false,
                                                  sCase.iStartRealTime);
    ASSERT_TRUE(sApplied.bReady);
    EXPECT_EQ(sApplied.sResult.eResult, ThreadPriority_Applied);
    EXPECT_EQ(sApplied.iNiceSeen, sCase.iStartNice == kKeepNice ? 0 : sCase.iStartNice);
    EXPECT_EQ(sApplied.iRealTimeSeen, sCase.iStartRealTime);
    EXPECT_EQ(sApplied.sResult.iRealTime, sCase.iStartRealTime);
  }
}

// A priority below normal lowers a thread to its nice value, and never raises
// one that already runs lower (a program started with nice): no privilege is
// asked for, and nothing is refused. A real-time thread asked for normal or
// lower goes back to normal scheduling, with or without the privilege.
TEST(ThreadPriority, LowPrioritiesNeverRaiseAThread)
{
  struct StructLowCase
  {
    int iStartNice;
    int iStartRealTime;
    QThread::Priority ePriority;
    int iNice;
  };
  const StructLowCase asCases[] = {
      {0, 0, QThread::LowPriority, 5},      {3, 0, QThread::LowPriority, 5},     {5, 0, QThread::LowPriority, 5},
      {12, 0, QThread::LowPriority, 12},    {12, 0, QThread::LowestPriority, 12}, {12, 0, QThread::IdlePriority, 19},
      {19, 0, QThread::LowestPriority, 19}, {0, 2, QThread::NormalPriority, 0},  {0, 1, QThread::LowPriority, 5},
      {0, 3, QThread::IdlePriority, 19},
  };
  for (const StructLowCase &sCase : asCases)
  {
    SCOPED_TRACE(sCase.iStartNice);
    SCOPED_TRACE(sCase.iStartRealTime);
    SCOPED_TRACE(int(sCase.ePriority));
    if (sCase.iStartRealTime > 0 && !HasNiceCapability())
      continue;
    const StructApplied sApplied = ApplyOnAThread(sCase.ePriority, sCase.iStartNice, sCase.iStartRealTime > 0,
                                                  sCase.iStartRealTime);
    ASSERT_TRUE(sApplied.bReady);
    EXPECT_EQ(sApplied.sResult.eResult, ThreadPriority_Applied) << qPrintable(sApplied.sResult.clstrReason);
    EXPECT_EQ(sApplied.sResult.iNice, sCase.iNice);
    EXPECT_EQ(sApplied.iNiceSeen, sCase.iNice);
    EXPECT_EQ(sApplied.sResult.iRealTime, 0);
    EXPECT_EQ(sApplied.iRealTimeSeen, 0);
    EXPECT_TRUE(sApplied.bRanOn);
  }
}

// Without CAP_SYS_NICE and with no RLIMIT_RTPRIO or RLIMIT_NICE to spare, a
// raise is refused: the thread keeps its scheduling, learns why, and runs on.
TEST(ThreadPriority, RaiseWithoutPrivilegeIsRefusedAndTheThreadRunsOn)
{
  const StructNoRaiseLimits clLimits;
  ASSERT_TRUE(clLimits.Set());
  for (const QThread::Priority ePriority :
       {QThread::HighPriority, QThread::HighestPriority, QThread::TimeCriticalPriority})
  {
    SCOPED_TRACE(int(ePriority));
    const StructApplied sApplied = ApplyOnAThread(ePriority, kKeepNice, true);
    ASSERT_TRUE(sApplied.bReady);
    EXPECT_EQ(sApplied.sResult.eResult, ThreadPriority_Refused);
    EXPECT_EQ(sApplied.sResult.iRealTimeWanted, RealTimeForPriority(ePriority));
    EXPECT_EQ(sApplied.sResult.iWanted, NiceForPriority(ePriority));
    EXPECT_EQ(sApplied.sResult.iNice, 0);
    EXPECT_EQ(sApplied.sResult.iRealTime, 0);
    EXPECT_EQ(sApplied.iNiceSeen, 0);
    EXPECT_EQ(sApplied.iRealTimeSeen, 0);
    EXPECT_FALSE(sApplied.sResult.clstrReason.isEmpty());
    EXPECT_TRUE(sApplied.bRanOn);
  }
}

// Without the capability, what the limits allow: an RLIMIT_RTPRIO of 2 gives
// real-time priorities up to 2 (a higher one is held at 2, said limited); with
// none, RLIMIT_NICE decides how far a nice value stands in for it (22 lets a
// thread go down to -2, 40 all the way). A thread already below the nice
// limit's floor keeps its value.
TEST(ThreadPriority, RaiseBeyondTheLimitsGoesAsFarAsTheyLet)
{
  struct StructLimitCase
  {
    rlim_t ulRealTimeLimit;
    rlim_t ulNiceLimit;
    int iStartNice;
    QThread::Priority ePriority;
    EnumThreadPriority eResult;
    int iRealTime;
    int iNice;
  };
  const StructLimitCase asCases[] = {
      {2, 0, 0, QThread::HighPriority, ThreadPriority_Applied, 1, 0},
      {2, 0, 0, QThread::HighestPriority, ThreadPriority_Applied, 2, 0},
      {2, 0, 0, QThread::TimeCriticalPriority, ThreadPriority_Limited, 2, 0},
      {0, 22, 0, QThread::HighPriority, ThreadPriority_Limited, 0, -2},
      {0, 22, 0, QThread::TimeCriticalPriority, ThreadPriority_Limited, 0, -2},
      {0, 22, -3, QThread::HighPriority, ThreadPriority_Refused, 0, -3},
      {0, 22, 5, QThread::NormalPriority, ThreadPriority_Applied, 0, 0},
      {0, 40, 0, QThread::HighPriority, ThreadPriority_Limited, 0, -5},
      {0, 40, 0, QThread::TimeCriticalPriority, ThreadPriority_Limited, 0, -15},
  };
  for (const StructLimitCase &sCase : asCases)
  {
    SCOPED_TRACE(sCase.ulRealTimeLimit);
    SCOPED_TRACE(sCase.ulNiceLimit);
    SCOPED_TRACE(sCase.iStartNice);
    SCOPED_TRACE(int(sCase.ePriority));
    const CLimit clRealTime(RLIMIT_RTPRIO, sCase.ulRealTimeLimit);
    const CLimit clNice(RLIMIT_NICE, sCase.ulNiceLimit);
    if (!clRealTime.Set() || !clNice.Set())
      GTEST_SKIP() << "the limits cannot be raised here (their hard limits are lower)";
    const StructApplied sApplied = ApplyOnAThread(sCase.ePriority, sCase.iStartNice, true);
    if (!sApplied.bReady)
      GTEST_SKIP() << "the start value needs CAP_SYS_NICE";
    EXPECT_EQ(sApplied.sResult.eResult, sCase.eResult) << qPrintable(sApplied.sResult.clstrReason);
    EXPECT_EQ(sApplied.sResult.iRealTime, sCase.iRealTime);
    EXPECT_EQ(sApplied.iRealTimeSeen, sCase.iRealTime);
    EXPECT_EQ(sApplied.sResult.iNice, sCase.iNice);
    EXPECT_EQ(sApplied.iNiceSeen, sCase.iNice);
    EXPECT_EQ(sApplied.sResult.eResult == ThreadPriority_Applied, sApplied.sResult.clstrReason.isEmpty());
    EXPECT_EQ(sApplied.iChildRealTime, 0);
    EXPECT_TRUE(sApplied.bRanOn);
  }
}

QMutex g_clMessagesLock;
QStringList g_clstrlMessages;

void CollectMessage(QtMsgType, const QMessageLogContext &, const QString &clstrMessage)
{
  QMutexLocker clLock(&g_clMessagesLock);
  g_clstrlMessages << clstrMessage;
}

// Receiver threads must run whatever comes: refused threads run on, and the
// refusal is said once in the log however many threads meet it; a thread whose
// priority is applied says nothing.
TEST(ThreadPriority, RefusalIsToldOnceAndEveryThreadRunsOn)
{
  const StructNoRaiseLimits clLimits;
  ASSERT_TRUE(clLimits.Set());
  {
    QMutexLocker clLock(&g_clMessagesLock);
    g_clstrlMessages.clear();
  }
  const QtMessageHandler pfnPrevious = qInstallMessageHandler(CollectMessage);
  std::atomic<int> iNormalNice{100};
  CPriorityThread clNormal(
      [&](QThread::Priority eAt)
      {
        ApplyThreadPriorityOrTell(eAt);
        iNormalNice = NiceOf(::gettid());
      });
  clNormal.start(QThread::LowPriority);
  const bool bNormalEnded = clNormal.wait(60000);
  QStringList clstrlQuiet;
  {
    QMutexLocker clLock(&g_clMessagesLock);
    clstrlQuiet = g_clstrlMessages;
  }
  std::atomic<int> aiNice[3] = {{100}, {100}, {100}};
  std::unique_ptr<CPriorityThread> apThreads[3];
  for (int i = 0; i < 3; ++i)
  {
    apThreads[i] = std::make_unique<CPriorityThread>(
        [&, i](QThread::Priority eAt)
        {
          DropNiceCapability();
          ApplyThreadPriorityOrTell(eAt);
          aiNice[i] = NiceOf(::gettid());
        });
    apThreads[i]->start(QThread::HighPriority);
  }
  bool bAllEnded = true;
  for (auto &pThread : apThreads)
    bAllEnded = pThread->wait(60000) && bAllEnded;
  qInstallMessageHandler(pfnPrevious);
  QStringList clstrlMessages;
  {
    QMutexLocker clLock(&g_clMessagesLock);
    clstrlMessages = g_clstrlMessages;
  }

  ASSERT_TRUE(bNormalEnded);
  EXPECT_TRUE(clNormal.bRanOn);
  EXPECT_EQ(iNormalNice, 5);
  EXPECT_TRUE(clstrlQuiet.isEmpty()) << qPrintable(clstrlQuiet.join(QLatin1Char('\n')));
  ASSERT_TRUE(bAllEnded);
  for (int i = 0; i < 3; ++i)
  {
    EXPECT_TRUE(apThreads[i]->bRanOn);
    EXPECT_EQ(aiNice[i], 0);
  }
  ASSERT_EQ(clstrlMessages.size(), 1) << qPrintable(clstrlMessages.join(QLatin1Char('\n')));
  EXPECT_TRUE(clstrlMessages[0].contains(QLatin1String("CAP_SYS_NICE"))) << qPrintable(clstrlMessages[0]);
  EXPECT_TRUE(clstrlMessages[0].contains(QLatin1String("RLIMIT_RTPRIO of 3"))) << qPrintable(clstrlMessages[0]);
  EXPECT_TRUE(clstrlMessages[0].contains(QLatin1String("instead of real-time priority 1")))
      << qPrintable(clstrlMessages[0]);
}
} // namespace test_thread_priority_cpp
