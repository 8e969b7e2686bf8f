// The recorder watcher: its back-off as a table on the pure decision, then
// real child processes (the stand-in, and the real recorder where its stop
// matters), with a shortened delay unit wherever the real 5 s steps are not
// the point.
#include "CCardevoFileFormat.h"
#include "CNamedSharedMemory.h"
#include "ControlTestSupport.h"
#include "FileTestSupport.h"
#include "QAsyncWatchExec.h"
#include "QCardevoRecordStatus.h"
#include "QSimpleToken.h"
#include "QWaitForMultipleObjects.h"
#include "RecorderE2ESupport.h"
#include "RingLeftOvers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>
#include <unistd.h>
#include <vector>

// This file's own names: test programs compile several test files as one unit.
namespace test_watcher_cpp
{

using ControlTest::Launches;
using ControlTest::WaitMs;

namespace
{
const QString RingName = QStringLiteral("MemPool_Token_OndavisRecord");

// Runs the decision over a child that runs aiRun[i] seconds on its i-th
// launch; returns the seconds between consecutive launches.
std::vector<int> LaunchGaps(const std::vector<int> &aiRun)
{
  std::vector<int> aiGaps;
  int iDelay = 0;
  int tTimeOut = -1;
  for (size_t i = 0; i < aiRun.size(); ++i)
  {
    // Started, then running.
    StructWatchStep stStep =
        QAsyncWatchExec::Raw_NextStep(WatchWake_ProcessState, QProcess::Starting, iDelay, tTimeOut);
    EXPECT_FALSE(stStep.bLaunch);
    stStep = QAsyncWatchExec::Raw_NextStep(WatchWake_ProcessState, QProcess::Running, stStep.iDelay, stStep.tTimeOut);
    iDelay = stStep.iDelay;
    tTimeOut = stStep.tTimeOut;
    // A time-out while it still runs confirms the restart.
    if (tTimeOut >= 0 && aiRun[i] * 1000 >= tTimeOut)
    {
      stStep = QAsyncWatchExec::Raw_NextStep(WatchWake_TimeOut, QProcess::Running, iDelay, tTimeOut);
      EXPECT_FALSE(stStep.bLaunch);
      iDelay = stStep.iDelay;
      tTimeOut = stStep.tTimeOut;
    }
    if (i + 1 == aiRun.size())
      break;
    stStep = QAsyncWatchExec::Raw_NextStep(WatchWake_ProcessState, QProcess::NotRunning, iDelay, tTimeOut);
    iDelay = stStep.iDelay;
    tTimeOut = stStep.tTimeOut;
    int iGap = 0;
    if (!stStep.bLaunch)
    {
      EXPECT_GE(tTimeOut, 0);
      iGap = tTimeOut / 1000;
      stStep = QAsyncWatchExec::Raw_NextStep(WatchWake_TimeOut, QProcess::NotRunning, iDelay, tTimeOut);
      EXPECT_TRUE(stStep.bLaunch);
      iDelay = stStep.iDelay;
      tTimeOut = stStep.tTimeOut;
    }
    EXPECT_EQ(tTimeOut, -1) << "no time-out runs while a launch is on its way";
    aiGaps.push_back(iGap);
  }
  return aiGaps;
}

struct StructBackOffCase
{
  const char *pszName;
  std::vector<int> aiRun; // seconds each launch runs
  std::vector<int> aiGaps;
};

TEST(WatcherBackOff, RestartDelaysFollowTheTable)
{
  const StructBackOffCase astCases[] = {
      {"exits at once every time", {0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 5, 10, 15, 20, 25, 30, 30}},
      {"10 s of running after a delayed restart resets the delay", {0, 0, 0, 10, 0, 0}, {0, 5, 10, 0, 5}},
      {"9 s after a 5 s wait is not enough", {0, 0, 9, 0}, {0, 5, 10}},
      {"a long first run restarts at once", {3600, 0, 0}, {0, 5}},
      {"a long run after the immediate restart resets too", {0, 3600, 0, 0}, {0, 0, 5}},
  };
  for (const StructBackOffCase &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    EXPECT_EQ(LaunchGaps(stCase.aiRun), stCase.aiGaps);
  }
}

TEST(WatcherBackOff, StartingChangesNothingAndTheUnitScalesEveryWait)
{
  for (const EnumWatchWake eWake : {WatchWake_TimeOut, WatchWake_ProcessState})
  {
    const StructWatchStep stStep = QAsyncWatchExec::Raw_NextStep(eWake, QProcess::Starting, 15, 4321);
    EXPECT_FALSE(stStep.bLaunch);
    EXPECT_EQ(stStep.iDelay, 15);
    EXPECT_EQ(stStep.tTimeOut, 4321);
  }
  StructWatchStep stStep = QAsyncWatchExec::Raw_NextStep(WatchWake_ProcessState, QProcess::NotRunning, 30, -1, 10);
  EXPECT_EQ(stStep.tTimeOut, 300);
  EXPECT_EQ(stStep.iDelay, 30);
  stStep = QAsyncWatchExec::Raw_NextStep(WatchWake_ProcessState, QProcess::Running, 10, -1, 10);
  EXPECT_EQ(stStep.tTimeOut, 100);
}

TEST(WatcherDumpName, RestartAndEndNamesCarryTheUtcTime)
{
  const QDateTime clTime(QDate(2026, 3, 1), QTime(14, 3, 59), Qt::UTC);
  EXPECT_EQ(QAsyncWatchExec::Raw_DumpFileName(QStringLiteral("/d"), RingName, true, clTime),
            QStringLiteral("/d/OndavisRecord_14_03_59_Restart.mtoken"));
  EXPECT_EQ(QAsyncWatchExec::Raw_DumpFileName(QStringLiteral("/d"), RingName, false, clTime.toOffsetFromUtc(3600)),
            QStringLiteral("/d/OndavisRecord_14_03_59.mtoken"));
}

// A watcher over the stand-in with its log, a dump folder and the child's
// state changes recorded.
class Watcher : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(m_clDir.isValid());
    m_clstrLog = m_clDir.filePath(QStringLiteral("standin.log"));
    m_clstrDumps = m_clDir.filePath(QStringLiteral("Desktop"));
    qputenv("STANDIN_LOG", m_clstrLog.toUtf8());
    for (const char *pszName : {"STANDIN_MODE", "STANDIN_TOKENS", "STANDIN_TOKEN_LAUNCHES", "STANDIN_OUTPUT"})
      qunsetenv(pszName);
    m_clWatcher.m_clstrProgram = ControlTest::StandInPath();
    m_clWatcher.m_clstrRingName = RingName;
    m_clWatcher.m_pfnStopHook = Raw_SignalRecordQuit;
    m_clWatcher.SetDumpFolder(m_clstrDumps);
    QObject::connect(&m_clWatcher, &QAsyncWatchExec::stateChanged,
                     [this](int iState) { m_aiStates.push_back(iState); });
  }
  void TearDown() override
  {
    m_clWatcher.Stop();
    QSimpleToken::Global().Raw_RemoveAllTokens();
  }

