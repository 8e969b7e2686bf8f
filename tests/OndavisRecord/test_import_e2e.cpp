// The main road end to end: the real recorder measures into its hourly files
// (with the stub plug-in, and with the ThinkRF plug-in on a simulated
// receiver), and the database's import thread stores every measurement those
// files hold. The device configurations are what a viewer writes: the
// receiver entry is the recorder's own receiver record, numbered by the
// receiver's device key.
#include "CCardevoConfig.h"
#include "CCardevoFileFormat.h"
#include "ImportTestSupport.h"
#include "RecorderE2ESupport.h"
#include "ThinkRfSimulator.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace
{
constexpr quint32 AssignNr = 101;

struct StructFileCount
{
  int iMeasurements = 0;
  int iFiles = 0;
};

// Measurements in the recorder's files, as far as they can be read now.
StructFileCount CountMeasurements(const QString &clstrFolder)
{
  StructFileCount stCount;
  auto pstRecord = std::make_unique<StructMonitorFileFormat>();
  for (const QString &clstrName : QDir(clstrFolder).entryList({QStringLiteral("*.mf")}, QDir::Files, QDir::Name))
  {
    CCardevoFileFormat clReader;
    StructMonitorHeader stHeader{};
    if (!clReader.Open_Read(QDir(clstrFolder).filePath(clstrName), &stHeader, 0).isEmpty())
      continue;
    ++stCount.iFiles;
    while (clReader.Read_Next(*pstRecord) == MONITOR_STREAM_OK)
      stCount.iMeasurements += pstRecord->eKind == MonitorFileFormat_Measurement;
  }
  return stCount;
}

StructMonitorRecordCfg SpectrumJob(qint64 llStart, qint64 llStop, quint16 usPoints, quint32 ulMeasureMs)
{
  StructMonitorRecordCfg stCfg{};
  stCfg.ulVersion = 1;
  stCfg.RecordCfgNr = 1;
  std::snprintf(stCfg.szName, sizeof stCfg.szName, "Band");
  stCfg.RecordCfgType = RecordCfgType_Spectrum;
  stCfg.stRange.llFreqStart = llStart;
  stCfg.stRange.llFreqStop = llStop;
  stCfg.stRange.ulDuration = 2000;
  stCfg.stRange.ulMeasureTime = ulMeasureMs;
  stCfg.stRange.usPoints = usPoints;
  stCfg.stRange.ucBinsPerPoint = 1;
  stCfg.stRange.ucDetector = RECORD_DETECTOR_AVG;
  return stCfg;
}

class RecorderImport : public RecorderE2E::RecorderTest
{
protected:
  // Measurements a connected viewer has got so far.
  int ViewerMeasurements() const
  {
    int iCount = 0;
    for (const NetComTest::RecordPtr &pstRecord : m_pClient->m_clRecords)
      iCount += pstRecord->eKind == MonitorFileFormat_Measurement;
    return iCount;
  }

  // Lets the recorder measure until the connected viewer has got
  // iMinMeasurements, stops it so it closes its file, then imports every
  // file and compares with what the files hold.
  void MeasureStopAndImport(int iMinMeasurements)
  {
    ASSERT_TRUE(m_pClient);
    ASSERT_TRUE(NetComTest::WaitFor([&]() { return ViewerMeasurements() >= iMinMeasurements; }, WaitMs))
        << qPrintable(StdErr());
    RecorderE2E::StopRecorder(m_clProcess, WaitMs);
    ASSERT_EQ(m_clProcess.exitStatus(), QProcess::NormalExit) << qPrintable(StdErr());
    const StructFileCount stInFiles = CountMeasurements(m_clRecordDir.path());
    ASSERT_GE(stInFiles.iMeasurements, iMinMeasurements);

    QStringList clstrlFiles;
    for (const QString &clstrName :
         QDir(m_clRecordDir.path()).entryList({QStringLiteral("*.mf")}, QDir::Files, QDir::Name))
      clstrlFiles << m_clRecordDir.filePath(clstrName);
    ASSERT_EQ(clstrlFiles.size(), stInFiles.iFiles);

    const QString clstrDb = m_clDbDir.filePath(QStringLiteral("store.mfdb"));
    const ImportTest::StructImport stImport = ImportTest::ImportFiles(clstrDb, clstrlFiles, WaitMs);
    ASSERT_EQ(stImport.clstrCreateError, QString());
    ASSERT_TRUE(stImport.bEnded);
    EXPECT_TRUE(stImport.clstrlMessages.isEmpty()) << qPrintable(stImport.clstrlMessages.join('\n'));
    EXPECT_EQ(stImport.clstrReport.count(QStringLiteral("Status\t\t: File loaded until end")), stInFiles.iFiles)
        << qPrintable(stImport.clstrReport);
    EXPECT_EQ(ImportTest::StoredMeasurements(clstrDb), stInFiles.iMeasurements) << qPrintable(stImport.clstrReport);
  }

  QTemporaryDir m_clDbDir;
};

TEST_F(RecorderImport, StubReceiverFilesImportWhole)
{
  ASSERT_NO_FATAL_FAILURE(Prepare());
  Launch(QStringLiteral(ONDAVIS_FIXTURE_DIR "/OndavisDriver_Stub.so"), RecorderE2E::StubJobsConfig({"Band"}),
         RecorderE2E::LocationSettings(QStringLiteral("Roof"), m_usPort, m_clRecordDir.path()),
         RecorderE2E::StubEnvironment());
  // A viewer watches: the stub's small spectra would take long to fill a
  // block of the file.
  ASSERT_TRUE(Connect()) << qPrintable(StdErr());
  MeasureStopAndImport(6);
}

// A configuration whose receiver entry names the stub's receiver under
// another number: its measurements could never be imported, so the job
// fails with its reason instead of recording.
TEST_F(RecorderImport, JobNamingTheReceiverByAnotherNumberFailsInsteadOfRecording)
{
  ASSERT_NO_FATAL_FAILURE(Prepare());
  StructMonitorRecordCfg stJob{};
  stJob.ulVersion = 1;
  stJob.RecordCfgNr = 1;
  std::snprintf(stJob.szName, sizeof stJob.szName, "Band");
  stJob.RecordCfgType = RecordCfgType_SpectrumCentre;
  stJob.stCentre.llFreqCentre = 100000000;
  stJob.stCentre.ullSpan = 1000000;
  stJob.stCentre.ucDetector = RECORD_DETECTOR_AVG;
  stJob.stCentre.usPoints = 256;
  ASSERT_NE(RecorderE2E::StubSdrNr(), 42u);
  Launch(QStringLiteral(ONDAVIS_FIXTURE_DIR "/OndavisDriver_Stub.so"),
         RecorderE2E::ReceiverJobConfig("Stub", "STUB0001", 42, stJob, AssignNr),
         RecorderE2E::LocationSettings(QStringLiteral("Roof"), m_usPort, m_clRecordDir.path()),
         RecorderE2E::StubEnvironment());
  ASSERT_TRUE(Connect()) << qPrintable(StdErr());
  auto fnFailed = [this]()
  {
    for (const NetComTest::RecordPtr &pstRecord : m_pClient->m_clRecords)
      if (pstRecord->eKind == MonitorFileFormat_AssignRecord && pstRecord->stAssignRecord.AssignRecordNr == AssignNr &&
          pstRecord->stAssignRecord.ullVisibleStatus == 4)
        return true;
    return false;
  };
  ASSERT_TRUE(NetComTest::WaitFor(fnFailed, WaitMs)) << qPrintable(StdErr());
  EXPECT_EQ(ViewerMeasurements(), 0);
  RecorderE2E::StopRecorder(m_clProcess, WaitMs);
  EXPECT_EQ(CountMeasurements(m_clRecordDir.path()).iMeasurements, 0);
}

TEST_F(RecorderImport, ThinkRfReceiverFilesImportWhole)
{
  StructThinkRfSimOptions stOptions;
  stOptions.clstrSerial = QStringLiteral("SIM0042");
  stOptions.dToneHz = 100000000.0;
  CThinkRfSimulator clSim(stOptions);
  ASSERT_EQ(clSim.Start(), QString());
  ASSERT_NO_FATAL_FAILURE(Prepare());
  // The plug-in names an identified receiver by its model and serial.
  const quint32 ulKey = RecorderE2E::DeviceKey("R55x0-408: SIM0042");
  Launch(QStringLiteral(ONDAVIS_THINKRF_PLUGIN),
         RecorderE2E::ReceiverJobConfig("thinkRF", "SIM0042", ulKey, SpectrumJob(95000000, 105000000, 2621, 100),
                                        AssignNr),
         RecorderE2E::LocationSettings(QStringLiteral("Roof"), m_usPort, m_clRecordDir.path(),
                                       QStringLiteral("OndavisDriver_thinkRF"),
                                       QStringLiteral("127.0.0.1:%1").arg(clSim.HislipPort())));
  // A viewer watches: how soon a block of the file fills depends on the
  // machine's load. The demo test imports files written without a viewer.
  ASSERT_TRUE(Connect()) << qPrintable(StdErr());
  MeasureStopAndImport(3);
  RecorderE2E::StopRecorder(m_clProcess, WaitMs);
}
} // namespace
