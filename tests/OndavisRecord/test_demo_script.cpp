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
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>
#include <memory>
#include <signal.h>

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
  QTemporaryDir clDir;
  ASSERT_TRUE(clDir.isValid());
  const QString clstrFolder = clDir.filePath(QStringLiteral("demo"));

  QProcess clRun;
  QProcessEnvironment clEnv = QProcessEnvironment::systemEnvironment();
  clEnv.insert(QStringLiteral("ONDAVIS_BUILD_DIR"), QStringLiteral(ONDAVIS_BUILD_DIR));
  clRun.setProcessEnvironment(clEnv);
  clRun.setProcessChannelMode(QProcess::MergedChannels);
  clRun.start(QStringLiteral("bash"), {QStringLiteral(ONDAVIS_SOURCE_DIR "/scripts/run-demo"),
                                       QStringLiteral("--folder"), clstrFolder});
  ASSERT_TRUE(clRun.waitForStarted(WaitMs));
  // Measuring until the receiver has delivered plenty, then stopped as with
  // Ctrl+C (SIGTERM: a SIGINT ignored by whoever started the tests would be
  // inherited); how long that takes depends on the machine's load.
  QElapsedTimer clWaited;
  clWaited.start();
  const QString clstrSimulatorLog = clstrFolder + QStringLiteral("/simulator.log");
  while (clRun.state() == QProcess::Running && PacketsSent(clstrSimulatorLog) < PacketsBeforeStop &&
         clWaited.elapsed() < WaitMs)
    clRun.waitForFinished(500);
  EXPECT_GE(PacketsSent(clstrSimulatorLog), PacketsBeforeStop);
  if (clRun.state() == QProcess::Running)
    clRun.terminate();
  const bool bFinished = clRun.waitForFinished(WaitMs);
  const QString clstrOutput = QString::fromLocal8Bit(clRun.readAll());
  if (!bFinished)
  {
    clRun.kill();
    clRun.waitForFinished(WaitMs);
  }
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
} // namespace
} // namespace test_demo_script_cpp