  int LaunchCount() const { return int(Launches(m_clstrLog).size()); }
  bool WaitForLaunches(int iCount) const
  {
    return QTest::qWaitFor([&] { return LaunchCount() >= iCount; }, WaitMs);
  }
  QStringList Dumps() const
  {
    return QDir(m_clstrDumps).entryList({QStringLiteral("*.mtoken")}, QDir::Files, QDir::Name);
  }

  QTemporaryDir m_clDir;
  QString m_clstrLog;
  QString m_clstrDumps;
  QAsyncWatchExec m_clWatcher;
  std::vector<int> m_aiStates;
};

TEST_F(Watcher, ChildThatExitsAtOnceIsRelaunchedAfterZeroFiveAndTenSeconds)
{
  qputenv("STANDIN_MODE", "exit:3");
  std::vector<qint64> atLaunch;
  // What happened, in order: 'L' a launch, 'E' an end, 'W' a restart wait.
  std::string clstrOrder;
  std::vector<int> atWaits;
  QElapsedTimer clClock;
  QObject::connect(&m_clWatcher, &QAsyncWatchExec::stateChanged,
                   [&](int iState)
                   {
                     if (iState == QProcess::Starting)
                     {
                       atLaunch.push_back(clClock.elapsed());
                       clstrOrder += 'L';
                     }
                     else if (iState == QProcess::NotRunning)
                       clstrOrder += 'E';
                   });
  // Queued into this thread, in order with the launches the loop asks for.
  QObject::connect(&m_clWatcher, &QAsyncWatchExec::Signal_RestartWait, &m_clWatcher,
                   [&](int tDelayMs)
                   {
                     atWaits.push_back(tDelayMs);
                     clstrOrder += 'W';
                   });
  clClock.start();
  ASSERT_TRUE(m_clWatcher.Start());
  ASSERT_TRUE(QTest::qWaitFor([&] { return atLaunch.size() >= 4; }, 60000));
  m_clWatcher.Stop();

  // The first restart is immediate, each later one waits one delay step more
  // than the one before: the waits the loop chose, not how long a busy machine
  // took to act on them.
  constexpr int tStepMs = QAsyncWatchExec::DelayStep * 1000;
  ASSERT_GE(atWaits.size(), 2u) << clstrOrder;
  EXPECT_EQ(atWaits[0], tStepMs);
  EXPECT_EQ(atWaits[1], 2 * tStepMs);
  EXPECT_EQ(clstrOrder.substr(0, 9), "LELEWLEWL") << clstrOrder;
  // Never early (the event set's wait may end a timer tick before its time).
  EXPECT_GE(atLaunch[2] - atLaunch[1], tStepMs - 100);
  EXPECT_GE(atLaunch[3] - atLaunch[2], 2 * tStepMs - 100);
  for (const QString &clstrLaunch : Launches(m_clstrLog))
    EXPECT_TRUE(clstrLaunch.endsWith(QLatin1Char(' '))) << "no arguments without tokens: " << qPrintable(clstrLaunch);
}

