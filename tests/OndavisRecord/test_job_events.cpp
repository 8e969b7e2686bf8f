// The jobs' events and the temporary job end to end with the scripted stub
// driver: a device configuration's event assignment reaches its job's
// evaluator, stub spectra that cross the limit become event records handed
// on by the scheduler's event callback, and a temporary job from the viewer
// runs on the stub's receiver until the viewer stops it or goes away.
#include "CCardevoConfig.h"
#include "CCardevoEvent.h"
#include "CCardevoFileFormat.h"
#include "COndavisScheduler.h"
#include "JobRules.h"
#include "RecordCodec.h"
#include "SchedulerData.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QMutexLocker>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <cstring>
#include <deque>
#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <vector>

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
  bool Search()
  {
    m.Raw_Driver_Search();
    const bool bAnswered = QTest::qWaitFor(
        [&]
        {
          QMutexLocker clLock(&m.d->clSchedulerMutex);
          return !m.d->clSearchResults.isEmpty();
        },
        10000);
    m.Raw_Driver_Process_SearchResults();
    return bAnswered;
  }
  bool Load()
  {
    m.d->clstrConfigError.clear();
    return m.Raw_Load_Record_Settings();
  }
  void Schedule() { m.Raw_Job_Scheduler(QDateTime::currentMSecsSinceEpoch(), 0); }
  void Results() { m.Raw_Process_Results(); }
  QString Status() { return m.Raw_Status_Text(); }
  void WatchDog() { m.Raw_WatchDog_Tick(); }
  void CloseWindows(qint64 tNow) { m.Raw_Close_Event_Windows(tNow); }
  bool Stop(int iJob) { return m.Raw_Job_Stop_by_Index(iJob, 4); }
  void Receive() { m.Raw_Event_Receive(); }
  // A pass at the recorder's own steady time, as its watchdog runs it.
  void ScheduleSteady() { m.Raw_Job_Scheduler(m.d->clClock.Steady(), 0); }
  void Unbind()
  {
    m.Raw_Job_Stop_All();
    m.d->bCallbacksOpen.store(false);
    m.Raw_Unload_Drivers();
  }
  StructZynDeviceEntry &Device() { return m.d->clDrivers.at(0)->clDevices[0]; }
  int JobIndex(quint32 ulAssignNr) const { return m.Raw_Find_Job_Index(ulAssignNr); }

private:
  COndavisScheduler &m;
};

