#include "OndavisPlatform.h"

#include <QMutex>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <linux/capability.h>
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

// Sets the soft RLIMIT_NICE for one test and puts it back.
class CNiceLimit
{
public:
  explicit CNiceLimit(rlim_t ulSoft)
  {
    m_bSaved = ::getrlimit(RLIMIT_NICE, &m_sSaved) == 0;
    rlimit sNew = m_sSaved;
    sNew.rlim_cur = ulSoft;
    if (sNew.rlim_max != RLIM_INFINITY && sNew.rlim_max < ulSoft)
      sNew.rlim_max = ulSoft; // only with CAP_SYS_RESOURCE
    m_bSet = m_bSaved && ::setrlimit(RLIMIT_NICE, &sNew) == 0;
  }
  ~CNiceLimit()
  {
    if (m_bSaved)
      ::setrlimit(RLIMIT_NICE, &m_sSaved);
  }
  bool Set() const { return m_bSet; }

private:
  rlimit m_sSaved{};
  bool m_bSaved = false;
  bool m_bSet = false;
};

// What a thread started at ePriority made of it: it first takes the nice
// value iStartNice (unless kKeepNice) and, when asked, drops CAP_SYS_NICE.
constexpr int kKeepNice = 100;
struct StructApplied
{
  bool bReady = false; // the start value set and the capability dropped as asked
  StructThreadPriority sResult;
  int iNiceSeen = 100;
  bool bRanOn = false;
};

StructApplied ApplyOnAThread(QThread::Priority ePriority, int iStartNice, bool bDropCapability)
{
  StructApplied sOut;
  CPriorityThread clThread(
      [&](QThread::Priority eAt)
      {
        // The start value first, while the capability allows any.
        sOut.bReady = iStartNice == kKeepNice || ::setpriority(PRIO_PROCESS, id_t(::gettid()), iStartNice) == 0;
        if (bDropCapability)
          sOut.bReady = DropNiceCapability() && !HasNiceCapability() && sOut.bReady;
        sOut.sResult = ApplyThreadPriority(eAt);
        sOut.iNiceSeen = NiceOf(::gettid());
      });
  clThread.start(ePriority);
  EXPECT_TRUE(clThread.wait(60000));
  sOut.bRanOn = clThread.bRanOn;
  return sOut;
}

struct StructCase
{
  QThread::Priority ePriority;
  int iNice;
  bool bRaise; // needs the privilege
};

TEST(ThreadPriority, EachPriorityGetsItsNiceValueOnTheCallingThreadOnly)
{
  const StructCase asCases[] = {
      {QThread::IdlePriority, 19, false},         {QThread::LowestPriority, 10, false},
      {QThread::LowPriority, 5, false},           {QThread::NormalPriority, 0, false},
      {QThread::HighPriority, -5, true},          {QThread::HighestPriority, -10, true},
      {QThread::TimeCriticalPriority, -15, true},
  };
  const int iMainNice = NiceOf(::gettid());
  ASSERT_EQ(iMainNice, 0) << "the test expects to start at nice 0";
  for (const StructCase &sCase : asCases)
  {
    SCOPED_TRACE(int(sCase.ePriority));
    EXPECT_EQ(NiceForPriority(sCase.ePriority), sCase.iNice);
    if (sCase.bRaise && !HasNiceCapability())
    {
      std::printf("no CAP_SYS_NICE: the raise to %d is left to the refusal test\n", sCase.iNice);
      continue;
    }
    const StructApplied sApplied = ApplyOnAThread(sCase.ePriority, kKeepNice, false);
    EXPECT_EQ(sApplied.sResult.eResult, ThreadPriority_Applied) << qPrintable(sApplied.sResult.clstrReason);
    EXPECT_EQ(sApplied.sResult.iWanted, sCase.iNice);
    EXPECT_EQ(sApplied.sResult.iNice, sCase.iNice);
    EXPECT_EQ(sApplied.iNiceSeen, sCase.iNice);
    EXPECT_TRUE(sApplied.bRanOn);
    // The thread alone: the process's other threads keep theirs.
    EXPECT_EQ(NiceOf(::gettid()), iMainNice);
  }
}

TEST(ThreadPriority, InheritLeavesTheThreadAsItIs)
{
  StructThreadPriority sResult;
  int iNiceSeen = 100;
  CPriorityThread clThread(
      [&](QThread::Priority)
      {
        ::setpriority(PRIO_PROCESS, id_t(::gettid()), 3);
        sResult = ApplyThreadPriority(QThread::InheritPriority);
        iNiceSeen = NiceOf(::gettid());
      });
  clThread.start();
  ASSERT_TRUE(clThread.wait(60000));
  EXPECT_EQ(sResult.eResult, ThreadPriority_Applied);
  EXPECT_EQ(iNiceSeen, 3);
}

