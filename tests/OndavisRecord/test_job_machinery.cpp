// The job machinery with the scripted stub driver: the test thread plays the
// worker and runs its steps one by one, the stub records every record
// configuration it receives and delivers results and events on cue.
#include "CCardevoConfig.h"
#include "CCardevoFileFormat.h"
#include "COndavisScheduler.h"
#include "JobRules.h"
#include "QOndavisBasic.h"
#include "RecordCodec.h"
#include "RecordTypes.h"
#include "RecorderClock.h"
#include "SchedulerData.h"

#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QMutexLocker>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <cfloat>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <set>
#include <utility>

// Runs the worker's steps of a scheduler whose worker thread is not started.
class CSchedulerProbe
{
public:
  explicit CSchedulerProbe(COndavisScheduler &clScheduler) : m(clScheduler) {}
  StructSchedulerData &D() { return *m.d; }
  bool Bind(const QStringList &clstrlFiles)
  {
    m.d->clstrlDriverFiles = clstrlFiles;
    m.d->clLocal.iSearchTimeOut = 20;
    // The recorder takes only configurations saved for its own location.
    m.d->clLocal.clstrLocationName = QStringLiteral("Test site");
    m.d->bCallbacksOpen.store(true);
    return m.Raw_Load_Drivers();
  }
  // One search of every driver, merged once every answer is in.
  bool Search(int iAnswers = 1)
  {
    m.Raw_Driver_Search();
    const bool bAnswered = QTest::qWaitFor(
        [&]
        {
          QMutexLocker clLock(&m.d->clSchedulerMutex);
          return m.d->clSearchResults.size() >= iAnswers;
        },
        10000);
    m.Raw_Driver_Process_SearchResults();
    return bAnswered;
  }
  // Merges what the drivers have queued, as the worker does when woken.
  void Merge() { m.Raw_Driver_Process_SearchResults(); }
  void LoadLocal()
  {
    m.d->clstrConfigError.clear();
    m.Raw_Load_Local_Settings();
  }
  QList<int> TakeCommands()
  {
    QMutexLocker clLock(&m.d->clSchedulerMutex);
    return std::exchange(m.d->clCommands, QList<int>());
  }
  bool Load()
  {
    m.d->clstrConfigError.clear();
    return m.Raw_Load_Record_Settings();
  }
  void Schedule(qint64 tNow, unsigned ulFlags = 0) { m.Raw_Job_Scheduler(tNow, ulFlags); }
  bool StartSaver() { return m.Raw_Start_Saver(); }
  void SendState()
  {
    m.Raw_Queue_Command(SchedulerCommand_SendState, false);
    m.Raw_Process_Commands();
  }
  void Results() { m.Raw_Process_Results(); }
  void Tick() { m.Raw_WatchDog_Tick(); }
  QString StatusText() { return m.Raw_Status_Text(); }
  void Events() { m.Raw_Process_Events(); }
  void Unbind()
  {
    m.Raw_Job_Stop_All();
    m.d->bCallbacksOpen.store(false);
    m.Raw_Unload_Drivers();
  }
  StructZynDeviceEntry &Device() { return m.d->clDrivers.at(0)->clDevices[0]; }
  size_t QueuedResults()
  {
    QMutexLocker clLock(&m.d->clSchedulerMutex);
    return m.d->clDriverResults.size();
  }
  QString StandingError(int eAction)
  {
    QMutexLocker clLock(&m.d->clStatusMutex);
    return m.d->aclstrErrors[eAction];
  }

private:
  COndavisScheduler &m;
};

// The probe stays global: the scheduler names it as its friend.
// This file's own names: test programs compile several test files as one unit.
namespace test_job_machinery_cpp
{

namespace
{
const QString StubPath = QStringLiteral(ONDAVIS_FIXTURE_DIR "/OndavisDriver_Stub.so");
const quint32 LocationNr = Record_Crc32("Test site", 9); // the probe's location
constexpr qint64 T0 = 1700000000000;                     // ms since the epoch

using CueResultFn = int32_t (*)(const StructZynRecordResult *, const float *const *);
using CueEventFn = int32_t (*)(int32_t, const char *);
using SetDevicesFn = void (*)(int32_t);

std::unique_ptr<StructMonitorFileFormat> NewRecord(EnumMonitorFileFormat eKind)
{
  auto pstRecord = std::make_unique<StructMonitorFileFormat>();
  std::memset(static_cast<void *>(pstRecord.get()), 0, sizeof *pstRecord);
  pstRecord->eKind = eKind;
  return pstRecord;
}

void SetName(char *pszTarget, size_t uiSize, const char *pszName)
{
  std::snprintf(pszTarget, uiSize, "%s", pszName);
}

struct JobSetup
{
  quint32 ulNr;       // AssignRecordNr and RecordCfgNr
  quint8 ucCfgType;   // 2 or 7 (or 1: stop)
  qint64 llA, llB;    // start/stop or centre/span
  quint32 ulDuration; // ms
  quint32 ulDwell;    // ms
  quint16 usPointsOrResolution;
  quint8 ucDetector;
  quint16 usPoints7; // type 7 only
  quint8 ucRunType;
  quint8 ucPriority;
  qint16 sGain, sAttenuator, sLevelOffset;
  qint64 tOffset = 0, tPeriod = 0;
};

// A device configuration for the stub's first receiver, written with the
// configuration file writer.
void WriteConfig(const QString &clstrPath, const std::vector<JobSetup> &clJobs, const StructMonitorSdrInfo &stSdr,
                 const char *pszLocation = "Test site")
{
  ASSERT_TRUE(QDir().mkpath(QFileInfo(clstrPath).absolutePath()));
  const quint32 ulLocationNr = Record_Crc32(pszLocation, std::strlen(pszLocation));
  StructMonitorHeader stHeader{};
  stHeader.ulVersion = 1;
  stHeader.LocationNr = ulLocationNr;
  stHeader.DeviceNr = 0x2222;
  SetName(stHeader.LocationName, sizeof stHeader.LocationName, pszLocation);
  CCardevoConfig clWriter;
  ASSERT_EQ(clWriter.Open_Write(clstrPath, &stHeader, 0), QString());

  auto pstSdr = NewRecord(MonitorFileFormat_SdrInfo);
  pstSdr->stSdrInfo = stSdr;
  ASSERT_EQ(clWriter.Write_Object(*pstSdr), MONITOR_STREAM_OK);

  for (const JobSetup &stSetup : clJobs)
  {
    auto pstCfg = NewRecord(MonitorFileFormat_RecordCfg);
    StructMonitorRecordCfg &stCfg = pstCfg->stRecordCfg;
    stCfg.ulVersion = 1;
    stCfg.RecordCfgNr = stSetup.ulNr;
    SetName(stCfg.szName, sizeof stCfg.szName, qPrintable(QStringLiteral("Job %1").arg(stSetup.ulNr)));
    stCfg.RecordCfgType = stSetup.ucCfgType;
    if (stSetup.ucCfgType == RecordCfgType_Stop)
      stCfg.stStop.ulStopRecordCfgNr = quint32(stSetup.llA);
    else if (stSetup.ucCfgType == RecordCfgType_SpectrumCentre)
    {
      stCfg.stCentre.llFreqCentre = stSetup.llA;
      stCfg.stCentre.ullSpan = quint64(stSetup.llB);
      stCfg.stCentre.ulDuration = stSetup.ulDuration;
      stCfg.stCentre.ulMeasureTime = stSetup.ulDwell;
      stCfg.stCentre.usResolution = stSetup.usPointsOrResolution;
      stCfg.stCentre.ucDetector = stSetup.ucDetector;
      stCfg.stCentre.usPoints = stSetup.usPoints7;
    }
    else
    {
      stCfg.stRange.llFreqStart = stSetup.llA;
      stCfg.stRange.llFreqStop = stSetup.llB;
      stCfg.stRange.ulDuration = stSetup.ulDuration;
      stCfg.stRange.ulMeasureTime = stSetup.ulDwell;
      stCfg.stRange.usPoints = stSetup.usPointsOrResolution;
      stCfg.stRange.ucDetector = stSetup.ucDetector;
      stCfg.stRange.ucBinsPerPoint = 1;
    }
    ASSERT_EQ(clWriter.Write_Object(*pstCfg), MONITOR_STREAM_OK);

    auto pstAssign = NewRecord(MonitorFileFormat_AssignRecord);
    StructMonitorAssignRecord &stAssign = pstAssign->stAssignRecord;
    stAssign.ulVersion = 1;
    stAssign.AssignRecordNr = stSetup.ulNr;
    stAssign.LocationNr = ulLocationNr;
    stAssign.RecordCfgNr = stSetup.ulNr;
    stAssign.SdrNr = pstSdr->stSdrInfo.SdrNr;
    stAssign.SdrGain = stSetup.sGain;
    stAssign.ucRunType = stSetup.ucRunType;
    stAssign.ucPriority = stSetup.ucPriority;
    stAssign.tPeriodOffset = stSetup.tOffset;
    stAssign.tPeriod = stSetup.tPeriod;
    stAssign.sAttenuator = stSetup.sAttenuator;
    stAssign.sLevelOffset = stSetup.sLevelOffset;
    ASSERT_EQ(clWriter.Write_Object(*pstAssign), MONITOR_STREAM_OK);
  }
  ASSERT_EQ(clWriter.Close_Write(), MONITOR_STREAM_OK);
}

// The stub's configuration log: one map of fields per started record.
std::vector<std::map<QString, QString>> ReadCfgLog(const QString &clstrPath)
{
  std::vector<std::map<QString, QString>> clLines;
  QFile clFile(clstrPath);
  if (!clFile.open(QIODevice::ReadOnly))
    return clLines;
  for (const QByteArray &clLine : clFile.readAll().split('\n'))
  {
    if (clLine.isEmpty())
      continue;
    std::map<QString, QString> clFields;
    for (const QByteArray &clField : clLine.split(' '))
    {
      const int iEq = clField.indexOf('=');
      if (iEq > 0)
        clFields[QString::fromUtf8(clField.left(iEq))] = QString::fromUtf8(clField.mid(iEq + 1));
    }
    clLines.push_back(clFields);
  }
  return clLines;
}

// Job 11: 100.0 to 102.4 MHz in 1024 points, average, 20 s time limit.
// Job 12: 433.92 MHz centre, 1 MHz span, resolution code 2, minimum and maximum.
const std::vector<JobSetup> TwoJobs = {
    {11, RecordCfgType_Spectrum, 100000000, 102400000, 20000, 100, 1024, RECORD_DETECTOR_AVG, 0, AssignRunType_Loop, 5,
     20, 10, 150},
    {12, RecordCfgType_SpectrumCentre, 433920000, 1000000, 0, 0, 0x02, RECORD_DETECTOR_MIN | RECORD_DETECTOR_MAX, 512,
     AssignRunType_Loop, 5, -32768, -32768, -32768},
};

class JobMachinery : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(m_clTemp.isValid());
    m_clstrCfgLog = m_clTemp.filePath(QStringLiteral("cfg.log"));
    qputenv("ONDAVIS_STUB_CFG_LOG", m_clstrCfgLog.toUtf8());
    qputenv("ONDAVIS_STUB_CUED", "1");
    qunsetenv("ONDAVIS_STUB_START_RESULT");
    qunsetenv("ONDAVIS_STUB_DEVICES");
    m_clCue.setFileName(StubPath);
    ASSERT_TRUE(m_clCue.load());
    m_pfnCueResult = reinterpret_cast<CueResultFn>(m_clCue.resolve("OndavisStub_CueResult"));
    m_pfnCueEvent = reinterpret_cast<CueEventFn>(m_clCue.resolve("OndavisStub_CueEvent"));
    m_pfnSetDevices = reinterpret_cast<SetDevicesFn>(m_clCue.resolve("OndavisStub_SetDevices"));
    ASSERT_TRUE(m_pfnCueResult && m_pfnCueEvent && m_pfnSetDevices);
  }
  void TearDown() override
  {
    m_clProbe.Unbind();
    QFile::remove(m_clProbe.D().clstrConfigFile);
  }
  // Binds the stub (or another build of it), finds its receiver and loads the jobs.
  void Start(const std::vector<JobSetup> &clJobs, const QString &clstrLibrary = StubPath)
  {
    ASSERT_TRUE(m_clProbe.Bind({clstrLibrary}));
    ASSERT_TRUE(m_clProbe.Search());
    ASSERT_EQ(m_clProbe.D().clDrivers.at(0)->clDevices.size(), 1);
    // The receiver description as the viewer got it from the recorder.
    JobRules::Raw_Fill_SdrInfo(m_clProbe.Device().stDevice, m_stSdr, QStringLiteral("Not found"));
    EXPECT_EQ(m_stSdr.SdrNr, Record_Crc32("STUB0001", 8));
    WriteConfig(m_clProbe.D().clstrConfigFile, clJobs, m_stSdr);
    ASSERT_TRUE(m_clProbe.Load()) << qPrintable(m_clProbe.D().clstrConfigError);
  }
  StructRecordJob &Job(int i) { return m_clProbe.D().clJobs.at(size_t(i)); }
  // A last result of one average block, as a driver would send it.
  StructZynRecordResult LastResult()
  {
    StructZynRecordResult stResult{};
    stResult.iVersion = ZYN_RECORD_RESULT_VERSION;
    stResult.ucLast = 1;
    stResult.ucValid = 1;
    stResult.ucBlockCount = 1;
    stResult.aBlock[0].iKind = 2;
    stResult.aBlock[0].uiCount = 4;
    return stResult;
  }