TEST_F(Watcher, StopReleasesTheQuitSemaphoreAndTheChildEndsWithZero)
{
  ASSERT_TRUE(m_clWatcher.Start());
  ASSERT_TRUE(QTest::qWaitFor([&] { return m_clWatcher.IsChildRunning(); }, WaitMs));
  int iExitCode = -100;
  QObject::connect(m_clWatcher.Process(), &QProcess::finished,
                   [&](int iCode, QProcess::ExitStatus eStatus)
                   { iExitCode = eStatus == QProcess::NormalExit ? iCode : -200; });
  // The stand-in holds the semaphore once it logged its launch.
  ASSERT_TRUE(WaitForLaunches(1));
  m_clWatcher.Stop();
  EXPECT_EQ(iExitCode, 0);
  EXPECT_EQ(m_clWatcher.Process(), nullptr);
  EXPECT_FALSE(m_clWatcher.isRunning());
  ASSERT_FALSE(m_aiStates.empty());
  EXPECT_EQ(m_aiStates.back(), int(QProcess::NotRunning));
  const QStringList clstrlLines = ControlTest::LogLines(m_clstrLog);
  EXPECT_TRUE(clstrlLines.contains(QStringLiteral("quit via semaphore")) ||
              clstrlLines.contains(QStringLiteral("terminate")))
      << qPrintable(clstrlLines.join(QLatin1Char('\n')));
  EXPECT_EQ(LaunchCount(), 1) << "a stopped child is not relaunched";
}

TEST_F(Watcher, StopKillsAChildThatIgnoresQuitAndTerminate)
{
  qputenv("STANDIN_MODE", "ignore");
  ASSERT_TRUE(m_clWatcher.Start());
  ASSERT_TRUE(WaitForLaunches(1));
  // The child may log its launch before this thread has taken its start in.
  ASSERT_TRUE(QTest::qWaitFor([&] { return m_clWatcher.IsChildRunning(); }, WaitMs));
  QProcess::ExitStatus eStatus = QProcess::NormalExit;
  QObject::connect(m_clWatcher.Process(), &QProcess::finished, [&](int, QProcess::ExitStatus e) { eStatus = e; });
  QElapsedTimer clClock;
  clClock.start();
  m_clWatcher.Stop();
  EXPECT_GE(clClock.elapsed(), QAsyncWatchExec::TerminateMs - 100);
  EXPECT_EQ(eStatus, QProcess::CrashExit);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return ControlTest::LogLines(m_clstrLog).contains(QStringLiteral("quit via semaphore")); }, WaitMs));
  EXPECT_FALSE(ControlTest::LogLines(m_clstrLog).contains(QStringLiteral("exit 0")));
}

