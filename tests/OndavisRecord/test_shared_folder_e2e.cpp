// Two recorders of one location writing into one record folder, as two users
// with runtime folders of their own do, and an archived file copied into the
// folder while the second one starts: the second start takes nothing of the
// first one's, nor of the copy, and every measurement the first one
// delivered is in the files afterwards.
#include "CCardevoFileFormat.h"
#include "NetComTestSupport.h"
#include "RecordCodec.h"
#include "RecorderE2ESupport.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <tuple>

// This file's own names: test programs compile several test files as one unit.
namespace test_shared_folder_e2e_cpp
{

namespace
{
using Measured = std::tuple<qint64, quint8, quint64>; // time, sub-kind, first frequency

// The first recorder's job lies below this frequency, the second one's above.
constexpr quint64 SplitHz = 200000000;

void Add(std::set<Measured> &clSeen, const StructMonitorFileFormat &stRecord, bool bFirst)
{
  const StructMonitorMeasurement &stMeasure = stRecord.stMeasurement;
  if (stRecord.eKind == MonitorFileFormat_Measurement && (stMeasure.ullFreqStart < SplitHz) == bFirst)
    clSeen.emplace(stMeasure.tMeasureTime, stMeasure.ucSubKind, stMeasure.ullFreqStart);
}

// The measurements of one recorder's job a viewer link got.
std::set<Measured> Delivered(const std::vector<NetComTest::RecordPtr> &clRecords, bool bFirst)
{
  std::set<Measured> clSeen;
  for (const NetComTest::RecordPtr &pstRecord : clRecords)
    Add(clSeen, *pstRecord, bFirst);
  return clSeen;
}

// ... and those in the folder's measurement files.
std::set<Measured> Stored(const QString &clstrFolder, bool bFirst)
{
  std::set<Measured> clSeen;
  for (const auto &pstRecord : RecorderE2E::ReadRecordFiles(clstrFolder, "Roof"))
    Add(clSeen, *pstRecord, bFirst);
  return clSeen;
}

// The file magic in a measurement file's header; nothing while it does not
// open as one.
std::optional<quint64> FileMagic(const QString &clstrPath)
{
  CCardevoFileFormat clReader;
  StructMonitorHeader stHeader{};
  if (!clReader.Open_Read(clstrPath, &stHeader, 0).isEmpty())
    return std::nullopt;
  return stHeader.FileMagic;
}

class SharedRecordFolder : public RecorderE2E::RecorderTest
{
protected:
  static constexpr qint64 SecondCentre = 300000000; // the second recorder's job; the first's at 100 MHz

  void TearDown() override
  {
    if (m_clSecond.state() != QProcess::NotRunning)
    {
      m_clSecond.terminate();
      if (!m_clSecond.waitForFinished(WaitMs))
        m_clSecond.kill();
      m_clSecond.waitForFinished(WaitMs);
    }
    RecorderE2E::RecorderTest::TearDown();
  }

  // The second recorder: the same program and plug-in from a folder of its
  // own, as another user with a home and runtime folder of its own, on the
  // same record folder as location "Roof" too.
  void LaunchSecond()
  {
    ASSERT_TRUE(m_clSecondHome.isValid());
    ASSERT_TRUE(m_clSecondProgram.isValid());
    const QDir clHome(m_clSecondHome.path());
    for (const char *pszFolder : {"home", "config", "data", "cache", "runtime", "tmp"})
      ASSERT_TRUE(clHome.mkpath(QString::fromLatin1(pszFolder)));
    ASSERT_TRUE(QFile::setPermissions(clHome.filePath(QStringLiteral("runtime")),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    const QString clstrProgram = m_clSecondProgram.filePath(QStringLiteral("OndavisRecord"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ONDAVIS_BIN_DIR "/OndavisRecord"), clstrProgram));
    ASSERT_TRUE(
        QFile::setPermissions(clstrProgram, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ONDAVIS_FIXTURE_DIR "/OndavisDriver_Stub.so"),
                            m_clSecondProgram.filePath(QStringLiteral("OndavisDriver_Stub.so"))));

    // Its settings where it reads them: below its own configuration folder.
    const QString clstrOwnConfig = QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).absolutePath();
    ASSERT_TRUE(m_clstrConfig.startsWith(clstrOwnConfig + QLatin1Char('/'))) << qPrintable(m_clstrConfig);
    const QString clstrConfigHome = clHome.filePath(QStringLiteral("config"));
    const quint16 usPort = FreeTcpPort();
    ASSERT_NE(usPort, 0);
    RecorderE2E::StructJobTuning stTuning;
    stTuning.llCentreStep = SecondCentre;
    ASSERT_TRUE(RecorderE2E::WriteAll(
        clstrConfigHome + m_clstrConfig.mid(clstrOwnConfig.size()),
        RecorderE2E::StubJobsConfig({"Band"}, AssignRunType_Loop, RecorderE2E::RoofNr(), stTuning)));
    ASSERT_TRUE(
        RecorderE2E::WriteAll(clstrConfigHome + m_clstrLocation.mid(clstrOwnConfig.size()),
                              RecorderE2E::LocationSettings(QStringLiteral("Roof"), usPort, m_clRecordDir.path())));

