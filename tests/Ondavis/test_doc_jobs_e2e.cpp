// The job commands of the document against the real recorder on loopback:
// with the stub plug-in a new job is uploaded and runs, a change and a
// delete reach the recorder's file, a failed send leaves everything as it
// was, and the temporary job starts, is left alone, restarts and ends; with
// the ThinkRF plug-in and the receiver simulator a new job measures the
// simulator's tone.
#include "DocTestSupport.h"
#include "JobTestSupport.h"
#include "QVirtualDeviceInstance.h"
#include "QtAbstractModel/QModelDevices.h"
#include "ThinkRfJobSupport.h"

#include <QSignalSpy>
#include <algorithm>
#include <cstring>

// This file's own names: test programs compile several test files as one unit.
namespace test_doc_jobs_e2e_cpp
{

namespace
{
using JobTest::Find;
using JobTest::Items;
using RecorderE2E::ReadAll;

constexpr uint TEMP = MONITOR_NR_TEMPORARY;
constexpr uint JOB_A = 101;
constexpr uint JOB_B = 102;
const char *const AbsentSerial = "STUB0099";

// The location "Roof" as a viewer configured it: job JOB_A on the stub's
// receiver (with bJob), and with bAbsent job JOB_B on a receiver the stub
// does not have.
QByteArray StubConfig(bool bAbsent, bool bJob)
{
  QTemporaryDir clDir;
  const QString clstrPath = clDir.filePath(QStringLiteral("record.zyncfg"));
  const quint32 ulLocationNr = RecorderE2E::DeviceKey("Roof");
  CCardevoConfig clWriter;
  RecorderE2E::BeginConfig(clWriter, clstrPath, ulLocationNr, RecorderE2E::StubSdrNr(), "Stub", "STUB0001");
  const auto fnJob = [&](quint32 ulCfgNr, quint32 ulAssignNr, quint32 ulSdrNr)
  {
    StructMonitorFileFormat stCfg = DeviceTest::CentreCfg(ulCfgNr, 100000000, 1000000, 0, 256);
    stCfg.stRecordCfg.stCentre.ulDuration = 2000;
    stCfg.stRecordCfg.stCentre.ulMeasureTime = 100;
    stCfg.stRecordCfg.stCentre.ucDetector = RECORD_DETECTOR_AVG;
    stCfg.stRecordCfg.tCfgTime = 1000;
    EXPECT_EQ(clWriter.Write_Object(stCfg), MONITOR_STREAM_OK);
    RecorderE2E::WriteLoopAssignment(clWriter, ulLocationNr, ulAssignNr, ulCfgNr, ulSdrNr);
  };
  if (bAbsent)
  {
    auto pstSdr = RecorderE2E::BlankRecord(MonitorFileFormat_SdrInfo);
    pstSdr->stSdrInfo.ulVersion = 2;
    pstSdr->stSdrInfo.SdrNr = RecorderE2E::DeviceKey(AbsentSerial);
    DeviceTest::SetText(pstSdr->stSdrInfo.SdrHw, sizeof pstSdr->stSdrInfo.SdrHw, "Stub");
    DeviceTest::SetText(pstSdr->stSdrInfo.SdrSer, sizeof pstSdr->stSdrInfo.SdrSer, AbsentSerial);
    EXPECT_EQ(clWriter.Write_Object(*pstSdr), MONITOR_STREAM_OK);
    fnJob(2, JOB_B, pstSdr->stSdrInfo.SdrNr);
  }
  if (bJob)
    fnJob(1, JOB_A, RecorderE2E::StubSdrNr());
  EXPECT_EQ(clWriter.Close_Write(), MONITOR_STREAM_OK);
  return ReadAll(clstrPath);
}

Items CfgItems(QVirtualDeviceInstance *pclInstance)
{
  Items clItems;
  pclInstance->Get_CfgItems(clItems);
  return clItems;
}

// The job editor's records for a centre spectrum on a receiver of the
// location, numbers 0.
void EditorJob(QVirtualDeviceInstance *pclInstance, uint ulSdrNr, StructMonitorAssignRecord &stAssign,
               StructMonitorRecordCfg &stCfg)
{
  StructMonitorFileFormat stItem = DeviceTest::CentreCfg(0, 200000000, 1000000, 0, 256);
  DeviceTest::SetText(stItem.stRecordCfg.szName, sizeof stItem.stRecordCfg.szName, "Added");
  stItem.stRecordCfg.stCentre.ulDuration = 600000;
  stItem.stRecordCfg.stCentre.ulMeasureTime = 100;
  stItem.stRecordCfg.stCentre.ucDetector = RECORD_DETECTOR_AVG;
  stCfg = stItem.stRecordCfg;
  stItem = DeviceTest::Job(0, 0, ulSdrNr);
  stAssign = stItem.stAssignRecord;
  const Items clItems = CfgItems(pclInstance);
  stAssign.LocationNr = clItems.isEmpty() ? 0 : clItems.first().stHeader.LocationNr;
  stAssign.SdrGain = -32768;
  stAssign.sAttenuator = -32768;
  stAssign.sLevelOffset = -32768;
}

// A document whose saved device list names the recorder at usPort.
std::unique_ptr<COndavisDoc> DocFor(quint16 usPort)
{
  DocTest::SaveDeviceList({DocTest::RecorderAddress(usPort)});
  return std::make_unique<COndavisDoc>();
}

// Selects the document's only location and keeps its link; true once it is
// connected and the recorder reports a found receiver, whose number goes to
// ulSdrNr.
bool SelectAndConnect(COndavisDoc &clDoc, uint &ulSdrNr, int iWaitMs)
{
  QVirtualDeviceInstance *pclInstance = clDoc.DeviceList().first();
  clDoc.m_ulSelectedDevice = pclInstance->Get_DeviceNr();
  QElapsedTimer clTimer;
  clTimer.start();
  StructMonitorFileFormat stReceiver = DeviceItems::Blank();
  // The recorder may not yet have noticed an earlier viewer left: a location
  // that went idle is asked again.
  while (clTimer.elapsed() < iWaitMs)
  {
    if (pclInstance->Get_State() == QVirtualDeviceInstance::State_Idle && !pclInstance->Is_Connected())
      clDoc.Raw_Select_DeviceJob(clDoc.m_ulSelectedDevice, true);
    if (ThinkRfJob::FoundReceiver(pclInstance, stReceiver))
    {
      ulSdrNr = stReceiver.stSdrInfo.SdrNr;
      return true;
    }
    QTest::qWait(50);
  }
  return false;
}

qsizetype Measurements(QVirtualDeviceInstance *pclInstance, uint ulJob)
{
  Items clJob;
  pclInstance->Get_JobData(ulJob, clJob);
  return std::max<qsizetype>(clJob.size() - 4, 0);
}

class DocJobsRecorder : public RecorderE2E::RecorderTest
{
protected:
  void Start(const QByteArray &clConfig)
  {
    ASSERT_NO_FATAL_FAILURE(Prepare());
    m_clstrStubLog = m_clRecordDir.filePath(QStringLiteral("stub.log"));
    QProcessEnvironment clEnv = RecorderE2E::StubEnvironment();
    clEnv.insert(QStringLiteral("ONDAVIS_STUB_RESULTS"), QStringLiteral("0"));
    clEnv.insert(QStringLiteral("ONDAVIS_STUB_INTERVAL_MS"), QStringLiteral("100"));
    clEnv.insert(QStringLiteral("ONDAVIS_STUB_LOG"), m_clstrStubLog);
    Launch(QStringLiteral(ONDAVIS_FIXTURE_DIR "/OndavisDriver_Stub.so"), clConfig,
           RecorderE2E::LocationSettings(QStringLiteral("Roof"), m_usPort, m_clRecordDir.path()), clEnv);
    // The recorder serves viewers once this link got its state; it goes again
    // so that the document takes the slot.
    ASSERT_TRUE(Connect()) << qPrintable(StdErr());
    m_pClient.reset();
    m_pDoc = DocFor(m_usPort);
    ASSERT_EQ(m_pDoc->DeviceList().size(), 1);
    m_pclInstance = m_pDoc->DeviceList().first();
    m_ulDeviceNr = m_pclInstance->Get_DeviceNr();
    ASSERT_TRUE(SelectAndConnect(*m_pDoc, m_ulSdrNr, WaitMs))
        << qPrintable(StdErr()) << qPrintable(m_pclInstance->Get_StatusText());
    ASSERT_EQ(m_ulSdrNr, RecorderE2E::StubSdrNr());
  }