  QTemporaryDir m_clTemp;
  StructMonitorSdrInfo m_stSdr{};
  QString m_clstrCfgLog;
  QLibrary m_clCue;
  CueResultFn m_pfnCueResult = nullptr;
  CueEventFn m_pfnCueEvent = nullptr;
  SetDevicesFn m_pfnSetDevices = nullptr;
  COndavisScheduler m_clScheduler{false};
  CSchedulerProbe m_clProbe{m_clScheduler};
};

TEST_F(JobMachinery, TwoJobsGiveTheirRecordConfigurationsAndAlternate)
{
  Start(TwoJobs);
  ASSERT_EQ(m_clProbe.D().clJobs.size(), 2u);
  EXPECT_EQ(Job(0).ucState, JobState_Ready);
  EXPECT_EQ(Job(1).ucState, JobState_Ready);

  const float afValues[4] = {-90.0f, -80.0f, -70.0f, -60.0f};
  const float *apValues[3] = {afValues, afValues, afValues};
  m_clProbe.Schedule(T0);
  for (int iRun = 0; iRun < 4; ++iRun)
  {
    const StructZynRecordResult stResult = LastResult();
    ASSERT_EQ(m_pfnCueResult(&stResult, apValues), 0) << "run " << iRun;
    m_clProbe.Results(); // ends the run and starts the other job
  }

  const auto clLines = ReadCfgLog(m_clstrCfgLog);
  ASSERT_GE(clLines.size(), 4u);
  // Never tried: the later job first; then the one tried longest ago.
  const QString aclstrCentres[2] = {QStringLiteral("433920000"), QStringLiteral("101200000")};
  for (size_t i = 0; i < 4; ++i)
    EXPECT_EQ(clLines[i].at(QStringLiteral("centre")), aclstrCentres[i % 2]) << "start " << i;

  const std::map<QString, QString> clSpan = clLines[1];
  const std::map<QString, QString> clCentre = clLines[0];
  const struct
  {
    const char *pszField;
    const char *pszSpan;   // job 11
    const char *pszCentre; // job 12
  } astFields[] = {
      {"version", "3", "3"},
      {"id", "1", "1"},
      {"address", "Stub:", "Stub:"},
      {"type", "2", "2"},
      {"centre", "101200000", "433920000"},
      {"span", "2400000", "1000000"},
      {"resolution", "0", "2"}, // 2343.75 Hz: row 0, column 0
      {"points", "1024", "512"},
      {"gainset", "1", "0"},
      {"gain", "20", "-32768"},
      {"attset", "1", "0"},
      {"att", "10", "-32768"},
      {"offset", "150", "0"},
      {"duration", "20000", "1"}, // a time limit of 0 goes as 1
      {"detector", "2", "3"},
      {"dwell", "100", "0"},
      {"result", "1", "1"},
      {"event", "1", "1"},
  };
  for (const auto &stField : astFields)
  {
    EXPECT_EQ(clSpan.at(QString::fromLatin1(stField.pszField)), QString::fromLatin1(stField.pszSpan))
        << stField.pszField;
    EXPECT_EQ(clCentre.at(QString::fromLatin1(stField.pszField)), QString::fromLatin1(stField.pszCentre))
        << stField.pszField;
  }
  // Every start has a sequence number of its own, never 0.
  std::set<QString> clSeqs;
  for (const auto &clLine : clLines)
    clSeqs.insert(clLine.at(QStringLiteral("seq")));
  EXPECT_EQ(clSeqs.size(), clLines.size());
  EXPECT_EQ(clSeqs.count(QStringLiteral("0")), 0u);
}

// Takes whatever the worker writes to the viewer.
class CAcceptingLink : public CCardevoFileFormat
{
public:
  uint8_t Write_Object(const StructMonitorFileFormat &, QString * = nullptr) override { return MONITOR_STREAM_OK; }
  QString Set_Write_Control(int, uint64_t) override { return QString(); }
};

TEST_F(JobMachinery, ResultsReachAnHourlyFileThatReadsToItsEndAfterTheStop)
{
  Start({TwoJobs[0]});
  CAcceptingLink clLink;
  m_clScheduler.Raw_Attach_Link(&clLink);
  const QString clstrFolder = m_clTemp.filePath(QStringLiteral("records"));
  ASSERT_TRUE(QDir().mkpath(clstrFolder));
  m_clProbe.D().clLocal.clstrRecordPath = clstrFolder;
  m_clProbe.D().clLocal.clstrBaseFileName = QStringLiteral("Demo");
  ASSERT_TRUE(m_clProbe.StartSaver());
  m_clProbe.SendState(); // identity header and job records reach the saver without waking it
  m_clProbe.Schedule(T0);
  ASSERT_EQ(Job(0).ucState, JobState_Running);
  float afValues[4] = {-91.5f, -80.25f, -40.0f, -99.0f};
  const float *apValues[3] = {afValues, nullptr, nullptr};
  StructZynRecordResult stResult = LastResult();
  stResult.ucLast = 0;
  constexpr int Results = 5;
  for (int i = 0; i < Results; ++i)
  {
    stResult.tStart = T0 + i * 100;
    ASSERT_EQ(m_pfnCueResult(&stResult, apValues), 0);
    m_clProbe.Results();
  }
  m_clScheduler.Slot_StopThread(); // as the quit signal or Ctrl-C stop the recorder
  m_clScheduler.Raw_Attach_Link(nullptr);

  const QStringList clstrlFiles = QDir(clstrFolder).entryList({QStringLiteral("*_Demo.mf")}, QDir::Files);
  ASSERT_EQ(clstrlFiles.size(), 1);
  CCardevoFileFormat clReader;
  StructMonitorHeader stHeader{};
  ASSERT_EQ(clReader.Open_Read(QDir(clstrFolder).filePath(clstrlFiles[0]), &stHeader, 0), QString());
  std::vector<int> clKinds;
  auto pstRecord = NewRecord(MonitorFileFormat_None);
  uint8_t ucResult = 0;
  while ((ucResult = clReader.Read_Next(*pstRecord)) == MONITOR_STREAM_OK)
    clKinds.push_back(pstRecord->eKind);
  EXPECT_EQ(ucResult, MONITOR_STREAM_END);
  EXPECT_EQ(clKinds, (std::vector<int>{MonitorFileFormat_SdrInfo, MonitorFileFormat_RecordCfg,
                                       MonitorFileFormat_AssignRecord, MonitorFileFormat_Measurement,
                                       MonitorFileFormat_Measurement, MonitorFileFormat_Measurement,
                                       MonitorFileFormat_Measurement, MonitorFileFormat_Measurement}));
  // The identity header of the replay replaced the configuration's header.
  EXPECT_EQ(stHeader.LocationNr, Record_Crc32(stHeader.LocationName, std::strlen(stHeader.LocationName)));
  EXPECT_EQ(stHeader.FileMagic >> 32, stHeader.LocationNr & 0x7FFFFFFFu);
}

TEST_F(JobMachinery, ResultBecomesAMeasurementRecordWithTheValuesTheDriverSent)
{
  Start({TwoJobs[0]});
  m_clProbe.Schedule(T0);
  ASSERT_EQ(Job(0).ucState, JobState_Running);

  float afValues[4] = {-91.5f, -80.25f, -40.0f, -99.0f};
  const float *apValues[3] = {afValues, nullptr, nullptr};
  StructZynRecordResult stResult = LastResult();
  stResult.ucLast = 0;
  stResult.iReceiver = 1;
  stResult.iStream = 2;
  stResult.tStart = T0 + 123;
  stResult.uiDurationMs = 70000; // more than 16 bits hold
  stResult.ullStartHz = 100000000;
  stResult.ullStopHz = 102400000;
  stResult.sGain = 20;
  stResult.sAttenuator = 10;
  stResult.sTemperature = 257; // 25.7 degrees
  stResult.fExtraLevel = 1.5f;
  stResult.fLevelOffsetDb = 1.25f;
  ASSERT_EQ(m_pfnCueResult(&stResult, apValues), 0);
  const quint64 ullBefore = m_clProbe.D().ullDeliveredRecords.load();
  m_clProbe.Results();
  ASSERT_EQ(m_clProbe.D().ullDeliveredRecords.load(), ullBefore + 1);

  const StructMonitorFileFormat &stRecord = *m_clProbe.D().pstRecord;
  ASSERT_EQ(stRecord.eKind, MonitorFileFormat_Measurement);
  const StructMonitorMeasurement &stM = stRecord.stMeasurement;
  EXPECT_EQ(stM.ulVersion, 3u);
  EXPECT_EQ(stM.tMeasureTime, T0 + 123);
  EXPECT_EQ(stM.ulDuration, 65535u);
  EXPECT_EQ(stM.ulRecordCfgNr, 11u);
  EXPECT_EQ(stM.ulAssignRecordNr, 11u);
  EXPECT_EQ(stM.ulSdrNr, Record_Crc32("STUB0001", 8));
  EXPECT_EQ(stM.ucSdrReceiver, 1);
  EXPECT_EQ(stM.ucSdrStream, 2);
  EXPECT_EQ(stM.sSdrGain, 20);
  EXPECT_EQ(stM.cTemperature, 25);
  EXPECT_EQ(stM.ullFreqStart, 100000000u);
  EXPECT_EQ(stM.ullFreqStop, 102400000u);
  EXPECT_EQ(stM.ulRecordCfgType, 2u);
  EXPECT_EQ(stM.fExtraLevel, 1.5f);
  EXPECT_EQ(stM.sAttenuator, 10);
  EXPECT_EQ(stM.sLevelOffset, 125);
  EXPECT_EQ(stM.ucSubKind, MeasurementSubKind_SpectrumAvg);
  EXPECT_EQ(stM.stSpectrum.usSegmentCount, 1);
  EXPECT_EQ(stM.stSpectrum.usSegmentIndex, 1);
  EXPECT_EQ(stM.stSpectrum.ullSegmentStart, 100000000u);
  EXPECT_EQ(stM.stSpectrum.ullSegmentStop, 102400000u);
  EXPECT_EQ(stM.stSpectrum.ulFlags, 0u); // the stub's rows carry no alignment mark
  ASSERT_EQ(stM.stSpectrum.ulValueCount, 4u);
  // The stub overwrote its arrays after the callback: the record still holds
  // what the driver sent.
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(stM.stSpectrum.afValues[i], afValues[i]) << i;
  // Not the last result: the run goes on.
  EXPECT_EQ(Job(0).ucState, JobState_Running);
  EXPECT_NE(m_clProbe.Device().ulRunSlot, 0u);
}

