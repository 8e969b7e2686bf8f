// The main road end to end: the real recorder measures into its hourly files
// (with the stub plug-in, and with the ThinkRF plug-in on a simulated
// receiver), and the database's import thread stores every measurement those
// files hold. The device configurations are what a viewer writes: the
// receiver entry is the recorder's own receiver record, numbered by the
// receiver's device key.
#include "CCardevoConfig.h"
#include "CCardevoFileFormat.h"
#include "ImportTestSupport.h"
#include "RecordCodec.h"
#include "RecorderE2ESupport.h"
#include "ThinkRfSimulator.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

// This file's own names: test programs compile several test files as one unit.
namespace test_import_e2e_cpp
{

namespace
{
constexpr quint32 AssignNr = 101;

struct StructFileCount
{
  int iMeasurements = 0;
  int iFiles = 0;
};

// Measurements in the recorder's files (a folder of them, or one file), as
// far as they can be read now.
StructFileCount CountMeasurements(const QString &clstrPath)
{
  StructFileCount stCount;
  auto pstRecord = std::make_unique<StructMonitorFileFormat>();
  const QFileInfo clInfo(clstrPath);
  const QStringList clstrlFiles =
      clInfo.isDir() ? QStringList(QDir(clstrPath).entryList({QStringLiteral("*.mf")}, QDir::Files, QDir::Name))
                     : QStringList{clInfo.fileName()};
  const QDir clFolder = clInfo.isDir() ? QDir(clstrPath) : clInfo.dir();
  for (const QString &clstrName : clstrlFiles)
  {
    CCardevoFileFormat clReader;
    StructMonitorHeader stHeader{};
    if (!clReader.Open_Read(clFolder.filePath(clstrName), &stHeader, 0).isEmpty())
      continue;
    ++stCount.iFiles;
    while (clReader.Read_Next(*pstRecord) == MONITOR_STREAM_OK)
      stCount.iMeasurements += pstRecord->eKind == MonitorFileFormat_Measurement;
  }
  return stCount;
}

// The file's last change set back an hour, as a start some time later finds
// it: one changed a moment ago may still be copied, and the start leaves it.
bool AgeByAnHour(const QString &clstrPath)
{
  const struct timespec astTimes[2] = {{QDateTime::currentSecsSinceEpoch() - 3600, 0},
                                       {QDateTime::currentSecsSinceEpoch() - 3600, 0}};
  return ::utimensat(AT_FDCWD, QFile::encodeName(clstrPath).constData(), astTimes, 0) == 0;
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

  // Measurement files in clstrFolder, in name order.
  static QStringList RecordFiles(const QString &clstrFolder)
  {
    QStringList clstrlFiles;
    const QDir clDir(clstrFolder);
    for (const QString &clstrName : clDir.entryList({QStringLiteral("*.mf")}, QDir::Files, QDir::Name))
      clstrlFiles << clDir.filePath(clstrName);
    return clstrlFiles;
  }

  // Lets the recorder measure until the connected viewer has got
  // iMinMeasurements, then stops it so it closes its file.
  void MeasureAndStop(int iMinMeasurements)
  {
    ASSERT_TRUE(m_pClient);
    ASSERT_TRUE(NetComTest::WaitFor([&]() { return ViewerMeasurements() >= iMinMeasurements; }, WaitMs))
        << qPrintable(StdErr());
    m_pClient.reset();
    RecorderE2E::StopRecorder(m_clProcess, WaitMs);
    ASSERT_EQ(m_clProcess.exitStatus(), QProcess::NormalExit) << qPrintable(StdErr());
  }

  // Imports clstrlFiles into a new database clstrName: every measurement they
  // hold is stored, and the browser reaches every stored one. Gives what it
  // reached.
  ImportTest::StructReach ImportAndBrowse(const QString &clstrName, const QStringList &clstrlFiles)
  {
    int iInFiles = 0;
    for (const QString &clstrFile : clstrlFiles)
      iInFiles += CountMeasurements(clstrFile).iMeasurements;
    const QString clstrDb = m_clDbDir.filePath(clstrName);
    const ImportTest::StructImport stImport = ImportTest::ImportFiles(clstrDb, clstrlFiles, WaitMs);
    EXPECT_EQ(stImport.clstrCreateError, QString());
    EXPECT_TRUE(stImport.bEnded);
    EXPECT_TRUE(stImport.clstrlMessages.isEmpty()) << qPrintable(stImport.clstrlMessages.join('\n'));
    EXPECT_EQ(stImport.clstrReport.count(QStringLiteral("Status\t\t: File loaded until end")), clstrlFiles.size())
        << qPrintable(stImport.clstrReport);
    EXPECT_EQ(ImportTest::StoredMeasurements(clstrDb), iInFiles) << qPrintable(stImport.clstrReport);
    const ImportTest::StructReach stReach = ImportTest::ReachableMeasurements(clstrDb);
    EXPECT_EQ(stReach.clstrError, QString());
    EXPECT_EQ(stReach.iReached, iInFiles);
    return stReach;
  }

  // Measures, stops and imports every file of the run.
  void MeasureStopAndImport(int iMinMeasurements)
  {
    ASSERT_NO_FATAL_FAILURE(MeasureAndStop(iMinMeasurements));
    const QStringList clstrlFiles = RecordFiles(m_clRecordDir.path());
    ASSERT_FALSE(clstrlFiles.isEmpty());
    ASSERT_GE(CountMeasurements(m_clRecordDir.path()).iMeasurements, iMinMeasurements);
    const ImportTest::StructReach stReach = ImportAndBrowse(QStringLiteral("store.mfdb"), clstrlFiles);
    EXPECT_EQ(stReach.iLocations, 1);
  }

  // The stub recorder's next start on the same record folder, from an
  // emptied program folder and with a fresh log.
  void StartAgain(const QByteArray &clLocation)
  {
    const QDir clProgram(m_clProgramDir.path());
    for (const QString &clstrName : clProgram.entryList(QDir::Files))
      QFile::remove(clProgram.filePath(clstrName));
    m_clStdErr.clear();
    Launch(QStringLiteral(ONDAVIS_FIXTURE_DIR "/OndavisDriver_Stub.so"), RecorderE2E::StubJobsConfig({"Band"}),
           clLocation, RecorderE2E::StubEnvironment());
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

// A recorder killed before its writer flushed leaves a file of only its
// header: the import skips it with a word instead of a file row without
// data, and the recorder's next start removes it.
TEST_F(RecorderImport, FileOfAKilledRunIsSkippedByTheImportAndRemovedAtTheNextStart)
{
  ASSERT_NO_FATAL_FAILURE(Prepare());
  const QByteArray clLocation = RecorderE2E::LocationSettings(QStringLiteral("Roof"), m_usPort, m_clRecordDir.path());
  Launch(QStringLiteral(ONDAVIS_FIXTURE_DIR "/OndavisDriver_Stub.so"), RecorderE2E::StubJobsConfig({"Band"}),
         clLocation, RecorderE2E::StubEnvironment());
  // The first measurement opens the hour's file and writes its header; its
  // writer holds what follows. The file exists before its header is written.
  ASSERT_TRUE(QTest::qWaitFor(
      [&]
      {
        const QStringList clstrlNow = RecordFiles(m_clRecordDir.path());
        if (clstrlNow.isEmpty())
          return false;
        CCardevoFileFormat clReader;
        StructMonitorHeader stHeader{};
        return clReader.Open_Read(clstrlNow.first(), &stHeader, 0).isEmpty();
      },
      WaitMs))
      << qPrintable(StdErr());
  m_clProcess.kill();
  ASSERT_TRUE(m_clProcess.waitForFinished(WaitMs));
  const QStringList clstrlFiles = RecordFiles(m_clRecordDir.path());
  ASSERT_EQ(clstrlFiles.size(), 1);
  const QString clstrKilled = clstrlFiles.first();
  {
    CCardevoFileFormat clReader;
    StructMonitorHeader stHeader{};
    ASSERT_EQ(clReader.Open_Read(clstrKilled, &stHeader, 0), QString());
    EXPECT_STREQ(stHeader.LocationName, "Roof");
    auto pstRecord = std::make_unique<StructMonitorFileFormat>();
    ASSERT_EQ(clReader.Read_Next(*pstRecord), MONITOR_STREAM_END) << "the header only";
  }

  const QString clstrDb = m_clDbDir.filePath(QStringLiteral("killed.mfdb"));
  const ImportTest::StructImport stImport = ImportTest::ImportFiles(clstrDb, {clstrKilled}, WaitMs);
  EXPECT_EQ(stImport.clstrCreateError, QString());
  EXPECT_TRUE(stImport.bEnded);
  EXPECT_TRUE(stImport.clstrlMessages.join('\n').contains(
      QStringLiteral("%1 holds no measurement and is not imported").arg(clstrKilled)))
      << qPrintable(stImport.clstrlMessages.join('\n'));
  EXPECT_TRUE(stImport.clstrResult.startsWith(
      QStringLiteral("Import ended: files stored: 0 of 1, 0 skipped as already stored, 1 without measurement")))
      << qPrintable(stImport.clstrResult);
  const ImportTest::StructReach stReach = ImportTest::ReachableMeasurements(clstrDb);
  EXPECT_EQ(stReach.clstrError, QString());
  EXPECT_EQ(stReach.iLocations, 0) << "no location for a file without data";

  // A later start: the recorder cleans up after itself and records again.
  ASSERT_TRUE(AgeByAnHour(clstrKilled));
  ASSERT_NO_FATAL_FAILURE(StartAgain(clLocation));
  // (A file of the same minute may take the name again once it is free.)
  // The removal line names it among the files it removed, whatever their count.
  EXPECT_TRUE(QTest::qWaitFor(
      [&]
      {
        for (const QString &clstrLine : StdErr().split(QLatin1Char('\n')))
          if (clstrLine.contains(QStringLiteral("held only their header (")) &&
              clstrLine.section(QStringLiteral("): "), 1)
                  .split(QStringLiteral(", "))
                  .contains(QFileInfo(clstrKilled).fileName()))
            return true;
        return false;
      },
      WaitMs))
      << qPrintable(StdErr());
  ASSERT_TRUE(Connect()) << qPrintable(StdErr());
  ASSERT_NO_FATAL_FAILURE(MeasureAndStop(3));
  EXPECT_GE(CountMeasurements(m_clRecordDir.path()).iMeasurements, 3);
}

// A file shorter than a header (a copy cut off, or a recorder killed between
// the file's creation and its header). Among good files the import names
// each such file, counts it as damaged and stores every good measurement;
// the recorder's next start keeps them, as their location can not be read,
// and names those of its own names, and the unreadable one as damaged.
TEST_F(RecorderImport, FilesCutWithinTheirHeaderAreNamedByTheImportAndKeptAtTheNextStart)
{
  ASSERT_NO_FATAL_FAILURE(Prepare());
  const QByteArray clLocation = RecorderE2E::LocationSettings(QStringLiteral("Roof"), m_usPort, m_clRecordDir.path());
  Launch(QStringLiteral(ONDAVIS_FIXTURE_DIR "/OndavisDriver_Stub.so"), RecorderE2E::StubJobsConfig({"Band"}),
         clLocation, RecorderE2E::StubEnvironment());
  ASSERT_TRUE(Connect()) << qPrintable(StdErr());
  ASSERT_NO_FATAL_FAILURE(MeasureAndStop(3));
  const QStringList clstrlGood = RecordFiles(m_clRecordDir.path());
  ASSERT_FALSE(clstrlGood.isEmpty());
  const int iGoodMeasurements = CountMeasurements(m_clRecordDir.path()).iMeasurements;
  ASSERT_GE(iGoodMeasurements, 3);

  // The recorder's own bytes: its magic, then the header frame.
  QFile clSource(clstrlGood.first());
  ASSERT_TRUE(clSource.open(QIODevice::ReadOnly));
  const QByteArray clBytes = clSource.readAll();
  clSource.close();
  StructFrameHeader stFrame{};
  ASSERT_GE(clBytes.size(), qsizetype(CARDEVO_MAGIC_LENGTH + RECORD_FRAME_HEADER_SIZE));
  ASSERT_EQ(Record_Parse_FrameHeader(stFrame,
                                     reinterpret_cast<const uint8_t *>(clBytes.constData()) + CARDEVO_MAGIC_LENGTH,
                                     RECORD_FRAME_HEADER_SIZE),
            RECORD_FRAME_HEADER_SIZE);
  ASSERT_EQ(Record_FrameType_Kind(stFrame.ucFrameType), MonitorFileFormat_Header);
  const qsizetype iWholeHeader = qsizetype(CARDEVO_MAGIC_LENGTH + RECORD_FRAME_HEADER_SIZE + stFrame.ulPayloadLength);
  ASSERT_GT(clBytes.size(), iWholeHeader);

  // The good file's name with another number: a name the recorder gives.
  const QFileInfo clGoodInfo(clstrlGood.first());
  const QString clstrOwnStem = clGoodInfo.completeBaseName();
  const QString clstrBase = clstrOwnStem.mid(QStringLiteral("yyyy-MM-dd_hh.mm_").size());
  struct StructCut
  {
    const char *pszWhat;
    QString clstrName;
    qsizetype iLength;
    bool bRecorders; // of the recorder's names: named at the next start
  };
  const QList<StructCut> clCuts = {
      {"empty", clstrOwnStem + QStringLiteral("_7.mf"), 0, true},
      {"a few bytes", clstrOwnStem + QStringLiteral("_8.mf"), 5, true},
      {"the magic alone", clstrOwnStem + QStringLiteral("_9.mf"), CARDEVO_MAGIC_LENGTH, true},
      {"a header less one byte", clstrOwnStem + QStringLiteral("_10.mf"), iWholeHeader - 1, true},
      // Not of the recorder's names, or no time in it: not the recorder's to judge.
      {"a name without a time", QStringLiteral("copy_%1.mf").arg(clstrBase), iWholeHeader - 1, false},
      {"another base name", clstrOwnStem.left(17) + QStringLiteral("Other.mf"), 5, false},
  };
  QStringList clstrlImport{clstrlGood.first()};
  for (const StructCut &stCut : clCuts)
  {
    const QString clstrPath = m_clRecordDir.filePath(stCut.clstrName);
    ASSERT_FALSE(QFileInfo::exists(clstrPath)) << stCut.pszWhat;
    ASSERT_TRUE(RecorderE2E::WriteAll(clstrPath, clBytes.left(stCut.iLength))) << stCut.pszWhat;
    ASSERT_TRUE(AgeByAnHour(clstrPath)) << stCut.pszWhat;
    clstrlImport.insert(clstrlImport.size() % 2 ? 0 : clstrlImport.size(), clstrPath);
  }
  clstrlImport += clstrlGood.mid(1);
  // As long as a header, but unreadable: it may hold more than a header did.
  const QString clstrUnreadable = m_clRecordDir.filePath(clstrOwnStem + QStringLiteral("_11.mf"));
  {
    QByteArray clDamaged = clBytes.left(iWholeHeader);
    clDamaged[0] = char(clDamaged[0] ^ 0x5A);
    ASSERT_TRUE(RecorderE2E::WriteAll(clstrUnreadable, clDamaged));
    ASSERT_TRUE(AgeByAnHour(clstrUnreadable));
  }

  const QString clstrDb = m_clDbDir.filePath(QStringLiteral("cut.mfdb"));
  const ImportTest::StructImport stImport = ImportTest::ImportFiles(clstrDb, clstrlImport, WaitMs);
  EXPECT_EQ(stImport.clstrCreateError, QString());
  EXPECT_TRUE(stImport.bEnded);
  const QString clstrMessages = stImport.clstrlMessages.join('\n');
  for (const StructCut &stCut : clCuts)
  {
    SCOPED_TRACE(stCut.pszWhat);
    const QString clstrPath = m_clRecordDir.filePath(stCut.clstrName);
    const auto itNaming = std::find_if(stImport.clstrlMessages.cbegin(), stImport.clstrlMessages.cend(),
                                       [&](const QString &clstrMessage) { return clstrMessage.contains(clstrPath); });
    const bool bNamed = itNaming != stImport.clstrlMessages.cend();
    EXPECT_TRUE(bNamed) << qPrintable(clstrMessages);
    if (bNamed)
    {
      EXPECT_TRUE(itNaming->startsWith(QStringLiteral("Can not load: "))) << qPrintable(*itNaming);
    }
  }
  EXPECT_EQ(stImport.clstrlMessages.size(), clCuts.size()) << qPrintable(clstrMessages);
  EXPECT_EQ(stImport.clstrReport.count(QStringLiteral("Status\t\t: File loaded until end")), clstrlGood.size())
      << qPrintable(stImport.clstrReport);
  EXPECT_TRUE(stImport.clstrResult.startsWith(
      QStringLiteral("Import ended: files stored: %1 of %2").arg(clstrlGood.size()).arg(clstrlImport.size())))
      << qPrintable(stImport.clstrResult);
  EXPECT_TRUE(stImport.clstrResult.contains(QStringLiteral(", %1 damaged;").arg(clCuts.size())))
      << qPrintable(stImport.clstrResult);
  EXPECT_EQ(ImportTest::StoredMeasurements(clstrDb), iGoodMeasurements);
  const ImportTest::StructReach stReach = ImportTest::ReachableMeasurements(clstrDb);
  EXPECT_EQ(stReach.clstrError, QString());
  EXPECT_EQ(stReach.iReached, iGoodMeasurements);

  // The next start keeps every file, names the cut ones of its own names
  // and the unreadable one, and records again beside them.
  ASSERT_NO_FATAL_FAILURE(StartAgain(clLocation));
  const auto fnKeptLine = [&](const QString &clstrKey)
  {
    for (const QString &clstrLine : StdErr().split('\n'))
      if (clstrLine.contains(clstrKey))
        return clstrLine;
    return QString();
  };
  const QString clstrCutKey = QStringLiteral("files cut off within their header, whose location can not be read (");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !fnKeptLine(clstrCutKey).isEmpty(); }, WaitMs)) << qPrintable(StdErr());
  const QString clstrKept = fnKeptLine(clstrCutKey);
  // An empty one is said to be empty, not cut off.
  const QString clstrEmptyKept = fnKeptLine(QStringLiteral("empty files (0 bytes), which hold no measurement ("));
  for (const StructCut &stCut : clCuts)
  {
    SCOPED_TRACE(stCut.pszWhat);
    const bool bEmpty = stCut.iLength == 0;
    EXPECT_EQ(clstrKept.contains(stCut.clstrName), stCut.bRecorders && !bEmpty) << qPrintable(clstrKept);
    EXPECT_EQ(clstrEmptyKept.contains(stCut.clstrName), stCut.bRecorders && bEmpty) << qPrintable(StdErr());
    EXPECT_TRUE(QFileInfo::exists(m_clRecordDir.filePath(stCut.clstrName)));
  }
  EXPECT_TRUE(fnKeptLine(QStringLiteral("damaged or cut off after their header and may hold measurements ("))
                  .endsWith(QFileInfo(clstrUnreadable).fileName()))
      << qPrintable(StdErr());
  EXPECT_FALSE(StdErr().contains(QStringLiteral("Removed "))) << qPrintable(StdErr());
  EXPECT_TRUE(QFileInfo::exists(clstrUnreadable));
  ASSERT_TRUE(Connect()) << qPrintable(StdErr());
  ASSERT_NO_FATAL_FAILURE(MeasureAndStop(3));
  EXPECT_GT(CountMeasurements(m_clRecordDir.path()).iMeasurements, iGoodMeasurements);
  for (const QString &clstrFile : clstrlGood)
    EXPECT_TRUE(QFileInfo::exists(clstrFile)) << qPrintable(clstrFile);
  EXPECT_TRUE(QFileInfo::exists(clstrUnreadable));
}

// Sites whose jobs share their numbers, as every fresh recorder's do, in one
// database: every site keeps its jobs, and every measurement of every site
// is found where the browser looks.
TEST_F(RecorderImport, SitesSharingJobNumbersKeepTheirJobsInOneDatabase)
{
  ASSERT_NO_FATAL_FAILURE(Prepare());
  const char *const apszSites[] = {"Roof", "Tower", "Cellar"};
  QList<QStringList> clSiteFiles;
  for (const char *pszSite : apszSites)
  {
    SCOPED_TRACE(pszSite);
    clSiteFiles.append(RecordSite(pszSite, {QStringLiteral("Band"), QStringLiteral("Wide")}, 6));
    ASSERT_FALSE(clSiteFiles.last().isEmpty());
  }
  for (const int iSites : {2, 3})
  {
    SCOPED_TRACE(iSites);
    QStringList clstrlFiles;
    for (int i = 0; i < iSites; ++i)
      clstrlFiles += clSiteFiles[i];
    const ImportTest::StructReach stReach = ImportAndBrowse(QStringLiteral("sites%1.mfdb").arg(iSites), clstrlFiles);
    EXPECT_EQ(stReach.iLocations, iSites);
    EXPECT_EQ(stReach.iJobs, 2 * iSites);
    std::printf("%d sites sharing job numbers: %d measurements reachable\n", iSites, stReach.iReached);
  }
}

// The hourly file describes the receiver as its driver does, not with the
// configuration's copy that only names it.
TEST_F(RecorderImport, HourlyFileDescribesTheReceiverAsItsDriverDoes)
{
  ASSERT_NO_FATAL_FAILURE(Prepare());
  Launch(QStringLiteral(ONDAVIS_FIXTURE_DIR "/OndavisDriver_Stub.so"), RecorderE2E::StubJobsConfig({"Band"}),
         RecorderE2E::LocationSettings(QStringLiteral("Roof"), m_usPort, m_clRecordDir.path()),
         RecorderE2E::StubEnvironment());
  ASSERT_TRUE(Connect()) << qPrintable(StdErr());
  ASSERT_NO_FATAL_FAILURE(MeasureAndStop(3));
  int iDescriptions = 0;
  for (const auto &pstRecord : RecorderE2E::ReadRecordFiles(m_clRecordDir.path(), "Roof"))
  {
    if (pstRecord->eKind != MonitorFileFormat_SdrInfo || pstRecord->stSdrInfo.SdrNr != RecorderE2E::StubSdrNr())
      continue;
    ++iDescriptions;
    const StructMonitorSdrInfo &stSdr = pstRecord->stSdrInfo;
    EXPECT_EQ(stSdr.ucPresenceFlags, SDRINFO_PRESENT_IDENTIFIED | SDRINFO_PRESENT_LISTED);
    EXPECT_GT(stSdr.aRange[0].ulStopKHz, 0u); // the driver's tables
  }
  EXPECT_GE(iDescriptions, 1);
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
} // namespace test_import_e2e_cpp