  void TearDown() override
  {
    m_pDoc.reset();
    RecorderTest::TearDown();
  }

  int StubLogCount(const char *pszPrefix)
  {
    int iCount = 0;
    for (const QByteArray &clLine : ReadAll(m_clstrStubLog).split('\n'))
      iCount += clLine.startsWith(pszPrefix) ? 1 : 0;
    return iCount;
  }

  // Waits until the recorder's own device configuration file satisfies fnTest.
  bool WaitRecorderFile(const std::function<bool(const StructMonitorHeader &, const Items &)> &fnTest)
  {
    return DocTest::WaitFor(
        [&]()
        {
          StructMonitorHeader stHeader;
          Items clItems;
          return JobTest::ReadConfigFile(m_clstrConfig, stHeader, clItems) && fnTest(stHeader, clItems);
        },
        WaitMs);
  }

  bool WaitConnected()
  {
    return DocTest::WaitFor(
        [&]()
        {
          return m_pclInstance->Get_State() == QVirtualDeviceInstance::State_connected &&
                 m_pclInstance->Get_RequestFlags() == QVirtualDeviceInstance::Request_KeepConnection;
        },
        WaitMs);
  }

  QString m_clstrStubLog;
  std::unique_ptr<COndavisDoc> m_pDoc;
  QVirtualDeviceInstance *m_pclInstance = nullptr;
  uint m_ulDeviceNr = 0;
  uint m_ulSdrNr = 0;
};
} // namespace

TEST_F(DocJobsRecorder, NewChangedAndDeletedJobsReachTheRecorder)
{
  ASSERT_NO_FATAL_FAILURE(Start(StubConfig(true, true)));
  const uint ulLocationNr = CfgItems(m_pclInstance).first().stHeader.LocationNr;
  m_pDoc->m_ulSelectedSdr = m_ulSdrNr;

  // A new job: two new numbers and one time stamp, and it becomes the
  // selected job.
  StructMonitorAssignRecord stAssign;
  StructMonitorRecordCfg stCfg;
  EditorJob(m_pclInstance, m_ulSdrNr, stAssign, stCfg);
  EXPECT_EQ(stAssign.LocationNr, ulLocationNr);
  ASSERT_EQ(m_pDoc->Raw_New_Job(m_ulDeviceNr, stAssign, stCfg, 0), QString());
  const uint ulJob = m_pDoc->m_ulSelectedJob;
  EXPECT_NE(ulJob, JOB_A);
  EXPECT_NE(ulJob, JOB_B);
  EXPECT_NE(ulJob, 0u);
  EXPECT_NE(ulJob, TEMP);
  StructMonitorAssignRecord stAdded{};
  StructMonitorRecordCfg stAddedCfg{};
  {
    const Items clItems = CfgItems(m_pclInstance);
    const StructMonitorFileFormat *pstAssign = Find(clItems, MonitorFileFormat_AssignRecord, ulJob);
    ASSERT_NE(pstAssign, nullptr);
    stAdded = pstAssign->stAssignRecord;
    EXPECT_NE(stAdded.RecordCfgNr, 1u);
    EXPECT_NE(stAdded.RecordCfgNr, 0u);
    const StructMonitorFileFormat *pstCfg = Find(clItems, MonitorFileFormat_RecordCfg, stAdded.RecordCfgNr);
    ASSERT_NE(pstCfg, nullptr);
    stAddedCfg = pstCfg->stRecordCfg;
    EXPECT_EQ(stAddedCfg.tCfgTime, stAdded.AddTime);
    EXPECT_GT(stAdded.AddTime, 0);
  }

  // The recorder keeps the file: the job, receivers with a zero state byte,
  // nothing temporary, the location's identity.
  ASSERT_TRUE(WaitRecorderFile([&](const StructMonitorHeader &, const Items &clItems)
                               { return Find(clItems, MonitorFileFormat_AssignRecord, ulJob) != nullptr; }))
      << qPrintable(StdErr());
  {
    StructMonitorHeader stHeader;
    Items clItems;
    ASSERT_TRUE(JobTest::ReadConfigFile(m_clstrConfig, stHeader, clItems));
    EXPECT_EQ(stHeader.LocationNr, ulLocationNr);
    EXPECT_NE(Find(clItems, MonitorFileFormat_AssignRecord, JOB_A), nullptr);
    EXPECT_NE(Find(clItems, MonitorFileFormat_RecordCfg, stAdded.RecordCfgNr), nullptr);
    EXPECT_FALSE(JobTest::HasTemporary(clItems));
    int iReceivers = 0;
    for (const StructMonitorFileFormat &stItem : clItems)
      if (stItem.eKind == MonitorFileFormat_SdrInfo)
      {
        ++iReceivers;
        EXPECT_EQ(stItem.stSdrInfo.ucPresenceFlags, 0);
      }
    EXPECT_EQ(iReceivers, 2);
  }
  // Its next state shows the job, and the job's results arrive.
  ASSERT_TRUE(DocTest::WaitFor([&]() { return Measurements(m_pclInstance, ulJob) >= 2; }, WaitMs))
      << qPrintable(StdErr()) << qPrintable(m_pclInstance->Get_StatusText());
  ASSERT_TRUE(WaitConnected());

  // A change keeps the time stamps.
  StructMonitorRecordCfg stChanged = stAddedCfg;
  DeviceTest::SetText(stChanged.szName, sizeof stChanged.szName, "Changed");
  stChanged.stCentre.llFreqCentre += 1000000;
  ASSERT_EQ(m_pDoc->Raw_Change_Job(m_ulDeviceNr, stAdded, stChanged), QString());
  ASSERT_TRUE(WaitRecorderFile(
      [&](const StructMonitorHeader &, const Items &clItems)
      {
        const StructMonitorFileFormat *pstCfg = Find(clItems, MonitorFileFormat_RecordCfg, stAdded.RecordCfgNr);
        return pstCfg && std::strcmp(pstCfg->stRecordCfg.szName, "Changed") == 0;
      }))
      << qPrintable(StdErr());
  {
    StructMonitorHeader stHeader;
    Items clItems;
    ASSERT_TRUE(JobTest::ReadConfigFile(m_clstrConfig, stHeader, clItems));
    EXPECT_EQ(Find(clItems, MonitorFileFormat_RecordCfg, stAdded.RecordCfgNr)->stRecordCfg.tCfgTime,
              stAddedCfg.tCfgTime);
    EXPECT_EQ(Find(clItems, MonitorFileFormat_RecordCfg, stAdded.RecordCfgNr)->stRecordCfg.stCentre.llFreqCentre,
              stChanged.stCentre.llFreqCentre);
    EXPECT_EQ(Find(clItems, MonitorFileFormat_AssignRecord, ulJob)->stAssignRecord.AddTime, stAdded.AddTime);
  }
  ASSERT_TRUE(WaitConnected());

  // A delete takes the job and its configuration out of the file.
  ASSERT_EQ(m_pDoc->Raw_Delete_Job(m_ulDeviceNr, ulJob), QString());
  ASSERT_TRUE(WaitRecorderFile(
      [&](const StructMonitorHeader &, const Items &clItems)
      {
        return Find(clItems, MonitorFileFormat_AssignRecord, ulJob) == nullptr &&
               Find(clItems, MonitorFileFormat_RecordCfg, stAdded.RecordCfgNr) == nullptr &&
               Find(clItems, MonitorFileFormat_AssignRecord, JOB_A) != nullptr;
      }))
      << qPrintable(StdErr());
  ASSERT_TRUE(WaitConnected());

  // A found receiver stays; a configured one the recorder does not find goes.
  EXPECT_EQ(m_pDoc->Raw_Delete_Sdr(m_ulDeviceNr, m_ulSdrNr), QStringLiteral("Can not delete SDR!"));
  uint ulAbsent = 0;
  for (const StructMonitorFileFormat &stItem : CfgItems(m_pclInstance))
    if (stItem.eKind == MonitorFileFormat_SdrInfo && !DeviceItems::Is_Detected(stItem.stSdrInfo))
      ulAbsent = stItem.stSdrInfo.SdrNr;
  ASSERT_NE(ulAbsent, 0u);
  ASSERT_EQ(m_pDoc->Raw_Delete_Sdr(m_ulDeviceNr, ulAbsent), QString());
  ASSERT_TRUE(WaitRecorderFile(
      [&](const StructMonitorHeader &, const Items &clItems)
      {
        return Find(clItems, MonitorFileFormat_SdrInfo, ulAbsent) == nullptr &&
               Find(clItems, MonitorFileFormat_AssignRecord, JOB_B) == nullptr &&
               Find(clItems, MonitorFileFormat_AssignRecord, JOB_A) != nullptr;
      }))
      << qPrintable(StdErr());
  ASSERT_TRUE(WaitConnected());
}

TEST_F(DocJobsRecorder, FailedSendLeavesTheLocationAndTheRecorderAsTheyWere)
{
  ASSERT_NO_FATAL_FAILURE(Start(StubConfig(false, true)));
  ASSERT_TRUE(WaitConnected());
  const Items clBefore = CfgItems(m_pclInstance);
  const QByteArray clRecorderFile = ReadAll(m_clstrConfig);
  ASSERT_NE(Find(clBefore, MonitorFileFormat_AssignRecord, JOB_A), nullptr);

  // No private folder to prepare the file in: the replaced job comes back.
  QTemporaryDir clDir;
  QFile clPlain(clDir.filePath(QStringLiteral("plain")));
  ASSERT_TRUE(clPlain.open(QIODevice::WriteOnly));
  clPlain.close();
  const QByteArray clRuntime = qgetenv("XDG_RUNTIME_DIR");
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(clPlain.fileName() + QStringLiteral("/run")));
  StructMonitorAssignRecord stAssign;
  StructMonitorRecordCfg stCfg;
  EditorJob(m_pclInstance, m_ulSdrNr, stAssign, stCfg);
  const QString clstrResult = m_pDoc->Raw_New_Job(m_ulDeviceNr, stAssign, stCfg, JOB_A);
  qputenv("XDG_RUNTIME_DIR", clRuntime);
  EXPECT_FALSE(clstrResult.isEmpty());