namespace
{
const QString StubPath = QStringLiteral(ONDAVIS_FIXTURE_DIR "/OndavisDriver_Stub.so");
const quint32 LocationNr = Record_Crc32("Test site", 9); // the probe's location
constexpr quint32 JobNr = 11;
constexpr quint32 PowerCfgNr = 1;
constexpr quint32 GpsCfgNr = 2;
constexpr quint64 SpectrumStart = 100000000; // 16 values of 100 kHz
constexpr quint64 SpectrumStop = 101600000;

using CueResultFn = int32_t (*)(const StructZynRecordResult *, const float *const *);

template <typename T> T Zeroed()
{
  T stValue;
  std::memset(static_cast<void *>(&stValue), 0, sizeof stValue);
  return stValue;
}

std::unique_ptr<StructMonitorFileFormat> NewRecord(EnumMonitorFileFormat eKind)
{
  auto pstRecord = std::make_unique<StructMonitorFileFormat>();
  std::memset(static_cast<void *>(pstRecord.get()), 0, sizeof *pstRecord);
  pstRecord->eKind = eKind;
  return pstRecord;
}

// A power-level event: the band 100.4 to 100.8 MHz above -60 dB.
StructMonitorEventCfg PowerCfg()
{
  auto stCfg = Zeroed<StructMonitorEventCfg>();
  stCfg.ulVersion = 2;
  stCfg.EventCfgNr = PowerCfgNr;
  stCfg.EventCfgType = EventCfgType_Power;
  std::snprintf(stCfg.szName, sizeof stCfg.szName, "Band busy");
  stCfg.stLevel.ullFreqStart = 100400000;
  stCfg.stLevel.ullFreqStop = 100800000;
  stCfg.stLevel.lLowerLimit = -150;
  stCfg.stLevel.lUpperLimit = -60;
  return stCfg;
}

// A receiver event: GPS lost.
StructMonitorEventCfg GpsCfg()
{
  auto stCfg = Zeroed<StructMonitorEventCfg>();
  stCfg.ulVersion = 2;
  stCfg.EventCfgNr = GpsCfgNr;
  stCfg.EventCfgType = EventCfgType_GpsLost;
  std::snprintf(stCfg.szName, sizeof stCfg.szName, "No GPS");
  return stCfg;
}

StructMonitorAssignEvent AssignEvent(quint32 ulNr, quint32 ulCfgNr, quint32 ulJobNr, quint8 ucMode)
{
  auto stAssign = Zeroed<StructMonitorAssignEvent>();
  stAssign.ulVersion = 1;
  stAssign.AssignEventNr = ulNr;
  stAssign.LocationNr = LocationNr;
  stAssign.EventCfgNr = ulCfgNr;
  stAssign.AssignRecordNr = ulJobNr;
  stAssign.ucTriggerMode = ucMode;
  if (ucMode == AssignTrigger_Periodic)
  {
    stAssign.uTrigger.stPeriodic.ulPeriod = 60;
    stAssign.uTrigger.stPeriodic.ulCount = 1;
  }
  return stAssign;
}

// A device configuration with one In-Loop job on the stub's receiver and
// the given event assignments.
void WriteConfig(const QString &clstrPath, const StructMonitorSdrInfo &stSdr,
                 const std::vector<StructMonitorAssignEvent> &clEvents)
{
  ASSERT_TRUE(QDir().mkpath(QFileInfo(clstrPath).absolutePath()));
  auto stHeader = Zeroed<StructMonitorHeader>();
  stHeader.ulVersion = 1;
  stHeader.LocationNr = LocationNr;
  stHeader.DeviceNr = 0x2222;
  CCardevoConfig clWriter;
  ASSERT_EQ(clWriter.Open_Write(clstrPath, &stHeader, 0), QString());

  auto pstRecord = NewRecord(MonitorFileFormat_SdrInfo);
  pstRecord->stSdrInfo = stSdr;
  ASSERT_EQ(clWriter.Write_Object(*pstRecord), MONITOR_STREAM_OK);

  pstRecord = NewRecord(MonitorFileFormat_RecordCfg);
  StructMonitorRecordCfg &stCfg = pstRecord->stRecordCfg;
  stCfg.ulVersion = 1;
  stCfg.RecordCfgNr = JobNr;
  std::snprintf(stCfg.szName, sizeof stCfg.szName, "FM band");
  stCfg.RecordCfgType = RecordCfgType_Spectrum;
  stCfg.stRange.llFreqStart = 100000000;
  stCfg.stRange.llFreqStop = 102400000;
  stCfg.stRange.usPoints = 1024;
  stCfg.stRange.ucBinsPerPoint = 1;
  stCfg.stRange.ucDetector = RECORD_DETECTOR_AVG;
  stCfg.stRange.ulDuration = 20000;
  ASSERT_EQ(clWriter.Write_Object(*pstRecord), MONITOR_STREAM_OK);

  pstRecord = NewRecord(MonitorFileFormat_AssignRecord);
  StructMonitorAssignRecord &stAssign = pstRecord->stAssignRecord;
  stAssign.ulVersion = 1;
  stAssign.AssignRecordNr = JobNr;
  stAssign.LocationNr = LocationNr;
  stAssign.RecordCfgNr = JobNr;
  stAssign.SdrNr = stSdr.SdrNr;
  stAssign.SdrGain = ZYN_VALUE_NONE;
  stAssign.sAttenuator = ZYN_VALUE_NONE;
  stAssign.sLevelOffset = ZYN_VALUE_NONE;
  stAssign.ucRunType = AssignRunType_Loop;
  stAssign.ucPriority = 5;
  ASSERT_EQ(clWriter.Write_Object(*pstRecord), MONITOR_STREAM_OK);

  for (const StructMonitorEventCfg &stEventCfg : {PowerCfg(), GpsCfg()})
  {
    pstRecord = NewRecord(MonitorFileFormat_EventCfg);
    pstRecord->stEventCfg = stEventCfg;
    ASSERT_EQ(clWriter.Write_Object(*pstRecord), MONITOR_STREAM_OK);
  }
  for (const StructMonitorAssignEvent &stEvent : clEvents)
  {
    pstRecord = NewRecord(MonitorFileFormat_AssignEvent);
    pstRecord->stAssignEvent = stEvent;
    ASSERT_EQ(clWriter.Write_Object(*pstRecord), MONITOR_STREAM_OK);
  }
  ASSERT_EQ(clWriter.Close_Write(), MONITOR_STREAM_OK);
}

// The viewer's side of the link as the worker sees it.
class CFakeLink : public CCardevoFileFormat
{
public:
  uint8_t Read_From_Peer(StructMonitorFileFormat &stRecord, QString * = nullptr) override
  {
    if (clIncoming.empty())
      return MONITOR_STREAM_NO_DATA;
    const uint8_t ucResult = clIncoming.front().first;
    if (ucResult == MONITOR_STREAM_OK)
      stRecord = *clIncoming.front().second;
    clIncoming.pop_front();
    return ucResult;
  }
  uint8_t Write_Object(const StructMonitorFileFormat &stRecord, QString * = nullptr) override
  {
    if (stRecord.eKind == MonitorFileFormat_RecordCfg || stRecord.eKind == MonitorFileFormat_AssignRecord)
      clAnswers.push_back(std::make_unique<StructMonitorFileFormat>(stRecord));
    return 0;
  }
  QString Set_Write_Control(int, uint64_t) override { return QString(); }

