// The recorder as a process: exit codes, the status file, the single-instance
// check and the ways to stop it. Each test runs a copy of the program from a
// folder of its own, so the program folder holds exactly the driver files the
// test puts there.
#include "CCardevoConfig.h"
#include "CNamedSemaphore.h"
#include "CNamedSharedMemory.h"
#include "OndavisPlatform.h"
#include "QOndavisBasic.h"
#include "QSimpleToken.h"
#include "RecorderE2ESupport.h"
#include "RingLeftOvers.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

// This file's own names: test programs compile several test files as one unit.
namespace test_recorder_process_cpp
{

namespace
{
constexpr int StartTimeOutMs = 30000;
constexpr int EndTimeOutMs = 60000;

struct StatusKeys
{
  bool bRead = false;
  quint32 ulSequenceNr = 0;
  int iAction = 8;
  int iResult = 0;
  QString clstrMessage;
};

QString StatusPath()
{
  return OndavisPlatform::UserTempFolder() + QStringLiteral("/qelrecordstatus.ini");
}

StatusKeys ReadStatus()
{
  StatusKeys stKeys;
  QTemporaryDir clCopyDir;
  const QString clstrCopy = clCopyDir.path() + QStringLiteral("/copy.ini");
  if (!QFile::copy(StatusPath(), clstrCopy))
    return stKeys;
  QSettings clSettings(clstrCopy, QSettings::IniFormat);
  stKeys.bRead = clSettings.contains(QStringLiteral("SequenceNr"));
  stKeys.ulSequenceNr = clSettings.value(QStringLiteral("SequenceNr")).toUInt();
  stKeys.iAction = clSettings.value(QStringLiteral("LastAction"), 8).toInt();
  stKeys.iResult = clSettings.value(QStringLiteral("LastActionResult"), 0).toInt();
  stKeys.clstrMessage = clSettings.value(QStringLiteral("Message")).toString();
  return stKeys;
}

// A program folder with a copy of the recorder.
class ProgramFolder
{
public:
  ProgramFolder()
  {
    m_clstrProgram = m_clDir.path() + QStringLiteral("/OndavisRecord");
    m_bValid =
        m_clDir.isValid() && QFile::copy(QStringLiteral(ONDAVIS_BIN_DIR "/OndavisRecord"), m_clstrProgram) &&
        QFile::setPermissions(m_clstrProgram, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
  bool IsValid() const { return m_bValid; }
  // A driver the recorder finds: the stub plug-in, copied under clstrRelative.
  bool AddDriver(const QString &clstrRelative = QStringLiteral("OndavisDriver_Stub.so"),
                 const QString &clstrSource = QStringLiteral(ONDAVIS_FIXTURE_DIR "/OndavisDriver_Stub.so"))
  {
    const QString clstrPath = m_clDir.path() + QLatin1Char('/') + clstrRelative;
    QDir().mkpath(QFileInfo(clstrPath).absolutePath());
    return QFile::copy(clstrSource, clstrPath);
  }
  void Start(QProcess &clProcess, const QStringList &clstrlArguments = {}) const
  {
    clProcess.setWorkingDirectory(m_clDir.path());
    clProcess.start(m_clstrProgram, clstrlArguments);
  }

private:
  QTemporaryDir m_clDir;
  QString m_clstrProgram;
  bool m_bValid = false;
};

bool WaitForStatus(const std::function<bool(const StatusKeys &)> &fnCondition, int iTimeOutMs = StartTimeOutMs)
{
  return QTest::qWaitFor([&] { return fnCondition(ReadStatus()); }, iTimeOutMs);
}

// The stub driver finds no receiver unless a test asks for one, so that no
// receiver report follows the reload (read by the stub at its start): the
// test's ctest entry sets ONDAVIS_STUB_DEVICES=0 (recorder_process.cmake), as
// the program holds other files' tests too.

// Running with a worker: the start report (action 2) is out and the worker
// has reloaded its configuration, which reports the configuration (action 3)
// and the job status (action 6); opening the TCP server follows and reports
// on action 3 when its port is taken. Then the worker is quiet.
// The quit signal and the interrupt handler are in place before the status
// says the recorder runs; the event loop may not be yet (see
// WaitUntilLoopRuns).
bool WaitUntilRunning()
{
  return WaitForStatus(
      [](const StatusKeys &stKeys)
      {
        // 8: the report that ends the whole state sent after the reload.
        return stKeys.bRead && (stKeys.iAction == 3 || stKeys.iAction == 6 || stKeys.iAction == 8);
      });
}

// The clear-error signal answered: it reaches the scheduler through the main
// thread's event loop, so an answer says the loop runs. The start's last
// reports may still come after the clear's own (action 0) and take its place
// in the file before it is read: the clear is sent again then, until its
// report stays. The stub finds no receiver here, so no job writes an action 0
// of its own. A recorder that ignores it fails.
bool AnswersClearError(int iTimeOutMs, StatusKeys &stLast)
{
  QElapsedTimer clWaited;
  clWaited.start();
  while (clWaited.elapsed() < iTimeOutMs)
  {
    const quint32 ulBefore = ReadStatus().ulSequenceNr;
    if (!CNamedSemaphore::Release(QStringLiteral("CardevoRecord_ClearError")))
      return false;
    if (WaitForStatus(
            [&](const StatusKeys &stKeys)
            {
              if (stKeys.ulSequenceNr > ulBefore)
                stLast = stKeys;
              return stKeys.ulSequenceNr > ulBefore && stKeys.iAction == 0 && stKeys.iResult == 0 &&
                     stKeys.clstrMessage.isEmpty();
            },
            int(std::min<qint64>(3000, std::max<qint64>(1, iTimeOutMs - clWaited.elapsed())))))
      return true;
  }
  return false;
}

// An interrupt counts as one during the run only once the event loop runs:
// before it, the documented end is -1 (see InterruptBeforeTheLoop...).
bool WaitUntilLoopRuns()
{
  StatusKeys stLast;
  return AnswersClearError(StartTimeOutMs, stLast);
}

void ExpectOrderlyEnd(QProcess &clProcess)
{
  ASSERT_TRUE(clProcess.waitForFinished(EndTimeOutMs));
  EXPECT_EQ(clProcess.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(clProcess.exitCode(), 0);
  const QString clstrOut = QString::fromLocal8Bit(clProcess.readAllStandardOutput());
  EXPECT_TRUE(clstrOut.contains(QStringLiteral("OndavisRecord: bye, bye..."))) << qPrintable(clstrOut);
}

class RecorderProcess : public ::testing::Test
{
protected:
  void SetUp() override
  {
    QFile::remove(StatusPath());
    ASSERT_TRUE(m_clFolder.IsValid());
  }
  void TearDown() override
  {
    for (QProcess *pclProcess : {&m_clProcess, &m_clSecond})
      if (pclProcess->state() != QProcess::NotRunning)
      {
        pclProcess->kill();
        pclProcess->waitForFinished(EndTimeOutMs);
      }
  }

  ProgramFolder m_clFolder;
  QProcess m_clProcess;
  QProcess m_clSecond;
};

TEST_F(RecorderProcess, WithoutDriverFileEndsWithMinus2AndSaysWhy)
{
  m_clFolder.Start(m_clProcess);
  ASSERT_TRUE(m_clProcess.waitForFinished(EndTimeOutMs));
  EXPECT_EQ(m_clProcess.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(m_clProcess.exitCode(), 254); // -2

  const StatusKeys stKeys = ReadStatus();
  ASSERT_TRUE(stKeys.bRead);
  EXPECT_EQ(stKeys.ulSequenceNr, 1u);
  EXPECT_EQ(stKeys.iAction, 7);
  EXPECT_EQ(stKeys.iResult, -1);
  const QStringList clstrlLines = stKeys.clstrMessage.split(QLatin1Char('\n'));
  ASSERT_EQ(clstrlLines.size(), 2) << qPrintable(stKeys.clstrMessage);
  EXPECT_EQ(clstrlLines[0], QStringLiteral("Teststring"));
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d: "
                                                "OndavisRecord: Error no SDR driver found\\.\\.\\.$"))
                  .match(clstrlLines[1])
                  .hasMatch())
      << qPrintable(clstrlLines[1]);

  // The recorder's settings folder is made at every start.
  const QString clstrOrganisation = QCoreApplication::organizationName();
  QCoreApplication::setOrganizationName(QStringLiteral("Lorquist GmbH"));
  const QString clstrSettingsFolder = QOndavisBasic::GetSettingsFile(QString());
  QCoreApplication::setOrganizationName(clstrOrganisation);
  EXPECT_TRUE(clstrSettingsFolder.contains(QStringLiteral("/OndavisRecord"))) << qPrintable(clstrSettingsFolder);
  EXPECT_TRUE(QFileInfo(clstrSettingsFolder).isDir()) << qPrintable(clstrSettingsFolder);

  // Every line of the log carries its time once, and the error is written once.
  const QString clstrErr = QString::fromLocal8Bit(m_clProcess.readAllStandardError());
  const QString clstrOut = QString::fromLocal8Bit(m_clProcess.readAllStandardOutput());
  const QRegularExpression clStamp(QStringLiteral("^OndavisRecord \\d\\d:\\d\\d:\\d\\d: \\S"));
  for (const QString &clstrLine : (clstrOut + clstrErr).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
    EXPECT_TRUE(clStamp.match(clstrLine).hasMatch()) << qPrintable(clstrLine);
  EXPECT_TRUE(clstrOut.contains(QStringLiteral("OndavisRecord: bye, bye..."))) << qPrintable(clstrOut);
  EXPECT_EQ(clstrErr.count(QStringLiteral("Error no SDR driver found")), 1) << qPrintable(clstrErr);
}

TEST_F(RecorderProcess, QuitSignalEndsWithZero)
{
  ASSERT_TRUE(m_clFolder.AddDriver());
  m_clFolder.Start(m_clProcess);
  ASSERT_TRUE(WaitUntilRunning());
  ASSERT_EQ(m_clProcess.state(), QProcess::Running);
  ASSERT_TRUE(CNamedSemaphore::Release(QStringLiteral("OndavisRecord_Quit")));
  ExpectOrderlyEnd(m_clProcess);
}

TEST_F(RecorderProcess, InterruptEndsWithZero)
{
  ASSERT_TRUE(m_clFolder.AddDriver(QStringLiteral("sub/deeper/OndavisDriver_Stub.so")));
  m_clFolder.Start(m_clProcess);
  ASSERT_TRUE(WaitUntilRunning());
  ASSERT_TRUE(WaitUntilLoopRuns());
  ASSERT_EQ(::kill(pid_t(m_clProcess.processId()), SIGINT), 0);
  ExpectOrderlyEnd(m_clProcess);
}

// The scheduler's thread writes "running" reports before main has entered the
// event loop; on a busy machine main can lag behind it for long. The start
// gate (a preloaded fixture) holds main right there until the test opens it.
// An interrupt in that moment ends the recorder with -1 and says so in the
// status file; one after the loop has answered ends it with 0.
TEST_F(RecorderProcess, InterruptBeforeTheLoopEndsWithMinus1AndAfterItWithZero)
{
  struct StructCase
  {
    const char *pszName;
    bool bOpenGateFirst;
    int iExitCode;
  };
  const StructCase astCases[] = {
      {"interrupt while main is held before the loop", false, 255}, // -1
      {"interrupt once the loop has answered", true, 0},
  };
  ASSERT_TRUE(m_clFolder.AddDriver());
  for (const StructCase &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    QFile::remove(StatusPath());
    QTemporaryDir clGateDir;
    ASSERT_TRUE(clGateDir.isValid());
    const QString clstrGate = clGateDir.filePath(QStringLiteral("gate"));
    QProcess clProcess;
    QProcessEnvironment clEnv = QProcessEnvironment::systemEnvironment();
    clEnv.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(ONDAVIS_FIXTURE_DIR "/libondavis_start_gate.so"));
    clEnv.insert(QStringLiteral("ONDAVIS_TEST_START_GATE"), clstrGate);
    clProcess.setProcessEnvironment(clEnv);
    m_clFolder.Start(clProcess);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(clstrGate); }, StartTimeOutMs))
        << qPrintable(QString::fromLocal8Bit(clProcess.readAllStandardError()));
    // Held: the reports say it runs, and the loop does not answer.
    EXPECT_TRUE(WaitUntilRunning());
    StatusKeys stLast;
    EXPECT_FALSE(AnswersClearError(2000, stLast)) << "answered while main was held";
    if (stCase.bOpenGateFirst)
    {
      ASSERT_TRUE(QFile::remove(clstrGate));
      ASSERT_TRUE(WaitUntilLoopRuns());
    }
    ASSERT_EQ(::kill(pid_t(clProcess.processId()), SIGINT), 0);
    QFile::remove(clstrGate);
    ASSERT_TRUE(clProcess.waitForFinished(EndTimeOutMs));
    EXPECT_EQ(clProcess.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(clProcess.exitCode(), stCase.iExitCode);
    const QString clstrOut = QString::fromLocal8Bit(clProcess.readAllStandardOutput());
    EXPECT_TRUE(clstrOut.contains(QStringLiteral("OndavisRecord: bye, bye..."))) << qPrintable(clstrOut);
    const StatusKeys stKeys = ReadStatus();
    if (stCase.iExitCode == 0)
    {
      EXPECT_FALSE(stKeys.clstrMessage.contains(QStringLiteral("Error"))) << qPrintable(stKeys.clstrMessage);
    }
    else
    {
      EXPECT_EQ(stKeys.iAction, 7);
      EXPECT_EQ(stKeys.iResult, -1);
      EXPECT_TRUE(stKeys.clstrMessage.endsWith(QStringLiteral(": Error -1"))) << qPrintable(stKeys.clstrMessage);
    }
  }
}

// The product's plug-ins say goodbye when the process unloads them, after
// the program's own last line: those lines are stamped too.
TEST_F(RecorderProcess, EveryLineUpToThePlugInsGoodbyeIsStamped)
{
  ASSERT_TRUE(m_clFolder.AddDriver());
  for (const char *pszPlugIn : {"OndavisDriver_thinkRF.so", "OndavisDriver_RtlSdr.so"})
    ASSERT_TRUE(m_clFolder.AddDriver(QString::fromLatin1(pszPlugIn),
                                     QStringLiteral(ONDAVIS_BIN_DIR "/") + QString::fromLatin1(pszPlugIn)));
  m_clFolder.Start(m_clProcess);
  ASSERT_TRUE(WaitUntilRunning());
  ASSERT_TRUE(WaitUntilLoopRuns());
  ASSERT_EQ(::kill(pid_t(m_clProcess.processId()), SIGINT), 0);
  ASSERT_TRUE(m_clProcess.waitForFinished(EndTimeOutMs));
  EXPECT_EQ(m_clProcess.exitCode(), 0);
  const QString clstrLog = QString::fromLocal8Bit(m_clProcess.readAllStandardOutput()) +
                           QString::fromLocal8Bit(m_clProcess.readAllStandardError());
  for (const char *pszGoodbye : {"OndavisDriver_thinkRf: Driver DLL end...", "OndavisDriver_RtlSdr: Driver DLL end..."})
    EXPECT_EQ(clstrLog.count(QString::fromLatin1(pszGoodbye)), 1) << qPrintable(clstrLog);
  const QRegularExpression clStamp(QStringLiteral("^OndavisRecord \\d\\d:\\d\\d:\\d\\d: \\S"));
  for (const QString &clstrLine : clstrLog.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
    EXPECT_TRUE(clStamp.match(clstrLine).hasMatch()) << qPrintable(clstrLine);
}

TEST_F(RecorderProcess, ClearErrorSignalRewritesTheStatus)
{
  ASSERT_TRUE(m_clFolder.AddDriver());
  m_clFolder.Start(m_clProcess);
  ASSERT_TRUE(WaitUntilRunning());
  StatusKeys stLast;
  EXPECT_TRUE(AnswersClearError(StartTimeOutMs, stLast)) << "last report: action " << stLast.iAction << ", result "
                                                         << stLast.iResult << ", " << qPrintable(stLast.clstrMessage);
  EXPECT_EQ(m_clProcess.state(), QProcess::Running);

  ASSERT_TRUE(CNamedSemaphore::Release(QStringLiteral("OndavisRecord_Quit")));
  ExpectOrderlyEnd(m_clProcess);
}

// The control program that reads the recorder's output may end first (it
// crashed, or was killed): the recorder's next lines then meet a pipe with no
// reader. It goes on running and answering, and still ends in order.
TEST_F(RecorderProcess, ItsOutputsReaderGoneItRunsOnAndEndsInOrder)
{
  ASSERT_TRUE(m_clFolder.AddDriver());
  // Its output into a FIFO of the test's: once the test closes its end,
  // nobody reads what the recorder writes.
  QTemporaryDir clFifoDir;
  ASSERT_TRUE(clFifoDir.isValid());
  const QString clstrFifo = clFifoDir.filePath(QStringLiteral("output"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(clstrFifo).constData(), 0600), 0);
  const int iReader = ::open(QFile::encodeName(clstrFifo).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(iReader, 0);
  m_clProcess.setStandardOutputFile(clstrFifo);
  m_clProcess.setStandardErrorFile(clstrFifo);
  m_clFolder.Start(m_clProcess);
  ASSERT_TRUE(WaitUntilRunning());
  ASSERT_TRUE(WaitUntilLoopRuns());
  ::close(iReader);
  StatusKeys stLast;
  EXPECT_TRUE(AnswersClearError(StartTimeOutMs, stLast)) << "last report: action " << stLast.iAction;
  ASSERT_EQ(m_clProcess.state(), QProcess::Running);
  // Its stop writes lines ("bye, bye..." at least) into the FIFO.
  ASSERT_TRUE(CNamedSemaphore::Release(QStringLiteral("OndavisRecord_Quit")));
  ASSERT_TRUE(m_clProcess.waitForFinished(EndTimeOutMs));
  EXPECT_EQ(m_clProcess.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(m_clProcess.exitCode(), 0);
}

TEST_F(RecorderProcess, SecondInstanceEndsWithMinus4AndLeavesTheFirstRunning)
{
  ASSERT_TRUE(m_clFolder.AddDriver());
  m_clFolder.Start(m_clProcess);
  ASSERT_TRUE(WaitUntilRunning());

  ProgramFolder clOther;
  ASSERT_TRUE(clOther.IsValid());
  // Without a driver file the missing driver is reported first.
  clOther.Start(m_clSecond);
  ASSERT_TRUE(m_clSecond.waitForFinished(EndTimeOutMs));
  EXPECT_EQ(m_clSecond.exitCode(), 254); // -2

  ASSERT_TRUE(clOther.AddDriver());
  clOther.Start(m_clSecond);
  ASSERT_TRUE(m_clSecond.waitForFinished(EndTimeOutMs));
  EXPECT_EQ(m_clSecond.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(m_clSecond.exitCode(), 252); // -4
  EXPECT_TRUE(
      ReadStatus().clstrMessage.contains(QStringLiteral("OndavisRecord: Error an instance is already running...")));

  // The first one still answers its quit signal.
  EXPECT_EQ(m_clProcess.state(), QProcess::Running);
  ASSERT_TRUE(CNamedSemaphore::Release(QStringLiteral("OndavisRecord_Quit")));
  ExpectOrderlyEnd(m_clProcess);

  // Once it has ended, a new instance may run.
  m_clFolder.Start(m_clProcess);
  ASSERT_TRUE(WaitUntilRunning());
  ASSERT_TRUE(CNamedSemaphore::Release(QStringLiteral("OndavisRecord_Quit")));
  ExpectOrderlyEnd(m_clProcess);
}

// Writes a device configuration of two In-Loop jobs on the stub's receiver,
// saved for the location a recorder without location settings names itself.
void WriteTwoJobs(const QString &clstrPath)
{
  ASSERT_TRUE(RecorderE2E::WriteAll(
      clstrPath, RecorderE2E::StubJobsConfig({QStringLiteral("Job 1"), QStringLiteral("Job 2")}, AssignRunType_Loop,
                                             RecorderE2E::LocationKey("Edit location"))));
}

TEST_F(RecorderProcess, JobsOfTheDeviceConfigurationRunInTurn)
{
  const QString clstrOrganisation = QCoreApplication::organizationName();
  QCoreApplication::setOrganizationName(QStringLiteral("Lorquist GmbH"));
  const QString clstrConfig = QOndavisBasic::GetSettingsFile(QStringLiteral("record.zyncfg"));
  QCoreApplication::setOrganizationName(clstrOrganisation);
  WriteTwoJobs(clstrConfig);
  QTemporaryDir clLogDir;
  const QString clstrLog = clLogDir.filePath(QStringLiteral("cfg.log"));
  qputenv("ONDAVIS_STUB_DEVICES", "1");
  qputenv("ONDAVIS_STUB_RESULTS", "1");
  qputenv("ONDAVIS_STUB_CFG_LOG", clstrLog.toUtf8());

  ASSERT_TRUE(m_clFolder.AddDriver());
  m_clFolder.Start(m_clProcess);
  qputenv("ONDAVIS_STUB_DEVICES", "0");
  qunsetenv("ONDAVIS_STUB_RESULTS");
  qunsetenv("ONDAVIS_STUB_CFG_LOG");
  auto fnStarts = [&]
  {
    QFile clFile(clstrLog);
    return clFile.open(QIODevice::ReadOnly) ? clFile.readAll().split('\n') : QList<QByteArray>();
  };
  EXPECT_TRUE(QTest::qWaitFor([&] { return fnStarts().size() > 6; }, StartTimeOutMs));
  ASSERT_TRUE(CNamedSemaphore::Release(QStringLiteral("OndavisRecord_Quit")));
  ExpectOrderlyEnd(m_clProcess);
  QFile::remove(clstrConfig);

  const QList<QByteArray> clLines = fnStarts();
  ASSERT_GT(clLines.size(), 6);
  // Each run ends with its one result and the other job runs next.
  for (int i = 0; i < 6; ++i)
  {
    const QByteArray clCentre =
        (i % 2 == 0) == clLines[0].contains("centre=200000000") ? "centre=200000000" : "centre=100000000";
    EXPECT_TRUE(clLines[i].contains(clCentre)) << i << ": " << clLines[i].constData();
    EXPECT_TRUE(clLines[i].contains("span=1000000 resolution=0 points=256")) << clLines[i].constData();
  }
}

TEST_F(RecorderProcess, StatusFileLinkIsNotFollowed)
{
  const QString clstrVictim = QDir(OndavisPlatform::UserTempFolder()).filePath(QStringLiteral("victim.txt"));
  QFile clVictim(clstrVictim);
  ASSERT_TRUE(clVictim.open(QIODevice::WriteOnly));
  clVictim.write("keep me");
  clVictim.close();
  ASSERT_EQ(::symlink(qPrintable(clstrVictim), qPrintable(StatusPath())), 0);

  m_clFolder.Start(m_clProcess);
  ASSERT_TRUE(m_clProcess.waitForFinished(EndTimeOutMs));
  EXPECT_EQ(m_clProcess.exitCode(), 254);
  ASSERT_TRUE(clVictim.open(QIODevice::ReadOnly));
  EXPECT_EQ(clVictim.readAll(), QByteArray("keep me"));
  EXPECT_FALSE(QFileInfo(StatusPath()).isSymLink());
  EXPECT_EQ(ReadStatus().iAction, 7);
  QFile::remove(clstrVictim);
}
// The ring as the control program holds it: the recorder attaches it with
// "--TOKEN", marks its run with its version and leaves its start and end.
TEST_F(RecorderProcess, TraceTokensReachTheSharedRingOnlyWithTokenOption)
{
  const QString clstrKey = QStringLiteral("MemPool_Token_OndavisRecord");
  QSimpleToken clControl;
  ASSERT_TRUE(clControl.Raw_CreateToken(clstrKey));
  CNamedSharedMemory clView(clstrKey);
  ASSERT_TRUE(clView.Attach(QSimpleToken::RingWaitMs));
  const auto Word = [&clView](int iWord)
  {
    if (!clView.Lock(QSimpleToken::RingWaitMs))
      return 0xFFFFFFFFu;
    const quint32 ulWord = static_cast<const quint32 *>(clView.Data())[iWord];
    clView.Unlock();
    return ulWord;
  };

  m_clFolder.Start(m_clProcess); // no driver: ends at once with -2
  ASSERT_TRUE(m_clProcess.waitForFinished(EndTimeOutMs));
  EXPECT_EQ(Word(QSimpleToken::RingWordCount), 0u) << "without --TOKEN the ring is not touched";
  EXPECT_EQ(Word(QSimpleToken::RingWordVersion), 0u);

  m_clFolder.Start(m_clProcess, {QStringLiteral("--TOKEN")});
  ASSERT_TRUE(m_clProcess.waitForFinished(EndTimeOutMs));
  EXPECT_EQ(m_clProcess.exitCode(), 254);
  const quint32 ulCount = Word(QSimpleToken::RingWordCount);
  ASSERT_GE(ulCount, 2u);
  EXPECT_EQ(Word(QSimpleToken::RingWordWriteIndex), ulCount);
  EXPECT_GE(Word(QSimpleToken::RingWordVersion), 0x190C010Eu) << "the recorder's packed version";
  EXPECT_EQ(Word(QSimpleToken::RingHeaderWords) & 0xFFFF0000u, 0x01010000u) << "the entry's start first";
  EXPECT_EQ(Word(QSimpleToken::RingHeaderWords + int(ulCount) - 1) & 0xFFFF0000u, 0x01020000u)
      << "the entry's end last";

  // With a driver the worker runs and leaves its wake-ups (file 5) between.
  ASSERT_TRUE(m_clFolder.AddDriver());
  m_clFolder.Start(m_clProcess, {QStringLiteral("--TOKEN")});
  ASSERT_TRUE(WaitUntilRunning());
  ASSERT_TRUE(CNamedSemaphore::Release(QStringLiteral("OndavisRecord_Quit")));
  ExpectOrderlyEnd(m_clProcess);
  const quint32 ulRun = Word(QSimpleToken::RingWordCount);
  ASSERT_GE(ulRun, 3u);
  EXPECT_EQ(Word(QSimpleToken::RingHeaderWords) & 0xFFFF0000u, 0x01010000u) << "a new run starts at slot 0";
  bool bWorker = false;
  for (quint32 i = 1; i + 1 < ulRun; ++i)
    bWorker = bWorker || (Word(QSimpleToken::RingHeaderWords + int(i)) >> 24) == 5;
  EXPECT_TRUE(bWorker);
}

// What other processes left under the ring's name: a lock semaphore at 0
// under the key Qt's shared memory would use for the ring (a creator stopped
// between its two steps), and a ring whose lock a stopped process holds. The
// recorder with "--TOKEN" waits for neither: it runs, says once that it goes
// without its ring, and ends in order; with only the semaphore there, its
// tokens reach the ring.
TEST_F(RecorderProcess, TraceRingLeftOversHoldNeitherItsStartNorItsRun)
{
  const QString clstrKey = QStringLiteral("MemPool_Token_OndavisRecord");
  const QString clstrSaid = QStringLiteral("Trace ring %1 is not used").arg(clstrKey);
  RingLeftOvers::CQtLockAtZero clQtLock(clstrKey);
  ASSERT_TRUE(clQtLock.IsMade());
  ASSERT_TRUE(m_clFolder.AddDriver());
  {
    QSimpleToken clControl;
    ASSERT_TRUE(clControl.Raw_CreateToken(clstrKey));
    m_clFolder.Start(m_clProcess, {QStringLiteral("--TOKEN")});
    ASSERT_TRUE(WaitUntilRunning()) << qPrintable(QString::fromLocal8Bit(m_clProcess.readAllStandardError()));
    ASSERT_TRUE(CNamedSemaphore::Release(QStringLiteral("OndavisRecord_Quit")));
    ExpectOrderlyEnd(m_clProcess);
    EXPECT_FALSE(QString::fromLocal8Bit(m_clProcess.readAllStandardError()).contains(clstrSaid));
    CNamedSharedMemory clView(clstrKey);
    ASSERT_TRUE(clView.Attach(QSimpleToken::RingWaitMs));
    ASSERT_TRUE(clView.Lock(QSimpleToken::RingWaitMs));
    EXPECT_GE(static_cast<const quint32 *>(clView.Data())[QSimpleToken::RingWordCount], 2u);
    clView.Unlock();
  }

  RingLeftOvers::CStoppedRingHolder clHolder(clstrKey);
  ASSERT_TRUE(clHolder.IsHolding()) << clHolder.Errors().toStdString();
  QFile::remove(StatusPath());
  m_clFolder.Start(m_clProcess, {QStringLiteral("--TOKEN")});
  ASSERT_TRUE(WaitUntilRunning()) << qPrintable(QString::fromLocal8Bit(m_clProcess.readAllStandardError()));
  ASSERT_TRUE(CNamedSemaphore::Release(QStringLiteral("OndavisRecord_Quit")));
  ExpectOrderlyEnd(m_clProcess);
  const QString clstrErr = QString::fromLocal8Bit(m_clProcess.readAllStandardError());
  EXPECT_EQ(clstrErr.count(clstrSaid), 1) << qPrintable(clstrErr);
}
} // namespace
} // namespace test_recorder_process_cpp