  const Items clAfter = CfgItems(m_pclInstance);
  EXPECT_EQ(DeviceTest::Keys(clAfter), DeviceTest::Keys(clBefore));
  EXPECT_NE(Find(clAfter, MonitorFileFormat_AssignRecord, JOB_A), nullptr);
  EXPECT_FALSE(m_pclInstance->Get_RequestFlags() & QVirtualDeviceInstance::Request_SendRecordCfg);
  EXPECT_EQ(m_pDoc->m_ulSelectedJob, 0u);

  // The job goes on running, and the next command is sent as usual.
  const qsizetype nMeasured = Measurements(m_pclInstance, JOB_A);
  ASSERT_TRUE(DocTest::WaitFor([&]() { return Measurements(m_pclInstance, JOB_A) > nMeasured + 1; }, WaitMs));
  EXPECT_EQ(ReadAll(m_clstrConfig), clRecorderFile);
  ASSERT_EQ(m_pDoc->Raw_Delete_Job(m_ulDeviceNr, JOB_A), QString());
  ASSERT_TRUE(WaitRecorderFile([&](const StructMonitorHeader &, const Items &clItems)
                               { return Find(clItems, MonitorFileFormat_AssignRecord, JOB_A) == nullptr; }))
      << qPrintable(StdErr());
}