  void Queue(const StructMonitorFileFormat &stRecord)
  {
    clIncoming.emplace_back(MONITOR_STREAM_OK, std::make_unique<StructMonitorFileFormat>(stRecord));
  }
  void QueueResult(uint8_t ucResult) { clIncoming.emplace_back(ucResult, nullptr); }
  void Disconnect() { emit Signal_Status(true, 1); }

  std::deque<std::pair<uint8_t, std::unique_ptr<StructMonitorFileFormat>>> clIncoming;
  std::vector<std::unique_ptr<StructMonitorFileFormat>> clAnswers; // temporary-job records sent back
};

class JobEvents : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(m_clTemp.isValid());
    m_clstrCfgLog = m_clTemp.filePath(QStringLiteral("cfg.log"));
    qputenv("ONDAVIS_STUB_CFG_LOG", m_clstrCfgLog.toUtf8());
    qputenv("ONDAVIS_STUB_CUED", "1");
    m_clCue.setFileName(StubPath);
    ASSERT_TRUE(m_clCue.load());
    m_pfnCueResult = reinterpret_cast<CueResultFn>(m_clCue.resolve("OndavisStub_CueResult"));
    ASSERT_TRUE(m_pfnCueResult);
    ASSERT_TRUE(m_clProbe.Bind({StubPath}));
    ASSERT_TRUE(m_clProbe.Search());
    ASSERT_EQ(m_clProbe.D().clDrivers.at(0)->clDevices.size(), 1);
    JobRules::Raw_Fill_SdrInfo(m_clProbe.Device().stDevice, m_stSdr, QStringLiteral("Not found"));
  }
  void TearDown() override
  {
    m_clScheduler.Raw_Attach_Link(nullptr);
    m_clProbe.Unbind();
    QFile::remove(m_clProbe.D().clstrConfigFile);
  }

  void Load(const std::vector<StructMonitorAssignEvent> &clEvents)
  {
    WriteConfig(m_clProbe.D().clstrConfigFile, m_stSdr, clEvents);
    ASSERT_TRUE(m_clProbe.Load()) << qPrintable(m_clProbe.D().clstrConfigError);
  }
  StructRecordJob &Job(quint32 ulAssignNr)
  {
    const int iJob = m_clProbe.JobIndex(ulAssignNr);
    EXPECT_GE(iJob, 0);
    return m_clProbe.D().clJobs.at(size_t(iJob));
  }
  // Every finished event of the job's evaluator also lands in m_clOutput.
  void CollectEvents(quint32 ulAssignNr)
  {
    CCardevoEvent &clEvaluator = *Job(ulAssignNr).pclEvaluator;
    CCardevoEvent::CLock clLock(clEvaluator);
    for (const std::unique_ptr<StructEventWatch> &pWatch : clEvaluator.Watches())
      pWatch->pOutput = &m_clOutput;
  }
  // One spectrum of 16 values of 100 kHz from 100.0 MHz through the stub;
  // the values 4 to 7 are the event's band.
  void CueSpectrum(float fBand, bool bLast = false, quint8 ucGpsState = 0, qint64 tStart = 0, quint32 ulPlannedMs = 0)
  {
    float afValues[16];
    for (int i = 0; i < 16; ++i)
      afValues[i] = (i >= 4 && i < 8) ? fBand : -100.0f;
    const float *apValues[3] = {afValues, nullptr, nullptr};
    StructZynRecordResult stResult{};
    stResult.iVersion = ZYN_RECORD_RESULT_VERSION;
    stResult.ucLast = bLast ? 1 : 0;
    stResult.ucValid = 1;
    stResult.ucBlockCount = 1;
    stResult.aBlock[0].iKind = 2; // average
    stResult.aBlock[0].uiCount = 16;
    stResult.tStart = tStart ? tStart : QDateTime::currentMSecsSinceEpoch();
    stResult.uiDurationMs = 100;
    stResult.uiPlannedMs = ulPlannedMs;
    stResult.ullStartHz = SpectrumStart;
    stResult.ullStopHz = SpectrumStop;
    stResult.sTemperature = ZYN_TEMPERATURE_NONE;
    stResult.usReserved = quint16(ucGpsState << 8); // the GPS state is the byte behind the temperature
    ASSERT_EQ(m_pfnCueResult(&stResult, apValues), 0);
    m_clProbe.Results();
  }
  quint64 Events() { return m_clProbe.D().ullEventRecords.load(); }
  size_t StartedRecords()
  {
    QFile clFile(m_clstrCfgLog);
    if (!clFile.open(QIODevice::ReadOnly))
      return 0;
    return size_t(clFile.readAll().count('\n'));
  }

  QTemporaryDir m_clTemp;
  QString m_clstrCfgLog;
  QLibrary m_clCue;
  CueResultFn m_pfnCueResult = nullptr;
  StructMonitorSdrInfo m_stSdr{};
  COndavisScheduler m_clScheduler{false};
  CSchedulerProbe m_clProbe{m_clScheduler};
  std::vector<StructEventOutput> m_clOutput;
};