int g_iHookCalls = 0;
void CountingHook(void *, const QString &, const QString &, const QStringList &)
{
  ++g_iHookCalls;
}

TEST_F(Watcher, StopWithoutStartOrAfterAFailedStartDoesNothing)
{
  g_iHookCalls = 0;
  m_clWatcher.m_pfnStopHook = CountingHook;
  m_clWatcher.Stop();
  EXPECT_EQ(g_iHookCalls, 0);

  m_clWatcher.m_clstrProgram.clear();
  EXPECT_FALSE(m_clWatcher.Start());
  EXPECT_FALSE(m_clWatcher.isRunning());
  m_clWatcher.Stop();
  EXPECT_EQ(g_iHookCalls, 0);
  EXPECT_TRUE(m_aiStates.empty());

  // A good Start after that works, and its Stop calls the hook once.
  m_clWatcher.m_clstrProgram = ControlTest::StandInPath();
  ASSERT_TRUE(m_clWatcher.Start());
  ASSERT_TRUE(WaitForLaunches(1));
  m_clWatcher.Stop();
  EXPECT_EQ(g_iHookCalls, 1);
  m_clWatcher.Stop();
  EXPECT_EQ(g_iHookCalls, 1);
}

TEST_F(Watcher, StopDuringAPendingRestartLaunchesNothingMore)
{
  qputenv("STANDIN_MODE", "exit:1");
  // The restart stays pending far longer than a busy machine pauses the test.
  m_clWatcher.SetDelayUnit(4000);
  ASSERT_TRUE(m_clWatcher.Start());
  // The second launch ends too; the third waits 5 units.
  ASSERT_TRUE(WaitForLaunches(2));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !m_clWatcher.IsChildRunning() && m_aiStates.back() == 0; }, WaitMs));
  m_clWatcher.Stop();
  EXPECT_FALSE(m_clWatcher.isRunning());
  // Launches happen in this thread, each on a request the loop posts, and
  // each shows its start at once: once the posted requests are handled,
  // every launch there will be has shown.
  QCoreApplication::processEvents();
  EXPECT_EQ(std::count(m_aiStates.begin(), m_aiStates.end(), int(QProcess::Starting)), 2);
  EXPECT_EQ(LaunchCount(), 2);
}

// Ends the wait loop on its own, as a failed wait would.
class QWatchLoopEnder : public QAsyncWatchExec
{
public:
  void EndLoop() { m_pclEventsA->SetEvent(m_iStopEvent); }
};

TEST(WatcherLoop, StopEndsTheChildAlsoAfterTheLoopHasEnded)
{
  QTemporaryDir clDir;
  qputenv("STANDIN_LOG", clDir.filePath(QStringLiteral("standin.log")).toUtf8());
  qunsetenv("STANDIN_MODE");
  QWatchLoopEnder clWatcher;
  clWatcher.m_clstrProgram = ControlTest::StandInPath();
  clWatcher.m_pfnStopHook = Raw_SignalRecordQuit;
  ASSERT_TRUE(clWatcher.Start());
  ASSERT_TRUE(QTest::qWaitFor([&] { return Launches(qEnvironmentVariable("STANDIN_LOG")).size() == 1; }, WaitMs));
  // The child may log its launch before this thread has taken its start in.
  ASSERT_TRUE(QTest::qWaitFor([&] { return clWatcher.IsChildRunning(); }, WaitMs));
  clWatcher.EndLoop();
  ASSERT_TRUE(QTest::qWaitFor([&] { return clWatcher.isFinished(); }, WaitMs));
  ASSERT_TRUE(clWatcher.IsChildRunning());

  int iExitCode = -100;
  QObject::connect(clWatcher.Process(), &QProcess::finished,
                   [&](int iCode, QProcess::ExitStatus) { iExitCode = iCode; });
  clWatcher.Stop();
  EXPECT_EQ(iExitCode, 0);
  EXPECT_EQ(clWatcher.Process(), nullptr);
}