TEST_F(DocJobsRecorder, TemporaryJobRunsRestartsOnlyOnChangeAndEnds)
{
  ASSERT_NO_FATAL_FAILURE(Start(StubConfig(true, false)));
  ASSERT_TRUE(WaitConnected());
  QSignalSpy clSetEdit(m_pDoc.get(), &COndavisDoc::Signal_SetEditJob);
  QSignalSpy clStopEdit(m_pDoc.get(), &COndavisDoc::Signal_Stop_Edit);
  StructMonitorAssignRecord stAssign;
  StructMonitorRecordCfg stCfg;
  EditorJob(m_pclInstance, m_ulSdrNr, stAssign, stCfg);

  ASSERT_EQ(m_pDoc->Raw_Edit_Job(0, stAssign, stCfg, 1), QString());
  EXPECT_EQ(m_pDoc->m_ulEditedDevice, m_ulDeviceNr);
  ASSERT_TRUE(DocTest::WaitFor([&]() { return Measurements(m_pclInstance, TEMP) >= 2; }, WaitMs))
      << qPrintable(StdErr()) << qPrintable(m_pclInstance->Get_StatusText());
  ASSERT_TRUE(WaitConnected());
  EXPECT_EQ(StubLogCount("StartRecord"), 1);

  // The same settings again: the running job is left alone.
  ASSERT_EQ(m_pDoc->Raw_Edit_Job(0, stAssign, stCfg, 1), QString());
  qsizetype nMeasured = Measurements(m_pclInstance, TEMP);
  ASSERT_TRUE(DocTest::WaitFor([&]() { return Measurements(m_pclInstance, TEMP) >= nMeasured + 3; }, WaitMs));
  EXPECT_EQ(StubLogCount("StartRecord"), 1);
  EXPECT_EQ(clSetEdit.count(), 2);

  // Another gain restarts it.
  stAssign.SdrGain = 10;
  ASSERT_EQ(m_pDoc->Raw_Edit_Job(0, stAssign, stCfg, 1), QString());
  ASSERT_TRUE(DocTest::WaitFor([&]() { return StubLogCount("StartRecord") == 2; }, WaitMs)) << qPrintable(StdErr());
  EXPECT_GE(StubLogCount("StopRecord"), 1);
  ASSERT_TRUE(DocTest::WaitFor([&]() { return Measurements(m_pclInstance, TEMP) >= 2; }, WaitMs));

  // A receiver the recorder does not find gets nothing.
  uint ulAbsent = 0;
  for (const StructMonitorFileFormat &stItem : CfgItems(m_pclInstance))
    if (stItem.eKind == MonitorFileFormat_SdrInfo && !DeviceItems::Is_Detected(stItem.stSdrInfo))
      ulAbsent = stItem.stSdrInfo.SdrNr;
  ASSERT_NE(ulAbsent, 0u);
  StructMonitorAssignRecord stAbsent = stAssign;
  stAbsent.SdrNr = ulAbsent;
  EXPECT_EQ(m_pDoc->Raw_Edit_Job(0, stAbsent, stCfg, 1), QStringLiteral("SDR is not present"));
  EXPECT_EQ(m_pDoc->m_ulEditedDevice, m_ulDeviceNr);
  EXPECT_EQ(clSetEdit.count(), 3);

  // Letting the location go ends the temporary job on the recorder.
  const int iStops = StubLogCount("StopRecord");
  EXPECT_EQ(m_pDoc->Raw_Select_DeviceJob(m_ulDeviceNr, false), QString());
  EXPECT_EQ(clStopEdit.count(), 1);
  EXPECT_EQ(m_pDoc->m_ulEditedDevice, 0u);
  ASSERT_TRUE(DocTest::WaitFor([&]() { return StubLogCount("StopRecord") > iStops; }, WaitMs)) << qPrintable(StdErr());
  EXPECT_EQ(StubLogCount("StartRecord"), 2);
}