TEST_F(JobEvents, SpectrumAboveTheLimitBecomesAnEventRecord)
{
  Load({AssignEvent(8, PowerCfgNr, JobNr, AssignTrigger_Always)});
  ASSERT_EQ(m_clProbe.D().clActiveEvents.size(), 1u);
  EXPECT_EQ(m_clProbe.D().clActiveEvents[0].stAssignEvent.AssignEventNr, 8u);
  ASSERT_TRUE(Job(JobNr).pclEvaluator);
  CollectEvents(JobNr);
  m_clProbe.Schedule();
  ASSERT_EQ(Job(JobNr).ucState, JobState_Running);

  const quint64 ullDelivered = m_clProbe.D().ullDeliveredRecords.load();
  CueSpectrum(-100.0f); // quiet band
  EXPECT_EQ(Events(), 0u);
  EXPECT_EQ(m_clProbe.D().ullDeliveredRecords.load(), ullDelivered + 1);
  // Evaluated before it went out: the record carries its noise level.
  EXPECT_EQ(m_clProbe.D().pstRecord->stMeasurement.stSpectrum.fNoiseLevel, -100.0f);

  CueSpectrum(-30.0f); // a carrier fills the band
  EXPECT_EQ(Events(), 1u);
  EXPECT_EQ(m_clProbe.D().ullDeliveredRecords.load(), ullDelivered + 2);
  ASSERT_EQ(m_clOutput.size(), 1u);
  const StructMonitorEvent &stEvent = m_clOutput[0].stEvent;
  EXPECT_EQ(stEvent.ulEventType, quint32(EventCfgType_Power));
  EXPECT_EQ(stEvent.ulAssignEventNr, 8u);
  EXPECT_EQ(stEvent.ulEventCfgNr, PowerCfgNr);
  EXPECT_EQ(stEvent.ulEventValue2, JobNr) << "the event names its job";
  EXPECT_EQ(stEvent.ulEventRepeat, 1u);
  EXPECT_TRUE(QString::fromUtf8(stEvent.szEventText).startsWith(QStringLiteral("Power level: ")))
      << stEvent.szEventText;

  CueSpectrum(-100.0f);
  EXPECT_EQ(Events(), 1u) << "a quiet band again starts nothing";
  CueSpectrum(-35.0f, true);
  EXPECT_EQ(Events(), 2u);
}

// A result that starts periods after the one before it tells of results the
// driver never delivered: they are counted, reported as a warning and shown
// in the recorder's status. Results on time (within 1.5 periods) report
// nothing.
TEST_F(JobEvents, ResultsMissingFromTheJobsPaceAreReported)
{
  Load({});
  m_clProbe.Schedule();
  ASSERT_EQ(Job(JobNr).ucState, JobState_Running);
  const QString clstrStatusLine = QStringLiteral("Results late or dropped since the start: ");
  const QString clstrWarning = QStringLiteral("results late or dropped");
  const qint64 t0 = QDateTime::currentMSecsSinceEpoch() - 10000;
  struct
  {
    qint64 tOffsetMs;
    quint64 ullLost; // total after this result
    bool bReported;  // a new warning for this result
  } const aSteps[] = {{0, 0, false},  {100, 0, false}, {240, 0, false}, {300, 0, false},
                      {800, 4, true}, {900, 4, false}, {1300, 7, true}, {1400, 7, false}};
  for (const auto &stStep : aSteps)
  {
    SCOPED_TRACE(testing::Message() << "result at +" << stStep.tOffsetMs << " ms");
    m_clProbe.D().aclstrErrors[RecordAction_Internal].clear();
    CueSpectrum(-100.0f, false, 0, t0 + stStep.tOffsetMs, 100);
    EXPECT_EQ(m_clProbe.D().ullResultsLostTotal.load(), stStep.ullLost);
    const QString clstrError = m_clProbe.D().aclstrErrors[RecordAction_Internal];
    EXPECT_EQ(clstrError.contains(clstrWarning), stStep.bReported) << qPrintable(clstrError);
    const QString clstrStatus = m_clProbe.Status();
    if (stStep.ullLost == 0)
      EXPECT_FALSE(clstrStatus.contains(clstrStatusLine)) << qPrintable(clstrStatus);
    else
      EXPECT_TRUE(clstrStatus.contains(clstrStatusLine + QString::number(stStep.ullLost))) << qPrintable(clstrStatus);
  }
  EXPECT_TRUE(m_clProbe.D().aclstrErrors[RecordAction_Internal].isEmpty());
}