// A priority below normal lowers a thread to its nice value, and never raises
// one that already runs lower (a program started with nice): no privilege is
// asked for, and nothing is refused.
TEST(ThreadPriority, LowPrioritiesNeverRaiseAThread)
{
  struct StructLowCase
  {
    int iStartNice;
    QThread::Priority ePriority;
    int iNice;
  };
  const StructLowCase asCases[] = {
      {0, QThread::LowPriority, 5},      {3, QThread::LowPriority, 5},      {5, QThread::LowPriority, 5},
      {12, QThread::LowPriority, 12},    {12, QThread::LowestPriority, 12}, {12, QThread::IdlePriority, 19},
      {19, QThread::LowestPriority, 19},
  };
  for (const StructLowCase &sCase : asCases)
  {
    SCOPED_TRACE(sCase.iStartNice);
    SCOPED_TRACE(int(sCase.ePriority));
    const StructApplied sApplied = ApplyOnAThread(sCase.ePriority, sCase.iStartNice, false);
    ASSERT_TRUE(sApplied.bReady);
    EXPECT_EQ(sApplied.sResult.eResult, ThreadPriority_Applied) << qPrintable(sApplied.sResult.clstrReason);
    EXPECT_EQ(sApplied.sResult.iNice, sCase.iNice);
    EXPECT_EQ(sApplied.iNiceSeen, sCase.iNice);
    EXPECT_TRUE(sApplied.bRanOn);
  }
}

// Without CAP_SYS_NICE and with no RLIMIT_NICE to spare, a raise is refused:
// the thread keeps its nice value, learns why, and runs on.
TEST(ThreadPriority, RaiseWithoutPrivilegeIsRefusedAndTheThreadRunsOn)
{
  const CNiceLimit clLimit(0);
  ASSERT_TRUE(clLimit.Set());
  for (const QThread::Priority ePriority :
       {QThread::HighPriority, QThread::HighestPriority, QThread::TimeCriticalPriority})
  {
    SCOPED_TRACE(int(ePriority));
    const StructApplied sApplied = ApplyOnAThread(ePriority, kKeepNice, true);
    ASSERT_TRUE(sApplied.bReady);
    EXPECT_EQ(sApplied.sResult.eResult, ThreadPriority_Refused);
    EXPECT_EQ(sApplied.sResult.iWanted, NiceForPriority(ePriority));
    EXPECT_EQ(sApplied.sResult.iNice, 0);
    EXPECT_EQ(sApplied.iNiceSeen, 0);
    EXPECT_FALSE(sApplied.sResult.clstrReason.isEmpty());
    EXPECT_TRUE(sApplied.bRanOn);
  }
}

// An RLIMIT_NICE of 22 lets a thread go down to nice -2: a raise to -5 goes
// that far and says it was limited; a raise within the limit is applied.
TEST(ThreadPriority, RaiseBeyondTheNiceLimitGoesAsFarAsItLets)
{
  const CNiceLimit clLimit(22);
  if (!clLimit.Set())
    GTEST_SKIP() << "RLIMIT_NICE cannot be set to 22 here (its hard limit is lower)";
  struct StructLimitCase
  {
    int iStartNice;
    QThread::Priority ePriority;
    EnumThreadPriority eResult;
    int iNice;
  };
  const StructLimitCase asCases[] = {
      {0, QThread::HighPriority, ThreadPriority_Limited, -2},
      {0, QThread::TimeCriticalPriority, ThreadPriority_Limited, -2},
      {-3, QThread::HighPriority, ThreadPriority_Refused, -3}, // already below the limit's floor: kept
      {5, QThread::NormalPriority, ThreadPriority_Applied, 0},
  };
  for (const StructLimitCase &sCase : asCases)
  {
    SCOPED_TRACE(sCase.iStartNice);
    SCOPED_TRACE(int(sCase.ePriority));
    const StructApplied sApplied = ApplyOnAThread(sCase.ePriority, sCase.iStartNice, true);
    if (!sApplied.bReady)
      GTEST_SKIP() << "the start value needs CAP_SYS_NICE";
    EXPECT_EQ(sApplied.sResult.eResult, sCase.eResult) << qPrintable(sApplied.sResult.clstrReason);
    EXPECT_EQ(sApplied.sResult.iNice, sCase.iNice);
    EXPECT_EQ(sApplied.iNiceSeen, sCase.iNice);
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
  const CNiceLimit clLimit(0);
  ASSERT_TRUE(clLimit.Set());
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
  EXPECT_TRUE(clstrlMessages[0].contains(QLatin1String("-5"))) << qPrintable(clstrlMessages[0]);
}
} // namespace test_thread_priority_cpp