// The link the viewer keeps for the selected location ends when the
// selection moves on to another location, or by Disconnect: the location's
// row then says it is offline and not connected, not the recorder's last
// report as if it held; a new link brings the recorder's state back.
TEST_F(DocJobsRecorder, AKeptLinkEndedOnPurposeSaysSoOnItsRow)
{
  ASSERT_NO_FATAL_FAILURE(Start(StubConfig(false, true)));
  ASSERT_TRUE(WaitConnected()) << qPrintable(StdErr());
  QModelDevices *pclModel = m_pDoc->ModelDevices();
  ASSERT_NE(pclModel, nullptr);
  // Status and message of the location's row.
  const auto fnRow = [&]()
  {
    QMutexLocker clLock(&pclModel->Mutex());
    for (int iRow = 0; iRow < pclModel->rowCount(); ++iRow)
      if (pclModel->item(iRow, 0)->data(DeviceRole_DeviceNr).toUInt() == m_ulDeviceNr)
        return QStringList{pclModel->item(iRow, 1)->text(), pclModel->item(iRow, 2)->text()};
    return QStringList{QString(), QString()};
  };
  const QString clstrEnded =
      QCoreApplication::translate("QDeviceInstance", "Not connected: the live link follows the selection");
  ASSERT_TRUE(DocTest::WaitFor([&]() { return !fnRow().at(1).isEmpty(); }, WaitMs));
  ASSERT_FALSE(fnRow().at(1).contains(clstrEnded));
  quint32 ulOtherNr = 0;
  const struct
  {
    const char *pszName;
    bool bOtherLocation; // else Disconnect on the location itself
  } astCases[] = {{"Disconnect", false}, {"another location selected", true}};
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    // Selected again; the recorder may not yet have let the last link go.
    m_pDoc->m_ulSelectedDevice = m_ulDeviceNr;
    ASSERT_TRUE(DocTest::WaitFor(
        [&]()
        {
          if (m_pclInstance->Get_State() == QVirtualDeviceInstance::State_Idle && !m_pclInstance->Is_Connected())
            m_pDoc->Raw_Select_DeviceJob(m_ulDeviceNr, true);
          return m_pclInstance->Get_State() == QVirtualDeviceInstance::State_connected;
        },
        WaitMs))
        << qPrintable(StdErr());
    ASSERT_TRUE(DocTest::WaitFor([&]() { return !fnRow().at(1).contains(clstrEnded); }, WaitMs))
        << qPrintable(fnRow().join(QLatin1String(" | ")));
    if (stCase.bOtherLocation)
    {
      // A location nobody answers for: only the selection matters here.
      if (ulOtherNr == 0)
      {
        ASSERT_EQ(m_pDoc->Raw_Add_Device(0, QStringLiteral("TCP:127.0.0.1:1")), QString());
        ulOtherNr = m_pDoc->DeviceList().last()->Get_DeviceNr();
        ASSERT_NE(ulOtherNr, m_ulDeviceNr);
      }
      m_pDoc->m_ulSelectedDevice = ulOtherNr;
      m_pDoc->Raw_Select_DeviceJob(ulOtherNr, true);
    }
    else
      m_pDoc->Raw_Select_DeviceJob(m_ulDeviceNr, false);
    EXPECT_FALSE(m_pclInstance->Is_Connected());
    EXPECT_TRUE(DocTest::WaitFor(
        [&]()
        {
          const QStringList clRow = fnRow();
          return clRow.at(1).contains(clstrEnded) &&
                 clRow.at(0) == QCoreApplication::translate("QModelDevices", "offline");
        },
        WaitMs))
        << qPrintable(fnRow().join(QLatin1String(" | ")));
  }
}