// Periods end by the worker's check, as its evaluators' timers never run;
// a job stop drops what the period has collected.
TEST_F(JobEvents, PeriodsAreClosedByTheWorkerAndClearedByAJobStop)
{
  Load({AssignEvent(9, PowerCfgNr, JobNr, AssignTrigger_Periodic)});
  CollectEvents(JobNr);
  m_clProbe.Schedule();
  CueSpectrum(-30.0f);
  EXPECT_EQ(Events(), 0u) << "a period is decided at its end";

  const qint64 tNow = QDateTime::currentMSecsSinceEpoch();
  m_clProbe.CloseWindows(tNow + 125000); // past the period and its grace time
  EXPECT_EQ(Events(), 1u);
  ASSERT_EQ(m_clOutput.size(), 1u);
  EXPECT_EQ(m_clOutput[0].stEvent.ulAssignEventNr, 9u);

  CueSpectrum(-30.0f);
  ASSERT_TRUE(m_clProbe.Stop(m_clProbe.JobIndex(JobNr)));
  m_clProbe.CloseWindows(tNow + 250000);
  EXPECT_EQ(Events(), 1u) << "the stopped job's period was cleared";
}

// The evaluator asks for its timer through queued calls the worker never
// takes; its watchdog tick drops them instead of letting them pile up.
TEST_F(JobEvents, WatchdogTickTakesTheEvaluatorsTimerRequests)
{
  Load({AssignEvent(9, PowerCfgNr, JobNr, AssignTrigger_Periodic)});
  m_clProbe.Schedule();
  CueSpectrum(-30.0f); // the item becomes active and asks for checks
  CCardevoEvent &clEvaluator = *Job(JobNr).pclEvaluator;
  QTimer *pclTimer = clEvaluator.findChild<QTimer *>();
  ASSERT_NE(pclTimer, nullptr);
  m_clProbe.WatchDog();
  QCoreApplication::sendPostedEvents(pclTimer, QEvent::MetaCall);
  EXPECT_FALSE(pclTimer->isActive());
  CCardevoEvent::CLock clLock(clEvaluator);
  EXPECT_TRUE(clEvaluator.TimerWanted()) << "the period is still open";
}

TEST_F(JobEvents, ReloadKeepsTheEventsOfTheFileAndDropsTheOthers)
{
  Load({AssignEvent(8, PowerCfgNr, JobNr, AssignTrigger_Always),
        AssignEvent(9, PowerCfgNr, JobNr, AssignTrigger_Always)});
  CCardevoEvent *pclEvaluator = Job(JobNr).pclEvaluator.get();
  Load({AssignEvent(9, PowerCfgNr, JobNr, AssignTrigger_Always)});
  EXPECT_EQ(Job(JobNr).pclEvaluator.get(), pclEvaluator) << "the unchanged job keeps its evaluator";
  ASSERT_EQ(m_clProbe.D().clActiveEvents.size(), 1u);
  EXPECT_EQ(m_clProbe.D().clActiveEvents[0].stAssignEvent.AssignEventNr, 9u);
  {
    CCardevoEvent::CLock clLock(*pclEvaluator);
    ASSERT_EQ(pclEvaluator->Watches().size(), 1u);
    EXPECT_EQ(pclEvaluator->Watches()[0]->stAssignEvent.AssignEventNr, 9u);
  }

  // An assignment the load refuses fails it with its text; the run loop then
  // clears the job list.
  WriteConfig(m_clProbe.D().clstrConfigFile, m_stSdr, {AssignEvent(10, PowerCfgNr, 77, AssignTrigger_Always)});
  EXPECT_FALSE(m_clProbe.Load());
  EXPECT_EQ(m_clProbe.D().clstrConfigError,
            QStringLiteral("Error: Event assign to unknown assigned job assignment (77)!"));
  EXPECT_TRUE(m_clProbe.D().clNewEvents.empty());
}