TEST_F(Watcher, ALaunchThatFailsIsReportedAndRetried)
{
  ControlTest::CLogCapture clLog;
  m_clWatcher.m_clstrProgram = m_clDir.filePath(QStringLiteral("missing/OndavisRecord"));
  m_clWatcher.SetDelayUnit(20);
  QStringList clstrlReports;
  QObject::connect(&m_clWatcher, &QAsyncWatchExec::Signal_LaunchFailed,
                   [&](const QString &clstrText) { clstrlReports.append(clstrText); });
  ASSERT_TRUE(m_clWatcher.Start());
  ASSERT_TRUE(QTest::qWaitFor([&] { return clstrlReports.size() >= 3; }, WaitMs));
  m_clWatcher.Stop();
  EXPECT_TRUE(clstrlReports[0].contains(m_clWatcher.m_clstrProgram)) << qPrintable(clstrlReports[0]);
  const QStringList clstrlWarnings = clLog.Messages(QtWarningMsg);
  ASSERT_FALSE(clstrlWarnings.isEmpty());
  EXPECT_TRUE(clstrlWarnings[0].contains(m_clWatcher.m_clstrProgram));
}

// Two lines that arrive in one piece stay two log lines, as the recorder wrote
// them: not joined, not quoted.
TEST_F(Watcher, EachLineOfOutputIsOneLogLine)
{
  ControlTest::CLogCapture clLog;
  qputenv("STANDIN_OUTPUT", "1");
  ASSERT_TRUE(m_clWatcher.Start());
  ASSERT_TRUE(QTest::qWaitFor([&] { return clLog.Messages(QtInfoMsg).size() >= 2; }, WaitMs));
  m_clWatcher.Stop();
  EXPECT_EQ(clLog.Messages(QtInfoMsg).mid(0, 2),
            (QStringList{QStringLiteral("first line"), QStringLiteral("second line")}));
}

// The ring as a second process sees it.
quint32 RingWord(int iWord)
{
  CNamedSharedMemory clView(RingName);
  if (!clView.Attach(QSimpleToken::RingWaitMs) || !clView.Lock(QSimpleToken::RingWaitMs))
    return 0xFFFFFFFFu;
  const quint32 ulWord = static_cast<const quint32 *>(clView.Data())[iWord];
  clView.Unlock();
  return ulWord;
}

TEST_F(Watcher, EveryRestartDumpsTheStandInsTokensAndClearsTheRing)
{
  qputenv("STANDIN_MODE", "exit:0");
  qputenv("STANDIN_TOKENS", "100");
  qputenv("STANDIN_TOKEN_LAUNCHES", "1");
  m_clWatcher.m_bToken = true;
  m_clWatcher.SetDelayUnit(100);
  ASSERT_TRUE(m_clWatcher.Start());
  ASSERT_TRUE(WaitForLaunches(3));
  ASSERT_TRUE(QTest::qWaitFor([&] { return m_aiStates.size() >= 9 && m_aiStates.back() == 0; }, WaitMs));
  m_clWatcher.Stop();

  for (const QString &clstrLaunch : Launches(m_clstrLog))
    EXPECT_TRUE(clstrLaunch.endsWith(QStringLiteral(" --TOKEN"))) << qPrintable(clstrLaunch);
  // Only the first run wrote tokens: one dump; the later restarts found the
  // ring empty and left no file.
  const QStringList clstrlDumps = Dumps();
  ASSERT_EQ(clstrlDumps.size(), 1) << qPrintable(clstrlDumps.join(QLatin1Char(' ')));
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^OndavisRecord_\\d\\d_\\d\\d_\\d\\d_Restart\\.mtoken$"))
                  .match(clstrlDumps[0])
                  .hasMatch())
      << qPrintable(clstrlDumps[0]);
  QFile clDump(QDir(m_clstrDumps).filePath(clstrlDumps[0]));
  ASSERT_TRUE(clDump.open(QIODevice::ReadOnly));
  const QByteArray clImage = clDump.readAll();
  ASSERT_EQ(clImage.size(), QSimpleToken::RingBytes);
  const auto Word = [&clImage](int iWord) { return qFromLittleEndian<quint32>(clImage.constData() + 4 * iWord); };
  EXPECT_EQ(Word(QSimpleToken::RingWordMagic), QSimpleToken::RingMagic);
  EXPECT_EQ(Word(QSimpleToken::RingWordCount), 100u);
  EXPECT_EQ(Word(QSimpleToken::RingWordWriteIndex), 100u);
  for (int i = 0; i < 100; ++i)
    ASSERT_EQ(Word(QSimpleToken::RingHeaderWords + i), 0x7E010000u | quint32(i)) << i;

  // Cleared after the dump; the slots keep what they held.
  EXPECT_EQ(RingWord(QSimpleToken::RingWordCount), 0u);
  EXPECT_EQ(RingWord(QSimpleToken::RingWordWriteIndex), 0u);
  EXPECT_EQ(RingWord(QSimpleToken::RingHeaderWords + 99), 0x7E010063u);

  // The end dump finds nothing new: no file, and the ring is let go.
  m_clWatcher.SaveToken();
  EXPECT_EQ(Dumps().size(), 1);
  EXPECT_EQ(QSimpleToken::Global().Raw_FindToken(RingName), -1);
}

