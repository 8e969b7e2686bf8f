// scripts/run-demo against the built programs: the recorder measures from the
// simulated receiver for a few seconds, stops cleanly, leaves no process
// behind and leaves hourly files that read to their end with the job's
// spectra, without touching the user's own recorder settings.
#include "CCardevoFileFormat.h"
#include "COndavisSaveResult.h"
#include "ImportTestSupport.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>
#include <memory>
#include <signal.h>

namespace
{
// Long enough for the simulated receiver to deliver on a busy two-core machine.
constexpr int RunSeconds = 30;
constexpr int WaitMs = 240000;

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
  clRun.start(QStringLiteral("bash"),
              {QStringLiteral(ONDAVIS_SOURCE_DIR "/scripts/run-demo"), QStringLiteral("--seconds"),
               QString::number(RunSeconds), QStringLiteral("--folder"), clstrFolder});
  ASSERT_TRUE(clRun.waitForStarted(WaitMs));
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