// A receiver event marks the receiver's description and names the receiver
// in its event record.
TEST_F(JobEvents, ReceiverEventNamesItsReceiver)
{
  StructMonitorAssignEvent stGps = AssignEvent(12, GpsCfgNr, JobNr, AssignTrigger_Always);
  stGps.SdrNr = m_stSdr.SdrNr;
  Load({stGps});
  ASSERT_EQ(m_clProbe.D().clActiveEvents.size(), 1u);
  const StructEventList &stEntry = m_clProbe.D().clActiveEvents[0];
  EXPECT_EQ(stEntry.stSdrInfo.SdrNr, m_stSdr.SdrNr);
  EXPECT_EQ(stEntry.stSdrInfo.ucPresenceFlags & 0x40, 0x40) << "an event watches the receiver";
  CollectEvents(JobNr);
  m_clProbe.Schedule();
  CueSpectrum(-100.0f, false, 1); // GPS fine
  EXPECT_EQ(Events(), 0u);
  CueSpectrum(-100.0f, false, 2); // GPS lost
  EXPECT_EQ(Events(), 1u);
  ASSERT_EQ(m_clOutput.size(), 1u);
  EXPECT_EQ(m_clOutput[0].stEvent.ulEventType, quint32(EventCfgType_GpsLost));
  EXPECT_EQ(m_clOutput[0].stEvent.ulEventValue1, m_stSdr.SdrNr);
}

// ---- the temporary job ----

std::unique_ptr<StructMonitorFileFormat> TempRecordCfg(quint8 ucType)
{
  auto pstRecord = NewRecord(MonitorFileFormat_RecordCfg);
  StructMonitorRecordCfg &stCfg = pstRecord->stRecordCfg;
  stCfg.ulVersion = 1;
  stCfg.RecordCfgNr = MONITOR_NR_TEMPORARY;
  std::snprintf(stCfg.szName, sizeof stCfg.szName, "live view");
  stCfg.RecordCfgType = ucType;
  stCfg.tCfgTime = 1;
  if (ucType == RecordCfgType_Stop)
    stCfg.stStop.ulStopRecordCfgNr = MONITOR_NR_TEMPORARY;
  else
  {
    stCfg.stCentre.llFreqCentre = 433920000;
    stCfg.stCentre.ullSpan = 1000000;
    stCfg.stCentre.usResolution = 0x02;
    stCfg.stCentre.usPoints = 512;
    stCfg.stCentre.ucDetector = RECORD_DETECTOR_AVG;
  }
  return pstRecord;
}

std::unique_ptr<StructMonitorFileFormat> TempAssign(quint32 ulSdrNr)
{
  auto pstRecord = NewRecord(MonitorFileFormat_AssignRecord);
  StructMonitorAssignRecord &stAssign = pstRecord->stAssignRecord;
  stAssign.ulVersion = 1;
  stAssign.AssignRecordNr = MONITOR_NR_TEMPORARY;
  stAssign.RecordCfgNr = MONITOR_NR_TEMPORARY;
  stAssign.SdrNr = ulSdrNr;
  stAssign.SdrGain = ZYN_VALUE_NONE;
  stAssign.sAttenuator = ZYN_VALUE_NONE;
  stAssign.sLevelOffset = ZYN_VALUE_NONE;
  stAssign.ucPriority = 3; // the recorder's own run type and priority win
  stAssign.ucRunType = AssignRunType_Periodic;
  return pstRecord;
}

class TempJob : public JobEvents
{
protected:
  void SetUp() override
  {
    JobEvents::SetUp();
    m_clScheduler.Raw_Attach_Link(&m_clLink);
  }
  void StartTempJob()
  {
    m_clLink.clAnswers.clear();
    m_clLink.Queue(*TempRecordCfg(RecordCfgType_SpectrumCentre));
    m_clLink.Queue(*TempAssign(m_stSdr.SdrNr));
    m_clProbe.Receive();
  }
  void SendStop()
  {
    m_clLink.clAnswers.clear();
    m_clLink.Queue(*TempRecordCfg(RecordCfgType_Stop));
    m_clProbe.Receive();
  }
  // The temporary job has left the job list and the stub's receiver.
  void ExpectEnded()
  {
    EXPECT_LT(m_clProbe.JobIndex(MONITOR_NR_TEMPORARY), 0);
    EXPECT_NE(m_clProbe.Device().ulRunSlot, MONITOR_NR_TEMPORARY);
    // The viewer gets the stop record, and the row of a configured job the
    // temporary one had paused is told that it runs again.
    int iStops = 0;
    for (const auto &pstAnswer : m_clLink.clAnswers)
      if (pstAnswer->eKind == MonitorFileFormat_RecordCfg)
      {
        EXPECT_EQ(pstAnswer->stRecordCfg.RecordCfgType, RecordCfgType_Stop);
        ++iStops;
      }
      else
      {
        EXPECT_NE(pstAnswer->stAssignRecord.AssignRecordNr, MONITOR_NR_TEMPORARY);
        EXPECT_EQ(pstAnswer->stAssignRecord.ullVisibleStatus, quint64(JobVisible_Active));
      }
    EXPECT_EQ(iStops, 1) << "the viewer gets the stop record";
  }