// Another process cuts the ring's file short while the control program holds
// it: the restart dumps and the end dump go without the ring, that is said
// once, and the recorder is still relaunched.
TEST_F(Watcher, ARingCutShortIsGivenUpOnceAndRestartsGoOn)
{
  qputenv("STANDIN_MODE", "exit:0");
  qputenv("STANDIN_TOKENS", "100");
  qputenv("STANDIN_TOKEN_LAUNCHES", "1");
  ControlTest::CLogCapture clLog;
  m_clWatcher.m_bToken = true;
  m_clWatcher.SetDelayUnit(100);
  ASSERT_TRUE(m_clWatcher.Start());
  // The first restart dumped the first run's tokens before its launch.
  ASSERT_TRUE(WaitForLaunches(2));
  ASSERT_EQ(Dumps().size(), 1);
  ASSERT_EQ(::truncate(QFile::encodeName(CNamedSharedMemory::Path(RingName)).constData(), 0), 0);
  ASSERT_TRUE(WaitForLaunches(LaunchCount() + 2)) << "restarts go on";
  m_clWatcher.Stop();
  m_clWatcher.SaveToken();
  EXPECT_EQ(Dumps().size(), 1) << "nothing is dumped from the ring cut short";
  const QStringList clstrlSaid =
      clLog.Messages(QtWarningMsg).filter(QStringLiteral("Trace ring %1 is not used").arg(RingName));
  ASSERT_EQ(clstrlSaid.size(), 1) << qPrintable(clLog.Messages(QtWarningMsg).join(QLatin1Char('\n')));
  EXPECT_TRUE(clstrlSaid[0].contains(QStringLiteral("was cut short by another process"))) << qPrintable(clstrlSaid[0]);
  EXPECT_EQ(QSimpleToken::Global().Raw_FindToken(RingName), -1);
}

TEST_F(Watcher, EndDumpHoldsTheLastRunsTokens)
{
  qputenv("STANDIN_TOKENS", "7");
  m_clWatcher.m_bToken = true;
  ASSERT_TRUE(m_clWatcher.Start());
  ASSERT_TRUE(QTest::qWaitFor([&] { return RingWord(QSimpleToken::RingWordCount) == 7u; }, WaitMs));
  m_clWatcher.Stop();
  m_clWatcher.SaveToken();
  const QStringList clstrlDumps = Dumps();
  ASSERT_EQ(clstrlDumps.size(), 1);
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^OndavisRecord_\\d\\d_\\d\\d_\\d\\d\\.mtoken$"))
                  .match(clstrlDumps[0])
                  .hasMatch())
      << qPrintable(clstrlDumps[0]);
  EXPECT_EQ(QFileInfo(QDir(m_clstrDumps).filePath(clstrlDumps[0])).size(), QSimpleToken::RingBytes);
  EXPECT_EQ(QSimpleToken::Global().Raw_FindToken(RingName), -1);
}