// The job editor measures on the receiver of a running job, then sends
// settings the receiver cannot measure, which the recorder refuses. The job
// runs again, and its row says at every step what the recorder last reported
// for it: paused while the editor measures, then running, never "Ok" while
// the recorder holds it and never a wait that was only the editor's pause.
TEST_F(DocJobsRecorder, AJobPausedForARefusedEditRunsAgainAndItsRowFollows)
{
  ASSERT_NO_FATAL_FAILURE(Start(StubConfig(false, true)));
  ASSERT_TRUE(WaitConnected()) << qPrintable(StdErr());
  QModelDevices *pclModel = m_pDoc->ModelDevices();
  ASSERT_NE(pclModel, nullptr);
  // The job's state as the recorder last sent it (-1: not known).
  const auto fnReported = [&](uint ulJob) -> int
  {
    for (const StructMonitorFileFormat &stItem : CfgItems(m_pclInstance))
      if (stItem.eKind == MonitorFileFormat_AssignRecord && stItem.stAssignRecord.AssignRecordNr == ulJob)
        return int(stItem.stAssignRecord.ullVisibleStatus & 0x0F);
    return -1;
  };
  const auto fnRow = [&]() -> QString
  {
    QStandardItem *pclJob = pclModel->Get_Job(m_ulDeviceNr, m_ulSdrNr, JOB_A);
    QMutexLocker clLock(&pclModel->Mutex());
    return pclJob && pclJob->parent() ? pclJob->parent()->child(pclJob->row(), 1)->text() : QString();
  };
  const auto fnTr = [](const char *pszText) { return QCoreApplication::translate("QModelDevices", pszText); };
  const QString clstrOk = fnTr("Ok");
  const QString clstrPaused = fnTr("Paused for the job editor");
  const auto fnSeen = [&]() { return QStringLiteral("row '%1', recorder %2").arg(fnRow()).arg(fnReported(JOB_A)); };
  // Results of the job from now on.
  int iResults = 0;
  QObject::connect(m_pclInstance, &QVirtualDeviceInstance::Signal_ViewMeasurement_Update, m_pDoc.get(),
                   [&](uint, uint ulJob) { iResults += ulJob == JOB_A ? 1 : 0; });
  ASSERT_TRUE(DocTest::WaitFor([&]() { return iResults >= 2 && fnRow() == clstrOk; }, WaitMs))
      << qPrintable(fnSeen()) << qPrintable(StdErr());

  // The editor's settings run on the job's receiver: the job is paused.
  StructMonitorAssignRecord stAssign;
  StructMonitorRecordCfg stCfg;
  EditorJob(m_pclInstance, m_ulSdrNr, stAssign, stCfg);
  ASSERT_EQ(m_pDoc->Raw_Edit_Job(0, stAssign, stCfg, 1), QString());
  ASSERT_TRUE(DocTest::WaitFor([&]() { return Measurements(m_pclInstance, TEMP) >= 2; }, WaitMs))
      << qPrintable(StdErr());
  ASSERT_TRUE(DocTest::WaitFor([&]() { return fnReported(JOB_A) == 8; }, WaitMs)) << qPrintable(fnSeen());
  EXPECT_TRUE(DocTest::WaitFor([&]() { return fnRow() == clstrPaused; }, WaitMs)) << qPrintable(fnSeen());

  // A centre far above the receiver's range: the recorder refuses the edit.
  stCfg.stCentre.llFreqCentre = 20000000000LL;
  ASSERT_EQ(m_pDoc->Raw_Edit_Job(0, stAssign, stCfg, 1), QString());
  // The viewer hears that the edit failed, not that it runs.
  EXPECT_TRUE(DocTest::WaitFor([&]() { return fnReported(TEMP) == 4; }, WaitMs))
      << "the refused edit reported as " << fnReported(TEMP) << qPrintable(StdErr());

  // The job measures again, and its row says so.
  iResults = 0;
  EXPECT_TRUE(DocTest::WaitFor([&]() { return iResults >= 3; }, WaitMs))
      << qPrintable(fnSeen()) << qPrintable(StdErr());
  EXPECT_TRUE(DocTest::WaitFor([&]() { return fnReported(JOB_A) == 1 && fnRow() == clstrOk; }, WaitMs))
      << qPrintable(fnSeen());
  // The pause was the editor's: the job did not wait for another job.
  EXPECT_FALSE(StdErr().contains(QStringLiteral("has waited"))) << qPrintable(StdErr());

  // Ending the edit leaves the job as it is.
  m_pDoc->Raw_Select_DeviceJob(m_ulDeviceNr, true);
  m_pDoc->Slot_EditJob_End(false);
  iResults = 0;
  EXPECT_TRUE(DocTest::WaitFor([&]() { return iResults >= 3 && fnRow() == clstrOk; }, WaitMs)) << qPrintable(fnSeen());
}

// ---- the network receiver -----------------------------------------------------------

namespace
{
constexpr double ToneHz = 100000000.0;

class DocJobsThinkRf : public RecorderE2E::ThinkRfRecorderTest
{
protected:
  void SetUp() override
  {
    StartThinkRf(ThinkRfJob::DeviceConfig(nullptr, false), QString::fromLatin1(ThinkRfJob::Serial), ToneHz);
  }

  void TearDown() override
  {
    m_pDoc.reset();
    ThinkRfRecorderTest::TearDown();
  }

  std::unique_ptr<COndavisDoc> m_pDoc;
};
} // namespace

TEST_F(DocJobsThinkRf, NewJobOnTheNetworkReceiverMeasuresTheTone)
{
  m_pDoc = DocFor(m_usPort);
  ASSERT_EQ(m_pDoc->DeviceList().size(), 1);
  QVirtualDeviceInstance *pclInstance = m_pDoc->DeviceList().first();
  uint ulSdrNr = 0;
  ASSERT_TRUE(SelectAndConnect(*m_pDoc, ulSdrNr, WaitMs))
      << qPrintable(StdErr()) << qPrintable(pclInstance->Get_StatusText());
  EXPECT_EQ(ulSdrNr, RecorderE2E::DeviceKey("R55x0-408: SIM0042"));

  StructMonitorRecordCfg stCfg =
      DeviceTest::RangeCfg(0, ThinkRfJob::FreqStart, ThinkRfJob::FreqStop, ThinkRfJob::Points).stRecordCfg;
  stCfg.stRange.ulDuration = 10000;
  stCfg.stRange.ulMeasureTime = 100;
  stCfg.stRange.ucBinsPerPoint = 1;
  StructMonitorAssignRecord stAssign = DeviceTest::Job(0, 0, ulSdrNr).stAssignRecord;
  stAssign.LocationNr = CfgItems(pclInstance).first().stHeader.LocationNr;
  stAssign.SdrGain = -32768;
  stAssign.sAttenuator = -32768;
  stAssign.sLevelOffset = -32768;
  ASSERT_EQ(m_pDoc->Raw_New_Job(pclInstance->Get_DeviceNr(), stAssign, stCfg, 0), QString());
  uint ulJob = 0;
  for (const StructMonitorFileFormat &stItem : CfgItems(pclInstance))
    if (stItem.eKind == MonitorFileFormat_AssignRecord && stItem.stAssignRecord.AssignRecordNr != TEMP)
      ulJob = stItem.stAssignRecord.AssignRecordNr;
  ASSERT_NE(ulJob, 0u);

  ASSERT_TRUE(DocTest::WaitFor([&]() { return Measurements(pclInstance, ulJob) >= 3; }, WaitMs))
      << qPrintable(StdErr()) << qPrintable(pclInstance->Get_StatusText());
  Items clJob;
  pclInstance->Get_JobData(ulJob, clJob);
  const double dBin = double(ThinkRfJob::FreqStop - ThinkRfJob::FreqStart) / ThinkRfJob::Points;
  for (qsizetype i = 4; i < clJob.size(); ++i)
  {
    SCOPED_TRACE(i);
    const StructMonitorMeasurement &stM = clJob[i].stMeasurement;
    EXPECT_EQ(stM.stSpectrum.ulValueCount, quint32(ThinkRfJob::Points));
    EXPECT_NEAR(ThinkRfJob::PeakHz(stM), ToneHz, 2 * dBin);
  }
}