  CFakeLink m_clLink;
};

TEST_F(TempJob, RunsOnTheReceiverUntilTheViewerStopsIt)
{
  StartTempJob();
  ASSERT_GE(m_clProbe.JobIndex(MONITOR_NR_TEMPORARY), 0);
  const StructRecordJob &stJob = Job(MONITOR_NR_TEMPORARY);
  EXPECT_EQ(stJob.ucState, JobState_Running);
  EXPECT_EQ(m_clProbe.Device().ulRunSlot, MONITOR_NR_TEMPORARY);
  EXPECT_STREQ(stJob.stSdr.SdrSer, "STUB0001");
  EXPECT_EQ(StartedRecords(), 1u);

  // The viewer gets its two records back with the recorder's settings.
  ASSERT_EQ(m_clLink.clAnswers.size(), 2u);
  EXPECT_EQ(m_clLink.clAnswers[0]->eKind, MonitorFileFormat_RecordCfg);
  const StructMonitorAssignRecord &stAnswer = m_clLink.clAnswers[1]->stAssignRecord;
  EXPECT_EQ(stAnswer.AssignRecordNr, MONITOR_NR_TEMPORARY);
  EXPECT_EQ(stAnswer.ucRunType, AssignRunType_Loop);
  EXPECT_EQ(stAnswer.ucPriority, 255);
  EXPECT_EQ(stAnswer.ullVisibleStatus, quint64(JobVisible_Active));

  // Its measurements go out like any job's.
  const quint64 ullDelivered = m_clProbe.D().ullDeliveredRecords.load();
  CueSpectrum(-100.0f);
  EXPECT_EQ(m_clProbe.D().ullDeliveredRecords.load(), ullDelivered + 1);
  EXPECT_EQ(m_clProbe.D().pstRecord->stMeasurement.ulAssignRecordNr, MONITOR_NR_TEMPORARY);

  SendStop();
  ExpectEnded();
}

TEST_F(TempJob, EndsWhenTheViewerGoes)
{
  const struct
  {
    const char *pszName;
    bool bDisconnect; // else reading finds the link's server side closed
  } aCases[] = {{"client disconnects", true}, {"server side not open", false}};
  for (const auto &stCase : aCases)
  {
    SCOPED_TRACE(stCase.pszName);
    StartTempJob();
    ASSERT_EQ(Job(MONITOR_NR_TEMPORARY).ucState, JobState_Running);
    m_clLink.clAnswers.clear();
    if (stCase.bDisconnect)
      m_clLink.Disconnect();
    else
      m_clLink.QueueResult(MONITOR_STREAM_NOT_OPEN);
    m_clProbe.Receive();
    ExpectEnded();
  }
}

TEST_F(TempJob, TakesTheReceiverWhenTheConfiguredJobsRunEnds)
{
  Load({});
  m_clProbe.Schedule();
  ASSERT_EQ(Job(JobNr).ucState, JobState_Running);
  StartTempJob();
  EXPECT_EQ(Job(MONITOR_NR_TEMPORARY).ucState, JobState_Ready) << "the receiver is busy";
  EXPECT_EQ(StartedRecords(), 1u);
  CueSpectrum(-100.0f, true); // the configured job's run ends
  EXPECT_EQ(Job(MONITOR_NR_TEMPORARY).ucState, JobState_Running);
  EXPECT_EQ(Job(JobNr).ucState, JobState_Ready);
  EXPECT_EQ(StartedRecords(), 2u);

  // A reload of the device configuration leaves it running.
  ASSERT_TRUE(m_clProbe.Load());
  EXPECT_EQ(Job(MONITOR_NR_TEMPORARY).ucState, JobState_Running);
  SendStop();
  ExpectEnded();
  EXPECT_EQ(Job(JobNr).ucState, JobState_Running) << "the configured job has its receiver back";
}