TEST_F(JobMachinery, EveryUsedValueBlockGivesARecordOfItsOwn)
{
  Start({TwoJobs[1]}); // minimum and maximum
  m_clProbe.Schedule(T0);
  const float afMin[2] = {-100.0f, -99.0f}, afMax[2] = {-50.0f, -49.0f}, afAvg[2] = {-70.0f, -69.0f};
  const float *apValues[3] = {afMin, afMax, afAvg};
  StructZynRecordResult stResult = LastResult();
  stResult.ucBlockCount = 3;
  for (int i = 0; i < 3; ++i)
  {
    stResult.aBlock[i].iKind = i; // minimum, maximum, average
    stResult.aBlock[i].uiCount = 2;
  }
  ASSERT_EQ(m_pfnCueResult(&stResult, apValues), 0);
  const quint64 ullBefore = m_clProbe.D().ullDeliveredRecords.load();
  m_clProbe.Results();
  EXPECT_EQ(m_clProbe.D().ullDeliveredRecords.load(), ullBefore + 2); // the average is not asked for
  EXPECT_EQ(m_clProbe.D().pstRecord->stMeasurement.ucSubKind, MeasurementSubKind_SpectrumMax);
  EXPECT_EQ(m_clProbe.D().pstRecord->stMeasurement.stSpectrum.afValues[0], -50.0f);
  // The last result frees the receiver; the job is Ready and starts again.
  EXPECT_EQ(ReadCfgLog(m_clstrCfgLog).size(), 2u);
}

// A driver marks a bin it did not measure with the smallest normal float; a
// measurement has no such marker and would store and send it as 0 dB, and so
// would a NaN or an infinity. A result with such a bin in any used block is
// refused with its reason in the status (and the log), once a run; complete
// results before and after it still become records.
TEST_F(JobMachinery, ResultWithAnUnmeasuredBinIsRefusedWithItsReason)
{
  Start({TwoJobs[1]}); // minimum and maximum
  m_clProbe.Schedule(T0);
  ASSERT_EQ(Job(0).ucState, JobState_Running);
  float afMin[3] = {-100.0f, -99.0f, -98.0f}, afMax[3] = {-50.0f, -49.0f, -48.0f};
  const float *apValues[3] = {afMin, afMax, nullptr};
  StructZynRecordResult stResult = LastResult();
  stResult.ucLast = 0;
  stResult.ucBlockCount = 2;
  for (int i = 0; i < 2; ++i)
  {
    stResult.aBlock[i].iKind = i; // minimum, maximum
    stResult.aBlock[i].uiCount = 3;
  }
  const auto Deliver = [&]()
  {
    const quint64 ullBefore = m_clProbe.D().ullDeliveredRecords.load();
    EXPECT_EQ(m_pfnCueResult(&stResult, apValues), 0);
    m_clProbe.Results();
    return m_clProbe.D().ullDeliveredRecords.load() - ullBefore;
  };
  EXPECT_EQ(Deliver(), 2u); // the check sees complete results through
  EXPECT_EQ(m_clProbe.StandingError(RecordAction_Internal), QString());

  // Every value that is no level, in either block and at either end.
  const struct
  {
    float fValue;
    float *pfBin;
    const char *pszWhat;
  } astCases[] = {
      {FLT_MIN, &afMax[2], "the marker, last bin of the maximum"},
      {std::numeric_limits<float>::quiet_NaN(), &afMax[2], "NaN, last bin of the maximum"},
      {-std::numeric_limits<float>::quiet_NaN(), &afMin[0], "negative NaN, first bin of the minimum"},
      {std::numeric_limits<float>::signaling_NaN(), &afMin[1], "signalling NaN, a middle bin"},
      {std::numeric_limits<float>::infinity(), &afMin[0], "+infinity, first bin of the minimum"},
      {-std::numeric_limits<float>::infinity(), &afMax[1], "-infinity, a middle bin of the maximum"},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszWhat);
    const float fKept = *stCase.pfBin;
    *stCase.pfBin = stCase.fValue;
    EXPECT_EQ(Deliver(), 0u);
    const QString clstrReason = m_clProbe.StandingError(RecordAction_Internal);
    EXPECT_TRUE(clstrReason.contains(QStringLiteral("1 of 6 bins not measured"))) << qPrintable(clstrReason);
    EXPECT_TRUE(clstrReason.contains(QStringLiteral("'Job 12'"))) << qPrintable(clstrReason);
    EXPECT_EQ(m_clProbe.D().pstRecord->stMeasurement.stSpectrum.afValues[2], -48.0f); // the last record stays
    EXPECT_EQ(Job(0).ucState, JobState_Running);
    *stCase.pfBin = fKept;
    EXPECT_EQ(Deliver(), 2u);
  }
  // The largest finite levels are levels.
  afMin[0] = -std::numeric_limits<float>::max();
  afMax[0] = std::numeric_limits<float>::max();
  EXPECT_EQ(Deliver(), 2u);
}

// Results measured with the receiver's input beyond its range: the status
// names each receiver and job with its own count, the first at once, the
// rest together once the minute between reports has passed.
TEST_F(JobMachinery, OverloadReportNamesEachJobWithItsOwnCount)
{
  Start(TwoJobs);
  m_clProbe.Schedule(T0);
  const float afValues[4] = {-90.0f, -80.0f, -70.0f, -60.0f};
  const float *apValues[3] = {afValues, afValues, afValues};
  // The jobs take turns: every result of the first job is overloaded, one of
  // the other's.
  constexpr size_t Runs = 8;
  const QString clstrReceiver =
      QStringLiteral("receiver %1:%2")
          .arg(QString::fromUtf8(m_stSdr.SdrHw, int(qstrnlen(m_stSdr.SdrHw, sizeof m_stSdr.SdrHw))),
               QString::fromUtf8(m_stSdr.SdrSer, int(qstrnlen(m_stSdr.SdrSer, sizeof m_stSdr.SdrSer))));
  const auto Line = [&](int iResults, const QString &clstrJob)
  {
    return QStringLiteral(
               "Warning: %1 was overloaded: results of job '%2' measured with its input beyond its range (%3)")
        .arg(clstrReceiver, clstrJob)
        .arg(iResults);
  };
  std::map<QString, int> clExpected; // overloaded results of each job since the first report
  QString clstrFirstJob;
  for (size_t iRun = 0; iRun < Runs; ++iRun)
  {
    QString clstrRunning;
    for (int i = 0; i < 2; ++i)
      if (Job(i).ucState == JobState_Running)
        clstrRunning = Job(i).Name();
    ASSERT_FALSE(clstrRunning.isEmpty()) << "run " << iRun;
    StructZynRecordResult stResult = LastResult();
    stResult.ucBlockCount = 3;
    for (int i = 0; i < 3; ++i)
      stResult.aBlock[i].iKind = i; // minimum, maximum, average: each job uses its own
    if (iRun == 0)
      clstrFirstJob = clstrRunning;
    const bool bOverloaded = clstrRunning == clstrFirstJob || clExpected.count(clstrRunning) == 0;
    stResult.uiFlags = bOverloaded ? ZYN_RESULT_FLAG_OVERLOAD : 0u;
    if (iRun != 0 && bOverloaded)
      ++clExpected[clstrRunning];
    if (iRun + 1 == Runs)
      m_clProbe.D().tOverloadReported = 1; // the last report long ago
    ASSERT_EQ(m_pfnCueResult(&stResult, apValues), 0) << "run " << iRun;
    m_clProbe.Results(); // ends the run and starts the other job
    if (iRun == 0)
    {
      // The first at once, naming only the job that was overloaded.
      const QString clstrFirst = m_clProbe.StandingError(RecordAction_Internal);
      EXPECT_TRUE(clstrFirst.contains(Line(1, clstrFirstJob))) << qPrintable(clstrFirst);
      EXPECT_EQ(clstrFirst.count(QStringLiteral("was overloaded")), 1) << qPrintable(clstrFirst);
    }
  }
  // The rest together: each job with its own count.
  ASSERT_EQ(clExpected.size(), 2u);
  EXPECT_NE(clExpected.begin()->second, clExpected.rbegin()->second) << "the case does not test what it says";
  const QString clstrReport = m_clProbe.StandingError(RecordAction_Internal);
  for (const auto &[clstrJob, iResults] : clExpected)
    EXPECT_TRUE(clstrReport.contains(Line(iResults, clstrJob))) << qPrintable(clstrReport);
  EXPECT_EQ(clstrReport.count(QStringLiteral("was overloaded")), 2) << qPrintable(clstrReport);
  EXPECT_TRUE(m_clProbe.D().clOverloads.empty());
}

TEST_F(JobMachinery, LastResultWithoutValuesFreesTheReceiver)
{
  Start({TwoJobs[0]});
  m_clProbe.Schedule(T0);
  StructZynRecordResult stResult = LastResult();
  stResult.ucValid = 0;
  ASSERT_EQ(m_pfnCueResult(&stResult, nullptr), 0);
  const quint64 ullBefore = m_clProbe.D().ullDeliveredRecords.load();
  m_clProbe.Results();
  EXPECT_EQ(m_clProbe.D().ullDeliveredRecords.load(), ullBefore);
  // Freed and chosen again in the same batch.
  EXPECT_EQ(ReadCfgLog(m_clstrCfgLog).size(), 2u);
  EXPECT_EQ(Job(0).ucState, JobState_Running);
}

