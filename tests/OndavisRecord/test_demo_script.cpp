// scripts/run-demo against the built programs: the recorder measures from the
// simulated receiver until it has delivered plenty, stops cleanly when told to,
// leaves no process behind and leaves hourly files that read to their end
// with the job's spectra, without touching the user's own recorder settings.
#include "CCardevoFileFormat.h"
#include "COndavisSaveResult.h"
#include "ImportTestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>
#include <memory>
#include <signal.h>
#include <unistd.h>

// This file's own names: test programs compile several test files as one unit.
namespace test_demo_script_cpp
{

namespace
{
constexpr int WaitMs = 240000;
// Data packets the recorder has taken from the simulated receiver before the
// demo is stopped: many spectra's worth (a spectrum needs about a hundred).
constexpr quint64 PacketsBeforeStop = 20000;

// The last packet count the simulator's log reports, 0 before the first.
quint64 PacketsSent(const QString &clstrLog)
{
  QFile clFile(clstrLog);
  if (!clFile.open(QIODevice::ReadOnly))
    return 0;
  const QString clstrText = QString::fromLatin1(clFile.readAll());
  quint64 ullLast = 0;
  static const QRegularExpression clExpression(QStringLiteral(R"(^if-packets (\d+) )"),
                                               QRegularExpression::MultilineOption);
  for (auto it = clExpression.globalMatch(clstrText); it.hasNext();)
    ullLast = it.next().captured(1).toULongLong();
  return ullLast;
}

// Processes whose output goes into the demo folder: the simulator and the
// recorder the script started write their logs there.
QList<qint64> ProcessesWritingInto(const QString &clstrFolder)
{
  // The links name the real path.
  const QString clstrReal = QFileInfo(clstrFolder).canonicalFilePath();
  QList<qint64> clPids;
  const QDir clProc(QStringLiteral("/proc"));
  for (const QString &clstrPid : clProc.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
  {
    bool bNumber = false;
    const qint64 llPid = clstrPid.toLongLong(&bNumber);
    if (!bNumber)
      continue;
    for (const char *pszFd : {"1", "2"})
    {
      const QString clstrTarget =
          QFileInfo(clProc.filePath(clstrPid + QStringLiteral("/fd/") + QLatin1String(pszFd))).symLinkTarget();
      if (!clstrReal.isEmpty() && clstrTarget.startsWith(clstrReal + QLatin1Char('/')))
      {
        clPids << llPid;
        break;
      }
    }
  }
  return clPids;
}

// scripts/run-demo in a folder of its own, its output and errors merged.
class CDemoRun
{
public:
  bool Start()
  {
    if (!m_clDir.isValid())
      return false;
    QProcessEnvironment clEnv = QProcessEnvironment::systemEnvironment();
    clEnv.insert(QStringLiteral("ONDAVIS_BUILD_DIR"), QStringLiteral(ONDAVIS_BUILD_DIR));
    m_clRun.setProcessEnvironment(clEnv);
    m_clRun.setProcessChannelMode(QProcess::MergedChannels);
    m_clRun.start(QStringLiteral("bash"),
                  {QStringLiteral(ONDAVIS_SOURCE_DIR "/scripts/run-demo"), QStringLiteral("--folder"), m_clstrFolder});
    return m_clRun.waitForStarted(WaitMs);
  }
  // Stopped as with Ctrl+C (SIGTERM: a SIGINT ignored by whoever started the
  // tests would be inherited). false when it did not end; it is killed then.
  bool Stop(QByteArray &clOutput)
  {
    if (m_clRun.state() == QProcess::Running)
      m_clRun.terminate();
    const bool bFinished = m_clRun.waitForFinished(WaitMs);
    clOutput += m_clRun.readAll();
    if (!bFinished)
    {
      m_clRun.kill();
      m_clRun.waitForFinished(WaitMs);
    }
    return bFinished;
  }

  QTemporaryDir m_clDir;
  const QString m_clstrFolder = m_clDir.filePath(QStringLiteral("demo"));
  QProcess m_clRun;
};

class CFileReader : public CCardevoFileFormat
{
public:
  uint64_t StatusBits() const { return m_stReadState.ullStatus; }
};

struct StructFileSummary
{
  QString clstrOpenError;
  uint8_t ucLast = MONITOR_STREAM_OK;
  uint64_t ullStatus = 0;
  int iMeasurements = 0;
  int iOutsideJob = 0; // spectra not within the demo job's 95 to 105 MHz
};

StructFileSummary ReadToEnd(const QString &clstrPath)
{
  StructFileSummary stSummary;
  CFileReader clReader;
  StructMonitorHeader stHeader{};
  stSummary.clstrOpenError = clReader.Open_Read(clstrPath, &stHeader, 0);
  if (!stSummary.clstrOpenError.isEmpty())
    return stSummary;
  auto pstRecord = std::make_unique<StructMonitorFileFormat>();
  while ((stSummary.ucLast = clReader.Read_Next(*pstRecord)) == MONITOR_STREAM_OK)
  {
    if (pstRecord->eKind != MonitorFileFormat_Measurement)
      continue;
    const StructMonitorMeasurement &stResult = pstRecord->stMeasurement;
    ++stSummary.iMeasurements;
    if (stResult.ullFreqStart < 95000000 || stResult.ullFreqStop > 105000000)
      ++stSummary.iOutsideJob;
  }
  stSummary.ullStatus = clReader.StatusBits();
  return stSummary;
}

TEST(DemoScript, RecorderMeasuresIntoHourlyFilesAndStopsCleanly)
{
  CDemoRun clDemo;
  ASSERT_TRUE(clDemo.Start());
  const QString &clstrFolder = clDemo.m_clstrFolder;
  QProcess &clRun = clDemo.m_clRun;
  const QTemporaryDir &clDir = clDemo.m_clDir;
  // Measuring until the receiver has delivered plenty, then stopped; how
  // long that takes depends on the machine's load.
  QElapsedTimer clWaited;
  clWaited.start();
  const QString clstrSimulatorLog = clstrFolder + QStringLiteral("/simulator.log");
  while (clRun.state() == QProcess::Running && PacketsSent(clstrSimulatorLog) < PacketsBeforeStop &&
         clWaited.elapsed() < WaitMs)
    clRun.waitForFinished(500);
  EXPECT_GE(PacketsSent(clstrSimulatorLog), PacketsBeforeStop);
  // The simulator and the recorder, seen while they run.
  EXPECT_GE(ProcessesWritingInto(clstrFolder).size(), 2);
  QByteArray clOutput;
  const bool bFinished = clDemo.Stop(clOutput);
  const QString clstrOutput = QString::fromLocal8Bit(clOutput);
  ASSERT_TRUE(bFinished) << qPrintable(clstrOutput);
  EXPECT_EQ(clRun.exitStatus(), QProcess::NormalExit);
  ASSERT_EQ(clRun.exitCode(), 0) << qPrintable(clstrOutput);

  // Both programs the script started have ended and been reaped.
  const QRegularExpression clPidExpression(QStringLiteral(R"(\((simulator|recorder) pid (\d+)\))"));
  int iPids = 0;
  for (auto it = clPidExpression.globalMatch(clstrOutput); it.hasNext();)
  {
    const QRegularExpressionMatch clMatch = it.next();
    const pid_t iPid = pid_t(clMatch.captured(2).toInt());
    ++iPids;
    errno = 0;
    EXPECT_EQ(::kill(iPid, 0), -1) << qPrintable(clMatch.captured(1)) << " " << iPid << " still there";
    EXPECT_EQ(errno, ESRCH);
  }
  EXPECT_EQ(iPids, 2) << qPrintable(clstrOutput);
  EXPECT_EQ(ProcessesWritingInto(clstrFolder), QList<qint64>());

  // The recorder's settings stayed inside the demo folder.
  const QString clstrOwnSettings =
      QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Lorquist GmbH");
  EXPECT_FALSE(QFileInfo::exists(clstrOwnSettings));
  EXPECT_TRUE(QFileInfo::exists(clstrFolder + QStringLiteral("/config/Lorquist GmbH/OndavisRecord/record.zyncfg")));

  const QDir clRecords(clstrFolder + QStringLiteral("/records"));
  const QStringList clstrlFiles = clRecords.entryList({QStringLiteral("*.mf")}, QDir::Files, QDir::Name);
  ASSERT_FALSE(clstrlFiles.isEmpty()) << qPrintable(clstrOutput);
  int iMeasurements = 0;
  for (const QString &clstrName : clstrlFiles)
  {
    SCOPED_TRACE(clstrName.toStdString());
    EXPECT_TRUE(
        COndavisSaveResult::Raw_Own_File_Time(clstrName, QStringLiteral("Ondavis"), QTimeZone::utc()).isValid());
    const StructFileSummary stSummary = ReadToEnd(clRecords.filePath(clstrName));
    ASSERT_EQ(stSummary.clstrOpenError, QString());
    EXPECT_EQ(stSummary.ucLast, MONITOR_STREAM_END);
    EXPECT_EQ(stSummary.ullStatus & (CARDEVO_STATUS_DAMAGED | CARDEVO_STATUS_SKIPPED), 0u);
    EXPECT_EQ(stSummary.iOutsideJob, 0);
    iMeasurements += stSummary.iMeasurements;
  }
  EXPECT_GT(iMeasurements, 0) << qPrintable(clstrOutput);

  // A viewer imports every measurement of the demo's files.
  QStringList clstrlPaths;
  for (const QString &clstrName : clstrlFiles)
    clstrlPaths << clRecords.filePath(clstrName);
  const QString clstrDatabase = clDir.filePath(QStringLiteral("demo.mfdb"));
  const ImportTest::StructImport stImport = ImportTest::ImportFiles(clstrDatabase, clstrlPaths, WaitMs);
  ASSERT_EQ(stImport.clstrCreateError, QString());
  ASSERT_TRUE(stImport.bEnded);
  EXPECT_TRUE(stImport.clstrlMessages.isEmpty()) << qPrintable(stImport.clstrlMessages.join('\n'));
  EXPECT_EQ(ImportTest::StoredMeasurements(clstrDatabase), iMeasurements) << qPrintable(stImport.clstrReport);
  // And finds each where the stored-measurement browser looks for it.
  const ImportTest::StructReach stReach = ImportTest::ReachableMeasurements(clstrDatabase);
  EXPECT_EQ(stReach.clstrError, QString());
  EXPECT_EQ(stReach.iLocations, 1);
  EXPECT_EQ(stReach.iJobs, 1);
  EXPECT_EQ(stReach.iReached, iMeasurements);
}

// A stop (Ctrl+C) at each step of the start ends the script promptly and
// leaves none of its programs running: also one started but not yet noted.
TEST(DemoScript, StopWhileStartingLeavesNoProgramBehind)
{
  // The step after whose line the stop comes.
  for (const char *pszLine : {"run-demo: simulated ThinkRF receiver", "run-demo: viewer-address",
                              "run-demo: OndavisRecord started", "run-demo: measuring"})
  {
    SCOPED_TRACE(pszLine);
    CDemoRun clDemo;
    ASSERT_TRUE(clDemo.Start());
    QProcess &clRun = clDemo.m_clRun;
    QByteArray clOutput;
    QElapsedTimer clWaited;
    clWaited.start();
    while (!clOutput.contains(pszLine) && clRun.state() == QProcess::Running && clWaited.elapsed() < WaitMs)
    {
      clRun.waitForReadyRead(500);
      clOutput += clRun.readAll();
    }
    ASSERT_TRUE(clOutput.contains(pszLine)) << clOutput.constData();
    ASSERT_TRUE(clDemo.Stop(clOutput)) << clOutput.constData();
    EXPECT_EQ(clRun.exitStatus(), QProcess::NormalExit);
    // Stopped before measuring, or while the recorder still started: 130. A
    // stop that finds the measuring loop running ends there. Either way the
    // recorder takes the stop: it never has to be killed.
    if (clRun.exitCode() != 130)
    {
      EXPECT_EQ(clRun.exitCode(), 0) << clOutput.constData();
      EXPECT_TRUE(clOutput.contains("run-demo: stopped;")) << clOutput.constData();
    }
    EXPECT_FALSE(clOutput.contains("did not stop cleanly")) << clOutput.constData();
    EXPECT_EQ(ProcessesWritingInto(clDemo.m_clstrFolder), QList<qint64>()) << clOutput.constData();
  }
}

// However the script ends, it stops what it started. Run as an operator runs
// it, `run-demo 2>&1 | tee log`: Ctrl+C reaches the whole pipeline, so tee
// ends with it and the script's next line finds no reader; a closed
// terminal sends SIGHUP; a reader that ends alone leaves the script writing
// into a closed pipe.
struct StructDemoEnd
{
  const char *pszName;
  int iSignal;         // 0: only the reader ends
  bool bWholePipeline; // the signal goes to the pipeline's process group
};

TEST(DemoScript, EveryEndStopsWhatItStarted)
{
  const StructDemoEnd astEnds[] = {
      {"reader gone", 0, false},
      {"Ctrl+C in the terminal", SIGINT, true},
      {"SIGTERM to all", SIGTERM, true},
      {"terminal closed", SIGHUP, true},
      {"SIGINT to the script", SIGINT, false},
      {"SIGHUP to the script", SIGHUP, false},
  };
  for (const StructDemoEnd &stEnd : astEnds)
  {
    SCOPED_TRACE(stEnd.pszName);
    QTemporaryDir clDir;
    ASSERT_TRUE(clDir.isValid());
    const QString clstrFolder = clDir.filePath(QStringLiteral("demo"));
    const QString clstrLog = clDir.filePath(QStringLiteral("log"));
    // The script's and the reader's pid, and the script's exit code, kept
    // by the shell that runs the pipeline; it waits for the pipeline
    // whatever signal it gets.
    const QString clstrPipeline =
        QStringLiteral("trap : INT TERM HUP; "
                       "( echo $BASHPID >script.pid; exec bash \"$1\" --folder \"$2\" 2>&1 ) | "
                       "( echo $BASHPID >reader.pid; exec tee log >/dev/null ); "
                       "echo \"${PIPESTATUS[0]}\" >script.rc");
    QProcess clShell;
    QProcessEnvironment clEnv = QProcessEnvironment::systemEnvironment();
    clEnv.insert(QStringLiteral("ONDAVIS_BUILD_DIR"), QStringLiteral(ONDAVIS_BUILD_DIR));
    clShell.setProcessEnvironment(clEnv);
    clShell.setWorkingDirectory(clDir.path());
    // Its own process group, as a terminal's job; the signals as a shell
    // started from a terminal has them, whatever started the tests.
    clShell.setChildProcessModifier(
        []
        {
          ::setsid();
          for (const int iSignal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
            ::signal(iSignal, SIG_DFL);
          sigset_t stNone;
          sigemptyset(&stNone);
          ::sigprocmask(SIG_SETMASK, &stNone, nullptr);
        });
    clShell.start(QStringLiteral("bash"), {QStringLiteral("-c"), clstrPipeline, QStringLiteral("pipeline"),
                                           QStringLiteral(ONDAVIS_SOURCE_DIR "/scripts/run-demo"), clstrFolder});
    ASSERT_TRUE(clShell.waitForStarted(WaitMs));
    const auto fnRead = [&clDir](const char *pszName)
    {
      QFile clFile(clDir.filePath(QLatin1String(pszName)));
      return clFile.open(QIODevice::ReadOnly) ? clFile.readAll() : QByteArray();
    };
    // Both programs started and noted, the loop that measures runs, and the
    // recorder takes data (a stop while it still starts ends it early, by
    // design with exit code 130).
    const QString clstrSimulatorLog = clstrFolder + QStringLiteral("/simulator.log");
    QElapsedTimer clWaited;
    clWaited.start();
    while ((!fnRead("log").contains("run-demo: measuring") || PacketsSent(clstrSimulatorLog) == 0) &&
           clShell.state() == QProcess::Running && clWaited.elapsed() < WaitMs)
      clShell.waitForFinished(200);
    ASSERT_GT(PacketsSent(clstrSimulatorLog), 0u);
    const QByteArray clBefore = fnRead("log");
    ASSERT_TRUE(clBefore.contains("run-demo: measuring")) << clBefore.constData();
    const pid_t iScript = pid_t(fnRead("script.pid").trimmed().toInt());
    const pid_t iReader = pid_t(fnRead("reader.pid").trimmed().toInt());
    ASSERT_GT(iScript, 0);
    ASSERT_GT(iReader, 0);

    if (stEnd.iSignal == 0)
      ::kill(iReader, SIGTERM);
    else if (stEnd.bWholePipeline)
      ::kill(-pid_t(clShell.processId()), stEnd.iSignal);
    else
      ::kill(iScript, stEnd.iSignal);
    const bool bFinished = clShell.waitForFinished(WaitMs);
    if (!bFinished)
    {
      clShell.kill();
      clShell.waitForFinished(WaitMs);
    }
    const QByteArray clAfter = fnRead("log");
    ASSERT_TRUE(bFinished) << clAfter.constData();
    // The script ended by itself, not of a signal, and its recorder stopped
    // cleanly (anything else is exit code 1).
    EXPECT_EQ(fnRead("script.rc").trimmed(), QByteArray("0")) << clAfter.constData();

    const QRegularExpression clPidExpression(QStringLiteral(R"(\((simulator|recorder) pid (\d+)\))"));
    int iPids = 0;
    for (auto it = clPidExpression.globalMatch(QString::fromLocal8Bit(clBefore)); it.hasNext();)
    {
      const QRegularExpressionMatch clMatch = it.next();
      const pid_t iPid = pid_t(clMatch.captured(2).toInt());
      ++iPids;
      errno = 0;
      EXPECT_EQ(::kill(iPid, 0), -1) << qPrintable(clMatch.captured(1)) << " " << iPid << " still there";
      EXPECT_EQ(errno, ESRCH);
    }
    EXPECT_EQ(iPids, 2) << clBefore.constData();
    EXPECT_EQ(ProcessesWritingInto(clstrFolder), QList<qint64>()) << clAfter.constData();
    // Left running, a program would be ended here rather than in the next
    // case, which would find "an instance is already running".
    for (const qint64 llPid : ProcessesWritingInto(clstrFolder))
      ::kill(pid_t(llPid), SIGKILL);
  }
}
} // namespace
} // namespace test_demo_script_cpp
