// The control program as a process: it starts the recorder beside it (the
// stand-in), ends on Ctrl-C without asking and stops the recorder, and a
// second copy leaves the first and its recorder alone.
#include "ControlTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <csignal>
#include <functional>
#include <memory>
#include <sys/stat.h>

// This file's own names: test programs compile several test files as one unit.
namespace test_control_process_cpp
{

using ControlTest::Launches;
using ControlTest::WaitMs;

namespace
{
class ControlProcess : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(m_clDir.isValid());
    const QString clstrControl = m_clDir.filePath(QStringLiteral("OndavisControl"));
    const QString clstrRecorder = m_clDir.filePath(QStringLiteral("OndavisRecord"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ONDAVIS_BIN_DIR "/OndavisControl"), clstrControl));
    ASSERT_TRUE(QFile::copy(ControlTest::StandInPath(), clstrRecorder));
    for (const QString &clstrPath : {clstrControl, clstrRecorder})
      ASSERT_TRUE(
          QFile::setPermissions(clstrPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    m_clstrLog = m_clDir.filePath(QStringLiteral("standin.log"));
    // Set in the test's own environment before Start, since a QProcess given no environment of its
    // own inherits this one at launch.
    qputenv("STANDIN_LOG", m_clstrLog.toUtf8());
    qputenv("STANDIN_TOKENS", "4");
    qunsetenv("STANDIN_MODE");
  }
  // Also runs after a failed ASSERT has left the test early, so no control program outlives it. A
  // test that got to its end has nothing left to kill.
  void TearDown() override
  {
    for (QProcess *pclProcess : {&m_clFirst, &m_clSecond})
      if (pclProcess->state() != QProcess::NotRunning)
      {
        pclProcess->kill();
        pclProcess->waitForFinished(WaitMs);
      }
  }
  // A failed ASSERT in here returns from this helper only; the calling test goes on to its next
  // check.
  void Start(QProcess &clProcess, const QStringList &clstrlArguments = {})
  {
    clProcess.start(m_clDir.filePath(QStringLiteral("OndavisControl")), clstrlArguments);
    ASSERT_TRUE(clProcess.waitForStarted(WaitMs));
  }
  // At least iCount, so a surplus launch does not stall the wait; tests that need an exact count
  // check it afterwards.
  bool WaitForLaunches(int iCount) const
  {
    return QTest::qWaitFor([&] { return Launches(m_clstrLog).size() >= iCount; }, WaitMs);
  }

  // Declared first and so destroyed last: the folder goes after both QProcess objects.
  QTemporaryDir m_clDir;
  QString m_clstrLog;
  QProcess m_clFirst;
  QProcess m_clSecond;
};

TEST_F(ControlProcess, CtrlCEndsWithoutAskingStopsTheRecorderAndDumpsTheRing)
{
  Start(m_clFirst, {QStringLiteral("--TOKEN")});
  ASSERT_TRUE(WaitForLaunches(1)) << m_clFirst.readAllStandardError().constData();
  // The ring holds the stand-in's tokens before Ctrl-C, or there is nothing to dump.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return ControlTest::LogLines(m_clstrLog).contains(QStringLiteral("tokens 4")); }, WaitMs));
  EXPECT_TRUE(Launches(m_clstrLog)[0].endsWith(QStringLiteral(" --TOKEN")));

  ASSERT_EQ(::kill(pid_t(m_clFirst.processId()), SIGINT), 0);
  ASSERT_TRUE(m_clFirst.waitForFinished(WaitMs));
  EXPECT_EQ(m_clFirst.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(m_clFirst.exitCode(), 0);
  // The log is read after the control program has ended, so this last line shows that the recorder
  // ended before it, with 0.
  EXPECT_EQ(ControlTest::LogLines(m_clstrLog).last(), QStringLiteral("exit 0"));
  EXPECT_EQ(Launches(m_clstrLog).size(), 1);

  const QString clstrOut = QString::fromLocal8Bit(m_clFirst.readAllStandardOutput());
  EXPECT_TRUE(clstrOut.startsWith(QStringLiteral("OndavisControl 2025.12.1.14\n"))) << qPrintable(clstrOut);
  EXPECT_TRUE(clstrOut.contains(QStringLiteral("CtrlCException"))) << qPrintable(clstrOut);

  const QDir clDesktop(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
  // The pattern takes the end dump, such as OndavisRecord_14_03_59.mtoken, but not a restart dump,
  // whose name goes on with _Restart.
  const QStringList clstrlDumps = clDesktop.entryList({QStringLiteral("OndavisRecord_??_??_??.mtoken")}, QDir::Files);
  ASSERT_EQ(clstrlDumps.size(), 1) << qPrintable(clstrOut);
  // The whole ring is written, however few tokens it holds: the size is the same for 4 as for a
  // full ring.
  EXPECT_EQ(QFileInfo(clDesktop.filePath(clstrlDumps[0])).size(), 262164);
  QFile::remove(clDesktop.filePath(clstrlDumps[0]));
}

TEST_F(ControlProcess, ASecondCopyShowsItsErrorAndLeavesTheFirstAlone)
{
  Start(m_clFirst);
  ASSERT_TRUE(WaitForLaunches(1));

  Start(m_clSecond);
  QByteArray clError;
  ASSERT_TRUE(QTest::qWaitFor(
      [&]
      {
        // Each read empties the buffer and may bring just part of the text, so the pieces are
        // joined before the search.
        clError += m_clSecond.readAllStandardError();
        return clError.contains("OndavisControl: Error an instance is already running...");
      },
      WaitMs))
      << clError.constData();
  EXPECT_TRUE(clError.startsWith("OndavisControl ")) << clError.constData();
  // Its error box is open; ending it ends the copy with -1.
  ASSERT_EQ(::kill(pid_t(m_clSecond.processId()), SIGTERM), 0);
  ASSERT_TRUE(m_clSecond.waitForFinished(WaitMs));
  EXPECT_EQ(m_clSecond.exitStatus(), QProcess::NormalExit);
  // An exit status keeps the low 8 bits, so -1 arrives as 255.
  EXPECT_EQ(m_clSecond.exitCode(), 255);

  EXPECT_EQ(m_clFirst.state(), QProcess::Running);
  // Read before the first copy is told to end, because its own stop can log the same quit line.
  const QStringList clstrlLines = ControlTest::LogLines(m_clstrLog);
  EXPECT_EQ(Launches(m_clstrLog).size(), 1);
  EXPECT_FALSE(clstrlLines.contains(QStringLiteral("quit via semaphore"))) << "the copy did not touch the recorder";

  ASSERT_EQ(::kill(pid_t(m_clFirst.processId()), SIGTERM), 0);
  ASSERT_TRUE(m_clFirst.waitForFinished(WaitMs));
  EXPECT_EQ(m_clFirst.exitCode(), 0);
  EXPECT_EQ(ControlTest::LogLines(m_clstrLog).last(), QStringLiteral("exit 0"));
}
// A FIFO in place of the program's own settings file is refused, not waited
// on: the box says why, SIGTERM ends the program with -1, and no recorder
// is started.
TEST_F(ControlProcess, AFifoAsItsSettingsFileIsRefusedAndSigtermEndsIt)
{
  const QString clstrFifo = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                            QStringLiteral("/Lorquist/OndavisControl.conf");
  ASSERT_TRUE(QDir().mkpath(QFileInfo(clstrFifo).absolutePath()));
  QFile::remove(clstrFifo); // what the tests before left there
  // mkfifo fails on a path that exists, hence the removal before it.
  ASSERT_EQ(::mkfifo(QFile::encodeName(clstrFifo).constData(), 0600), 0);
  // A scope guard: the pointer only has to be non-null for the deleter to run, and m_clFirst
  // itself is not deleted. The FIFO goes even when an ASSERT leaves early, so later tests do not
  // meet it.
  const std::unique_ptr<void, std::function<void(void *)>> pRemove(&m_clFirst,
                                                                   [&](void *) { QFile::remove(clstrFifo); });

  Start(m_clFirst);
  QByteArray clError;
  ASSERT_TRUE(QTest::qWaitFor(
      [&]
      {
        clError += m_clFirst.readAllStandardError();
        return clError.contains("is not a regular file!");
      },
      WaitMs))
      << clError.constData();
  EXPECT_TRUE(clError.contains(QFile::encodeName(clstrFifo))) << clError.constData();
  ASSERT_EQ(::kill(pid_t(m_clFirst.processId()), SIGTERM), 0);
  ASSERT_TRUE(m_clFirst.waitForFinished(WaitMs));
  EXPECT_EQ(m_clFirst.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(m_clFirst.exitCode(), 255);
  EXPECT_TRUE(Launches(m_clstrLog).isEmpty());
  const QFileInfo clInfo(clstrFifo);
  // Both halves are needed: isFile() is false for a FIFO but also for a path that is gone.
  EXPECT_TRUE(clInfo.exists() && !clInfo.isFile()) << "the FIFO is left as it was";
}
} // namespace
} // namespace test_control_process_cpp