// The editor measured for longer than any job may wait, then sent settings
// the receiver cannot measure. The configured job it had paused is not named
// as waiting for its receiver (the pause was the editor's, not another job's
// hold) and runs again at the next pass.
TEST_F(TempJob, PausedJobRunsAgainWhenTheEditorsNextSettingsCannotRun)
{
  std::atomic<qint64> tMono{5000};
  m_clProbe.D().clClock = CRecorderClock([&] { return 1700000000000 + tMono.load(); }, [&] { return tMono.load(); });
  Load({});
  m_clProbe.ScheduleSteady();
  ASSERT_EQ(Job(JobNr).ucState, JobState_Running);
  // The editor's settings measure for ten minutes a run, as the editor sends them.
  auto pstEdited = TempRecordCfg(RecordCfgType_SpectrumCentre);
  pstEdited->stRecordCfg.stCentre.ulDuration = 600000;
  m_clLink.Queue(*pstEdited);
  m_clLink.Queue(*TempAssign(m_stSdr.SdrNr));
  m_clProbe.Receive();
  CueSpectrum(-100.0f, true); // the configured job's run ends, the editor's starts
  ASSERT_EQ(Job(MONITOR_NR_TEMPORARY).ucState, JobState_Running);
  const auto fnShown = [&]() { return Job(JobNr).stAssign.ullVisibleStatus & 0x0F; };
  for (int i = 0; i < 60; ++i) // a minute of the editor's spectra and watchdog ticks
  {
    tMono += 1000;
    CueSpectrum(-100.0f);
    m_clProbe.ScheduleSteady();
  }
  ASSERT_EQ(Job(MONITOR_NR_TEMPORARY).ucState, JobState_Running);
  ASSERT_EQ(fnShown(), quint64(JobVisible_Paused));
  const size_t nStarted = StartedRecords();

  // 20 GHz: far above the receiver's range.
  m_clLink.clAnswers.clear();
  auto pstRefused = TempRecordCfg(RecordCfgType_SpectrumCentre);
  pstRefused->stRecordCfg.stCentre.ulDuration = 600000;
  pstRefused->stRecordCfg.stCentre.llFreqCentre = 20000000000LL;
  m_clLink.Queue(*pstRefused);
  m_clLink.Queue(*TempAssign(m_stSdr.SdrNr));
  m_clProbe.Receive();
  EXPECT_EQ(Job(MONITOR_NR_TEMPORARY).ucState, JobState_Failed);
  EXPECT_EQ(StartedRecords(), nStarted) << "the refused settings reached the receiver";
  EXPECT_EQ(Job(JobNr).ucState, JobState_Ready);
  EXPECT_EQ(fnShown(), quint64(JobVisible_Active)) << "named as waiting for the editor's receiver";
  quint64 ullEdited = ~quint64(0); // the last word the viewer got on the editor's job
  for (const auto &pstAnswer : m_clLink.clAnswers)
  {
    if (pstAnswer->eKind != MonitorFileFormat_AssignRecord)
      continue;
    if (pstAnswer->stAssignRecord.AssignRecordNr == JobNr)
    {
      EXPECT_EQ(pstAnswer->stAssignRecord.ullVisibleStatus & 0x0F, quint64(JobVisible_Active));
    }
    if (pstAnswer->stAssignRecord.AssignRecordNr == MONITOR_NR_TEMPORARY)
      ullEdited = pstAnswer->stAssignRecord.ullVisibleStatus;
  }
  EXPECT_EQ(ullEdited, quint64(JobVisible_Failed)) << "the viewer is told the refused settings run";

  tMono += 1000;
  m_clProbe.ScheduleSteady();
  EXPECT_EQ(Job(JobNr).ucState, JobState_Running);
  EXPECT_EQ(StartedRecords(), nStarted + 1);
  EXPECT_EQ(fnShown(), quint64(JobVisible_Active));
}

TEST_F(TempJob, UnknownReceiverIsRefused)
{
  m_clLink.Queue(*TempRecordCfg(RecordCfgType_SpectrumCentre));
  m_clLink.Queue(*TempAssign(m_stSdr.SdrNr + 1));
  m_clProbe.Receive();
  EXPECT_LT(m_clProbe.JobIndex(MONITOR_NR_TEMPORARY), 0);
  EXPECT_EQ(StartedRecords(), 0u);
  ASSERT_EQ(m_clLink.clAnswers.size(), 1u);
  EXPECT_EQ(m_clLink.clAnswers[0]->stRecordCfg.RecordCfgType, RecordCfgType_Stop);
}
} // namespace