// Ending the edit ends the temporary job on the recorder and drops a shift
// still waiting for it: the next edit's temporary job runs where the editor
// put it.
TEST_F(DocJobsRecorder, EditEndStopsTheTemporaryJobAndDropsItsPendingShift)
{
  ASSERT_NO_FATAL_FAILURE(Start(StubConfig(false, false)));
  ASSERT_TRUE(WaitConnected());
  StructMonitorAssignRecord stAssign;
  StructMonitorRecordCfg stCfg;
  EditorJob(m_pclInstance, m_ulSdrNr, stAssign, stCfg);
  ASSERT_EQ(m_pDoc->Raw_Edit_Job(0, stAssign, stCfg, 1), QString());
  ASSERT_TRUE(DocTest::WaitFor([&]() { return Measurements(m_pclInstance, TEMP) >= 2; }, WaitMs))
      << qPrintable(StdErr()) << qPrintable(m_pclInstance->Get_StatusText());
  ASSERT_TRUE(WaitConnected());

  m_pDoc->Data()->llTempJobShift = 5000000;
  const int iStops = StubLogCount("StopRecord");
  m_pDoc->Slot_EditJob_End(false);
  EXPECT_EQ(m_pDoc->m_ulEditedDevice, 0u);
  EXPECT_EQ(m_pDoc->Data()->ulTempJobOptions, 0u);
  ASSERT_TRUE(DocTest::WaitFor([&]() { return StubLogCount("StopRecord") > iStops; }, WaitMs)) << qPrintable(StdErr());
  ASSERT_TRUE(WaitConnected());
  EXPECT_FALSE(JobTest::HasTemporary(CfgItems(m_pclInstance)));

  // A new edit, then the shift timer's slot: nothing moves.
  ASSERT_EQ(m_pDoc->Raw_Edit_Job(0, stAssign, stCfg, 0), QString());
  ASSERT_TRUE(DocTest::WaitFor(
      [&]() { return Find(CfgItems(m_pclInstance), MonitorFileFormat_RecordCfg, TEMP) != nullptr; }, WaitMs))
      << qPrintable(StdErr());
  QSignalSpy clSetEdit(m_pDoc.get(), &COndavisDoc::Signal_SetEditJob);
  const int iStarts = StubLogCount("StartRecord");
  m_pDoc->Slot_TempJob_Shift();
  EXPECT_EQ(clSetEdit.count(), 0);
  EXPECT_EQ(StubLogCount("StartRecord"), iStarts);
  const Items clItems = CfgItems(m_pclInstance);
  const StructMonitorFileFormat *pstTemp = Find(clItems, MonitorFileFormat_RecordCfg, TEMP);
  ASSERT_NE(pstTemp, nullptr);
  EXPECT_EQ(pstTemp->stRecordCfg.stCentre.llFreqCentre, stCfg.stCentre.llFreqCentre);
  m_pDoc->Slot_EditJob_End(false);
}