TEST_F(JobMachinery, DriverEventStopsTheJobAndItWaitsBeforeTheNextTry)
{
  Start({TwoJobs[0]});
  m_clProbe.Schedule(T0);
  ASSERT_EQ(Job(0).ucState, JobState_Running);
  const qint64 tFailed = m_clProbe.D().clClock.Steady();
  ASSERT_EQ(m_pfnCueEvent(ZynDriver_RecordFailed, "Stub: tuner lost lock"), 0);
  m_clProbe.Events();
  EXPECT_EQ(Job(0).ucState, JobState_Ready);
  EXPECT_EQ(Job(0).ucFailureCount, 1);
  EXPECT_EQ(
      Job(0).clstrError,
      QStringLiteral("<ERROR>Error: 'Stub:STUB0001': Can not start record 'Job 11' (Return: Stub: tuner lost lock)!"));
  EXPECT_EQ(m_clProbe.Device().ulRunSlot, 0u);
  // A real pause (seconds after the failure on the recorder's own clock): the
  // job is no candidate until its earliest start.
  const qint64 tEarliest = Job(0).tEarliestStart;
  EXPECT_GE(tEarliest - tFailed, 1000);
  m_clProbe.Schedule(tEarliest - 1);
  EXPECT_EQ(Job(0).ucState, JobState_Ready);
  // The status line is the job's error as it stands: it names the job.
  EXPECT_EQ(
      m_clProbe.D().clstrConfigError,
      QStringLiteral("<ERROR>Error: 'Stub:STUB0001': Can not start record 'Job 11' (Return: Stub: tuner lost lock)!"));
  EXPECT_EQ(ReadCfgLog(m_clstrCfgLog).size(), 1u);
  m_clProbe.Schedule(tEarliest);
  EXPECT_EQ(Job(0).ucState, JobState_Running);
  EXPECT_EQ(ReadCfgLog(m_clstrCfgLog).size(), 2u);
}

TEST_F(JobMachinery, ReceiverLostEventSetsTheJobToNoSdr)
{
  Start({TwoJobs[0]});
  m_clProbe.Schedule(T0);
  ASSERT_EQ(m_pfnCueEvent(ZynDriver_UnknownDriverHandle, nullptr), 0);
  m_clProbe.Events();
  EXPECT_EQ(Job(0).ucState, JobState_NoSdr);
  EXPECT_TRUE(Job(0).clstrError.endsWith(QStringLiteral("(Return: -5)!"))) << qPrintable(Job(0).clstrError);
  const quint32 ulDeviceNr = m_clProbe.Device().ulDeviceNr;
  // The wake-up that merges queued reports tries nothing without one.
  m_clProbe.Merge();
  EXPECT_EQ(Job(0).ucState, JobState_NoSdr);
  // The driver's next search reports the receiver as before (it never left
  // the list): the job runs again on it, under its number.
  EXPECT_TRUE(m_clProbe.Search());
  ASSERT_EQ(m_clProbe.D().clDrivers[0]->clDevices.size(), 1);
  EXPECT_EQ(m_clProbe.Device().ulDeviceNr, ulDeviceNr);
  EXPECT_EQ(Job(0).ucState, JobState_Running);
  EXPECT_EQ(m_clProbe.Device().ulRunSlot, Job(0).stAssign.AssignRecordNr);
}

// A run may take its time limit plus the one result its driver plans (a run
// ends with the result that reaches its limit), plus the answer margin: a
// sweep slower than the margin is waited for, a run past it is stopped and
// started again. Until its first measurement the job is not called quiet
// before that either.
TEST_F(JobMachinery, RunIsGivenItsTimeLimitAndOnePlannedResult)
{
  const QString clstrNoPlan = QStringLiteral(ONDAVIS_FIXTURE_DIR "/OndavisDriver_StubNoCheck.so");
  const struct
  {
    const char *pszName;
    QString clstrLibrary;
    quint32 ulTimeLimit;
    const char *pszPlanMs;
    qint64 tAllowance;
  } astCases[] = {
      {"20 s limit, 20 ms results", StubPath, 20000, "20", 15000 + 20000 + 20},
      {"editor's limit, 25 s sweep", StubPath, 1, "25000", 15000 + 1 + 25000},
      {"no limit (1 ms), 60 s sweep", StubPath, 0, "60000", 15000 + 1 + 60000},
      {"driver plans nothing", StubPath, 20000, "0", 15000 + 20000},
      {"driver without a plan", clstrNoPlan, 1, "25000", 15000 + 1},
      {"driver without a plan, 20 s limit", clstrNoPlan, 20000, "25000", 15000 + 20000},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    qputenv("ONDAVIS_STUB_PLAN_MS", stCase.pszPlanMs);
    QFile::remove(m_clstrCfgLog);
    JobSetup stJob = TwoJobs[0];
    stJob.ulDuration = stCase.ulTimeLimit;
    Start({stJob}, stCase.clstrLibrary);
    m_clProbe.Schedule(T0);
    ASSERT_EQ(Job(0).ucState, JobState_Running);
    m_clProbe.Schedule(T0 + 15001);
    m_clProbe.Schedule(T0 + stCase.tAllowance);
    EXPECT_EQ(ReadCfgLog(m_clstrCfgLog).size(), 1u);
    EXPECT_EQ(Job(0).ucState, JobState_Running);
    EXPECT_EQ(Job(0).stAssign.ullVisibleStatus, quint64(JobVisible_Active));
    EXPECT_EQ(m_clProbe.StatusText(), QStringLiteral("<WORK>The defined job is running."));
    // No answer after that: stopped and Ready, chosen again after the
    // pause of a hung run; quiet.
    const qint64 tHung = T0 + stCase.tAllowance + 1;
    m_clProbe.Schedule(tHung);
    EXPECT_EQ(ReadCfgLog(m_clstrCfgLog).size(), 1u);
    EXPECT_EQ(Job(0).ucState, JobState_Ready);
    EXPECT_EQ(Job(0).ucHangCount, 1);
    m_clProbe.Schedule(tHung + JobRules::Hang_BackOff_Ms(1) - 1);
    EXPECT_EQ(ReadCfgLog(m_clstrCfgLog).size(), 1u);
    m_clProbe.Schedule(tHung + JobRules::Hang_BackOff_Ms(1));
    EXPECT_EQ(ReadCfgLog(m_clstrCfgLog).size(), 2u);
    EXPECT_EQ(Job(0).ucState, JobState_Running);
    EXPECT_EQ(Job(0).stAssign.ullVisibleStatus, quint64(JobVisible_Silent));
    EXPECT_EQ(m_clProbe.StatusText(), QStringLiteral("<ERROR>Jobs: Run: -; No results: Job 11"));
    m_clProbe.Unbind();
  }
  qunsetenv("ONDAVIS_STUB_PLAN_MS");
}

// A driver that keeps delivering past the time limit never holds the
// receiver longer than the run may take: its results do not move the end.
TEST_F(JobMachinery, ResultsNeverHoldARunPastItsTimeLimit)
{
  Start({TwoJobs[0]}); // 20 s time limit, 20 ms per result: 35020 ms in all
  // The run began long before now; its driver still delivers.
  m_clProbe.Schedule(T0);
  ASSERT_EQ(Job(0).ucState, JobState_Running);
  EXPECT_EQ(m_clProbe.Device().tJobDeadline, T0 + 35020);
  float afValues[4] = {-91.5f, -80.25f, -40.0f, -99.0f};
  const float *apValues[3] = {afValues, nullptr, nullptr};
  StructZynRecordResult stResult = LastResult();
  stResult.ucLast = 0;
  stResult.uiPlannedMs = 20;
  stResult.tStart = QDateTime::currentMSecsSinceEpoch();
  ASSERT_EQ(m_pfnCueResult(&stResult, apValues), 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return m_clProbe.QueuedResults() > 0; }, 10000));
  m_clProbe.Results(); // its pass runs at the present time, long past the run's end
  EXPECT_EQ(ReadCfgLog(m_clstrCfgLog).size(), 2u) << "a result held the run past its time limit";
  ASSERT_EQ(Job(0).ucState, JobState_Running);
  const qint64 tRestart = Job(0).tLastStart;
  ASSERT_GT(tRestart, T0);
  EXPECT_EQ(m_clProbe.Device().tJobDeadline, tRestart + 35020);

  // A driver that reports a slower result than it planned is given that one
  // result, once, from the run's start: still a bound, whatever comes after.
  for (const quint32 ulPlannedMs : {40000u, 40000u, 30000u})
  {
    stResult.uiPlannedMs = ulPlannedMs;
    stResult.tStart = QDateTime::currentMSecsSinceEpoch();
    ASSERT_EQ(m_pfnCueResult(&stResult, apValues), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_clProbe.QueuedResults() > 0; }, 10000));
    m_clProbe.Results();
    EXPECT_EQ(m_clProbe.Device().tJobDeadline, tRestart + 15000 + 20000 + 40000);
  }
}

TEST_F(JobMachinery, RunningJobWithoutMeasurementsIsCalledQuietUntilItDelivers)
{
  Start({TwoJobs[0]}); // 20 s limit, 100 ms per result: the run's 35 s decide the first result
  m_clProbe.Schedule(T0);
  ASSERT_EQ(Job(0).ucState, JobState_Running);
  // No answer after the time limit: the run is stopped, started again after
  // the pause of a hung run (twice as long after the second), quiet.
  const qint64 tFirstHang = T0 + 35021;
  const qint64 tSecondStart = tFirstHang + JobRules::Hang_BackOff_Ms(1);
  const qint64 tSecondHang = tSecondStart + 35021;
  const struct
  {
    qint64 tAt;
    bool bQuiet;
    quint8 ucState;
  } astSteps[] = {{T0 + 35020, false, JobState_Running},
                  {tFirstHang, true, JobState_Ready},
                  {tSecondStart, true, JobState_Running},
                  {tSecondHang, true, JobState_Ready},
                  {tSecondHang + JobRules::Hang_BackOff_Ms(2), true, JobState_Running}};
  for (const auto &stStep : astSteps)
  {
    SCOPED_TRACE(stStep.tAt - T0);
    m_clProbe.Schedule(stStep.tAt);
    EXPECT_EQ(Job(0).ucState, stStep.ucState);
    if (stStep.ucState != JobState_Running)
      continue;
    EXPECT_EQ(Job(0).stAssign.ullVisibleStatus, quint64(stStep.bQuiet ? JobVisible_Silent : JobVisible_Active));
    EXPECT_EQ(m_clProbe.StatusText(), stStep.bQuiet ? QStringLiteral("<ERROR>Jobs: Run: -; No results: Job 11")
                                                    : QStringLiteral("<WORK>The defined job is running."));
  }
  EXPECT_EQ(ReadCfgLog(m_clstrCfgLog).size(), 3u);
  EXPECT_EQ(Job(0).ucHangCount, 2);

  // One measurement and the job runs again in every sense.
  float afValues[4] = {-91.5f, -80.25f, -40.0f, -99.0f};
  const float *apValues[3] = {afValues, nullptr, nullptr};
  StructZynRecordResult stResult = LastResult();
  stResult.ucLast = 0;
  stResult.tStart = Job(0).tLastStart + 100;
  ASSERT_EQ(m_pfnCueResult(&stResult, apValues), 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return m_clProbe.QueuedResults() > 0; }, 10000));
  m_clProbe.Results();
  EXPECT_EQ(Job(0).stAssign.ullVisibleStatus, quint64(JobVisible_Active));
  EXPECT_EQ(m_clProbe.StatusText(), QStringLiteral("<WORK>The defined job is running."));
  EXPECT_EQ(Job(0).ucHangCount, 0); // an answer ends the row of hung runs
}