    QProcessEnvironment clEnv = QProcessEnvironment::systemEnvironment();
    clEnv.insert(RecorderE2E::StubEnvironment());
    clEnv.insert(QStringLiteral("ONDAVIS_TEST_SERVER_CHECK_TICKS"), QStringLiteral("1"));
    clEnv.insert(QStringLiteral("HOME"), clHome.filePath(QStringLiteral("home")));
    clEnv.insert(QStringLiteral("XDG_CONFIG_HOME"), clstrConfigHome);
    clEnv.insert(QStringLiteral("XDG_DATA_HOME"), clHome.filePath(QStringLiteral("data")));
    clEnv.insert(QStringLiteral("XDG_CACHE_HOME"), clHome.filePath(QStringLiteral("cache")));
    clEnv.insert(QStringLiteral("XDG_RUNTIME_DIR"), clHome.filePath(QStringLiteral("runtime")));
    clEnv.insert(QStringLiteral("TMPDIR"), clHome.filePath(QStringLiteral("tmp")));
    m_clSecond.setProcessEnvironment(clEnv);
    m_clSecond.setWorkingDirectory(m_clSecondProgram.path());
    m_clSecond.setProcessChannelMode(QProcess::MergedChannels);
    m_clSecond.start(clstrProgram, QStringList());
    ASSERT_TRUE(m_clSecond.waitForStarted(WaitMs));
  }

  QString SecondOutput()
  {
    m_clSecondOutput += m_clSecond.readAll();
    return QString::fromLocal8Bit(m_clSecondOutput);
  }