// What other processes left under the ring's name: a lock semaphore at 0
// under the key Qt's shared memory would use for the ring (a creator stopped
// between its two steps), and a ring whose lock a stopped process holds. The
// watcher waits for neither: with only the semaphore there the ring works as
// ever; with the held ring the recorder is launched all the same and goes
// without the ring too, and the control program says once that it does.
TEST_F(Watcher, TraceRingLeftOversHoldNeitherTheWatcherNorTheRecorder)
{
  const QString clstrSaid = QStringLiteral("Trace ring %1 is not used").arg(RingName);
  RingLeftOvers::CQtLockAtZero clQtLock(RingName);
  ASSERT_TRUE(clQtLock.IsMade());
  ControlTest::CLogCapture clLog;
  qputenv("STANDIN_TOKENS", "7");
  m_clWatcher.m_bToken = true;
  ASSERT_TRUE(m_clWatcher.Start());
  ASSERT_TRUE(QTest::qWaitFor([&] { return RingWord(QSimpleToken::RingWordCount) == 7u; }, WaitMs));
  m_clWatcher.Stop();
  m_clWatcher.SaveToken();
  EXPECT_EQ(Dumps().size(), 1);

  RingLeftOvers::CStoppedRingHolder clHolder(RingName);
  ASSERT_TRUE(clHolder.IsHolding()) << clHolder.Errors().toStdString();
  ASSERT_TRUE(m_clWatcher.Start());
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return ControlTest::LogLines(m_clstrLog).contains(QStringLiteral("no ring")); }, WaitMs))
      << qPrintable(ControlTest::LogLines(m_clstrLog).join(QLatin1Char('\n')));
  const QStringList clstrlLaunches = Launches(m_clstrLog);
  ASSERT_EQ(clstrlLaunches.size(), 2);
  EXPECT_TRUE(clstrlLaunches[1].endsWith(QStringLiteral(" --TOKEN"))) << qPrintable(clstrlLaunches[1]);
  m_clWatcher.Stop();
  m_clWatcher.SaveToken();
  EXPECT_EQ(Dumps().size(), 1) << "no dump of a ring not used";
  EXPECT_EQ(clLog.Messages(QtWarningMsg).filter(clstrSaid).size(), 1)
      << qPrintable(clLog.Messages(QtWarningMsg).join(QLatin1Char('\n')));
}

TEST_F(Watcher, WithoutTokensNoRingAndNoDump)
{
  qputenv("STANDIN_MODE", "exit:0");
  qputenv("STANDIN_TOKENS", "5");
  m_clWatcher.SetDelayUnit(50);
  ASSERT_TRUE(m_clWatcher.Start());
  ASSERT_TRUE(WaitForLaunches(3));
  m_clWatcher.Stop();
  m_clWatcher.SaveToken();
  CNamedSharedMemory clView(RingName);
  EXPECT_FALSE(clView.Attach(QSimpleToken::RingWaitMs));
  EXPECT_EQ(clView.Error(), CNamedSharedMemory::Error_NoRegion);
  EXPECT_TRUE(Dumps().isEmpty());
  EXPECT_FALSE(QFileInfo::exists(m_clstrDumps));
  for (const QString &clstrLaunch : Launches(m_clstrLog))
    EXPECT_TRUE(clstrLaunch.endsWith(QLatin1Char(' '))) << qPrintable(clstrLaunch);
}