TEST_F(JobMachinery, FailedStartsBackOffAndStopConfigurationsNeverRun)
{
  qputenv("ONDAVIS_STUB_START_RESULT", "-8");
  // Job 13 stops configuration 99 (no such job): it stays, but never measures.
  JobSetup stStop = TwoJobs[1];
  stStop.ulNr = 13;
  stStop.ucCfgType = RecordCfgType_Stop;
  stStop.llA = 99;
  Start({TwoJobs[0], stStop});
  ASSERT_EQ(m_clProbe.D().clJobs.size(), 2u);
  m_clProbe.Schedule(T0);
  ASSERT_EQ(ReadCfgLog(m_clstrCfgLog).size(), 1u);
  EXPECT_EQ(Job(0).ucState, JobState_Ready);
  EXPECT_EQ(Job(0).ucFailureCount, 1);
  EXPECT_GT(Job(0).tEarliestStart, T0);
  EXPECT_EQ(Job(1).tLastStart, -1); // never chosen
  EXPECT_EQ(m_clProbe.Device().ulRunSlot, 0u);
  m_clProbe.Schedule(T0 + 1);
  EXPECT_EQ(ReadCfgLog(m_clstrCfgLog).size(), 1u);
}

TEST_F(JobMachinery, PeriodicJobWithoutPeriodIsRefused)
{
  JobSetup stJob = TwoJobs[0];
  stJob.ucRunType = AssignRunType_Periodic;
  stJob.tPeriod = 60000;
  Start({stJob});
  // The file codec already refuses such a period; a job may still carry one.
  Job(0).stAssign.tPeriod = 0;
  m_clProbe.Schedule(T0);
  EXPECT_EQ(Job(0).ucState, JobState_Failed);
  EXPECT_EQ(Job(0).clstrError, QStringLiteral("<ERROR>Error: job 'Job 11': Invalid period: '0'!"));
  EXPECT_TRUE(ReadCfgLog(m_clstrCfgLog).empty());
  // The recorder's status line names the job once, with one tag, one
  // "Error:" and one closing mark.
  EXPECT_EQ(m_clProbe.D().clstrConfigError, QStringLiteral("<ERROR>Error: job 'Job 11': Invalid period: '0'!"));
}

TEST_F(JobMachinery, PeriodicJobStartsOnItsInstant)
{
  JobSetup stJob = TwoJobs[0];
  stJob.ucRunType = AssignRunType_Periodic;
  stJob.tPeriod = 60000;
  stJob.tOffset = 15000;
  Start({stJob});
  const qint64 tNow = 1700000000000 + 1000; // the next instant 15 s after a full minute
  m_clProbe.Schedule(tNow);
  EXPECT_EQ(Job(0).tNextPeriodic, 1700000055000);
  EXPECT_EQ(Job(0).ucState, JobState_Ready);
  m_clProbe.Schedule(1700000054999);
  EXPECT_EQ(Job(0).ucState, JobState_Ready);
  m_clProbe.Schedule(1700000055000);
  EXPECT_EQ(Job(0).ucState, JobState_Running);
}

TEST_F(JobMachinery, ReloadKeepsUnchangedJobsAndReplacesChangedOnes)
{
  Start(TwoJobs);
  m_clProbe.Schedule(T0);
  ASSERT_EQ(Job(1).ucState, JobState_Running);
  // Same file again: the running job is stopped once, both entries stay.
  ASSERT_TRUE(m_clProbe.Load());
  ASSERT_EQ(m_clProbe.D().clJobs.size(), 2u);
  EXPECT_EQ(Job(0).stAssign.AssignRecordNr, 11u);
  EXPECT_EQ(Job(1).stAssign.AssignRecordNr, 12u);
  EXPECT_EQ(Job(1).ucState, JobState_Ready);
  EXPECT_EQ(m_clProbe.Device().ulRunSlot, 0u);
  // A new frequency replaces job 11: the new entry comes last.
  std::vector<JobSetup> clChanged = TwoJobs;
  clChanged[0].llB = 101200000;
  WriteConfig(m_clProbe.D().clstrConfigFile, clChanged, m_stSdr);
  ASSERT_TRUE(m_clProbe.Load());
  ASSERT_EQ(m_clProbe.D().clJobs.size(), 2u);
  EXPECT_EQ(Job(0).stAssign.AssignRecordNr, 12u);
  EXPECT_EQ(Job(1).stAssign.AssignRecordNr, 11u);
  EXPECT_EQ(Job(1).stRecordCfg.stRange.llFreqStop, 101200000);
}

// A rename reloads the jobs under the new location while one runs: the
// stopped job is started again at the same instant, with no back-off and
// no wait, whether it has its receiver alone or shares it.
TEST_F(JobMachinery, RenamedLocationStartsItsRunningJobAgainAtOnce)
{
  const struct
  {
    const char *pszCase;
    std::vector<JobSetup> clJobs;
  } astCases[] = {{"one job", {TwoJobs[0]}}, {"two jobs on one receiver", TwoJobs}};
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszCase);
    m_clProbe.Unbind();
    QFile::remove(m_clstrCfgLog);
    m_clProbe.D().clLocal.clstrLocationName = QStringLiteral("Test site");
    ASSERT_NO_FATAL_FAILURE(Start(stCase.clJobs));
    const qint64 tNow = m_clProbe.D().clClock.Steady();
    m_clProbe.Schedule(tNow);
    const quint32 ulRunning = m_clProbe.Device().ulRunSlot;
    ASSERT_NE(ulRunning, 0u);
    ASSERT_EQ(ReadCfgLog(m_clstrCfgLog).size(), 1u);

    m_clProbe.D().clLocal.clstrLocationName = QStringLiteral("Other site");
    ASSERT_TRUE(m_clProbe.Load()) << qPrintable(m_clProbe.D().clstrConfigError);
    const quint32 ulOtherNr = Record_Crc32("Other site", 10);
    EXPECT_EQ(m_clProbe.D().stConfigHeader.LocationNr, ulOtherNr);
    ASSERT_EQ(m_clProbe.D().clJobs.size(), stCase.clJobs.size());
    for (size_t i = 0; i < stCase.clJobs.size(); ++i)
    {
      EXPECT_EQ(Job(int(i)).ucState, JobState_Ready) << i;
      EXPECT_LT(Job(int(i)).tEarliestStart, 1) << i;
      EXPECT_EQ(Job(int(i)).ucFailureCount, 0) << i;
      EXPECT_EQ(Job(int(i)).stAssign.LocationNr, ulOtherNr) << i;
    }

    // No time has passed: the receiver measures again all the same.
    m_clProbe.Schedule(tNow);
    EXPECT_NE(m_clProbe.Device().ulRunSlot, 0u);
    EXPECT_EQ(ReadCfgLog(m_clstrCfgLog).size(), 2u);
    EXPECT_EQ(m_clProbe.StandingError(RecordAction_Job), QString());
    QFile::remove(m_clProbe.D().clstrConfigFile + QStringLiteral(".bak"));
  }
}

TEST_F(JobMachinery, LibrariesThatCannotBeBoundAreReportedAndLeftOut)
{
  const QString clstrLog = m_clTemp.filePath(QStringLiteral("calls.log"));
  qputenv("ONDAVIS_STUB_LOG", clstrLog.toUtf8());
  qputenv("ONDAVIS_STUB_INIT_RESULT", "-2");
  const QString clstrMissing = m_clTemp.filePath(QStringLiteral("OndavisDriver_Missing.so"));
  const QString clstrNoToken = QStringLiteral(ONDAVIS_FIXTURE_DIR "/OndavisDriver_StubNoToken.so");
  EXPECT_FALSE(m_clProbe.Bind({clstrMissing, clstrNoToken, StubPath}));
  qunsetenv("ONDAVIS_STUB_INIT_RESULT");
  qunsetenv("ONDAVIS_STUB_LOG");
  EXPECT_TRUE(m_clProbe.D().clDrivers.empty());
  const QStringList clstrlLines = m_clProbe.StandingError(RecordAction_Internal).split(QLatin1Char('\n'));
  ASSERT_EQ(clstrlLines.size(), 3);
  EXPECT_TRUE(clstrlLines[0].endsWith(QStringLiteral("<ERROR>Error: Driver '%1', can not loaded!").arg(clstrMissing)))
      << qPrintable(clstrlLines[0]);
  EXPECT_EQ(clstrlLines[1],
            QStringLiteral("<ERROR>Error: Driver '%1', not the expected functions present!").arg(clstrNoToken));
  EXPECT_EQ(clstrlLines[2], QStringLiteral("<ERROR>Error: Driver '%1', is not compatible (Version of structur (or API "
                                           "level by InitZynDriver) is not supported)!")
                                .arg(StubPath));
  // The refused driver was shut down before its library was freed.
  QFile clCalls(clstrLog);
  ASSERT_TRUE(clCalls.open(QIODevice::ReadOnly));
  EXPECT_EQ(clCalls.readAll(), QByteArray("Init\nDeinit\n"));
}

// A driver may bring its own check of a record configuration (an optional
// export): the recorder asks it before every start, and a job it refuses
// fails with the driver's reason instead of being started. A driver without
// it is bound all the same and its jobs start as before.
TEST_F(JobMachinery, DriversOwnCheckIsAskedBeforeEveryStartWhenItHasOne)
{
  const QString clstrNoCheck = QStringLiteral(ONDAVIS_FIXTURE_DIR "/OndavisDriver_StubNoCheck.so");
  const struct
  {
    const char *pszName;
    QString clstrLibrary;
    const char *pszRefusal; // the stub's check refuses every job with it
    bool bBound;
    quint8 ucState;
    size_t uiStarts;
  } astCases[] = {
      {"check agrees", StubPath, "", true, JobState_Running, 1},
      {"check refuses", StubPath, "Stub: not on this receiver", true, JobState_Failed, 0},
      {"no check", clstrNoCheck, "", false, JobState_Running, 1},
      {"no check to ask", clstrNoCheck, "Stub: not on this receiver", false, JobState_Running, 1},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    QFile::remove(m_clstrCfgLog);
    qputenv("ONDAVIS_STUB_CHECK_REFUSAL", stCase.pszRefusal);
    ASSERT_NO_FATAL_FAILURE(Start({TwoJobs[1]}, stCase.clstrLibrary));
    EXPECT_EQ(m_clProbe.D().clDrivers.at(0)->pfnZynDriver_CheckRecord != nullptr, stCase.bBound);
    m_clProbe.Schedule(T0);
    EXPECT_EQ(Job(0).ucState, stCase.ucState);
    EXPECT_EQ(ReadCfgLog(m_clstrCfgLog).size(), stCase.uiStarts);
    if (stCase.uiStarts == 0)
      EXPECT_EQ(Job(0).clstrError,
                QStringLiteral("<ERROR>Error: 'Stub:STUB0001': Job 'Job 12' can not run: Stub: not on this receiver!"));
    else
      EXPECT_EQ(Job(0).clstrError, QString());
    m_clProbe.Unbind();
  }
  qunsetenv("ONDAVIS_STUB_CHECK_REFUSAL");
}