// Search events of the shown live job: uploaded to the recorder as a
// tolerance event bound to the job, listed back with their numbers, and
// removed by an empty list.
TEST_F(DocJobsRecorder, SearchEventsOfTheShownJobReachTheRecorder)
{
  ASSERT_NO_FATAL_FAILURE(Start(StubConfig(false, true)));
  ASSERT_TRUE(WaitConnected());
  StructDocData &d = *m_pDoc->Data();
  m_pDoc->m_ulSelectedSdr = m_ulSdrNr;
  m_pDoc->m_ulSelectedJob = JOB_A;
  d.lActiveView = 1;
  ASSERT_TRUE(DocTest::WaitFor([&]() { return Measurements(m_pclInstance, JOB_A) >= 1; }, WaitMs))
      << qPrintable(StdErr());
  m_pDoc->Slot_RealTime_NewDatPresent(m_ulDeviceNr, JOB_A);
  ASSERT_EQ(d.astView[1].stJobCfg.stAssignRecord.AssignRecordNr, JOB_A);
  const uint ulLocationNr = CfgItems(m_pclInstance).first().stHeader.LocationNr;

  StructSearchEventData stEvent;
  stEvent.stEventCfg.EventCfgType = EventCfgType_SpectrumTolerance;
  std::strcpy(stEvent.stSettings.szName, "Mast");
  StructSearchSettingsData &st = stEvent.stSettings;
  st.UpperLine_Active = 1;
  st.UpperLine_ToleranceY = 4.0f;
  st.LowerLine_Active = 1;
  st.LowerLine_ToleranceY = 6.0f;
  st.FftResolution = 3906.25f;
  st.ulLineJobNr = JOB_A;
  st.usUpperCount = 2;
  st.asUpperBin[0] = 0;
  st.asUpperBin[1] = 255;
  st.afUpperLevel[0] = st.afUpperLevel[1] = -60.0f;
  st.usLowerCount = 4;
  const qint16 asLower[] = {0, 99, 100, 255};
  const float afLower[] = {-120.0f, -120.0f, -110.0f, -110.0f};
  for (int i = 0; i < 4; ++i)
  {
    st.asLowerBin[i] = asLower[i];
    st.afLowerLevel[i] = afLower[i];
  }
  // A record of another kind is ignored.
  StructSearchEventData stOther = stEvent;
  stOther.stEventCfg.EventCfgType = EventCfgType_Power;
  ASSERT_EQ(m_pDoc->Raw_Add_Events({stEvent, stOther}), QString());

  // The recorder's file holds one tolerance configuration with both lists,
  // bound to the job by an event assignment.
  StructMonitorEventCfg stStored{};
  StructMonitorAssignEvent stStoredAssign{};
  const auto fnFindEvent = [&](const Items &clItems)
  {
    int iFound = 0;
    for (const StructMonitorFileFormat &stItem : clItems)
      if (stItem.eKind == MonitorFileFormat_AssignEvent)
      {
        const StructMonitorFileFormat *pstCfg =
            Find(clItems, MonitorFileFormat_EventCfg, stItem.stAssignEvent.EventCfgNr);
        if (pstCfg && pstCfg->stEventCfg.EventCfgType == EventCfgType_SpectrumTolerance)
        {
          stStored = pstCfg->stEventCfg;
          stStoredAssign = stItem.stAssignEvent;
          ++iFound;
        }
      }
    return iFound;
  };
  ASSERT_TRUE(
      WaitRecorderFile([&](const StructMonitorHeader &, const Items &clItems) { return fnFindEvent(clItems) > 0; }))
      << qPrintable(StdErr());
  {
    StructMonitorHeader stHeader;
    Items clItems;
    ASSERT_TRUE(JobTest::ReadConfigFile(m_clstrConfig, stHeader, clItems));
    EXPECT_EQ(fnFindEvent(clItems), 1);
  }
  EXPECT_STREQ(stStored.szName, "Mast");
  EXPECT_NE(stStored.EventCfgNr, 0u);
  EXPECT_EQ(stStoredAssign.EventCfgNr, stStored.EventCfgNr);
  EXPECT_EQ(stStoredAssign.AssignRecordNr, JOB_A);
  EXPECT_EQ(stStoredAssign.LocationNr, ulLocationNr);
  EXPECT_NE(stStoredAssign.AssignEventNr, 0u);
  EXPECT_EQ(stStored.stTolerance.usUpperCount, 2);
  EXPECT_EQ(stStored.stTolerance.ausUpperPos[1], 255);
  EXPECT_EQ(stStored.stTolerance.afUpperLevel[1], -60.0f);
  ASSERT_EQ(stStored.stTolerance.usLowerCount, 4);
  EXPECT_EQ(stStored.stTolerance.ausLowerPos[2], 100);
  EXPECT_EQ(stStored.stTolerance.afLowerLevel[2], -110.0f);
  EXPECT_EQ(stStored.stTolerance.fLowerTolLevel, 6.0f);
  ASSERT_TRUE(WaitConnected());

  // Listed back with its numbers.
  QList<StructSearchEventData> clListed;
  m_pDoc->Raw_Get_SearchLimits(&clListed);
  ASSERT_EQ(clListed.size(), 1);
  const StructSearchEventData &stListed = clListed.first();
  EXPECT_STREQ(stListed.stSettings.szName, "Mast");
  EXPECT_EQ(stListed.stEventCfg.EventCfgNr, stStored.EventCfgNr);
  EXPECT_EQ(stListed.stAssignEvent.AssignEventNr, stStoredAssign.AssignEventNr);
  EXPECT_EQ(stListed.stSettings.ulLineJobNr, JOB_A);
  EXPECT_EQ(stListed.stSettings.UpperLine_ToleranceY, 4.0f);
  EXPECT_EQ(stListed.stSettings.FftResolution, 3906.25f);
  ASSERT_EQ(stListed.stSettings.usLowerCount, 4);
  EXPECT_EQ(stListed.stSettings.asLowerBin[3], 255);
  EXPECT_EQ(stListed.stSettings.afLowerLevel[0], -120.0f);

  // Handed back with a new name, it keeps its numbers.
  const uint ulCfgNr = stListed.stEventCfg.EventCfgNr;
  const uint ulAssignEventNr = stListed.stAssignEvent.AssignEventNr;
  std::strcpy(clListed.first().stSettings.szName, "Mast 2");
  ASSERT_EQ(m_pDoc->Raw_Add_Events(clListed), QString());
  ASSERT_TRUE(WaitRecorderFile([&](const StructMonitorHeader &, const Items &clItems)
                               { return fnFindEvent(clItems) == 1 && std::strcmp(stStored.szName, "Mast 2") == 0; }))
      << qPrintable(StdErr());
  EXPECT_EQ(stStored.EventCfgNr, ulCfgNr);
  EXPECT_EQ(stStoredAssign.AssignEventNr, ulAssignEventNr);
  EXPECT_EQ(stStoredAssign.EventCfgNr, ulCfgNr);
  ASSERT_TRUE(WaitConnected());

  // An empty list removes it from the recorder's file.
  ASSERT_EQ(m_pDoc->Raw_Add_Events({}), QString());
  ASSERT_TRUE(
      WaitRecorderFile([&](const StructMonitorHeader &, const Items &clItems)
                       { return fnFindEvent(clItems) == 0 && Find(clItems, MonitorFileFormat_AssignRecord, JOB_A); }))
      << qPrintable(StdErr());
  m_pDoc->Raw_Get_SearchLimits(&clListed);
  EXPECT_TRUE(clListed.isEmpty());
  ASSERT_TRUE(WaitConnected());
}
} // namespace test_doc_jobs_e2e_cpp