// The real recorder with the stub plug-in, one job writing results: Stop ends
// it through its quit semaphore and its hourly file is complete.
TEST(WatcherRecorder, StopEndsTheRealRecorderAndItsHourlyFileReadsBack)
{
  QTemporaryDir clProgramDir;
  QTemporaryDir clRecordDir;
  ASSERT_TRUE(clProgramDir.isValid() && clRecordDir.isValid());
  const QString clstrProgram = clProgramDir.filePath(QStringLiteral("OndavisRecord"));
  ASSERT_TRUE(QFile::copy(QStringLiteral(ONDAVIS_BIN_DIR "/OndavisRecord"), clstrProgram));
  ASSERT_TRUE(
      QFile::setPermissions(clstrProgram, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
  ASSERT_TRUE(QFile::copy(QStringLiteral(ONDAVIS_FIXTURE_DIR "/OndavisDriver_Stub.so"),
                          clProgramDir.filePath(QStringLiteral("OndavisDriver_Stub.so"))));
  const QString clstrConfig = RecorderE2E::RecorderSettingsFile(QStringLiteral("record.zyncfg"));
  const QString clstrLocation = RecorderE2E::RecorderSettingsFile(QStringLiteral("ondavislocation.ini"));
  ASSERT_TRUE(RecorderE2E::WriteAll(clstrConfig, RecorderE2E::StubJobsConfig({QStringLiteral("Job 1")})));
  ASSERT_TRUE(RecorderE2E::WriteAll(
      clstrLocation, RecorderE2E::LocationSettings(QStringLiteral("Roof"), FreeTcpPort(), clRecordDir.path())));
  const QProcessEnvironment clStub = RecorderE2E::StubEnvironment();
  for (const QString &clstrKey : clStub.keys())
    qputenv(qPrintable(clstrKey), clStub.value(clstrKey).toUtf8());

  QFile::remove(QCardevoRecordStatus::GetStatusFilePath());
  ControlTest::CLogCapture clLog;
  QAsyncWatchExec clWatcher;
  clWatcher.m_clstrProgram = clstrProgram;
  clWatcher.m_pfnStopHook = Raw_SignalRecordQuit;
  ASSERT_TRUE(clWatcher.Start());
  const auto fnFiles = [&] { return QDir(clRecordDir.path()).entryList(QDir::Files, QDir::Name); };
  ASSERT_TRUE(QTest::qWaitFor([&] { return clWatcher.IsChildRunning(); }, WaitMs));
  int iExitCode = -100;
  QObject::connect(clWatcher.Process(), &QProcess::finished,
                   [&](int iCode, QProcess::ExitStatus eStatus)
                   { iExitCode = eStatus == QProcess::NormalExit ? iCode : -200; });
  // Running with its job (the worker has reported its configuration or job
  // state) and results arrive: the hourly file exists.
  ASSERT_TRUE(QTest::qWaitFor(
      [&]
      {
        StructCardevoRecordStatus stStatus;
        QCardevoRecordStatus::ReadStatusFile(QCardevoRecordStatus::GetStatusFilePath(), stStatus);
        return stStatus.LastAction == 3 || stStatus.LastAction == 6 || stStatus.LastAction == 8;
      },
      60000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !fnFiles().isEmpty(); }, 60000));
  clWatcher.Stop();
  EXPECT_EQ(iExitCode, 0);
  EXPECT_FALSE(clLog.Messages(QtInfoMsg).filter(QStringLiteral("bye, bye")).isEmpty()) << "its output reached our log";

  const QStringList clstrlFiles = fnFiles();
  ASSERT_FALSE(clstrlFiles.isEmpty());
  size_t nRecords = 0;
  for (const QString &clstrName : clstrlFiles)
  {
    CCardevoFileFormat clReader;
    StructMonitorHeader stHeader{};
    ASSERT_EQ(clReader.Open_Read(clRecordDir.filePath(clstrName), &stHeader, 0), QString()) << qPrintable(clstrName);
    EXPECT_STREQ(stHeader.LocationName, "Roof");
    for (;;)
    {
      FileTest::RecordPtr pstRecord = RecordTest::NewRecord();
      const uint8_t ucResult = clReader.Read_Next(*pstRecord);
      if (ucResult != MONITOR_STREAM_OK)
      {
        EXPECT_EQ(ucResult, MONITOR_STREAM_END) << qPrintable(clstrName);
        break;
      }
      ++nRecords;
    }
  }
  EXPECT_GT(nRecords, 0u);
  QFile::remove(clstrConfig);
  QFile::remove(clstrLocation);
}
} // namespace
} // namespace test_watcher_cpp