TEST_F(JobMachinery, SearchResultsGoToTheirOwnDriver)
{
  // The second library's path contains the first one's: each keeps its own receivers.
  const QString clstrFirst = m_clTemp.filePath(QStringLiteral("OndavisDriver_Stub.so"));
  const QString clstrSecond = m_clTemp.path() + QStringLiteral("/sub") + clstrFirst;
  ASSERT_TRUE(QDir().mkpath(QFileInfo(clstrSecond).absolutePath()));
  ASSERT_TRUE(QFile::copy(StubPath, clstrFirst));
  ASSERT_TRUE(QFile::copy(StubPath, clstrSecond));
  ASSERT_TRUE(m_clProbe.Bind({clstrSecond, clstrFirst}));
  ASSERT_EQ(m_clProbe.D().clDrivers.size(), 2u);
  ASSERT_TRUE(m_clProbe.Search(2));
  EXPECT_EQ(m_clProbe.D().clDrivers[0]->clDevices.size(), 1);
  EXPECT_EQ(m_clProbe.D().clDrivers[1]->clDevices.size(), 1);
}

TEST_F(JobMachinery, ReceiverThatDisappearsTakesItsJobToNoSdr)
{
  Start({TwoJobs[0]});
  m_clProbe.Schedule(T0);
  ASSERT_EQ(Job(0).ucState, JobState_Running);
  m_pfnSetDevices(0);
  EXPECT_TRUE(m_clProbe.Search());
  m_pfnSetDevices(1);
  EXPECT_TRUE(m_clProbe.D().clDrivers[0]->clDevices.isEmpty());
  EXPECT_EQ(Job(0).ucState, JobState_NoSdr);
  // It comes back: the job is Ready and runs again.
  EXPECT_TRUE(m_clProbe.Search());
  EXPECT_EQ(m_clProbe.D().clDrivers[0]->clDevices.size(), 1);
  EXPECT_EQ(Job(0).ucState, JobState_Running);
}

TEST_F(JobMachinery, QueuedResultsAreBoundedAndHandledInBatches)
{
  Start({TwoJobs[0]});
  // Started now: the batches' passes, at the present time, find the run within its time.
  m_clProbe.Schedule(QDateTime::currentMSecsSinceEpoch());
  const float afValues[4] = {-1.0f, -2.0f, -3.0f, -4.0f};
  const float *apValues[3] = {afValues, nullptr, nullptr};
  StructZynRecordResult stResult = LastResult();
  stResult.ucLast = 0;
  for (int i = 0; i < 600; ++i)
    ASSERT_EQ(m_pfnCueResult(&stResult, apValues), 0);
  const size_t uiQueued = m_clProbe.QueuedResults();
  ASSERT_LT(uiQueued, 600u);
  const quint64 ullBefore = m_clProbe.D().ullDeliveredRecords.load();
  m_clProbe.Results();
  EXPECT_EQ(m_clProbe.QueuedResults(), uiQueued - 64);
  EXPECT_TRUE(
      m_clProbe.StandingError(RecordAction_Internal)
          .endsWith(QStringLiteral("<WARNING>Warning: the recorder can not keep up! Driver results dropped: %1, "
                                   "driver events dropped: 0")
                        .arg(600 - uiQueued)))
      << qPrintable(m_clProbe.StandingError(RecordAction_Internal));
  while (m_clProbe.QueuedResults() > 0)
    m_clProbe.Results();
  EXPECT_EQ(m_clProbe.D().ullDeliveredRecords.load() - ullBefore, uiQueued);
}

TEST_F(JobMachinery, LocationSettingsReloadAppliesWhatChanged)
{
  ASSERT_TRUE(m_clProbe.Bind({StubPath}));
  const QString clstrFile = m_clProbe.D().clLocal.clstrSettingsFile;
  QFile::remove(clstrFile);
  // As after a start: every group counts as changed.
  m_clProbe.D().clLocal.clstrServerAddress.clear();
  m_clProbe.D().clLocal.iSearchInterval = INT_MIN;
  m_clProbe.LoadLocal();
  EXPECT_EQ(m_clProbe.D().clstrConfigError, QString());
  ASSERT_TRUE(QFileInfo::exists(clstrFile));
  EXPECT_EQ(m_clProbe.D().clLocal.clstrRecordPath, QOndavisBasic::GetDefaultRecordPath());
  EXPECT_EQ(m_clProbe.D().clLocal.iSearchInterval, 10);
  EXPECT_TRUE(QFileInfo(m_clProbe.D().clLocal.clstrRecordPath).isDir());
  EXPECT_EQ(m_clProbe.TakeCommands(), QList<int>({SchedulerCommand_OpenStream}));
  EXPECT_GT(m_clProbe.D().clDrivers[0]->tSearchDeadline, 0); // a search runs

  // A value the loader refuses changes nothing and says why.
  {
    QSettings clIni(clstrFile, QSettings::IniFormat);
    clIni.setValue(QStringLiteral("Record/MaxAge"), -1);
    clIni.setValue(QStringLiteral("Server/ServerAddress"), QStringLiteral("TCPSERVER::50395"));
  }
  m_clProbe.LoadLocal();
  EXPECT_EQ(m_clProbe.D().clstrConfigError, QStringLiteral("<ERROR>Error: 'MaxAge' not defined or wrong!"));
  EXPECT_EQ(m_clProbe.D().clLocal.iMaxAge, 14);
  EXPECT_EQ(m_clProbe.D().clLocal.clstrServerAddress, QStringLiteral("TCPSERVER::50394"));
  EXPECT_TRUE(m_clProbe.TakeCommands().isEmpty());

  // Mended, the new server address reopens the server once.
  {
    QSettings clIni(clstrFile, QSettings::IniFormat);
    clIni.setValue(QStringLiteral("Record/MaxAge"), 20);
  }
  m_clProbe.LoadLocal();
  m_clProbe.LoadLocal();
  EXPECT_EQ(m_clProbe.D().clLocal.clstrServerAddress, QStringLiteral("TCPSERVER::50395"));
  EXPECT_EQ(m_clProbe.D().clLocal.iMaxAge, 20);
  const QList<int> clCommands = m_clProbe.TakeCommands();
  EXPECT_EQ(clCommands.count(SchedulerCommand_OpenStream), 1) << clCommands.size();
  QFile::remove(clstrFile);
}

// A reload of settings that cannot be used keeps the running ones and the
// file as it is; a server address that is missing or unusable keeps the last
// good one rather than the default on every interface.
TEST_F(JobMachinery, UnusableLocationSettingsKeepTheRunningOnesAndTheFile)
{
  ASSERT_TRUE(m_clProbe.Bind({StubPath}));
  const QString clstrFile = m_clProbe.D().clLocal.clstrSettingsFile;
  const QString clstrBound = QStringLiteral("TCPSERVER::50394,BIND:127.0.0.1");
  CLocalSettings clGood;
  clGood.clstrLocationName = QStringLiteral("Test site");
  clGood.clstrRecordPath = m_clTemp.path();
  clGood.clstrServerAddress = clstrBound;
  QFile::remove(clstrFile);
  {
    QSettings clIni(clstrFile, QSettings::IniFormat);
    QString clstrError;
    ASSERT_TRUE(clGood.Save(&clIni, clstrError)) << qPrintable(clstrError);
  }
  QFile clRead(clstrFile);
  ASSERT_TRUE(clRead.open(QIODevice::ReadOnly));
  const QByteArray clGoodBytes = clRead.readAll();
  clRead.close();
  m_clProbe.D().clLocal.clstrServerAddress.clear();
  m_clProbe.LoadLocal();
  ASSERT_EQ(m_clProbe.D().clstrConfigError, QString());
  ASSERT_EQ(m_clProbe.D().clLocal.clstrServerAddress, clstrBound);
  ASSERT_TRUE(m_clProbe.D().bLocalSettings);
  m_clProbe.TakeCommands();

  const struct
  {
    const char *pszName;
    QByteArray clBytes; // empty: a folder in the file's place
    const char *pszError;
    int iMaxAge; // what the running settings hold afterwards
  } astCases[] = {
      {"a folder", QByteArray(), "<ERROR>Error: Settings file '%1' is a folder!", 14},
      {"a broken line", "[Broken\n" + clGoodBytes,
       "<ERROR>Error: Misformatted file (2)! (Cfg:%1)\nLine 1 can not be read: '[Broken'", 14},
      {"no [Server]", clGoodBytes.left(clGoodBytes.indexOf("[Server]")).replace("MaxAge=14", "MaxAge=20"),
       "<ERROR>Error: 'ServerAddress' not defined or wrong! The viewer stays served on "
       "'TCPSERVER::50394,BIND:127.0.0.1'. (Cfg:%1)",
       20},
      {"a bind address cut off", clGoodBytes.left(clGoodBytes.indexOf("BIND:") + 5),
       "<ERROR>Error: 'ServerAddress' can not be used (Can not set bind address!)! The viewer stays served on "
       "'TCPSERVER::50394,BIND:127.0.0.1'. (Cfg:%1)",
       14},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    QFile::remove(clstrFile);
    QDir(clstrFile).removeRecursively();
    if (stCase.clBytes.isEmpty())
      ASSERT_TRUE(QDir().mkpath(clstrFile));
    else
    {
      QFile clWrite(clstrFile);
      ASSERT_TRUE(clWrite.open(QIODevice::WriteOnly) && clWrite.write(stCase.clBytes) == stCase.clBytes.size());
    }
    m_clProbe.LoadLocal();
    EXPECT_EQ(m_clProbe.D().clstrConfigError, QString::fromUtf8(stCase.pszError).arg(clstrFile));
    EXPECT_EQ(m_clProbe.D().clLocal.clstrServerAddress, clstrBound);
    EXPECT_EQ(m_clProbe.D().clLocal.clstrLocationName, QStringLiteral("Test site"));
    EXPECT_EQ(m_clProbe.D().clLocal.iMaxAge, stCase.iMaxAge);
    EXPECT_FALSE(m_clProbe.TakeCommands().contains(SchedulerCommand_OpenStream));
    if (stCase.clBytes.isEmpty())
      EXPECT_TRUE(QFileInfo(clstrFile).isDir());
    else
    {
      ASSERT_TRUE(clRead.open(QIODevice::ReadOnly));
      EXPECT_EQ(clRead.readAll(), stCase.clBytes);
      clRead.close();
    }
    // Back to the good file for the next case.
    QDir(clstrFile).removeRecursively();
    QFile::remove(clstrFile);
    QFile clWrite(clstrFile);
    ASSERT_TRUE(clWrite.open(QIODevice::WriteOnly) && clWrite.write(clGoodBytes) == clGoodBytes.size());
    clWrite.close();
    m_clProbe.LoadLocal();
    ASSERT_EQ(m_clProbe.D().clstrConfigError, QString());
    m_clProbe.TakeCommands();
  }

  // Without a good load before, the same file serves nothing and says so.
  QFile::remove(clstrFile);
  {
    QFile clWrite(clstrFile);
    const QByteArray clCut = clGoodBytes.left(clGoodBytes.indexOf("[Server]"));
    ASSERT_TRUE(clWrite.open(QIODevice::WriteOnly) && clWrite.write(clCut) == clCut.size());
  }
  m_clProbe.D().clLocal.clstrServerAddress.clear();
  m_clProbe.LoadLocal();
  EXPECT_EQ(m_clProbe.D().clstrConfigError,
            QStringLiteral("<ERROR>Error: 'ServerAddress' not defined or wrong! No viewer is served. (Cfg:%1)")
                .arg(clstrFile));
  EXPECT_EQ(m_clProbe.D().clLocal.clstrServerAddress, QString());
  QFile::remove(clstrFile);
}