  QTemporaryDir m_clSecondHome;
  QTemporaryDir m_clSecondProgram;
  QProcess m_clSecond;
  QByteArray m_clSecondOutput;
};

TEST_F(SharedRecordFolder, SecondRecorderStartingBesideTheFirstKeepsEveryFileAndMeasurementOfIt)
{
  ASSERT_NO_FATAL_FAILURE(Prepare());
  Launch(QStringLiteral(ONDAVIS_FIXTURE_DIR "/OndavisDriver_Stub.so"), RecorderE2E::StubJobsConfig({"Band"}),
         RecorderE2E::LocationSettings(QStringLiteral("Roof"), m_usPort, m_clRecordDir.path()),
         RecorderE2E::StubEnvironment());
  ASSERT_TRUE(Connect()) << qPrintable(StdErr());
  const QDir clFolder(m_clRecordDir.path());
  QString clstrFirstFile;
  ASSERT_TRUE(NetComTest::WaitFor(
      [&]
      {
        const QStringList clstrlNames = clFolder.entryList({QStringLiteral("*.mf")}, QDir::Files, QDir::Name);
        clstrFirstFile = clstrlNames.isEmpty() ? QString() : clFolder.filePath(clstrlNames.first());
        return !clstrFirstFile.isEmpty() && FileMagic(clstrFirstFile).has_value();
      },
      WaitMs))
      << qPrintable(StdErr());
  // The writer stages its records in blocks: on disk the hour's file still
  // holds its header alone. Its times are set back as those of a file opened
  // long ago by a job that measures seldom: only its writer's hold on it
  // tells that it is in use.
  const struct timespec astLongAgo[2] = {{QDateTime::currentSecsSinceEpoch() - 3000, 0},
                                         {QDateTime::currentSecsSinceEpoch() - 3000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(clstrFirstFile).constData(), astLongAgo, 0), 0);
  CCardevoFileFormat clHeaderReader;
  StructMonitorHeader stHeader{};
  ASSERT_EQ(clHeaderReader.Open_Read(clstrFirstFile, &stHeader, 0), QString());
  clHeaderReader.Close_Read();
  EXPECT_EQ(stHeader.LocationNr, RecorderE2E::RoofNr());

  // An archived file of the location copied in: so far its header.
  const QString clstrArchive = QDir(m_clSecondHome.path()).filePath(QStringLiteral("archive.mf"));
  {
    CCardevoFileFormat clWriter;
    StructMonitorHeader stArchived{};
    stArchived.ulVersion = 1;
    stArchived.LocationNr = RecorderE2E::RoofNr();
    std::snprintf(stArchived.LocationName, sizeof stArchived.LocationName, "Roof");
    ASSERT_EQ(clWriter.Open_Write(clstrArchive, &stArchived, CARDEVO_FLAG_BLOCKS), QString());
    auto pstRecord = RecorderE2E::BlankRecord(MonitorFileFormat_RecordCfg);
    pstRecord->stRecordCfg.ulVersion = 1;
    pstRecord->stRecordCfg.RecordCfgNr = 9;
    pstRecord->stRecordCfg.RecordCfgType = RecordCfgType_SpectrumCentre;
    pstRecord->stRecordCfg.stCentre.llFreqCentre = 500000000;
    pstRecord->stRecordCfg.stCentre.ullSpan = 1000000;
    pstRecord->stRecordCfg.stCentre.usPoints = 256;
    ASSERT_EQ(clWriter.Write_Object(*pstRecord), MONITOR_STREAM_OK);
    ASSERT_EQ(clWriter.Close_Write(), MONITOR_STREAM_OK);
  }
  const QByteArray clArchived = RecorderE2E::ReadAll(clstrArchive);
  const qint64 llHeader = QFileInfo(clstrFirstFile).size();
  ASSERT_GT(clArchived.size(), llHeader);
  // Of an hour before: not due for the age pass.
  const QString clstrCopy =
      clFolder.filePath(QDateTime::currentDateTimeUtc().addSecs(-7200).toString(QStringLiteral("yyyy-MM-dd_hh.00")) +
                        QStringLiteral("_Ondavis.mf"));
  QFile clCopy(clstrCopy);
  ASSERT_TRUE(clCopy.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
  ASSERT_EQ(clCopy.write(clArchived.left(llHeader)), llHeader);

  // What lies in the folder when the second recorder starts: each file by
  // its name and magic (the second one could take a name that went).
  QMap<QString, quint64> clBefore;
  for (const QString &clstrName : clFolder.entryList(QDir::Files, QDir::Name))
    clBefore.insert(clstrName, FileMagic(clFolder.filePath(clstrName)).value_or(0));
  ASSERT_EQ(clBefore.size(), 2);
  const std::set<Measured> clBeforeSecond = Delivered(m_pClient->m_clRecords, true);
  ASSERT_NO_FATAL_FAILURE(LaunchSecond());
  // The second recorder looks at the folder before it writes its first file.
  QString clstrSecondFile;
  ASSERT_TRUE(NetComTest::WaitFor(
      [&]
      {
        for (const QString &clstrName : clFolder.entryList({QStringLiteral("*.mf")}, QDir::Files, QDir::Name))
        {
          const std::optional<quint64> ullMagic = FileMagic(clFolder.filePath(clstrName));
          if (ullMagic && *ullMagic != stHeader.FileMagic && *ullMagic != 0)
            clstrSecondFile = clFolder.filePath(clstrName);
        }
        return !clstrSecondFile.isEmpty() || m_clSecond.state() == QProcess::NotRunning;
      },
      WaitMs))
      << qPrintable(SecondOutput());
  ASSERT_FALSE(clstrSecondFile.isEmpty()) << qPrintable(SecondOutput());
  for (auto it = clBefore.cbegin(); it != clBefore.cend(); ++it)
    EXPECT_TRUE(QFileInfo::exists(clFolder.filePath(it.key()))) << qPrintable(it.key());
  EXPECT_FALSE(SecondOutput().contains(QStringLiteral("Removed "))) << qPrintable(SecondOutput());

  // The copy ends, the first recorder goes on beside the second and stops.
  ASSERT_EQ(clCopy.write(clArchived.mid(llHeader)), clArchived.size() - llHeader);
  clCopy.close();
  ASSERT_TRUE(NetComTest::WaitFor(
      [&] { return Delivered(m_pClient->m_clRecords, true).size() >= clBeforeSecond.size() + 6; }, WaitMs))
      << qPrintable(StdErr());
  const std::set<Measured> clDelivered = Delivered(m_pClient->m_clRecords, true);
  m_pClient.reset();
  RecorderE2E::StopRecorder(m_clProcess, WaitMs);
  ASSERT_EQ(m_clProcess.exitStatus(), QProcess::NormalExit) << qPrintable(StdErr());
  m_clSecond.terminate();
  ASSERT_TRUE(m_clSecond.waitForFinished(WaitMs));

  EXPECT_EQ(RecorderE2E::ReadAll(clstrCopy), clArchived) << "the copy";
  for (auto it = clBefore.cbegin(); it != clBefore.cend(); ++it)
    EXPECT_EQ(FileMagic(clFolder.filePath(it.key())), std::optional<quint64>(it.value())) << qPrintable(it.key());
  const std::set<Measured> clStored = Stored(m_clRecordDir.path(), true);
  EXPECT_FALSE(clDelivered.empty());
  for (const Measured &stMeasured : clDelivered)
    EXPECT_TRUE(clStored.count(stMeasured)) << std::get<0>(stMeasured);
  EXPECT_FALSE(Stored(m_clRecordDir.path(), false).empty()) << "the second recorder measured too";
}
} // namespace
} // namespace test_shared_folder_e2e_cpp
