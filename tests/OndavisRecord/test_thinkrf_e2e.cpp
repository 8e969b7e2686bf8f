// The recorder with the real ThinkRF plug-in end to end: the program measures
// from a simulated receiver through its configured network address, and a
// viewer on the link receives the job's spectra.
#include "CCardevoConfig.h"
#include "CLocalSettings.h"
#include "CNamedSemaphore.h"
#include "NetComTestSupport.h"
#include "RecorderE2ESupport.h"
#include "QOndavisBasic.h"
#include "ThinkRfSimulator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

namespace
{
using NetComTest::CLinkClient;
using NetComTest::RecordPtr;

constexpr int WaitMs = 60000;
constexpr int ConnectAttemptMs = 3000;

// The job: 95 to 105 MHz. Span / points gives the resolution (rate / 4096 at
// a decimation of 8); only the 15.625 MS/s row can hold the span.
constexpr qint64 FreqStart = 95000000;
constexpr qint64 FreqStop = 105000000;
constexpr quint16 Points = 2621;
constexpr quint32 SdrNr = 42;
constexpr quint32 AssignNr = 101;
constexpr quint32 RecordCfgNr = 1;
const char *const Serial = "SIM0042";

QString RecorderSettingsFile(const QString &clstrName)
{
  const QString clstrOrganisation = QCoreApplication::organizationName();
  QCoreApplication::setOrganizationName(QStringLiteral("Lorquist GmbH"));
  const QString clstrPath = QOndavisBasic::GetSettingsFile(clstrName);
  QCoreApplication::setOrganizationName(clstrOrganisation);
  return clstrPath;
}

QByteArray ReadAll(const QString &clstrPath)
{
  QFile clFile(clstrPath);
  return clFile.open(QIODevice::ReadOnly) ? clFile.readAll() : QByteArray();
}

bool WriteAll(const QString &clstrPath, const QByteArray &clData)
{
  QDir().mkpath(QFileInfo(clstrPath).absolutePath());
  QFile clFile(clstrPath);
  return clFile.open(QIODevice::WriteOnly) && clFile.write(clData) == clData.size();
}

// One looping spectrum job on the simulated receiver, found by maker and serial.
QByteArray DeviceConfig()
{
  QTemporaryDir clDir;
  const QString clstrPath = clDir.filePath(QStringLiteral("record.zyncfg"));
  StructMonitorHeader stHeader{};
  stHeader.ulVersion = 1;
  stHeader.LocationNr = 7;
  stHeader.DeviceNr = 8;
  CCardevoConfig clWriter;
  EXPECT_EQ(clWriter.Open_Write(clstrPath, &stHeader, 0), QString());
  auto pstRecord = std::make_unique<StructMonitorFileFormat>();
  auto fnClear = [&](EnumMonitorFileFormat eKind)
  {
    std::memset(static_cast<void *>(pstRecord.get()), 0, sizeof *pstRecord);
    pstRecord->eKind = eKind;
  };
  fnClear(MonitorFileFormat_SdrInfo);
  pstRecord->stSdrInfo.ulVersion = 2;
  pstRecord->stSdrInfo.SdrNr = SdrNr;
  std::strcpy(pstRecord->stSdrInfo.SdrHw, "thinkRF");
  std::strcpy(pstRecord->stSdrInfo.SdrSer, Serial);
  EXPECT_EQ(clWriter.Write_Object(*pstRecord), MONITOR_STREAM_OK);

  fnClear(MonitorFileFormat_RecordCfg);
  StructMonitorRecordCfg &stCfg = pstRecord->stRecordCfg;
  stCfg.ulVersion = 1;
  stCfg.RecordCfgNr = RecordCfgNr;
  std::snprintf(stCfg.szName, sizeof stCfg.szName, "FM band");
  stCfg.RecordCfgType = RecordCfgType_Spectrum;
  stCfg.stRange.llFreqStart = FreqStart;
  stCfg.stRange.llFreqStop = FreqStop;
  stCfg.stRange.ulDuration = 10000;
  stCfg.stRange.ulMeasureTime = 100;
  stCfg.stRange.usPoints = Points;
  stCfg.stRange.ucBinsPerPoint = 1;
  stCfg.stRange.ucDetector = RECORD_DETECTOR_AVG;
  EXPECT_EQ(clWriter.Write_Object(*pstRecord), MONITOR_STREAM_OK);

  fnClear(MonitorFileFormat_AssignRecord);
  StructMonitorAssignRecord &stAssign = pstRecord->stAssignRecord;
  stAssign.ulVersion = 1;
  stAssign.AssignRecordNr = AssignNr;
  stAssign.LocationNr = 7;
  stAssign.RecordCfgNr = RecordCfgNr;
  stAssign.SdrNr = SdrNr;
  stAssign.SdrGain = -32768;
  stAssign.ucRunType = AssignRunType_Loop;
  stAssign.sAttenuator = -32768;
  stAssign.sLevelOffset = -32768;
  EXPECT_EQ(clWriter.Write_Object(*pstRecord), MONITOR_STREAM_OK);
  EXPECT_EQ(clWriter.Close_Write(), MONITOR_STREAM_OK);
  return ReadAll(clstrPath);
}

// Location settings with the server on usPort and the receiver at clstrConnect.
QByteArray LocationSettings(quint16 usPort, const QString &clstrRecordPath, const QString &clstrConnect)
{
  QTemporaryDir clDir;
  const QString clstrPath = clDir.filePath(QStringLiteral("ondavislocation.ini"));
  CLocalSettings clSettings;
  clSettings.clstrLocationName = QStringLiteral("Roof");
  clSettings.clstrServerAddress = QStringLiteral("TCPSERVER::%1").arg(usPort);
  clSettings.clstrRecordPath = clstrRecordPath;
  StructSdrEntry stSdr;
  stSdr.clstrDriver = QStringLiteral("OndavisDriver_thinkRF");
  stSdr.clstrConnect = clstrConnect;
  clSettings.clSdrList.append(stSdr);
  {
    QSettings clFile(clstrPath, QSettings::IniFormat);
    QString clstrError;
    EXPECT_TRUE(clSettings.Save(&clFile, clstrError)) << qPrintable(clstrError);
  }
  return ReadAll(clstrPath);
}

class RecorderThinkRf : public ::testing::Test
{
protected:
  void SetUp() override
  {
    StructThinkRfSimOptions stOptions;
    stOptions.clstrSerial = QString::fromLatin1(Serial);
    stOptions.dToneHz = 100000000.0;
    m_pSim = std::make_unique<CThinkRfSimulator>(stOptions);
    ASSERT_EQ(m_pSim->Start(), QString());
    const QString clstrConnect = QStringLiteral("127.0.0.1:%1").arg(m_pSim->HislipPort());

    ASSERT_TRUE(m_clProgramDir.isValid());
    ASSERT_TRUE(m_clRecordDir.isValid());
    const QString clstrProgram = m_clProgramDir.filePath(QStringLiteral("OndavisRecord"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ONDAVIS_BIN_DIR "/OndavisRecord"), clstrProgram));
    ASSERT_TRUE(QFile::setPermissions(clstrProgram, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                        QFileDevice::ExeOwner));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ONDAVIS_THINKRF_PLUGIN),
                            m_clProgramDir.filePath(QStringLiteral("OndavisDriver_thinkRF.so"))));

    m_usPort = FreeTcpPort();
    ASSERT_NE(m_usPort, 0);
    m_clstrConfig = RecorderSettingsFile(QStringLiteral("record.zyncfg"));
    m_clstrLocation = RecorderSettingsFile(QStringLiteral("ondavislocation.ini"));
    ASSERT_TRUE(WriteAll(m_clstrConfig, DeviceConfig()));
    ASSERT_TRUE(WriteAll(m_clstrLocation, LocationSettings(m_usPort, m_clRecordDir.path(), clstrConnect)));

    QProcessEnvironment clEnv = QProcessEnvironment::systemEnvironment();
    clEnv.insert(QStringLiteral("ONDAVIS_TEST_SERVER_CHECK_TICKS"), QStringLiteral("1"));
    m_clProcess.setProcessEnvironment(clEnv);
    m_clProcess.setWorkingDirectory(m_clProgramDir.path());
    QObject::connect(&m_clProcess, &QProcess::readyReadStandardError,
                     [this]() { m_clStdErr += m_clProcess.readAllStandardError(); });
    m_clProcess.start(clstrProgram, QStringList());
    ASSERT_TRUE(m_clProcess.waitForStarted(WaitMs));
  }

  void TearDown() override
  {
    m_pClient.reset();
    RecorderE2E::StopRecorder(m_clProcess, WaitMs);
    m_pSim.reset();
    for (const QString &clstrPath : {m_clstrConfig, m_clstrLocation})
    {
      QFile::remove(clstrPath);
      QFile::remove(clstrPath + QStringLiteral(".bak"));
    }
  }

  bool Connect()
  {
    return RecorderE2E::ConnectViewer(m_pClient, m_clProcess, m_usPort, WaitMs, ConnectAttemptMs);
  }

  std::vector<const StructMonitorMeasurement *> Results() const
  {
    std::vector<const StructMonitorMeasurement *> clFound;
    for (const RecordPtr &pRecord : m_pClient->m_clRecords)
      if (pRecord->eKind == MonitorFileFormat_Measurement && pRecord->stMeasurement.ulAssignRecordNr == AssignNr)
        clFound.push_back(&pRecord->stMeasurement);
    return clFound;
  }

  QString StdErr()
  {
    m_clStdErr += m_clProcess.readAllStandardError();
    return QString::fromLocal8Bit(m_clStdErr);
  }

  std::unique_ptr<CThinkRfSimulator> m_pSim;
  QTemporaryDir m_clProgramDir;
  QTemporaryDir m_clRecordDir;
  quint16 m_usPort = 0;
  QString m_clstrConfig;
  QString m_clstrLocation;
  QProcess m_clProcess;
  QByteArray m_clStdErr;
  std::unique_ptr<CLinkClient> m_pClient;
};

TEST_F(RecorderThinkRf, ConfiguredNetworkReceiverMeasuresTheJobAndTheViewerGetsItsSpectra)
{
  ASSERT_TRUE(Connect()) << qPrintable(StdErr());
  ASSERT_TRUE(NetComTest::WaitFor([this]() { return Results().size() >= 3; }, WaitMs)) << qPrintable(StdErr());
  for (const StructMonitorMeasurement *pstResult : Results())
  {
    EXPECT_EQ(pstResult->ulRecordCfgNr, RecordCfgNr);
    EXPECT_EQ(pstResult->ulSdrNr, SdrNr);
    // The measured band lies within the job's and holds its centre.
    EXPECT_GE(pstResult->ullFreqStart, quint64(FreqStart));
    EXPECT_LE(pstResult->ullFreqStop, quint64(FreqStop));
    EXPECT_LT(pstResult->ullFreqStart, quint64(100000000));
    EXPECT_GT(pstResult->ullFreqStop, quint64(100000000));
  }
  // The plug-in really drove the simulated receiver.
  EXPECT_FALSE(m_pSim->ScpiTexts().isEmpty());
}
} // namespace