TEST_F(JobMachinery, ReceiversConfiguredByAddressAreAddedOnceListed)
{
  qputenv("ONDAVIS_STUB_CAPABILITIES", "8"); // may add by address, but the stub refuses
  ASSERT_TRUE(m_clProbe.Bind({StubPath}));
  qunsetenv("ONDAVIS_STUB_CAPABILITIES");
  const QString clstrFile = m_clProbe.D().clLocal.clstrSettingsFile;
  CLocalSettings clSettings;
  clSettings.clstrRecordPath = m_clTemp.path();
  clSettings.clSdrList.append({QStringLiteral("OndavisDriver_Stub"), QStringLiteral("TCP:10.0.0.9:37001")});
  clSettings.clSdrList.append({QStringLiteral("Stub"), QStringLiteral("receiver 1")}); // already listed
  clSettings.clSdrList.append({QStringLiteral("OndavisDriver_Other"), QStringLiteral("TCP:10.0.0.8:37001")});
  {
    QSettings clIni(clstrFile, QSettings::IniFormat);
    QString clstrError;
    ASSERT_TRUE(clSettings.Save(&clIni, clstrError)) << qPrintable(clstrError);
  }
  m_clProbe.LoadLocal();
  EXPECT_EQ(m_clProbe.D().clstrConfigError,
            QStringLiteral("<ERROR>Error: Driver 'OndavisDriver_Stub' (Function is not "
                           "supported by driver), Can not add device (TCP:10.0.0.9:37001)!"));
  // The same list again: nothing is retried.
  m_clProbe.LoadLocal();
  EXPECT_EQ(m_clProbe.D().clstrConfigError, QString());
  QFile::remove(clstrFile);
}

TEST_F(JobMachinery, BrokenConfigurationsAreRefusedWithTheirTexts)
{
  ASSERT_TRUE(m_clProbe.Bind({StubPath}));
  EXPECT_FALSE(m_clProbe.Load());
  EXPECT_TRUE(
      m_clProbe.D().clstrConfigError.startsWith(QStringLiteral("<INFO>Info: Missing device configuration file")));

  // Location number 0: a basic generation file.
  StructMonitorHeader stHeader{};
  stHeader.ulVersion = 1;
  stHeader.DeviceNr = 5;
  CCardevoConfig clWriter;
  ASSERT_TRUE(QDir().mkpath(QFileInfo(m_clProbe.D().clstrConfigFile).absolutePath()));
  ASSERT_EQ(clWriter.Open_Write(m_clProbe.D().clstrConfigFile, &stHeader, 0), QString());
  ASSERT_EQ(clWriter.Close_Write(), MONITOR_STREAM_OK);
  EXPECT_FALSE(m_clProbe.Load());
  EXPECT_EQ(m_clProbe.D().clstrConfigError,
            QStringLiteral("<ERROR>Error: Device configuration file is a basic generation file!"));

  // A second header inside the file.
  stHeader.LocationNr = LocationNr;
  ASSERT_EQ(clWriter.Open_Write(m_clProbe.D().clstrConfigFile, &stHeader, 0), QString());
  ASSERT_EQ(clWriter.Write_Header(stHeader), MONITOR_STREAM_OK);
  ASSERT_EQ(clWriter.Close_Write(), MONITOR_STREAM_OK);
  EXPECT_FALSE(m_clProbe.Load());
  EXPECT_EQ(m_clProbe.D().clstrConfigError,
            QStringLiteral("<WARNING>Warning: Unexpected data (1) in device configuration file"));
}

// A configuration saved before the location was renamed: the recorder takes
// it over under its own identity (file rewritten, the old one kept as .bak)
// and every job measures; the jobs carry the recorder's location number, so
// their results are filed where the viewer finds them.
TEST_F(JobMachinery, ConfigurationOfARenamedLocationIsTakenOver)
{
  ASSERT_TRUE(m_clProbe.Bind({StubPath}));
  ASSERT_TRUE(m_clProbe.Search());
  JobRules::Raw_Fill_SdrInfo(m_clProbe.Device().stDevice, m_stSdr, QStringLiteral("Not found"));
  const QString clstrFile = m_clProbe.D().clstrConfigFile;
  WriteConfig(clstrFile, TwoJobs, m_stSdr, "Demo");
  QFile clOld(clstrFile);
  ASSERT_TRUE(clOld.open(QIODevice::ReadOnly));
  const QByteArray clOldData = clOld.readAll();
  clOld.close();

  ASSERT_TRUE(m_clProbe.Load()) << qPrintable(m_clProbe.D().clstrConfigError);
  EXPECT_EQ(m_clProbe.D().clstrConfigError, QString());
  ASSERT_EQ(m_clProbe.D().clJobs.size(), 2u);
  for (int i = 0; i < 2; ++i)
  {
    EXPECT_EQ(Job(i).ucState, JobState_Ready) << i;
    EXPECT_EQ(Job(i).stAssign.LocationNr, LocationNr) << i;
    EXPECT_EQ(Job(i).stHeader.LocationNr, LocationNr) << i;
  }
  EXPECT_EQ(m_clProbe.D().stConfigHeader.LocationNr, LocationNr);
  EXPECT_STREQ(m_clProbe.D().stConfigHeader.LocationName, "Test site");

  // The file now belongs to this location; the previous one is kept.
  QFile clBackup(clstrFile + QStringLiteral(".bak"));
  ASSERT_TRUE(clBackup.open(QIODevice::ReadOnly));
  EXPECT_EQ(clBackup.readAll(), clOldData);
  CCardevoConfig clReader;
  StructMonitorHeader stHeader{};
  ASSERT_EQ(clReader.Open_Read(clstrFile, &stHeader, 0), QString());
  EXPECT_EQ(stHeader.LocationNr, LocationNr);
  EXPECT_STREQ(stHeader.LocationName, "Test site");
  auto pstRecord = NewRecord(MonitorFileFormat_Header);
  int iAssigns = 0, iCfgs = 0, iSdrs = 0;
  while (clReader.Read_Next(*pstRecord) == MONITOR_STREAM_OK)
  {
    iCfgs += pstRecord->eKind == MonitorFileFormat_RecordCfg;
    iSdrs += pstRecord->eKind == MonitorFileFormat_SdrInfo;
    if (pstRecord->eKind != MonitorFileFormat_AssignRecord)
      continue;
    ++iAssigns;
    EXPECT_EQ(pstRecord->stAssignRecord.LocationNr, LocationNr);
  }
  clReader.Close_Read();
  EXPECT_EQ(iAssigns, 2);
  EXPECT_EQ(iCfgs, 2);
  EXPECT_EQ(iSdrs, 1);

  // Loaded again (a restart): nothing left to take over, the same jobs.
  QFile::remove(clstrFile + QStringLiteral(".bak"));
  ASSERT_TRUE(m_clProbe.Load());
  EXPECT_EQ(m_clProbe.D().clJobs.size(), 2u);
  EXPECT_FALSE(QFile::exists(clstrFile + QStringLiteral(".bak")));
  QFile::remove(clstrFile + QStringLiteral(".bak"));
}

TEST_F(JobMachinery, StopConfigurationRemovesTheJobsOfTheOneItNames)
{
  JobSetup stStop = TwoJobs[1];
  stStop.ulNr = 13;
  stStop.ucCfgType = RecordCfgType_Stop;
  stStop.llA = 11;
  Start({TwoJobs[0], TwoJobs[1], stStop});
  ASSERT_EQ(m_clProbe.D().clJobs.size(), 2u);
  EXPECT_EQ(Job(0).stAssign.AssignRecordNr, 12u);
  EXPECT_EQ(Job(1).stAssign.AssignRecordNr, 13u);
  // Neither the job it ends nor its own (which measures nothing) runs: the
  // configuration status names both.
  EXPECT_TRUE(m_clProbe.D().clstrConfigError.contains(
      QStringLiteral("<ERROR>Error: A job of the device configuration file can never measure and does not run: "
                     "assignment 11 never runs: record configuration 13 stops its configuration 11!")))
      << qPrintable(m_clProbe.D().clstrConfigError);
  EXPECT_TRUE(m_clProbe.D().clstrConfigError.contains(
      QStringLiteral("<ERROR>Error: A job of the device configuration file can never measure and does not run: "
                     "assignment 13 never measures: record configuration 13 is a stop record!")))
      << qPrintable(m_clProbe.D().clstrConfigError);
}

// The scheduler on a clock the test steps: its waits (a periodic start, a
// run's deadline, the pause after a hung run) and the pace of results go by
// the time that passed, whatever the wall clock is set to; a periodic start
// keeps its place on the wall clock.
class JobMachineryClock : public JobMachinery
{
protected:
  static constexpr qint64 Minute = 1700000040000; // a full minute, ms since the epoch
  static constexpr qint64 Day = 86400000;

  void StartOnClock(const std::vector<JobSetup> &clJobs)
  {
    m_tWall = Minute + 1000;
    m_tMono = 5000;
    Start(clJobs);
    m_clProbe.D().clClock = CRecorderClock([this] { return m_tWall.load(); }, [this] { return m_tMono.load(); });
    // A new clock: what was told of the old one's steps does not go on.
    m_clProbe.D().clStepRun = CClockStepRun();
    m_clProbe.D().clClock.Check_Step();
  }
  void Pass(qint64 tMs)
  {
    m_tWall += tMs;
    m_tMono += tMs;
  }
  qint64 Steady() { return m_clProbe.D().clClock.Steady(); }
  size_t Starts() { return ReadCfgLog(m_clstrCfgLog).size(); }

  std::atomic<qint64> m_tWall{0};
  std::atomic<qint64> m_tMono{0};
};

TEST_F(JobMachineryClock, WaitsGoByThePassingTimeWhateverTheClockIsSetTo)
{
  // 20 s off a whole minute: a step that would also move a periodic start
  // off its place on the wall clock.
  const qint64 llBack = -Day - 20000;
  const qint64 llForward = 400 * Day + 20000;
  JobSetup stPeriodic = TwoJobs[0];
  stPeriodic.ucRunType = AssignRunType_Periodic;
  stPeriodic.tPeriod = 60000;
  for (const qint64 llStep : {llBack, llForward, qint64(0)})
  {
    SCOPED_TRACE(llStep);
    // A periodic start: at the next full minute of the wall clock as set now.
    QFile::remove(m_clstrCfgLog);
    StartOnClock({stPeriodic});
    m_clProbe.Tick();
    ASSERT_EQ(Job(0).ucState, JobState_Ready);
    m_tWall += llStep;
    m_clProbe.Tick();
    const qint64 tWallNext = JobRules::Raw_Next_Periodic(m_tWall, 0, 60000);
    Pass(tWallNext - m_tWall - 1);
    m_clProbe.Tick();
    EXPECT_EQ(Job(0).ucState, JobState_Ready) << "started before its minute";
    Pass(1);
    m_clProbe.Tick();
    EXPECT_EQ(Job(0).ucState, JobState_Running) << "not started on its minute";
    EXPECT_EQ(Starts(), 1u);
    m_clProbe.Unbind();

    // A run's deadline and the pause after a run that never answered.
    QFile::remove(m_clstrCfgLog);
    StartOnClock({TwoJobs[0]});
    m_clProbe.Tick();
    ASSERT_EQ(Job(0).ucState, JobState_Running);
    const qint64 tAllowance = m_clProbe.Device().tJobDeadline - Steady();
    ASSERT_GT(tAllowance, 0);
    m_tWall += llStep;
    Pass(tAllowance);
    m_clProbe.Tick();
    EXPECT_EQ(Job(0).ucState, JobState_Running) << "stopped before its time was up";
    EXPECT_EQ(Job(0).ucHangCount, 0);
    Pass(1);
    m_clProbe.Tick();
    EXPECT_EQ(Job(0).ucState, JobState_Ready) << "a run that never answers is not stopped";
    EXPECT_EQ(Job(0).ucHangCount, 1);
    m_tWall += llStep;
    Pass(JobRules::Hang_BackOff_Ms(1) - 1);
    m_clProbe.Tick();
    EXPECT_EQ(Job(0).ucState, JobState_Ready) << "started again before its pause was over";
    Pass(1);
    m_clProbe.Tick();
    EXPECT_EQ(Job(0).ucState, JobState_Running) << "not started again after its pause";
    EXPECT_EQ(Starts(), 2u);
    m_clProbe.Unbind();
  }
}

