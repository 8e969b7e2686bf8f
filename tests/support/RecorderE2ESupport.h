// Shared steps of the tests that run the real recorder binary and talk to it
// as a viewer over its link.
#pragma once

#include "CCardevoConfig.h"
#include "CCardevoFileFormat.h"
#include "CLocalSettings.h"
#include "CNamedSemaphore.h"
#include "NetComTestSupport.h"
#include "QOndavisBasic.h"
#include "RecordCodec.h"
#include "TcpTestPort.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

namespace RecorderE2E
{
// A measurement by what tells it apart: job, time, sub-kind.
using Measured = std::tuple<quint32, qint64, quint8>;

inline void AddMeasured(std::set<Measured> &clSeen, const StructMonitorFileFormat &stRecord)
{
  if (stRecord.eKind == MonitorFileFormat_Measurement)
    clSeen.emplace(stRecord.stMeasurement.ulAssignRecordNr, stRecord.stMeasurement.tMeasureTime,
                   stRecord.stMeasurement.ucSubKind);
}

// The measurements among a viewer link's records taken at tFrom or later
// (of job ulJob only, when given), each counted once: every state block the
// link sends again holds the last measurement of each job, which the viewer
// may have had live already.
inline int DistinctMeasurements(const std::vector<NetComTest::RecordPtr> &clRecords, qint64 tFrom = 0,
                                std::optional<quint32> ulJob = std::nullopt)
{
  std::set<std::tuple<quint32, qint64, quint8>> clSeen;
  for (const NetComTest::RecordPtr &pstRecord : clRecords)
    if (pstRecord->eKind == MonitorFileFormat_Measurement && pstRecord->stMeasurement.tMeasureTime >= tFrom &&
        (!ulJob || pstRecord->stMeasurement.ulAssignRecordNr == *ulJob))
      clSeen.emplace(pstRecord->stMeasurement.ulAssignRecordNr, pstRecord->stMeasurement.tMeasureTime,
                     pstRecord->stMeasurement.ucSubKind);
  return int(clSeen.size());
}

// The recorder's settings folder: the program runs as its own organisation.
inline QString RecorderSettingsFile(const QString &clstrName)
{
  const QString clstrOrganisation = QCoreApplication::organizationName();
  QCoreApplication::setOrganizationName(QStringLiteral("Lorquist GmbH"));
  const QString clstrPath = QOndavisBasic::GetSettingsFile(clstrName);
  QCoreApplication::setOrganizationName(clstrOrganisation);
  return clstrPath;
}

inline QByteArray ReadAll(const QString &clstrPath)
{
  QFile clFile(clstrPath);
  return clFile.open(QIODevice::ReadOnly) ? clFile.readAll() : QByteArray();
}

inline bool WriteAll(const QString &clstrPath, const QByteArray &clData)
{
  QDir().mkpath(QFileInfo(clstrPath).absolutePath());
  QFile clFile(clstrPath);
  return clFile.open(QIODevice::WriteOnly) && clFile.write(clData) == clData.size();
}

// libfaketime from Debian's faketime package: the recorder's wall clock runs
// at the offset written in the timestamp file ("+30d", "-1d"), read anew at
// every call; the monotonic clock stays real.
inline const QString &FakeTimeLibrary()
{
  static const QString s_clstrLibrary = QStringLiteral("/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1");
  return s_clstrLibrary;
}
inline QProcessEnvironment FakeTimeEnvironment(QProcessEnvironment clEnv, const QString &clstrOffsetFile)
{
  clEnv.insert(QStringLiteral("LD_PRELOAD"), FakeTimeLibrary());
  clEnv.insert(QStringLiteral("FAKETIME_TIMESTAMP_FILE"), clstrOffsetFile);
  clEnv.insert(QStringLiteral("FAKETIME_NO_CACHE"), QStringLiteral("1"));
  clEnv.insert(QStringLiteral("FAKETIME_DONT_FAKE_MONOTONIC"), QStringLiteral("1"));
  return clEnv;
}

// Location settings with the server on usPort and results in clstrRecordPath,
// as the helper writes them, after fnAdjust has had its say.
inline QByteArray SavedLocationSettings(const QString &clstrName, quint16 usPort, const QString &clstrRecordPath,
                                        const std::function<void(CLocalSettings &)> &fnAdjust)
{
  QTemporaryDir clDir;
  const QString clstrPath = clDir.filePath(QStringLiteral("ondavislocation.ini"));
  CLocalSettings clSettings;
  clSettings.clstrLocationName = clstrName;
  clSettings.clstrServerAddress = QStringLiteral("TCPSERVER::%1").arg(usPort);
  clSettings.clstrRecordPath = clstrRecordPath;
  fnAdjust(clSettings);
  {
    QSettings clFile(clstrPath, QSettings::IniFormat);
    QString clstrError;
    EXPECT_TRUE(clSettings.Save(&clFile, clstrError)) << qPrintable(clstrError);
  }
  return ReadAll(clstrPath);
}

// The same with, for a driver, one receiver entry for it at clstrConnect.
inline QByteArray LocationSettings(const QString &clstrName, quint16 usPort, const QString &clstrRecordPath,
                                   const QString &clstrDriver = QString(), const QString &clstrConnect = QString())
{
  return SavedLocationSettings(clstrName, usPort, clstrRecordPath,
                               [&](CLocalSettings &clSettings)
                               {
                                 if (clstrDriver.isEmpty())
                                   return;
                                 StructSdrEntry stSdr;
                                 stSdr.clstrDriver = clstrDriver;
                                 stSdr.clstrConnect = clstrConnect;
                                 clSettings.clSdrList.append(stSdr);
                               });
}

// Location "Roof" recording into clstrRecordPath with the clean-up's limits:
// iMaxAge days and llMinDiskSpace bytes (0 switches either off).
inline QByteArray LimitedLocationSettings(quint16 usPort, const QString &clstrRecordPath, int iMaxAge,
                                          qint64 llMinDiskSpace)
{
  return SavedLocationSettings(QStringLiteral("Roof"), usPort, clstrRecordPath,
                               [&](CLocalSettings &clSettings)
                               {
                                 clSettings.iMaxAge = iMaxAge;
                                 clSettings.llMinDiskSpace = llMinDiskSpace;
                               });
}

// Location "Roof" with uncompressed blocks: the writer hands its buffer to
// the file whenever it is full, every few seconds, not once a minute.
inline QByteArray UncompressedLocationSettings(quint16 usPort, const QString &clstrRecordPath)
{
  return SavedLocationSettings(QStringLiteral("Roof"), usPort, clstrRecordPath,
                               [](CLocalSettings &clSettings) { clSettings.iRecordZStdCompress = 0; });
}

inline std::unique_ptr<StructMonitorFileFormat> BlankRecord(EnumMonitorFileFormat eKind)
{
  auto pstRecord = std::make_unique<StructMonitorFileFormat>();
  std::memset(static_cast<void *>(pstRecord.get()), 0, sizeof *pstRecord);
  pstRecord->eKind = eKind;
  return pstRecord;
}

// Opens a device configuration file of location ulLocationNr (device 8).
inline void OpenConfig(CCardevoConfig &clWriter, const QString &clstrPath, quint32 ulLocationNr)
{
  StructMonitorHeader stHeader{};
  stHeader.ulVersion = 1;
  stHeader.LocationNr = ulLocationNr;
  stHeader.DeviceNr = 8;
  EXPECT_EQ(clWriter.Open_Write(clstrPath, &stHeader, 0), QString());
}

// Opens a device configuration file of location ulLocationNr (device 8) and
// writes the receiver that its jobs run on, found by maker and serial.
inline void BeginConfig(CCardevoConfig &clWriter, const QString &clstrPath, quint32 ulLocationNr, quint32 ulSdrNr,
                        const char *pszHardware, const char *pszSerial)
{
  OpenConfig(clWriter, clstrPath, ulLocationNr);
  auto pstRecord = BlankRecord(MonitorFileFormat_SdrInfo);
  pstRecord->stSdrInfo.ulVersion = 2;
  pstRecord->stSdrInfo.SdrNr = ulSdrNr;
  std::snprintf(pstRecord->stSdrInfo.SdrHw, sizeof pstRecord->stSdrInfo.SdrHw, "%s", pszHardware);
  std::snprintf(pstRecord->stSdrInfo.SdrSer, sizeof pstRecord->stSdrInfo.SdrSer, "%s", pszSerial);
  EXPECT_EQ(clWriter.Write_Object(*pstRecord), MONITOR_STREAM_OK);
}

// A record configuration of a spectrum 1 MHz wide about 100 MHz in 256
// averaged points, which the stub's receiver measures.
inline void FillCentreJob(StructMonitorRecordCfg &stCfg, quint32 ulRecordCfgNr, const char *pszName)
{
  stCfg.ulVersion = 1;
  stCfg.RecordCfgNr = ulRecordCfgNr;
  std::snprintf(stCfg.szName, sizeof stCfg.szName, "%s", pszName);
  stCfg.RecordCfgType = RecordCfgType_SpectrumCentre;
  stCfg.stCentre.llFreqCentre = 100000000;
  stCfg.stCentre.ullSpan = 1000000;
  stCfg.stCentre.ucDetector = RECORD_DETECTOR_AVG;
  stCfg.stCentre.usPoints = 256;
}

// An assignment of a record configuration to the receiver that runs as
// ucRunType and leaves gain, attenuator and level offset to the receiver.
inline void FillAssignment(StructMonitorAssignRecord &stAssign, quint32 ulLocationNr, quint32 ulAssignNr,
                           quint32 ulRecordCfgNr, quint32 ulSdrNr, quint8 ucRunType)
{
  stAssign.ulVersion = 1;
  stAssign.AssignRecordNr = ulAssignNr;
  stAssign.LocationNr = ulLocationNr;
  stAssign.RecordCfgNr = ulRecordCfgNr;
  stAssign.SdrNr = ulSdrNr;
  stAssign.SdrGain = -32768;
  stAssign.ucRunType = ucRunType;
  stAssign.sAttenuator = -32768;
  stAssign.sLevelOffset = -32768;
}

// An In-Loop assignment of a record configuration to the receiver (ucRunType
// may add the frozen bit).
inline void WriteLoopAssignment(CCardevoConfig &clWriter, quint32 ulLocationNr, quint32 ulAssignNr,
                                quint32 ulRecordCfgNr, quint32 ulSdrNr, quint8 ucRunType = AssignRunType_Loop,
                                quint8 ucPriority = 0)
{
  auto pstRecord = BlankRecord(MonitorFileFormat_AssignRecord);
  StructMonitorAssignRecord &stAssign = pstRecord->stAssignRecord;
  FillAssignment(stAssign, ulLocationNr, ulAssignNr, ulRecordCfgNr, ulSdrNr, ucRunType);
  stAssign.ucPriority = ucPriority;
  EXPECT_EQ(clWriter.Write_Object(*pstRecord), MONITOR_STREAM_OK);
}

// The number a recorder gives a receiver: the CRC-32 of the text that
// identifies it (its address or its serial, as its plug-in says).
inline quint32 DeviceKey(const char *pszText)
{
  return Record_Crc32(pszText, std::strlen(pszText));
}

// The location number a recorder gives itself: the CRC-32 of its location
// name. A viewer writes it into every configuration it saves for that
// recorder; a configuration of another location (saved before a rename) is
// taken over under the recorder's own number.
inline quint32 LocationKey(const char *pszName)
{
  return DeviceKey(pszName);
}

// The location every recorder of these tests is set up as.
inline quint32 RoofNr()
{
  return LocationKey("Roof");
}

// The stub's first receiver, identified by its serial.
inline quint32 StubSdrNr()
{
  return DeviceKey("STUB0001");
}

// How a site tunes its jobs: job n is centred on n * llCentreStep.
struct StructJobTuning
{
  qint64 llCentreStep = 100000000;
  quint64 ullSpan = 1000000;
  quint16 usPoints = 256;
  QList<quint8> clPriorities; // per job in order; 0 for the rest
};

// A device configuration of In-Loop jobs on the stub's receiver, one per name
// (ucRunType may add the frozen bit; clRunFlags adds bits per job in order),
// for location ulLocationNr.
inline QByteArray StubJobsConfig(const QStringList &clstrlJobs, quint8 ucRunType = AssignRunType_Loop,
                                 quint32 ulLocationNr = RoofNr(), const StructJobTuning &stTuning = {},
                                 const QList<quint8> &clRunFlags = {})
{
  QTemporaryDir clDir;
  const QString clstrPath = clDir.filePath(QStringLiteral("record.zyncfg"));
  CCardevoConfig clWriter;
  BeginConfig(clWriter, clstrPath, ulLocationNr, StubSdrNr(), "Stub", "STUB0001");
  quint32 ulNr = 0;
  for (const QString &clstrJob : clstrlJobs)
  {
    ++ulNr;
    auto pstRecord = BlankRecord(MonitorFileFormat_RecordCfg);
    StructMonitorRecordCfg &stCfg = pstRecord->stRecordCfg;
    stCfg.ulVersion = 1;
    stCfg.RecordCfgNr = ulNr;
    std::snprintf(stCfg.szName, sizeof stCfg.szName, "%s", qPrintable(clstrJob));
    stCfg.RecordCfgType = RecordCfgType_SpectrumCentre;
    stCfg.stCentre.llFreqCentre = qint64(ulNr) * stTuning.llCentreStep;
    stCfg.stCentre.ullSpan = stTuning.ullSpan;
    stCfg.stCentre.ucDetector = RECORD_DETECTOR_AVG;
    stCfg.stCentre.usPoints = stTuning.usPoints;
    EXPECT_EQ(clWriter.Write_Object(*pstRecord), MONITOR_STREAM_OK);
    WriteLoopAssignment(clWriter, ulLocationNr, 100 + ulNr, ulNr, StubSdrNr(),
                        quint8(ucRunType | clRunFlags.value(qsizetype(ulNr) - 1, 0)),
                        stTuning.clPriorities.value(qsizetype(ulNr) - 1, 0));
  }
  EXPECT_EQ(clWriter.Close_Write(), MONITOR_STREAM_OK);
  return ReadAll(clstrPath);
}

// One looping spectrum job (start to stop in usPoints values, 100 ms per
// result) on a receiver found by maker and serial.
struct StructSpectrumJob
{
  const char *pszHardware;
  const char *pszSerial;
  quint32 ulSdrNr;
  quint32 ulRecordCfgNr;
  quint32 ulAssignNr;
  qint64 llFreqStart;
  qint64 llFreqStop;
  quint16 usPoints;
};

// The record configuration of the job's "FM band" spectrum.
inline StructMonitorRecordCfg SpectrumJobRecordCfg(const StructSpectrumJob &stJob)
{
  StructMonitorRecordCfg stCfg{};
  stCfg.ulVersion = 1;
  stCfg.RecordCfgNr = stJob.ulRecordCfgNr;
  std::snprintf(stCfg.szName, sizeof stCfg.szName, "FM band");
  stCfg.RecordCfgType = RecordCfgType_Spectrum;
  stCfg.stRange.llFreqStart = stJob.llFreqStart;
  stCfg.stRange.llFreqStop = stJob.llFreqStop;
  stCfg.stRange.ulDuration = 10000;
  stCfg.stRange.ulMeasureTime = 100;
  stCfg.stRange.usPoints = stJob.usPoints;
  stCfg.stRange.ucBinsPerPoint = 1;
  stCfg.stRange.ucDetector = RECORD_DETECTOR_AVG;
  return stCfg;
}

inline QByteArray SpectrumJobConfig(const StructSpectrumJob &stJob)
{
  QTemporaryDir clDir;
  const QString clstrPath = clDir.filePath(QStringLiteral("record.zyncfg"));
  CCardevoConfig clWriter;
  BeginConfig(clWriter, clstrPath, RoofNr(), stJob.ulSdrNr, stJob.pszHardware, stJob.pszSerial);
  auto pstRecord = BlankRecord(MonitorFileFormat_RecordCfg);
  pstRecord->stRecordCfg = SpectrumJobRecordCfg(stJob);
  EXPECT_EQ(clWriter.Write_Object(*pstRecord), MONITOR_STREAM_OK);
  WriteLoopAssignment(clWriter, RoofNr(), stJob.ulAssignNr, stJob.ulRecordCfgNr, stJob.ulSdrNr);
  EXPECT_EQ(clWriter.Close_Write(), MONITOR_STREAM_OK);
  return ReadAll(clstrPath);
}

// A device configuration of one In-Loop job on the receiver pszHw/pszSerial:
// fnFill sets the record configuration (number, name, type, parameters).
inline QByteArray SingleJobConfig(const char *pszHw, const char *pszSerial, quint32 ulSdrNr, quint32 ulAssignNr,
                                  const std::function<void(StructMonitorRecordCfg &)> &fnFill)
{
  QTemporaryDir clDir;
  const QString clstrPath = clDir.filePath(QStringLiteral("record.zyncfg"));
  CCardevoConfig clWriter;
  BeginConfig(clWriter, clstrPath, RoofNr(), ulSdrNr, pszHw, pszSerial);
  auto pstRecord = BlankRecord(MonitorFileFormat_RecordCfg);
  StructMonitorRecordCfg &stCfg = pstRecord->stRecordCfg;
  stCfg.ulVersion = 1;
  fnFill(stCfg);
  EXPECT_EQ(clWriter.Write_Object(*pstRecord), MONITOR_STREAM_OK);
  WriteLoopAssignment(clWriter, RoofNr(), ulAssignNr, stCfg.RecordCfgNr, ulSdrNr);
  EXPECT_EQ(clWriter.Close_Write(), MONITOR_STREAM_OK);
  return ReadAll(clstrPath);
}

// Every record of every measurement file in clstrDir, in file name order;
// each file must belong to the location pszLocation.
inline std::vector<std::unique_ptr<StructMonitorFileFormat>> ReadRecordFiles(const QString &clstrDir,
                                                                             const char *pszLocation)
{
  std::vector<std::unique_ptr<StructMonitorFileFormat>> clRecords;
  const QStringList clstrlFiles = QDir(clstrDir).entryList(QDir::Files, QDir::Name);
  EXPECT_FALSE(clstrlFiles.isEmpty());
  for (const QString &clstrName : clstrlFiles)
  {
    CCardevoFileFormat clReader;
    StructMonitorHeader stHeader{};
    const QString clstrError = clReader.Open_Read(QDir(clstrDir).filePath(clstrName), &stHeader, 0);
    EXPECT_EQ(clstrError, QString()) << qPrintable(clstrName);
    if (!clstrError.isEmpty())
      continue;
    EXPECT_STREQ(stHeader.LocationName, pszLocation);
    for (;;)
    {
      auto pstRecord = BlankRecord(MonitorFileFormat_None);
      const uint8_t ucResult = clReader.Read_Next(*pstRecord);
      if (ucResult != MONITOR_STREAM_OK)
      {
        EXPECT_EQ(ucResult, MONITOR_STREAM_END) << qPrintable(clstrName);
        break;
      }
      clRecords.push_back(std::move(pstRecord));
    }
  }
  return clRecords;
}

// One looping job on one receiver of location "Roof", as a viewer writes it: the
// receiver entry carries the maker, the serial and the number the recorder
// gives the receiver.
inline QByteArray ReceiverJobConfig(const char *pszMaker, const char *pszSerial, quint32 ulSdrNr,
                                    const StructMonitorRecordCfg &stJob, quint32 ulAssignNr)
{
  QTemporaryDir clDir;
  const QString clstrPath = clDir.filePath(QStringLiteral("record.zyncfg"));
  CCardevoConfig clWriter;
  BeginConfig(clWriter, clstrPath, RoofNr(), ulSdrNr, pszMaker, pszSerial);
  auto pstRecord = BlankRecord(MonitorFileFormat_RecordCfg);
  pstRecord->stRecordCfg = stJob;
  EXPECT_EQ(clWriter.Write_Object(*pstRecord), MONITOR_STREAM_OK);
  WriteLoopAssignment(clWriter, RoofNr(), ulAssignNr, stJob.RecordCfgNr, ulSdrNr);
  EXPECT_EQ(clWriter.Close_Write(), MONITOR_STREAM_OK);
  return ReadAll(clstrPath);
}

// One looping job on the receiver record given as it is (its ranges and
// FFT rows as an earlier search described them).
inline QByteArray ReceiverJobConfig(const StructMonitorFileFormat &stSdr, const StructMonitorRecordCfg &stJob,
                                    quint32 ulAssignNr)
{
  QTemporaryDir clDir;
  const QString clstrPath = clDir.filePath(QStringLiteral("record.zyncfg"));
  CCardevoConfig clWriter;
  OpenConfig(clWriter, clstrPath, RoofNr());
  EXPECT_EQ(clWriter.Write_Object(stSdr), MONITOR_STREAM_OK);
  auto pstRecord = BlankRecord(MonitorFileFormat_RecordCfg);
  pstRecord->stRecordCfg = stJob;
  EXPECT_EQ(clWriter.Write_Object(*pstRecord), MONITOR_STREAM_OK);
  WriteLoopAssignment(clWriter, RoofNr(), ulAssignNr, stJob.RecordCfgNr, stSdr.stSdrInfo.SdrNr);
  EXPECT_EQ(clWriter.Close_Write(), MONITOR_STREAM_OK);
  return ReadAll(clstrPath);
}

// Every status text a viewer link received, joined.
inline QByteArray StatusTexts(const NetComTest::CLinkClient &clClient)
{
  QByteArray clText;
  for (const NetComTest::RecordPtr &pRecord : clClient.m_clRecords)
    if (pRecord->eKind == MonitorFileFormat_File && pRecord->stFile.ucFileType == MonitorFileType_StatusText)
      clText += QByteArray(reinterpret_cast<const char *>(pRecord->stFile.aucData),
                           std::min<int>(pRecord->stFile.usDataSize, MONITOR_FILE_SEGMENT_SIZE));
  return clText;
}

// Asks the recorder to quit as the control program does; kills it only when
// it does not end within iWaitMs.
inline void StopRecorder(QProcess &clProcess, int iWaitMs)
{
  if (clProcess.state() == QProcess::NotRunning)
    return;
  CNamedSemaphore::Release(QStringLiteral("OndavisRecord_Quit"));
  if (!clProcess.waitForFinished(iWaitMs))
  {
    clProcess.kill();
    clProcess.waitForFinished(iWaitMs);
  }
}

// Connects a viewer-side link; the server opens a little after the start, so
// refused attempts are repeated with a fresh link while the recorder runs.
inline bool ConnectViewer(std::unique_ptr<NetComTest::CLinkClient> &pClient, const QProcess &clProcess, quint16 usPort,
                          int iWaitMs, int iAttemptMs)
{
  QElapsedTimer clTimer;
  clTimer.start();
  while (clTimer.elapsed() < iWaitMs && clProcess.state() == QProcess::Running)
  {
    pClient = std::make_unique<NetComTest::CLinkClient>();
    if (!pClient->Open(usPort).isEmpty())
      return false;
    // Connected is not yet served: the recorder serves one viewer and closes
    // any other at once (an earlier attempt may still hold its slot). The
    // viewer is served once the first record of its state has arrived; an
    // attempt ends early only when it was closed or never got through.
    const auto fnSettled = [&pClient]()
    { return !pClient->m_clRecords.empty() || pClient->HasStatus(1) || !pClient->m_clErrors.empty(); };
    const int iLeft = int(qMax<qint64>(0, iWaitMs - clTimer.elapsed()));
    QElapsedTimer clAttempt;
    clAttempt.start();
    if (NetComTest::WaitFor(
            [&]() { return fnSettled() || (!pClient->HasStatus(0) && clAttempt.elapsed() > iAttemptMs); }, iLeft) &&
        !pClient->m_clRecords.empty() && !pClient->HasStatus(1))
      return true;
    pClient.reset();
    QTest::qWait(200);
  }
  return false;
}

// The stub plug-in with one receiver and a result every 50 ms: three per job.
inline QProcessEnvironment StubEnvironment()
{
  QProcessEnvironment clEnv;
  clEnv.insert(QStringLiteral("ONDAVIS_STUB_DEVICES"), QStringLiteral("1"));
  clEnv.insert(QStringLiteral("ONDAVIS_STUB_RESULTS"), QStringLiteral("3"));
  clEnv.insert(QStringLiteral("ONDAVIS_STUB_INTERVAL_MS"), QStringLiteral("50"));
  return clEnv;
}

// The real recorder binary in a folder of its own with one driver plug-in
// beside it, its settings written where it reads them, its measurement files
// in a temporary folder, and a viewer link to talk to it.
class RecorderTest : public ::testing::Test
{
protected:
  static constexpr int WaitMs = 60000;
  static constexpr int ConnectAttemptMs = 3000;