// Results stamped by the wall clock: a step between two of them is no gap,
// and a real gap still is one.
TEST_F(JobMachineryClock, PaceOfResultsGoesByThePassingTime)
{
  const struct
  {
    const char *pszName;
    qint64 llStep;   // the wall clock's step between the two results
    qint64 llPassed; // the time that really passed
    quint64 ullLate;
  } astCases[] = {
      {"on time", 0, 100, 0},
      {"clock set forward 400 days", 400 * 86400000LL, 100, 0},
      {"clock set back a day", -86400000LL, 100, 0},
      {"ten periods without a result", 0, 1000, 9},
      {"ten periods and the clock set back", -86400000LL, 1000, 9},
  };
  float afValues[4] = {-91.5f, -80.25f, -40.0f, -99.0f};
  const float *apValues[3] = {afValues, nullptr, nullptr};
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    StartOnClock({TwoJobs[0]});
    m_clProbe.Tick();
    ASSERT_EQ(Job(0).ucState, JobState_Running);
    m_clProbe.D().ullResultsLostTotal = 0;
    StructZynRecordResult stResult = LastResult();
    stResult.ucLast = 0;
    stResult.uiPlannedMs = 100;
    for (int i = 0; i < 2; ++i)
    {
      if (i == 1)
      {
        m_tWall += stCase.llStep;
        Pass(stCase.llPassed);
      }
      stResult.tStart = m_tWall;
      ASSERT_EQ(m_pfnCueResult(&stResult, apValues), 0);
      ASSERT_TRUE(QTest::qWaitFor([&] { return m_clProbe.QueuedResults() > 0; }, 10000));
      m_clProbe.Results();
    }
    EXPECT_EQ(m_clProbe.D().ullResultsLostTotal.load(), stCase.ullLate);
    EXPECT_EQ(m_clProbe.StandingError(RecordAction_Internal).contains(QStringLiteral("late or dropped")),
              stCase.ullLate != 0)
        << qPrintable(m_clProbe.StandingError(RecordAction_Internal));
    m_clProbe.Unbind();
  }
}

// A step of the wall clock is told once, in the status and the log, with its
// direction and size; the clock's drift is no step.
TEST_F(JobMachineryClock, StepOfTheClockIsToldOnce)
{
  const struct
  {
    qint64 llStep;
    const char *pszText; // empty: nothing is told
  } astCases[] = {
      {400 * 86400000LL, "Warning: The system clock was set forward by 34560000 s."},
      {-86400000LL, "Warning: The system clock was set back by 86400 s."},
      {-5000, "Warning: The system clock was set back by 5 s."},
      {CRecorderClock::StepToleranceMs, ""},
      {-CRecorderClock::StepToleranceMs, ""},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.llStep);
    StartOnClock({TwoJobs[0]});
    m_clProbe.Tick();
    m_clProbe.D().aclstrErrors[RecordAction_Internal].clear();
    m_tWall += stCase.llStep;
    Pass(1000);
    m_clProbe.Tick();
    const QString clstrTold = m_clProbe.StandingError(RecordAction_Internal);
    if (*stCase.pszText)
      EXPECT_TRUE(clstrTold.contains(QLatin1String(stCase.pszText))) << qPrintable(clstrTold);
    else
      EXPECT_TRUE(clstrTold.isEmpty()) << qPrintable(clstrTold);
    // Told once: the next ticks find no step.
    m_clProbe.D().aclstrErrors[RecordAction_Internal].clear();
    for (int i = 0; i < 3; ++i)
    {
      Pass(1000);
      m_clProbe.Tick();
    }
    EXPECT_TRUE(m_clProbe.StandingError(RecordAction_Internal).isEmpty());
    m_clProbe.Unbind();
  }
}
} // namespace

// The rules that need no driver.
TEST(JobRulesTest, NextPeriodicStart)
{
  const struct
  {
    qint64 tNow, tOffset, tPeriod, tNext;
  } astCases[] = {
      {1000000, 15000, 60000, 1035000},
      {1035000, 15000, 60000, 1035000}, // on the instant
      {1700000005300, 0, 60000, 1700000040000},
      // Extreme offsets saturate instead of overflowing.
      {std::numeric_limits<qint64>::max() - 5, std::numeric_limits<qint64>::min() + 10, 60000,
       std::numeric_limits<qint64>::max()},
      {0, 0, 0, 0}, // no period: refused by the caller
  };
  for (const auto &stCase : astCases)
    EXPECT_EQ(JobRules::Raw_Next_Periodic(stCase.tNow, stCase.tOffset, stCase.tPeriod), stCase.tNext)
        << stCase.tNow << " " << stCase.tOffset << " " << stCase.tPeriod;
}

TEST(JobRulesTest, ResolutionRowAndColumn)
{
  StructMonitorSdrInfo stSdr{};
  auto fnRow = [&](int iRow, quint16 usFlags, float fSpan, std::initializer_list<float> clRes)
  {
    stSdr.aFftRow[iRow].usFlags = usFlags;
    stSdr.aFftRow[iRow].fMaxSpan = fSpan;
    int i = 0;
    for (float f : clRes)
      stSdr.aFftRow[iRow].afResolution[i++] = f;
  };
  fnRow(0, 0x4001, 10e6f, {1000.0f, 976.5625f});
  fnRow(1, 0x4001, 20e6f, {976.5625f});
  fnRow(2, 0x8001, 40e6f, {976.5625f}); // HDR only
  const struct
  {
    quint64 ullSpan;
    quint16 usPoints;
    quint8 ucSegments;
    bool bHdr;
    int iCode;
  } astCases[] = {
      {2000000, 1024, 2, false, 0x01},   // 976.5625 Hz, not 1000 Hz
      {5000000, 5120, 1, false, 0x01},   // the smallest row that covers the span
      {15000000, 15360, 1, false, 0x10}, // only the 20 MHz row covers it
      {30000000, 30720, 1, false, -1},   // none covers it and row 0 has a span limit
      {15000000, 15360, 1, true, 0x20},  {2000000, 0, 1, false, -1},
  };
  for (const auto &stCase : astCases)
    EXPECT_EQ(JobRules::Raw_Find_Resolution(stSdr, stCase.ullSpan, stCase.usPoints, stCase.ucSegments, stCase.bHdr),
              stCase.iCode)
        << stCase.ullSpan;
  // Without a span limit the largest row serves a span none covers.
  stSdr.aFftRow[0].usFlags |= 0x0010;
  EXPECT_EQ(JobRules::Raw_Find_Resolution(stSdr, 30000000, 30720, 1, false), 0x10);
}

TEST(JobRulesTest, DetectorModesAndSubKinds)
{
  const struct
  {
    quint8 ucFlags;
    qint32 iMode;
  } astModes[] = {{0x01, 0}, {0x02, 1}, {0x04, 2}, {0x03, 3}, {0x07, 3}, {0x00, 3}, {0x08, 4}, {0x0C, 4}};
  for (const auto &stCase : astModes)
    EXPECT_EQ(JobRules::Raw_Detector_Mode(stCase.ucFlags), stCase.iMode) << int(stCase.ucFlags);
  EXPECT_EQ(JobRules::Raw_Block_SubKind(2, 0x04), MeasurementSubKind_SpectrumAvg);
  EXPECT_EQ(JobRules::Raw_Block_SubKind(0, 0x04), 0);
  EXPECT_EQ(JobRules::Raw_Block_SubKind(4, 0x08), MeasurementSubKind_SpectrumHdr);
  EXPECT_EQ(JobRules::Raw_Block_SubKind(3, 0x0F), 0);
}

TEST(JobRulesTest, ReceiverRecordFromADescriptor)
{
  auto pstDevice = std::make_unique<StructZynSdrDevice>();
  StructZynSdrDevice &stDevice = *pstDevice;
  stDevice = StructZynSdrDevice{};
  std::snprintf(stDevice.szAddress, sizeof stDevice.szAddress, "10.0.0.5");
  std::snprintf(stDevice.szSerial, sizeof stDevice.szSerial, "SN1");
  std::snprintf(stDevice.szManufacturer, sizeof stDevice.szManufacturer, "thinkRF");
  stDevice.ucValid = 1;
  stDevice.iRangeCount = 6; // more than the record holds
  stDevice.aRange[0] = {0x0E, 24000000, 1766000000, 7, 100000000, 200000000};
  stDevice.iFftRowCount = 1;
  stDevice.aFftRow[0].sFlags = 0x0130;
  stDevice.aFftRow[0].afResolutionHz[0] = 100.0f;
  stDevice.aFftRow[0].afResolutionHz[2] = -1.0f;
  StructMonitorSdrInfo stSdr{};
  JobRules::Raw_Fill_SdrInfo(stDevice, stSdr, QStringLiteral("Not found"));
  EXPECT_EQ(stSdr.SdrNr, Record_Crc32("SN1", 3));
  EXPECT_STREQ(stSdr.SdrHw, "thinkRF");
  EXPECT_EQ(stSdr.ucPresenceFlags, 0x80);
  EXPECT_EQ(stSdr.aRange[0].usFlags, 0xC001);
  EXPECT_EQ(stSdr.aRange[0].ulStartKHz, 24000u);
  EXPECT_EQ(stSdr.aRange[0].ulStopKHz, 1766000u);
  EXPECT_EQ(stSdr.aRange[0].ulGapStartKHz, 100000u);
  EXPECT_EQ(stSdr.aRange[3].usFlags, SDRINFO_ENTRY_PRESENT);
  EXPECT_EQ(stSdr.aFftRow[0].usFlags, 0x4011);
  EXPECT_EQ(stSdr.aFftRow[0].afResolution[2], 0.0f);

  stDevice.ucValid = 0;
  JobRules::Raw_Fill_SdrInfo(stDevice, stSdr, QStringLiteral("Not found"));
  EXPECT_STREQ(stSdr.SdrHw, "10.0.0.5");
  EXPECT_STREQ(stSdr.SdrSer, "Not found");
  EXPECT_EQ(stSdr.SdrNr, Record_Crc32("10.0.0.5", 8));
  EXPECT_EQ(stSdr.ucPresenceFlags, 0);
}
} // namespace test_job_machinery_cpp