  // First step of SetUp: the folders and the server port.
  void Prepare()
  {
    ASSERT_TRUE(m_clProgramDir.isValid());
    ASSERT_TRUE(m_clRecordDir.isValid());
    m_usPort = FreeTcpPort();
    ASSERT_NE(m_usPort, 0);
    m_clstrConfig = RecorderSettingsFile(QStringLiteral("record.zyncfg"));
    m_clstrLocation = RecorderSettingsFile(QStringLiteral("ondavislocation.ini"));
  }

  // Copies the program and clstrPlugin, writes both settings files and starts
  // the recorder with clExtraEnv added to the environment and clstrlArguments.
  void Launch(const QString &clstrPlugin, const QByteArray &clDeviceConfig, const QByteArray &clLocation,
              const QProcessEnvironment &clExtraEnv = QProcessEnvironment(), const QStringList &clstrlArguments = {})
  {
    const QString clstrProgram = m_clProgramDir.filePath(QStringLiteral("OndavisRecord"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ONDAVIS_BIN_DIR "/OndavisRecord"), clstrProgram));
    ASSERT_TRUE(
        QFile::setPermissions(clstrProgram, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    ASSERT_TRUE(QFile::copy(clstrPlugin, m_clProgramDir.filePath(QFileInfo(clstrPlugin).fileName())));
    ASSERT_TRUE(WriteAll(m_clstrConfig, clDeviceConfig));
    ASSERT_TRUE(WriteAll(m_clstrLocation, clLocation));

    QProcessEnvironment clEnv = QProcessEnvironment::systemEnvironment();
    clEnv.insert(QStringLiteral("ONDAVIS_TEST_SERVER_CHECK_TICKS"), QStringLiteral("1"));
    clEnv.insert(clExtraEnv);
    m_clProcess.setProcessEnvironment(clEnv);
    m_clProcess.setWorkingDirectory(m_clProgramDir.path());
    QObject::connect(&m_clProcess, &QProcess::readyReadStandardError,
                     [this]() { m_clStdErr += m_clProcess.readAllStandardError(); });
    m_clProcess.start(clstrProgram, clstrlArguments);
    ASSERT_TRUE(m_clProcess.waitForStarted(WaitMs));
  }

  void TearDown() override
  {
    m_pClient.reset();
    StopRecorder(m_clProcess, WaitMs);
    for (const QString &clstrPath : {m_clstrConfig, m_clstrLocation})
    {
      if (clstrPath.isEmpty())
        continue;
      QFile::remove(clstrPath);
      QFile::remove(clstrPath + QStringLiteral(".bak"));
    }
  }

  bool Connect() { return ConnectViewer(m_pClient, m_clProcess, m_usPort, WaitMs, ConnectAttemptMs); }

  // The recorder of location "Roof" with the stub plug-in, serving viewers:
  // it does once a link got its state; that link goes again so that the
  // viewer under test takes the recorder's single slot.
  void StartStubRecorder(const QByteArray &clDeviceConfig, const QProcessEnvironment &clEnv = StubEnvironment())
  {
    ASSERT_NO_FATAL_FAILURE(Prepare());
    Launch(QStringLiteral(ONDAVIS_FIXTURE_DIR "/OndavisDriver_Stub.so"), clDeviceConfig,
           LocationSettings(QStringLiteral("Roof"), m_usPort, m_clRecordDir.path()), clEnv);
    ASSERT_TRUE(Connect()) << qPrintable(StdErr());
    m_pClient.reset();
  }

  // One recorder as a site sets it up: location pszName, jobs on the stub's
  // receiver numbered as a fresh recorder numbers them (like every other
  // site's), its files in a folder of its own. Runs until a viewer got
  // iMinMeasurements and gives the site's files. The sites of one test run
  // in turn from one program folder.
  QStringList RecordSite(const char *pszName, const QStringList &clstrlJobs, int iMinMeasurements,
                         const StructJobTuning &stTuning = {})
  {
    const QDir clProgram(m_clProgramDir.path());
    for (const QString &clstrName : clProgram.entryList(QDir::Files))
      QFile::remove(clProgram.filePath(clstrName));
    const QString clstrFolder = m_clRecordDir.filePath(QString::fromLatin1(pszName));
    EXPECT_TRUE(QDir().mkpath(clstrFolder));
    Launch(QStringLiteral(ONDAVIS_FIXTURE_DIR "/OndavisDriver_Stub.so"),
           StubJobsConfig(clstrlJobs, AssignRunType_Loop, LocationKey(pszName), stTuning),
           LocationSettings(QString::fromLatin1(pszName), m_usPort, clstrFolder), StubEnvironment());
    return RecordUntil(iMinMeasurements, clstrFolder);
  }

  // The launched recorder measures until it has sent iMinMeasurements
  // results to a connected client, then stops; its measurement files in
  // clstrFolder, by name (none when it could not be reached).
  QStringList RecordUntil(int iMinMeasurements, const QString &clstrFolder)
  {
    EXPECT_TRUE(Connect()) << qPrintable(StdErr());
    if (!m_pClient)
      return {};
    EXPECT_TRUE(
        NetComTest::WaitFor([&]() { return DistinctMeasurements(m_pClient->m_clRecords) >= iMinMeasurements; }, WaitMs))
        << qPrintable(StdErr());
    m_pClient.reset();
    StopRecorder(m_clProcess, WaitMs);
    EXPECT_EQ(m_clProcess.exitStatus(), QProcess::NormalExit) << qPrintable(StdErr());
    QStringList clstrlFiles;
    const QDir clFolder(clstrFolder);
    for (const QString &clstrName : clFolder.entryList({QStringLiteral("*.mf")}, QDir::Files, QDir::Name))
      clstrlFiles << clFolder.filePath(clstrName);
    return clstrlFiles;
  }

  QString StdErr()
  {
    m_clStdErr += m_clProcess.readAllStandardError();
    return QString::fromLocal8Bit(m_clStdErr);
  }

  QTemporaryDir m_clProgramDir;
  QTemporaryDir m_clRecordDir;
  quint16 m_usPort = 0;
  QString m_clstrConfig;
  QString m_clstrLocation;
  QProcess m_clProcess;
  QByteArray m_clStdErr;
  std::unique_ptr<NetComTest::CLinkClient> m_pClient;
};
} // namespace RecorderE2E
